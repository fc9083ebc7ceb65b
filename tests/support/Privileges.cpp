/*
 * Drops root in forked children, gives a process a small tmpfs of its own, and caps file size with
 * RLIMIT_FSIZE.
 */
#include "tests/support/Privileges.h"

#include "platform/rtl/Syscall.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

bool BecomeUser(uid_t uid, gid_t gid) {
  // Groups and gid are changed while still root, because once setuid gives up root the other two
  // calls would be refused.
  return ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

int RunAsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0)
    ::_exit(BecomeUser(NobodyUid, NobodyGid) ? body() : 255);
  int status = 0;
  if (RetryOnSignal([&] { return ::waitpid(child, &status, 0); }) < 0)
    return -1;
  // A body result of 255 looks the same as a failed drop and also yields -1; exit codes keep only
  // their low eight bits.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
    return -1;
  return WEXITSTATUS(status);
}

bool MountSmallDisk(const std::string& folder, unsigned long bytes) {
  // The namespace starts with the test's own mounts as peers: made private,
  // the disk mounted below stays out of the test's view.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=755";
  return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

TFileSizeLimit::TFileSizeLimit(off_t limit) {
  struct rlimit current;
  ::getrlimit(RLIMIT_FSIZE, &current);
  savedCurrent = current.rlim_cur;
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process;
  // only the soft limit changes.
  savedSignal = std::signal(SIGXFSZ, SIG_IGN);
  current.rlim_cur = static_cast<rlim_t>(limit);
  ::setrlimit(RLIMIT_FSIZE, &current);
}

TFileSizeLimit::~TFileSizeLimit() {
  struct rlimit current;
  ::getrlimit(RLIMIT_FSIZE, &current);
  current.rlim_cur = savedCurrent;
  ::setrlimit(RLIMIT_FSIZE, &current);
  std::signal(SIGXFSZ, savedSignal);
}
