#pragma once
// Running part of a test as a user who is not the tests' own. The tests run as
// root, who reads every file whatever its mode: a file only becomes unreadable
// to a process that has given up root.
#include <functional>
#include <string>
#include <sys/types.h>

// The unprivileged account the child becomes.
constexpr uid_t NobodyUid = 65534;
constexpr gid_t NobodyGid = 65534;

// Makes the calling process that user, with that group alone; whether it
// could. For a child about to run a program as someone else.
bool BecomeUser(uid_t uid, gid_t gid);

// Runs body in a forked child that has become nobody (no supplementary
// groups); the child's exit code is body's result. -1 when the child could not
// drop its privileges or did not exit normally.
int RunAsNobody(const std::function<int()>& body);

// Gives the calling process a mount namespace of its own in which folder (an
// existing one) is a file system of that many bytes, rounded up to whole
// memory pages: a disk that fills up for real, and that goes with the last
// process in the namespace, whatever becomes of the test. Others see it at
// /proc/PID/root followed by the folder's path. Whether it could; for a child
// about to run a program.
bool MountSmallDisk(const std::string& folder, unsigned long bytes);

// While it lives, no file of the process may grow past limit bytes, as on a
// full disk: a write beyond it fails (the signal it would raise is ignored).
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(off_t limit);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  unsigned long long savedCurrent;
  void (*savedSignal)(int);
};
