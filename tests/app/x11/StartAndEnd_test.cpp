// What a user meets at the program's start and end when something is
// missing: no display at all, a display that goes away, a close by signal
// while a box is open or a file cannot be saved, and a system that refuses
// the program threads. The program never waits on a box nobody watches nor on
// a thread it was refused: it ends, with every file it could save saved and
// every failure on standard error.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/support/Privileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <thread>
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

// Without a display it can open (none named, one whose server or screen is
// not there, or a platform the toolkit lacks, each of which the toolkit would
// answer with an abort) the program says so at once and ends, without taking
// the one instance's lock or writing anything; a start on a display then
// shows its window.
TEST_F(StartAndEnd, WithoutADisplayItSaysSoAndTakesNothing) {
  const auto before = Listing(folder.Path());
  struct TCase {
    const char* What;
    std::string Display;
    std::vector<std::string> Wrapper;
  };
  const TCase cases[] = {
      {"no display named", "", {}},
      // No server answers on a display number that high.
      {"no server", ":9999", {}},
      {"a screen the server lacks", display + ".5", {}},
      // This build's toolkit has no platform for either.
      {"a Wayland socket that is not there", "", {"env", "WAYLAND_DISPLAY=wt-no-such-socket"}},
      {"the Wayland platform asked for", display, {"env", "QT_QPA_PLATFORM=wayland"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TProgram blind(Exe(), c.Display, c.Wrapper);
    const int code = blind.Wait(Patience);
    ASSERT_TRUE(blind.Ended()) << "the program runs on without a display";
    EXPECT_EQ(code, 1) << Log();
    EXPECT_NE(Log().find("Welka Tidor needs a display: "), std::string::npos) << Log();
    fs::remove(folder.File("program.log"));
    EXPECT_EQ(Listing(folder.Path()), before);
  }

  TProgram seen(Exe(), display);
  EXPECT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << "the start on the display shows nothing";
  seen.Signal(SIGTERM);
  EXPECT_EQ(seen.Wait(Patience), 0);
}

// Another client that connects to a display and leaves again, over and over,
// as the tools of a busy desktop do, until it ends.
class TBusyNeighbour {
public:
  explicit TBusyNeighbour(const std::string& display)
      : visits([this, display] {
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
  }

private:
  std::atomic<bool> done = false;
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
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
      code = program.Wait(0ms);
      return program.Ended() || !(window = VisibleWindows(display, "Welka Tidor")).empty();
    })) << "neither a window nor an end "
        << Log();
    if (!program.Ended()) {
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
