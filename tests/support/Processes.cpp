/*
 * Reads /proc for a process's children and their argument lists.
 */
#include "tests/support/Processes.h"

#include <filesystem>
#include <fstream>

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  // Each thread keeps its own children file, so all are read; for a process already gone the error
  // stops iteration and the list is empty.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "children");
    for (pid_t child; in >> child;)
      children.push_back(child);
  }
  return children;
}

std::vector<std::string> CommandLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> arguments;
  for (std::string argument; std::getline(in, argument, '\0');)
    arguments.push_back(argument);
  return arguments;
}

std::vector<pid_t> ChildrenRunning(pid_t pid, const std::string& argument) {
  std::vector<pid_t> running;
  for (pid_t child : ChildrenOf(pid)) {
    const std::vector<std::string> arguments = CommandLine(child);
    // Size 2 means the program name plus exactly one argument.
    if (arguments.size() == 2 && arguments[1] == argument)
      running.push_back(child);
  }
  return running;
}
