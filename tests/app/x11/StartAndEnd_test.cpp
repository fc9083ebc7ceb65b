// What a user meets at the program's start and end when something is
// missing: no display at all, a display that goes away, a close by signal
// while a box is open or a file cannot be saved, and a system that refuses
// the program threads. The program never waits on a box nobody watches nor on
// a thread it was refused: it ends, with every file it could save saved and
// every failure on standard error.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/Privileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {

using namespace program_process;

// The program's exit code for a close that could not save every file.
constexpr int SaveFailedExitCode = 2;

// The folder's entries with their sizes and times of change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& folder) {
  std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                      entry.last_write_time()};
  return entries;
}

class StartAndEnd : public TProgramFolderTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TProgramFolderTest::SetUp());
    WriteFirstRunSettings(folder, "");
    folder.Write("welkatidor.NSC", NumberedSourcesFile({"http://127.0.0.1:9/a.html"}));
  }

  std::string Log() const { return ReadFileBytes(folder.File("program.log")); }

  // Whether a close saved the settings and the news.
  bool SettingsAndNewsSaved() const {
    return ReadFileBytes(folder.File("welkatidor.INI")).find("[Main.Window]") !=
               std::string::npos &&
           fs::is_regular_file(folder.File("welkatidor.NDT"));
  }

  // The program run as an unprivileged user, for whom the named files, links
  // into a folder of root's, cannot be saved; the others can.
  TProgram::TPrepare Unsavable(const std::vector<const char*>& names) {
    for (const char* name : names) {
      readOnly.Write(name, ReadFileBytes(folder.File(name)));
      fs::remove(folder.File(name));
      fs::create_symlink(readOnly.File(name), folder.File(name));
    }
    fs::permissions(readOnly.Path(), fs::perms(0755));
    fs::permissions(folder.Path(), fs::perms(0777));
    return [] { return BecomeUser(NobodyUid, NobodyGid); };
  }

  TTempDir readOnly;
};

// A display whose server takes every connection and never says a word, as a
// stopped server or a stale forwarded socket does: a listening socket in the
// place of a free display number's, with the lock file that keeps X servers
// off that number while it stands.
class TSilentDisplay {
public:
  TSilentDisplay() {
    for (int number = 600; number < 700 && display.empty(); ++number)
      Take(number);
  }
  ~TSilentDisplay() {
    if (display.empty())
      return;
    close(listener);
    fs::remove(socketFile);
    fs::remove(lockFile);
  }
  TSilentDisplay(const TSilentDisplay&) = delete;
  TSilentDisplay& operator=(const TSilentDisplay&) = delete;

  // ":N"; "" when no number was free.
  const std::string& Display() const { return display; }

private:
  void Take(int number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0)
      return;
    // The holder's pid, as X servers write it: a live one keeps them away.
    char holder[16];
    std::snprintf(holder, sizeof holder, "%10d\n", static_cast<int>(getpid()));
    const bool locked = write(fd, holder, 11) == 11;
    close(fd);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (locked && listening >= 0 &&
        bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(listening, 16) == 0) {
      listener = listening;
      lockFile = lock;
      socketFile = path;
      display = ":" + std::to_string(number);
      return;
    }
    if (listening >= 0)
      close(listening);
    fs::remove(lock);
  }

  int listener = -1;
  std::string lockFile;
  std::string socketFile;
  std::string display;
};

// Without a display it can draw on (none named, one whose server or screen
// is not there, a server that never answers, a toolkit platform asked for
// that is not X, each of which would show the windows nowhere, serve them to
// the network or end in the toolkit's abort) the program says so at once
// and ends, without taking the one instance's lock, writing anything or
// listening for anyone; a start on a display then shows its window, also
// where the environment leaves X among other choices.
TEST_F(StartAndEnd, WithoutADisplayItSaysSoAndTakesNothing) {
  const auto before = Listing(folder.Path());
  const TSilentDisplay silent;
  ASSERT_FALSE(silent.Display().empty()) << "no display number was free";
  TTempDir traces;
  // Any port: the program must never come to listen on it.
  const std::string vnc = "QT_QPA_PLATFORM=vnc:port=" + std::to_string(20000 + getpid() % 10000);
  struct TCase {
    const char* What;
    std::string Display;
    std::string Variable; // NAME=VALUE, set for the start
    std::string Problem;
  };
  // A toolkit platform asked for by name.
  const auto platform = [&](const char* what, const std::string& name) {
    return TCase{what, display, "QT_QPA_PLATFORM=" + name,
                 "QT_QPA_PLATFORM asks for '" + name + "', and this build draws on X only."};
  };
  const std::string xOnly = "DISPLAY is not set, and this build draws on X only.";
  const TCase cases[] = {
      {"no display named", "", "", xOnly},
      {"a Wayland socket alone", "", "WAYLAND_DISPLAY=wt-no-such-socket", xOnly},
      // No server answers on a display number that high.
      {"no server", ":9999", "", "the display ':9999' cannot be opened."},
      {"a screen the server lacks", display + ".5", "",
       "the display '" + display + ".5' cannot be opened."},
      {"a server that never answers", silent.Display(), "",
       "the display '" + silent.Display() + "' does not answer."},
      // This build's toolkit has no platform for Wayland; the others would
      // show the windows nowhere, or to whoever connects.
      platform("the Wayland platform", "wayland"),
      platform("the offscreen platform", "offscreen"),
      platform("the minimal platform", "minimal"),
      platform("the network's platform", "vnc:port=" + std::to_string(20000 + getpid() % 10000)),
      platform("the console's frame buffer", "linuxfb"),
      platform("choices none of which is X", "minimal;offscreen"),
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string trace = traces.File("listen");
    std::vector<std::string> wrapper = {"strace", "-f", "-qq",          "-o",
                                        trace,    "-e", "trace=listen", "env"};
    if (!c.Variable.empty())
      wrapper.push_back(c.Variable);
    TProgram blind(Exe(), c.Display, wrapper);
    const int code = blind.Wait(Patience);
    ASSERT_TRUE(blind.Ended()) << "the program runs on without a display";
    EXPECT_EQ(code, 1) << Log();
    EXPECT_NE(Log().find("Welka Tidor needs a display: " + c.Problem + "\n"), std::string::npos)
        << Log();
    EXPECT_EQ(ReadFileBytes(trace).find("listen("), std::string::npos) << ReadFileBytes(trace);
    fs::remove(folder.File("program.log"));
    EXPECT_EQ(Listing(folder.Path()), before);
  }

  const std::vector<std::string> seenWith[] = {
      {},
      {"QT_QPA_PLATFORM=wayland;XCB:nograb"},
      // A Wayland session's own choice, which this build cannot follow.
      {"-u", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE=wayland"},
  };
  for (const std::vector<std::string>& environment : seenWith) {
    SCOPED_TRACE(testing::PrintToString(environment));
    std::vector<std::string> wrapper = {"env"};
    wrapper.insert(wrapper.end(), environment.begin(), environment.end());
    TProgram seen(Exe(), display, wrapper);
    EXPECT_NE(VisibleWindow(display, "Welka Tidor"), 0u)
        << "the start on the display shows nothing";
    seen.Signal(SIGTERM);
    EXPECT_EQ(seen.Wait(Patience), 0) << Log();
  }
}

// Another client that connects to a display and leaves again, over and over,
// as the tools of a busy desktop do, until it ends. A server that starts
// afresh may hang up while the neighbour still writes its greeting: the
// write fails instead of ending the test with a SIGPIPE.
class TBusyNeighbour {
public:
  explicit TBusyNeighbour(const std::string& display)
      : ignoredPipe(std::signal(SIGPIPE, SIG_IGN)), visits([this, display] {
          const auto deadline = std::chrono::steady_clock::now() + 10min;
          for (int visit = 0; visit < 1000000 && !done; ++visit) {
            xcb_disconnect(xcb_connect(display.c_str(), nullptr));
            if (std::chrono::steady_clock::now() > deadline)
              return;
            std::this_thread::sleep_for(2ms);
          }
        }) {}
  ~TBusyNeighbour() {
    done = true;
    visits.join();
    std::signal(SIGPIPE, ignoredPipe);
  }

private:
  std::atomic<bool> done = false;
  void (*ignoredPipe)(int);
  std::thread visits;
};

// A server without -noreset starts afresh whenever its last client leaves,
// and refuses connections while it does: beside a neighbour that comes and
// goes, every start opens the display and shows its window, and none ends in
// the toolkit's abort or in saying that the display is not there.
TEST_F(StartAndEnd, EveryStartOpensAServerThatStartsAfreshBesideABusyNeighbour) {
  const TXvfb server("800x600x24", TServerReset::WhenLastClientLeaves);
  ASSERT_FALSE(server.Display().empty());
  const TBusyNeighbour neighbour(server.Display());
  for (int start = 1; start <= 40; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    fs::remove(folder.File("program.log"));
    TProgram program(Exe(), server.Display());
    ASSERT_TRUE(WaitUntil([&] {
      return program.Wait(0ms) != -1 || !VisibleWindows(server.Display(), "Welka Tidor").empty();
    })) << "neither a window nor an end "
        << Log();
    if (!program.Ended())
      program.Signal(SIGTERM);
    // The toolkit's abort is no exit: its code reads as -1.
    ASSERT_EQ(program.Wait(Patience), 0) << Log();
  }
}

// A display lost while the start's box tells of a news file it cannot read
// (a folder at its name) ends the start without writing anything, as the box
// was never answered; the box's text is on standard error.
TEST_F(StartAndEnd, ADisplayLostDuringTheStartsBoxTellsTheBoxAndWritesNothing) {
  fs::create_directory(folder.File("welkatidor.NDT"));
  const TXvfb server("800x600x24");
  ASSERT_FALSE(server.Display().empty());
  TProgram program(Exe(), server.Display());
  ASSERT_NE(VisibleWindow(server.Display(), "Error"), 0u) << "no box tells of the folder " << Log();
  const std::string settings = ReadFileBytes(folder.File("welkatidor.INI"));
  kill(server.Pid(), SIGKILL);
  EXPECT_EQ(program.Wait(Patience), 1) << Log();
  EXPECT_NE(Log().find("could not be read"), std::string::npos) << Log();
  EXPECT_EQ(ReadFileBytes(folder.File("welkatidor.INI")), settings);
  EXPECT_TRUE(fs::is_directory(folder.File("welkatidor.NDT")));
  EXPECT_FALSE(fs::exists(folder.File("welkatidor.NDT.unread")));
}

// The display killed under the program, with its window up or with the box
// of its close open: it saves every file it can, tells of the one it cannot
// on standard error, and says in its exit code that a file was not saved.
TEST_F(StartAndEnd, ALostDisplaySavesWhatItCanAndSaysInItsCodeWhatItCouldNot) {
  const TProgram::TPrepare prepare = Unsavable({"welkatidor.NSC"});
  for (bool boxOpen : {false, true}) {
    SCOPED_TRACE(boxOpen ? "the close's box open" : "the window up");
    WriteFirstRunSettings(folder, "");
    fs::remove(folder.File("welkatidor.NDT"));
    fs::remove(folder.File("program.log"));
    const TXvfb server("800x600x24");
    ASSERT_FALSE(server.Display().empty());
    TProgram program(Exe(), server.Display(), {}, prepare);
    const unsigned long window = VisibleWindow(server.Display(), "Welka Tidor");
    ASSERT_NE(window, 0u) << Log();
    if (boxOpen) {
      AskToClose(server.Display(), window);
      ASSERT_NE(VisibleWindow(server.Display(), "Error"), 0u) << Log();
    }
    kill(server.Pid(), SIGKILL);
    EXPECT_EQ(program.Wait(Patience), SaveFailedExitCode) << Log();
    EXPECT_TRUE(SettingsAndNewsSaved());
    EXPECT_NE(Log().find("Error: Failed to save the sources file"), std::string::npos) << Log();
  }
}

// A signal while the start's box tells of a news file it cannot read (a
// folder at its name) ends the box: the start ends its work, saves as a
// close does (the folder set aside) and ends; the box's text is on standard
// error.
TEST_F(StartAndEnd, ASignalEndsTheStartsBoxAndSaves) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    WriteFirstRunSettings(folder, "");
    fs::remove_all(folder.File("welkatidor.NDT"));
    fs::remove_all(folder.File("welkatidor.NDT.unread"));
    fs::remove(folder.File("program.log"));
    fs::create_directory(folder.File("welkatidor.NDT"));
    TProgram program(Exe(), display);
    ASSERT_NE(VisibleWindow(display, "Error"), 0u) << "no box tells of the folder " << Log();
    program.Signal(number);
    EXPECT_EQ(program.Wait(Patience), 0) << "the box held the program";
    EXPECT_NE(Log().find("could not be read"), std::string::npos) << Log();
    EXPECT_TRUE(fs::is_directory(folder.File("welkatidor.NDT.unread")));
    EXPECT_TRUE(SettingsAndNewsSaved());
  }
}

// A signal with files that cannot be saved: no box waits on anyone; the
// other files are saved, each failure is a line on standard error under one
// prefix, and the exit code says that a file was not saved.
TEST_F(StartAndEnd, ASignalReportsAFailedSaveWithoutABox) {
  struct Case {
    int Signal;
    std::vector<std::string> Unsaved; // of sources, news, settings
  };
  const Case cases[] = {
      {SIGTERM, {"sources"}}, {SIGINT, {"sources"}}, {SIGHUP, {"sources", "news", "settings"}}};
  const std::map<std::string, const char*> files = {
      {"sources", "welkatidor.NSC"}, {"news", "welkatidor.NDT"}, {"settings", "welkatidor.INI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << strsignal(c.Signal) << ", " << c.Unsaved.size());
    fs::remove_all(readOnly.Path());
    fs::create_directory(readOnly.Path());
    for (const auto& [what, name] : files)
      fs::remove(folder.File(name));
    WriteFirstRunSettings(folder, "");
    folder.Write("welkatidor.NSC", NumberedSourcesFile({"http://127.0.0.1:9/a.html"}));
    folder.Write("welkatidor.NDT", "");
    fs::remove(folder.File("program.log"));
    std::vector<const char*> names;
    for (const std::string& what : c.Unsaved)
      names.push_back(files.at(what));
    TProgram program(Exe(), display, {}, Unsavable(names));
    ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << Log();
    program.Signal(c.Signal);
    EXPECT_EQ(program.Wait(Patience), SaveFailedExitCode) << "a box held the program " << Log();
    // Each failure is a line of its own.
    std::string lines(1, '\n');
    lines += Log();
    for (const std::string& what : c.Unsaved) {
      std::string line = "\nError: Failed to save the ";
      line += what + " file '" + folder.File(files.at(what)) +
              "'; the file there before is unchanged.\n";
      EXPECT_NE(lines.find(line), std::string::npos) << what << ": " << lines;
    }
    if (c.Unsaved.size() == 1) {
      EXPECT_TRUE(SettingsAndNewsSaved());
    }
  }
}

// The start's box of a file it cannot read (a folder at the news file's
// name) speaks the program's language, its title too; its text reaches
// standard error when a signal ends it.
TEST_F(StartAndEnd, TheStartsFileBoxSpeaksTheProgramsLanguage) {
  struct Case {
    const char* Settings;
    const char* Title;
    std::string Text; // UTF-8, as standard error has it
  };
  const Case cases[] = {
      {"", "Error", "Error: The news file '{}' could not be read; the program runs without it."},
      {"[Misc]\nLanguage=1000\n", "Erreur",
       "Erreur: Le fichier des news '{}' n'a pas pu \xC3\xAAtre lu ; le programme fonctionne sans "
       "lui."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    WriteFirstRunSettings(folder, c.Settings);
    fs::remove_all(folder.File("welkatidor.NDT"));
    fs::remove_all(folder.File("welkatidor.NDT.unread"));
    fs::remove(folder.File("program.log"));
    fs::create_directory(folder.File("welkatidor.NDT"));
    TProgram program(Exe(), display);
    const unsigned long box = VisibleWindow(display, c.Title);
    ASSERT_NE(box, 0u) << "no box titled " << c.Title << " " << Log();
    PhotographPainted(display, box, std::string("start-unreadable-") + c.Title + ".png");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(Patience), 0) << Log();
    const size_t at = c.Text.find("{}");
    const std::string text =
        c.Text.substr(0, at) + folder.File("welkatidor.NDT") + c.Text.substr(at + 2) + "\n";
    EXPECT_NE(Log().find(text), std::string::npos) << Log();
  }
}

// A close from the window saves every file first, then shows the failures
// (the sources and the settings) together in one box; a signal while that
// box is open ends the program at once, the box's text on standard error.
TEST_F(StartAndEnd, AWindowCloseSavesEverythingBeforeItsBoxAndASignalEndsTheBox) {
  TProgram program(Exe(), display, {}, Unsavable({"welkatidor.NSC", "welkatidor.INI"}));
  const unsigned long window = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(window, 0u) << Log();
  AskToClose(display, window);
  const unsigned long box = VisibleWindow(display, "Error");
  ASSERT_NE(box, 0u) << "no box tells of the failed saves " << Log();
  EXPECT_TRUE(fs::is_regular_file(folder.File("welkatidor.NDT")))
      << "the box came before the news was saved";
  const std::string boxes = VisibleWindows(display, "Error");
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << "more than one box";
  PhotographPainted(display, box, "close-failed-saves.png");
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), SaveFailedExitCode) << "the box held the program";
  const std::string log = Log();
  const size_t sources = log.find("Failed to save the sources file");
  EXPECT_NE(sources, std::string::npos) << log;
  EXPECT_NE(log.find("Failed to save the settings file", sources), std::string::npos)
      << "the box did not hold both failures: " << log;
}

// A file's identity: a save replaces the file by another (a rename), a write
// in place changes its time.
struct TFileIdentity {
  ino_t Inode;
  off_t Size;
  timespec Changed;
  bool operator==(const TFileIdentity& other) const {
    return Inode == other.Inode && Size == other.Size && Changed.tv_sec == other.Changed.tv_sec &&
           Changed.tv_nsec == other.Changed.tv_nsec;
  }
};

TFileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {st.st_ino, st.st_size, st.st_mtim};
}

// The names in the folder that a save's temporary file would have.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

// A close that runs short of memory, in whichever way it comes (a signal,
// the window, a lost display) and in either language: the program holds a
// news item whose headline is larger than the memory it has left, so that
// the news file cannot be written. The sources and the settings are saved;
// the news file is reported as any failed save is, with the reason (a line
// on standard error, the box of a window close), and the file there before
// is left as it was; no temporary file stays, and the program ends at once
// with the code of a failed save.
TEST_F(StartAndEnd, ACloseShortOfMemorySavesWhatItCanAndEnds) {
  if (!FailedAllocationsThrow)
    GTEST_SKIP() << "a sanitizer's allocator ends the process when the memory runs out";
  constexpr size_t Headline = 40u << 20;
  constexpr size_t Headroom = 16u << 20;
  enum TWay { Signal, Window, LostDisplay };
  const std::string english = "Error: Failed to save the news file '{}': the program ran out of "
                              "memory; the file there before is unchanged.";
  const std::string french = "Erreur: \xC3\x89"
                             "chec de l'enregistrement du fichier des news '{}' : le programme "
                             "manque de m\xC3\xA9moire ; le fichier qui s'y trouvait reste "
                             "inchang\xC3\xA9.";
  struct Case {
    const char* What;
    TWay Way;
    const char* Settings;
    const char* Title;
    std::string Line; // UTF-8, as standard error has it
  };
  const Case cases[] = {
      {"signal, English", Signal, "", "Error", english},
      {"signal, French", Signal, "[Misc]\nLanguage=1000\n", "Erreur", french},
      {"window, English", Window, "", "Error", english},
      {"window, French", Window, "[Misc]\nLanguage=1000\n", "Erreur", french},
      {"lost display, English", LostDisplay, "", "Error", english},
  };
  // One item of a disabled source, received now: nothing else runs while
  // the memory is short.
  std::string sources = SourcesFile({{"Harbour", "http://127.0.0.1:9/a.html"}});
  sources.replace(sources.find("\r\n\r\ntrue\r\n"), 10, "\r\n\r\nfalse\r\n");
  const double now = static_cast<double>(time(nullptr)) / 86400 + 25569;
  {
    std::ofstream news(folder.File("welkatidor.NDT"), std::ios::binary);
    news << "Harbour\r\n"
         << std::fixed << now << "\r\n"
         << std::string(Headline, 'x') << "\r\nhttp://127.0.0.1:9/a.html\r\n0\r\n2024-01-01\r\n";
  }
  const std::string newsFile = folder.File("welkatidor.NDT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteFirstRunSettings(folder, c.Settings);
    folder.Write("welkatidor.NSC", sources);
    fs::remove(folder.File("program.log"));
    const TFileIdentity newsBefore = IdentityOf(newsFile);
    const TFileIdentity sourcesBefore = IdentityOf(folder.File("welkatidor.NSC"));
    // A server of the case's own, which the lost display's case kills.
    const TXvfb server("800x600x24");
    ASSERT_FALSE(server.Display().empty());
    TProgram program(Exe(), server.Display());
    const unsigned long window = VisibleWindow(server.Display(), "Welka Tidor");
    ASSERT_NE(window, 0u) << Log();
    const TMemoryLimit limit(Headroom, program.Pid());
    ASSERT_TRUE(limit.Set()) << "the program's memory could not be limited";
    const auto closing = std::chrono::steady_clock::now();
    if (c.Way == Window) {
      AskToClose(server.Display(), window);
      const unsigned long box = VisibleWindow(server.Display(), c.Title);
      ASSERT_NE(box, 0u) << "no box tells of the news file " << Log();
      PhotographPainted(server.Display(), box,
                        std::string("close-short-of-memory-") + c.Title + ".png");
    }
    // Nobody answers the window close's box: its text goes to standard
    // error.
    if (c.Way == LostDisplay)
      kill(server.Pid(), SIGKILL);
    else
      program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(Patience), SaveFailedExitCode) << Log();
    std::printf("%s: close to end %lld ms\n", c.What,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - closing)
                                           .count()));
    const size_t at = c.Line.find("{}");
    const std::string line = "\n" + c.Line.substr(0, at) + newsFile + c.Line.substr(at + 2) + "\n";
    EXPECT_NE(("\n" + Log()).find(line), std::string::npos) << Log();
    EXPECT_TRUE(IdentityOf(newsFile) == newsBefore) << "the news file was changed";
    EXPECT_FALSE(IdentityOf(folder.File("welkatidor.NSC")) == sourcesBefore)
        << "the sources were not saved";
    EXPECT_NE(ReadFileBytes(folder.File("welkatidor.INI")).find("[Main.Window]"), std::string::npos)
        << "the settings were not saved";
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>{});
  }
}

// Run as a user at its limit of processes, the program never waits on a
// thread the system refused it: either it cannot go on and says why (code
// 1), or its window paints and a close ends it. The user is one of its own,
// whose count holds the program's threads alone. Every limit up to where the
// window runs is tried: how many drawing threads the toolkit makes depends on
// the processors, so which thread of the start a given limit refuses differs
// from machine to machine.
TEST_F(StartAndEnd, ARefusedThreadNeverHoldsTheWindow) {
  fs::permissions(folder.Path(), fs::perms(0777));
  const uid_t user = 61000 + static_cast<uid_t>(getpid() % 3000);
  for (rlim_t limit = 1; limit <= 12; ++limit) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    fs::remove(folder.File("program.log"));
    TProgram program(Exe(), display, {}, [user, limit] {
      const rlimit processes{limit, limit};
      return setrlimit(RLIMIT_NPROC, &processes) == 0 && BecomeUser(user, user);
    });
    int code = -1;
    std::string window, box;
    ASSERT_TRUE(WaitUntil([&] {
      code = program.Wait(0ms);
      return program.Ended() || !(box = VisibleWindows(display, "Error")).empty() ||
             !(window = VisibleWindows(display, "Welka Tidor")).empty();
    })) << "neither a window, a box nor an end "
        << Log();
    // The box that tells a refusal of the start's: its close ends the start.
    if (!box.empty()) {
      program.Signal(SIGTERM);
      code = program.Wait(Patience);
    } else if (!program.Ended()) {
      const unsigned long id = std::stoul(window);
      EXPECT_TRUE(WaitUntil([&] {
        return program.Ended() || Painted(PhotographWindow(display, id, "refused-thread.png"));
      })) << "the window never painted";
      code = program.Ended() ? program.Wait(0ms) : CloseByWindowManager(program, display, id);
    }
    ASSERT_TRUE(program.Ended()) << "the window never answered its close";
    std::printf("limit %d: %s\n", static_cast<int>(limit),
                code == 0 ? "the window painted and closed" : "the program could not run");
    if (code != 0) {
      EXPECT_EQ(code, 1);
      EXPECT_NE(Log().find("refused a thread"), std::string::npos) << Log();
    }
  }
}

// A start the system refuses a thread tells it in the program's own words and
// language, wherever in the start the refusal comes: on standard error where
// no window could show, in a box where one can (the box's text reaches
// standard error when a signal ends it). The limits rise from one, so that
// each thread the start makes is once the one refused, until the window
// shows. The user is one of its own, whose count holds the program's threads
// alone.
TEST_F(StartAndEnd, AThreadRefusedAtTheStartIsToldInTheProgramsLanguage) {
  fs::permissions(folder.Path(), fs::perms(0777));
  const uid_t user = 64000 + static_cast<uid_t>(getpid() % 1000);
  struct TCase {
    const char* Settings;
    std::string Caption;
    std::string Text; // UTF-8, as standard error has it
  };
  const TCase cases[] = {
      {"", "Error", "The system refused a thread that the windows need; the program cannot run."},
      {"[Misc]\nLanguage=1000\n", "Erreur",
       "Le syst\xC3\xA8me a refus\xC3\xA9 un thread dont les fen\xC3\xAAtres ont besoin ; le "
       "programme ne peut pas fonctionner."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Caption);
    bool boxShown = false, windowShown = false;
    for (rlim_t limit = 1; limit <= 64 && !windowShown; ++limit) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      WriteFirstRunSettings(folder, c.Settings);
      fs::remove(folder.File("program.log"));
      TProgram program(Exe(), display, {}, [user, limit] {
        const rlimit processes{limit, limit};
        return setrlimit(RLIMIT_NPROC, &processes) == 0 && BecomeUser(user, user);
      });
      std::string box, window;
      ASSERT_TRUE(WaitUntil([&] {
        return program.Wait(0ms) != -1 || !(box = VisibleWindows(display, c.Caption)).empty() ||
               !(window = VisibleWindows(display, "Welka Tidor")).empty();
      })) << "neither a window nor an end "
          << Log();
      // Started whole: what follows is no longer the start's.
      if (box.empty() && !window.empty()) {
        windowShown = true;
        continue;
      }
      if (!box.empty()) {
        boxShown = true;
        PhotographPainted(display, std::stoul(box), "refused-thread-" + c.Caption + ".png");
        program.Signal(SIGTERM);
      }
      EXPECT_EQ(program.Wait(Patience), 1) << Log();
      EXPECT_NE(Log().find(c.Caption + ": " + c.Text + "\n"), std::string::npos) << Log();
    }
    EXPECT_TRUE(boxShown) << "no refusal came where a box could show";
    EXPECT_TRUE(windowShown) << "no limit let the window show";
  }
}

// Under a limit of open files: where even the most the system allows is
// below what the program needs, it says so at once and ends with code 1,
// without taking the lock or writing anything; otherwise it raises its own
// limit to that most, and with ten slow pages fetched at once its window
// paints and a signal ends it with its files saved. Descriptors left open
// by whoever started it count against the limit too.
TEST_F(StartAndEnd, ADescriptorLimitNeverHoldsTheWindow) {
  TTempDir pages;
  std::vector<std::string> urls;
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  // Each page takes seconds: the ten requests are under way together.
  options.HttpExtra = "limit_rate 256;";
  TNginxServer nginx(options);
  for (int n = 1; n <= 10; ++n) {
    const std::string name = "page" + std::to_string(n) + ".html";
    pages.Write(name, DatedTablePage("harbour", 6));
    urls.push_back(nginx.Url(name));
  }
  folder.Write("welkatidor.NSC", NumberedSourcesFile(urls));
  // A refusal's last words, after the limit it names.
  const std::string needs = "and it needs at least 64.";
  struct {
    rlim_t Soft, Hard;
    int Taken; // descriptors held open into the program
    std::string Refusal;
  } cases[] = {
      {14, 14, 0, " open files (ulimit -n), " + needs},
      {17, 17, 0, " open files (ulimit -n), " + needs},
      {18, 18, 0, " open files (ulimit -n), " + needs},
      {24, 24, 0, " open files (ulimit -n), " + needs},
      {32, 32, 0, " open files (ulimit -n), " + needs},
      {63, 63, 0, " open files (ulimit -n), " + needs},
      {64, 64, 40, " of them taken before it started, " + needs},
      {14, 4096, 0, ""},
      {24, 1024, 0, ""},
      {64, 64, 0, ""},
      {80, 80, 16, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.Soft) + "/" + std::to_string(c.Hard) + ", " +
                 std::to_string(c.Taken) + " taken");
    WriteFirstRunSettings(folder, "");
    fs::remove(folder.File("welkatidor.NDT"));
    fs::remove(folder.File("program.log"));
    const auto before = Listing(folder.Path());
    TProgram program(Exe(), display, {}, [&c] {
      // None but those the case holds open: the test's own stay out.
      close_range(3, ~0U, 0);
      const int nothing = open("/dev/null", O_RDONLY);
      for (int fd = nothing + 1; fd < nothing + c.Taken; ++fd)
        dup2(nothing, fd);
      if (c.Taken == 0)
        close(nothing);
      const rlimit files{c.Soft, c.Hard};
      return setrlimit(RLIMIT_NOFILE, &files) == 0;
    });
    if (!c.Refusal.empty()) {
      EXPECT_EQ(program.Wait(Patience), 1) << Log();
      const std::string log = Log();
      EXPECT_NE(log.find("Welka Tidor cannot run: the system allows it " + std::to_string(c.Hard) +
                         " open files (ulimit -n), "),
                std::string::npos)
          << log;
      EXPECT_NE(log.find(c.Refusal), std::string::npos) << log;
      fs::remove(folder.File("program.log"));
      EXPECT_EQ(Listing(folder.Path()), before) << "it took the lock or wrote a file";
      continue;
    }
    const unsigned long window = VisibleWindow(display, "Welka Tidor");
    ASSERT_NE(window, 0u) << Log();
    EXPECT_TRUE(WaitUntil([&] {
      return GridColours(PhotographWindow(display, window, "descriptor-limit.png")) > 3;
    })) << "no news ever showed "
        << Log();
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(Patience), 0) << "the signal did not end it " << Log();
    EXPECT_TRUE(SettingsAndNewsSaved()) << Log();
  }
}

} // namespace
