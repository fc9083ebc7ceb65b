#include "tests/support/Tracing.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The child, stopped before body runs, under the test's trace.
pid_t StartTraced(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  ptrace(PTRACE_SETOPTIONS, child, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
  return child;
}

// Lets the child run to its next system call stop; false once it has ended,
// with its status. A signal it received goes on to it.
bool NextCallStop(pid_t child, int& status) {
  int signal = 0;
  for (;;) {
    ptrace(PTRACE_SYSCALL, child, nullptr, signal);
    waitpid(child, &status, 0);
    if (WIFEXITED(status) || WIFSIGNALED(status))
      return false;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80))
      return true;
    // An event (an exec) is no signal to pass on.
    signal = status >> 16 != 0 ? 0 : WSTOPSIG(status);
  }
}

std::string DescriptorPath(pid_t child, unsigned long long fd) {
  char link[PATH_MAX];
  const std::string name = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
  const ssize_t n = readlink(name.c_str(), link, sizeof link);
  return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

} // namespace

bool RunKilledAtStop(const std::function<int()>& body, int stop) {
  const pid_t child = StartTraced(body);
  int status = 0;
  for (int stops = 0; stops < stop; ++stops)
    if (!NextCallStop(child, status))
      return false;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return true;
}

int RunWithFailingCalls(const std::function<int(long call, const std::string& path)>& error,
                        const std::function<int()>& body) {
#if defined(__x86_64__)
  const pid_t child = StartTraced(body);
  int status = 0;
  // Stops come in pairs, on the way in and on the way out of each call.
  int failing = 0;
  for (bool entry = true; NextCallStop(child, status); entry = !entry) {
    user_regs_struct regs{};
    ptrace(PTRACE_GETREGS, child, nullptr, &regs);
    if (entry) {
      failing = error(static_cast<long>(regs.orig_rax), DescriptorPath(child, regs.rdi));
      // No call is made; its result is set on the way out.
      regs.orig_rax = failing != 0 ? -1ULL : regs.orig_rax;
    } else if (failing != 0) {
      regs.rax = static_cast<unsigned long long>(-failing);
    }
    ptrace(PTRACE_SETREGS, child, nullptr, &regs);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
  (void)error;
  (void)body;
  return -1;
#endif
}

int RunWithFailingSync(const std::function<bool(const std::string& path)>& fails,
                       const std::function<int()>& body) {
  return RunWithFailingCalls(
      [&fails](long call, const std::string& path) {
        return (call == SYS_fsync || call == SYS_fdatasync) && fails(path) ? EIO : 0;
      },
      body);
}
