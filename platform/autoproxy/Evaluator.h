#pragma once
// A script's FindProxyForURL in a process of its own: a script may throw,
// loop or exhaust its memory, so it runs in a child that is killed when its
// time is up or the caller is told to stop, and only a sound answer comes
// back. The child is this program's own file started afresh, since a copy of
// a threaded process may run nothing but the simplest system calls; it gets
// the script over its connection to the caller and asks the caller for the
// host services the script calls.
#include <string>

struct TAutoProxyHelpers;

enum class TEvaluation { Answered, Failed, Stopped };

// Runs FindProxyForURL(url, host) of script with helpers serving its host
// services, within the time limit; Stopped, without starting anything once
// stopFd (when not -1) is readable, or as soon as it becomes so. Neither
// waits for a host service under way: it ends by itself, unheeded.
TEvaluation RunBounded(const std::string& script, const std::string& url, const std::string& host,
                       const TAutoProxyHelpers& helpers, int stopFd, std::string& answer);

// Closes every descriptor from lowest up, with only the simple system calls
// that a copy of a threaded process may make: at once where the kernel can,
// one by one as /proc/self/fd lists them on a kernel without close_range.
void CloseDescriptorsFrom(int lowest);

// What the evaluator's command line carries after the program's name.
extern const char AutoProxyEvaluatorArgument[];
