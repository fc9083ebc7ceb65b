#include "tests/support/XServer.h"

#include "platform/rtl/Syscall.h"
#include "tests/support/Command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A loaded machine starts Xvfb slowly; this only ends a wait for one that
// will never answer.
constexpr auto StartDeadline = std::chrono::seconds(60);

// The display number Xvfb writes to its -displayfd once it listens, "" when
// it ends or says nothing before the deadline.
std::string ReadDisplayNumber(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + StartDeadline;
  std::string number;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return "";
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return "";
    char c;
    const ssize_t n = RetryOnSignal([&] { return read(fd, &c, 1); });
    if (n <= 0)
      return "";
    if (c == '\n')
      return number;
    number += c;
  }
}

// In a server's child before its exec: it ends with the tests (SIGTERM lets
// it take its lock file and socket away) and says nothing.
void BecomeQuietChildOf(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have gone before the line above.
  if (getppid() != parent)
    _exit(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
}

} // namespace

TXvfb::TXvfb(const std::string& screen, TServerReset reset) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return;
  // Everything the child needs is made before the fork: the write end goes
  // to a number of its own there, which drops its close-on-exec.
  const int target = fds[1] + 1;
  const std::string fd = std::to_string(target);
  std::vector<const char*> argv = {"Xvfb", "-displayfd",   fd.c_str(),  "-screen",
                                   "0",    screen.c_str(), "-nolisten", "tcp"};
  // Without -noreset the server starts afresh whenever its last client
  // leaves, as each xdotool call does, and a program connecting just then is
  // refused: the tests' servers are spared that unless they ask for it.
  if (reset == TServerReset::Never)
    argv.push_back("-noreset");
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    BecomeQuietChildOf(parent);
    if (dup2(fds[1], target) < 0)
      _exit(126);
    execvp("Xvfb", const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  close(fds[1]);
  if (pid > 0) {
    const std::string number = ReadDisplayNumber(fds[0]);
    if (!number.empty())
      display = ":" + number;
  }
  close(fds[0]);
}

TXvfb::~TXvfb() {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

TWindowManager::TWindowManager(const std::string& display) {
  // Its environment is made before the fork, as the child may not allocate.
  std::vector<std::string> settings = {"DISPLAY=" + display};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0)
      settings.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& setting : settings)
    env.push_back(setting.data());
  env.push_back(nullptr);
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    BecomeQuietChildOf(parent);
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
    execvpe("openbox", argv, env.data());
    _exit(127);
  }
  if (pid < 0)
    return;
  // It names its check window on the root once it manages the screen.
  const std::string ask = "xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK";
  const auto deadline = std::chrono::steady_clock::now() + StartDeadline;
  while (!running && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    running = RunCommand(ask + " 2>/dev/null").find("window id #") != std::string::npos;
    if (!running)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TWindowManager::~TWindowManager() {
  if (pid <= 0)
    return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

const std::string& OwnXDisplay() {
  // Never destroyed: the toolkit may still be connected while the process
  // ends, and a server gone under it turns a passing test's exit into a
  // failure. The server ends once the process has (its parent-death signal).
  static const TXvfb* server = new TXvfb;
  return server->Display();
}
