#pragma once
// The process's descriptors (files, sockets, pipes, the display's
// connection and what the toolkit holds) within the system's limit of them.
// The toolkit cannot live without a descriptor when it needs one: it waits
// for ever on a display reply whose descriptor it could not take, or traps.
// So the program runs only where the limit leaves room for it, and the
// network keeps off the last few descriptors, which stay for the windows and
// the saves.
#include "platform/rtl/Sysutils.h"

// What the program holds at most with every request under way, with the
// reserve below.
constexpr int DescriptorsNeeded = 64;
// The last descriptors below the limit, left to the windows and the saves.
constexpr int DescriptorReserve = 16;

// Raises the process's limit of descriptors to the most the system allows
// it, as long-running desktop programs do; why the program cannot run when
// even that leaves fewer than DescriptorsNeeded beside those it was started
// with, "" when it can.
AnsiString RaiseDescriptorLimit();

// Whether a descriptor just taken is one of the reserve.
bool InDescriptorReserve(int fd);
// The descriptor the network just took, or -1 with errno EMFILE when it is
// one of the reserve, given back: the network fails, the windows never go
// without.
int OutsideReserve(int fd);
