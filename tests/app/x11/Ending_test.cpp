// How the program ends, whatever the network and the terminal do: a closed
// terminal saves as a close does; a close while every request, or the proxy
// script's download, waits for a connect that is never answered, or while
// requests wait on a looping proxy script, takes the window away and ends
// the process at once, so that a restart shows its window; a program killed
// while its proxy script loops leaves no evaluator behind. Times are
// printed; the deadlines are far above them and far below the minute a stuck
// connect would hold a program that waited for it.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/engine/NewsPages.h"
#include "tests/support/Loopback.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Processes.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/SilentServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

namespace {

using namespace program_process;

constexpr auto Deadline = 20s;

// The program's proxy-script evaluators: itself started afresh with this
// argument alone. Other children (a sanitizer's at the end, say) are none.
std::vector<pid_t> EvaluatorsOf(pid_t program) {
  return ChildrenRunning(program, "--proxy-script-evaluator");
}

long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

class Ending : public TProgramFolderTest {
protected:
  void WriteSources(const std::vector<std::string>& urls) const {
    folder.Write("welkatidor.NSC", NumberedSourcesFile(urls));
  }

  unsigned long WindowId() const { return VisibleWindow(display, "Welka Tidor"); }

  // True once no window of the program's name shows, within the deadline.
  bool WindowGone() const {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < Deadline) {
      if (Shell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Welka Tidor$' " +
                "2>/dev/null")
              .empty())
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  void CloseByWindowManager(unsigned long window) const { AskToClose(display, window); }

  // Closes the program once it has that many connects waiting on the silent
  // server; the window goes and the process ends, then a new start shows its
  // window at once.
  void ExpectPromptEnd(const char* state, const TSilentServer& silent, int stuck) {
    ExpectPromptEnd(state, [&](pid_t pid) { return ConnectsWaiting(pid, silent.Port()) >= stuck; });
  }

  // The same once stuck holds of the program's process, for a program
  // started (and started again) after prepare.
  void ExpectPromptEnd(const char* state, const std::function<bool(pid_t)>& stuck,
                       const TProgram::TPrepare& prepare = nullptr) {
    TProgram program(Exe(), display, {}, prepare);
    const unsigned long window = WindowId();
    ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
    ASSERT_TRUE(WaitUntil([&] { return stuck(program.Pid()); }))
        << "the program never got stuck as the test means it to";
    const auto closing = std::chrono::steady_clock::now();
    CloseByWindowManager(window);
    EXPECT_TRUE(WindowGone());
    const long long windowMs = MsSince(closing);
    EXPECT_EQ(program.Wait(Deadline), 0);
    std::printf("%s: close to window gone %lld ms, to process end %lld ms\n", state, windowMs,
                MsSince(closing));
    TProgram again(Exe(), display, {}, prepare);
    const unsigned long restarted = WindowId();
    EXPECT_NE(restarted, 0u) << "the restart shows no window";
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(Deadline), 0);
  }
};

TEST_F(Ending, ClosesAtOnceWithEverySourceStuckInConnect) {
  TSilentServer silent;
  WriteSources({silent.Url("a.html"), silent.Url("b.html"), silent.Url("c.html")});
  WriteFirstRunSettings(folder, "");
  // Three requests at a time unless set otherwise.
  ExpectPromptEnd("sources stuck in connect", silent, 3);
}

TEST_F(Ending, ClosesAtOnceWithTheProxyScriptDownloadStuckInConnect) {
  TSilentServer silent;
  TScriptedServer site;
  WriteSources({site.Url("a.html")});
  WriteFirstRunSettings(
      folder, "[Connection]\nUseProxyScript=1\nProxyScript=" + silent.Url("proxy.pac") + "\n");
  ExpectPromptEnd("proxy script download stuck in connect", silent, 1);
}

// Ten requests on a proxy script that loops: one evaluates it while the
// others wait for the script library. A close stops the running evaluation
// and starts none of the waiting ones: the process ends at once, and a
// restart shows its window.
TEST_F(Ending, ClosesAtOnceWithTenRequestsOnALoopingProxyScript) {
  TScriptedServer scripts;
  for (int i = 0; i < 4; ++i)
    scripts.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nfunction FindProxyForURL(u, h) { for (;;) {} }"});
  TScriptedServer site;
  std::vector<std::string> urls;
  for (int i = 0; i < 10; ++i)
    urls.push_back(site.Url("page" + std::to_string(i) + ".html"));
  WriteSources(urls);
  WriteFirstRunSettings(folder, "[Request]\nMaxRequest=10\n[Connection]\nUseProxyScript=1\n"
                                "ProxyScript=" +
                                    scripts.Url("proxy.pac") + "\n");
  TProgram program(Exe(), display);
  const unsigned long window = WindowId();
  ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
  // Every evaluator of the program; each runs out its time, then the next
  // waiting request starts one.
  std::set<pid_t> evaluators;
  const auto newEvaluator = [&] {
    bool found = false;
    for (pid_t child : EvaluatorsOf(program.Pid()))
      found = evaluators.insert(child).second || found;
    return found;
  };
  // Past the first evaluation requests wait for the script library; the
  // close comes just after an evaluation began, far from its time limit.
  ASSERT_TRUE(WaitUntil([&] { return newEvaluator() && evaluators.size() >= 2; }, 60s))
      << "the script was never run twice";
  ASSERT_TRUE(WaitUntil(newEvaluator)) << "the script was not run again";
  const auto closing = std::chrono::steady_clock::now();
  CloseByWindowManager(window);
  EXPECT_TRUE(WindowGone());
  const long long windowMs = MsSince(closing);
  std::set<pid_t> startedAfterTheClose;
  int code = -1;
  while (!program.Ended() && MsSince(closing) < Deadline / 1ms) {
    for (pid_t child : EvaluatorsOf(program.Pid()))
      if (!evaluators.contains(child))
        startedAfterTheClose.insert(child);
    code = program.Wait(0ms);
  }
  std::printf("ten requests on a looping proxy script: close to window gone %lld ms, to process "
              "end %lld ms\n",
              windowMs, MsSince(closing));
  EXPECT_TRUE(program.Ended()) << "the program still runs";
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(startedAfterTheClose.empty())
      << startedAfterTheClose.size() << " evaluations started after the close";
  TProgram again(Exe(), display);
  EXPECT_NE(WindowId(), 0u) << "the restart shows no window";
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Wait(Deadline), 0);
}

// A close while the host look-ups wait on a name server that never answers
// ends at once: the requests' own look-ups of their sources' hosts, and the
// proxy discovery's, of the machine's name and then of its wpad host. Each
// look-up would wait minutes for its answer.
TEST_F(Ending, ClosesAtOnceWithLookUpsOnANameServerThatNeverAnswers) {
  struct Case {
    const char* State;
    const char* Settings;
    const char* Hosts; // the system's hosts file, "" for the machine's own
    const char* HostName;
    std::set<std::string> Waiting;
  };
  const std::string hosts = "127.0.0.1 localhost\n127.0.0.1 box.welka.lan box\n";
  const Case cases[] = {
      {"look-ups of three sources' hosts",
       "",
       "",
       "",
       {"news-a.welka.test", "news-b.welka.test", "news-c.welka.test"}},
      {"discovery's look-up of the machine's name",
       "[Connection]\nAutoProxy=1\n",
       "",
       "box.welka.lan",
       {"box.welka.lan"}},
      {"discovery's look-up of its wpad host",
       "[Connection]\nAutoProxy=1\n",
       hosts.c_str(),
       "box.welka.lan",
       {"wpad.welka.lan"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.State);
    TSilentNameServer names;
    WriteSources({"http://news-a.welka.test/a.html", "http://news-b.welka.test/b.html",
                  "http://news-c.welka.test/c.html"});
    WriteFirstRunSettings(folder, c.Settings);
    const auto waiting = [&](pid_t) {
      const std::set<std::string>& queried = names.Queried();
      return std::includes(queried.begin(), queried.end(), c.Waiting.begin(), c.Waiting.end());
    };
    ExpectPromptEnd(c.State, waiting,
                    [&] { return names.EnterPrivateResolver(c.Hosts, c.HostName); });
  }
}

// A pipe where the sources or the news file belongs, which nobody writes:
// the start reports it in a box instead of waiting on it for ever, runs,
// and at the close sets the pipe aside (with a word) and saves; a restart
// shows its window.
TEST_F(Ending, APipeWhereADataFileBelongsIsReportedAndNeverWaitedOn) {
  WriteFirstRunSettings(folder, "");
  for (const char* name : {"welkatidor.NSC", "welkatidor.NDT"}) {
    SCOPED_TRACE(name);
    WriteSources({});
    fs::remove(folder.File("welkatidor.NDT"));
    fs::remove(folder.File(name));
    ASSERT_EQ(mkfifo(folder.File(name).c_str(), 0600), 0);
    TProgram program(Exe(), display);
    const unsigned long box = VisibleWindow(display, "Error");
    ASSERT_NE(box, 0u) << "no box tells of the pipe " << ReadFileBytes(folder.File("program.log"));
    CloseByWindowManager(box);
    const unsigned long window = WindowId();
    ASSERT_NE(window, 0u) << "no window after the box";
    CloseByWindowManager(window);
    const unsigned long setAside = VisibleWindow(display, "Warning");
    ASSERT_NE(setAside, 0u) << "the close does not tell where the pipe went";
    CloseByWindowManager(setAside);
    EXPECT_EQ(program.Wait(Deadline), 0);
    EXPECT_TRUE(fs::is_fifo(folder.File(std::string(name) + ".unread")));
    EXPECT_TRUE(fs::is_regular_file(folder.File(name)));
    TProgram again(Exe(), display);
    EXPECT_NE(WindowId(), 0u) << "the restart shows no window";
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(Deadline), 0);
    fs::remove(folder.File(std::string(name) + ".unread"));
  }
}

// The program's own terminal closed under it: it saves and ends as a close
// does.
TEST_F(Ending, AClosedTerminalSavesAndEndsCleanly) {
  THarbourSite site;
  TNginxServer& nginx = site.nginx;
  WriteSources({nginx.Url("harbour.html")});
  WriteFirstRunSettings(folder, "");
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own with the terminal as its controlling one, as a
    // shell in a terminal window starts it.
    close(master);
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);
    if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0)
      _exit(126);
    for (int standard : {0, 1, 2})
      dup2(tty, standard);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (chdir(folder.Path().c_str()) != 0)
      _exit(126);
    execl(Exe().c_str(), Exe().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  const unsigned long window = WindowId();
  ASSERT_NE(window, 0u);
  // The page served, then its items in the grid.
  ASSERT_TRUE(
      WaitUntil([&] { return nginx.AccessLog().find("harbour.html") != std::string::npos; }));
  ASSERT_TRUE(WaitUntil([&] {
    return GridColours(PhotographWindow(display, window, "ending-terminal.png")) > 3;
  })) << "no items shown";
  const auto closing = std::chrono::steady_clock::now();
  close(master);
  int status = -1;
  pid_t ended = 0;
  while (MsSince(closing) < 20000 && (ended = waitpid(pid, &status, WNOHANG)) == 0)
    std::this_thread::sleep_for(20ms);
  if (ended != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::printf("closed terminal to process end: %lld ms\n", MsSince(closing));
  ASSERT_EQ(ended, pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  const std::string news = ReadFileBytes(folder.File("welkatidor.NDT"));
  EXPECT_NE(news.find("Source 1"), std::string::npos) << "no news saved";
  EXPECT_NE(ReadFileBytes(folder.File("welkatidor.INI")).find("[Main.Window]"), std::string::npos);
}

// Sends SIGCONT to a stopped process when it goes, so that whoever ends the
// process next finds it running.
class TResumedAtEnd {
public:
  explicit TResumedAtEnd(pid_t pid) : pid(pid) {}
  ~TResumedAtEnd() { kill(pid, SIGCONT); }
  TResumedAtEnd(const TResumedAtEnd&) = delete;
  TResumedAtEnd& operator=(const TResumedAtEnd&) = delete;

private:
  pid_t pid;
};

// A close held up once it has saved (its display stopped, so that its
// windows never leave the screen) ends at once on a second SIGINT or
// SIGTERM, with 128 plus the signal's number as its code; a SIGHUP in
// between, as a session that stops sends right behind its SIGTERM, does not
// hurry it.
TEST_F(Ending, ASecondSignalEndsAHeldCloseAtOnce) {
  struct Case {
    const char* What;
    std::vector<int> Between; // each leaves the close held
    int Second;
  };
  const Case cases[] = {
      {"SIGTERM twice", {}, SIGTERM},
      {"SIGTERM, SIGHUP, then SIGINT", {SIGHUP}, SIGINT},
  };
  WriteSources({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFirstRunSettings(folder, "");
    const TXvfb server("800x600x24");
    ASSERT_FALSE(server.Display().empty());
    // The server is stopped once the window has painted, and painting goes
    // through the connection alone: painting through shared memory waits
    // for the server at every paint, and the first paint is more than the
    // connection holds, so a server stopped then would hold the program
    // before its close began. So it reaches the close, which saves before
    // the windows go.
    TProgram program(Exe(), server.Display(), {},
                     [] { return setenv("QT_XCB_NO_MITSHM", "1", 1) == 0; });
    const unsigned long window = VisibleWindow(server.Display(), "Welka Tidor");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Painted(PhotographPainted(server.Display(), window, "held-close.png")));
    ASSERT_EQ(kill(server.Pid(), SIGSTOP), 0);
    const TResumedAtEnd resumed(server.Pid());
    program.Signal(SIGTERM);
    ASSERT_TRUE(WaitUntil([&] {
      return ReadFileBytes(folder.File("welkatidor.INI")).find("[Main.Window]") !=
             std::string::npos;
    })) << "the close never saved";
    ASSERT_EQ(program.Wait(1s), -1) << "the stopped display did not hold the close";
    for (int number : c.Between) {
      program.Signal(number);
      EXPECT_EQ(program.Wait(2s), -1) << strsignal(number) << " hurried the close";
    }
    const auto second = std::chrono::steady_clock::now();
    program.Signal(c.Second);
    EXPECT_EQ(program.Wait(Deadline), 128 + c.Second);
    std::printf("%s: second signal to end %lld ms\n", c.What, MsSince(second));
  }
}

// Killed while its proxy script loops, the program leaves no evaluator that
// would hold its data lock, and starts again.
TEST_F(Ending, AKilledProgramLeavesNoScriptEvaluator) {
  TScriptedServer scripts;
  for (int i = 0; i < 20; ++i)
    scripts.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nfunction FindProxyForURL(u, h) { for (;;) {} }"});
  TScriptedServer site;
  WriteSources({site.Url("a.html"), site.Url("b.html"), site.Url("c.html")});
  WriteFirstRunSettings(
      folder, "[Connection]\nUseProxyScript=1\nProxyScript=" + scripts.Url("proxy.pac") + "\n");
  std::vector<pid_t> evaluators;
  {
    TProgram program(Exe(), display);
    ASSERT_NE(WindowId(), 0u) << ReadFileBytes(folder.File("program.log"));
    const pid_t pid = program.Pid();
    const auto start = std::chrono::steady_clock::now();
    while (evaluators.empty() && std::chrono::steady_clock::now() - start < Deadline) {
      evaluators = EvaluatorsOf(pid);
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_FALSE(evaluators.empty()) << "no script was evaluated";
    program.Signal(SIGKILL);
    program.Wait(Deadline);
  }
  const auto killed = std::chrono::steady_clock::now();
  auto alive = [&] {
    for (pid_t evaluator : evaluators)
      if (kill(evaluator, 0) == 0 &&
          ReadFileBytes("/proc/" + std::to_string(evaluator) + "/stat").find(") Z") ==
              std::string::npos)
        return true;
    return false;
  };
  while (alive() && std::chrono::steady_clock::now() - killed < Deadline)
    std::this_thread::sleep_for(20ms);
  std::printf("evaluator gone %lld ms after the program was killed\n", MsSince(killed));
  EXPECT_FALSE(alive()) << "an evaluator outlived the program";
  for (pid_t evaluator : evaluators)
    if (alive())
      kill(evaluator, SIGKILL);
  TProgram again(Exe(), display);
  EXPECT_NE(WindowId(), 0u) << "the restart shows no window";
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Wait(Deadline), 0);
}

} // namespace
