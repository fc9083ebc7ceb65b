#include "platform/rtl/Descriptors.h"

#include <cerrno>
#include <filesystem>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace {

rlim_t SoftLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

// The descriptors open beyond the three standard ones, as the process
// started: what whoever started it left open counts against the limit too.
rlim_t TakenBeforeStart() {
  std::error_code error;
  rlim_t open = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end;
       !error && entry != end; entry.increment(error))
    ++open;
  // The listing held one of its own.
  return open > 4 ? open - 4 : 0;
}

} // namespace

AnsiString RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return {};
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  // What the raise gave, should the system have refused it.
  const rlim_t allowed = SoftLimit();
  const rlim_t taken = TakenBeforeStart();
  if (allowed >= taken + DescriptorsNeeded)
    return {};
  AnsiString problem =
      "the system allows it " + std::to_string(allowed) + " open files (ulimit -n),";
  if (taken > 0)
    problem.append(" ").append(std::to_string(taken)).append(" of them taken before it started,");
  return problem + " and it needs at least " + std::to_string(DescriptorsNeeded) + ".";
}

bool InDescriptorReserve(int fd) {
  const rlim_t limit = SoftLimit();
  return limit != RLIM_INFINITY && static_cast<rlim_t>(fd) + DescriptorReserve >= limit;
}

int OutsideReserve(int fd) {
  if (fd < 0 || !InDescriptorReserve(fd))
    return fd;
  close(fd);
  errno = EMFILE;
  return -1;
}
