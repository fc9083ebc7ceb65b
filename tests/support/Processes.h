#pragma once
// What the system's process table tells of a process and its children.
#include <string>
#include <sys/types.h>
#include <vector>

// The children of pid, of all its threads.
std::vector<pid_t> ChildrenOf(pid_t pid);
// The arguments pid runs with, its program's name first; empty once it has
// gone.
std::vector<std::string> CommandLine(pid_t pid);
