/*
 * Reads a process's data size from its /proc status and caps its soft RLIMIT_DATA at that plus the
 * headroom, putting the saved limit back on destruction.
 */
#include "tests/support/MemoryLimit.h"

#include <fstream>
#include <string>

size_t PrivateMemory(pid_t pid) {
  std::ifstream status("/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) +
                       "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmData:"))
      return std::stoull(line.substr(7)) * 1024;
  return 0;
}

TMemoryLimit::TMemoryLimit(size_t headroom, pid_t pid) : pid_(pid) {
  if (prlimit(pid_, RLIMIT_DATA, nullptr, &before_) != 0)
    return;
  const size_t held = PrivateMemory(pid_);
  if (held == 0)
    return;
  const rlimit capped{held + headroom, before_.rlim_max};
  set_ = prlimit(pid_, RLIMIT_DATA, &capped, nullptr) == 0;
}

TMemoryLimit::~TMemoryLimit() {
  if (set_)
    prlimit(pid_, RLIMIT_DATA, &before_, nullptr);
}
