#pragma once
// What the system's process table tells of a process and its children.
#include <string>
#include <sys/types.h>
#include <vector>

// The children of pid, of all its threads.
std::vector<pid_t> ChildrenOf(pid_t pid);
// The children of pid that run with argument as their only argument.
std::vector<pid_t> ChildrenRunning(pid_t pid, const std::string& argument);
// The arguments pid runs with, its program's name first; empty once it has
// gone.
std::vector<std::string> CommandLine(pid_t pid);
