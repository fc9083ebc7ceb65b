#include "platform/rtl/Descriptors.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

rlim_t SoftLimit() {
  rlimit limit{};
  return getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

} // namespace

AnsiString RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return {};
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_max >= static_cast<rlim_t>(DescriptorsNeeded))
    return {};
  return "the system allows it " + std::to_string(limit.rlim_max) +
         " open files (ulimit -n), and it needs at least " + std::to_string(DescriptorsNeeded) +
         ".";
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
