// The whole program as a user meets it: a copy of the executable with its
// files beside it, on an X server of its own, watching pages that
// a real nginx serves; photographed, closed by the window manager's close and
// by SIGTERM, started again, and started twice. Screenshots stay in
// <build>/screenshots for review.
#include "tests/app/x11/ProgramProcess.h"
#include "tests/engine/NewsPages.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace program_process;

// The threads of a process that run its own code: they bear its name, as
// the toolkit's threads bear names of their own.
int OwnThreads(pid_t pid) {
  const fs::path process = fs::path("/proc") / std::to_string(pid);
  const std::string name = ReadFileBytes((process / "comm").string());
  int count = 0;
  std::error_code gone;
  for (const auto& task : fs::directory_iterator(process / "task", gone))
    count += ReadFileBytes((task.path() / "comm").string()) == name ? 1 : 0;
  return count;
}

class Program : public testing::Test {
protected:
  void SetUp() override {
    display = XDisplay();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    pages.Write("harbour.html", DatedTablePage("harbour", 6));
    pages.Write("railway.html", DatedTablePage("railway", 5));
    fs::copy_file(fs::path(WT_CORPUS_DIR) / "videos-2.html", pages.File("videos.html"));
    TNginxOptions options;
    options.DocumentRoot = pages.Path();
    nginx = std::make_unique<TNginxServer>(options);

    PlaceProgram(folder);
    folder.Write("welkatidor.NSC", SourcesFile());
  }

  fs::path Exe() const { return folder.File("welkatidor"); }

  void WriteSettings(const std::string& more) const { WriteFirstRunSettings(folder, more); }

  std::string SourcesFile() const {
    return program_process::SourcesFile({{"Harbour news", nginx->Url("harbour.html")},
                                         {"Railway news", nginx->Url("railway.html")},
                                         {"Videos", nginx->Url("videos.html")}});
  }

  // The program's window, 0 when none shows within the time.
  unsigned long WindowId() const { return VisibleWindow(display, "Welka Tidor"); }

  // Waits until every source's page went out and the grid shows items. The
  // three sources start on the 4th, 5th and 6th second.
  bool EverySourceFetched(unsigned long window, const std::string& name) const {
    return WaitUntil([&] {
             const std::string log = nginx->AccessLog();
             for (const char* page : {"/harbour.html ", "/railway.html ", "/videos.html "})
               if (log.find(page) == std::string::npos)
                 return false;
             return true;
           }) &&
           WaitUntil([&] { return Screenshot(window, name) > 3; });
  }

  // The window photographed; the number of colours its grid's rows hold (an
  // empty grid is one colour).
  int Screenshot(unsigned long window, const std::string& name) const {
    return GridColours(PhotographWindow(display, window, name));
  }

  void ExpectEverythingSaved() const {
    const std::map<std::string, int> expected = {
        {"Harbour news", 6}, {"Railway news", 5}, {"Videos", 9}};
    EXPECT_EQ(SavedItems(folder), expected);
    const std::string ini = ReadFileBytes(folder.File("welkatidor.INI"));
    for (const char* section : {"[ColWidth.News]", "[Hint]", "[Request]", "[Connection]",
                                "[NewsData]", "[Misc]", "[Main.Window]", "[Font.Normal]"})
      EXPECT_NE(ini.find(section), std::string::npos) << section;
    EXPECT_NE(ini.find("Date=110"), std::string::npos);
    EXPECT_NE(ReadFileBytes(folder.File("welkatidor.NSC")).find("Railway news"), std::string::npos);
  }

  std::string display;
  TTempDir pages;
  TTempDir folder;
  std::unique_ptr<TNginxServer> nginx;
};

TEST_F(Program, FetchesShowsAndSavesWhenTheWindowManagerClosesIt) {
  WriteSettings("");
  {
    TProgram program(Exe(), display);
    const unsigned long window = WindowId();
    ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
    EXPECT_TRUE(EverySourceFetched(window, "main-en.png")) << "the grid shows no items";
    EXPECT_EQ(CloseByWindowManager(program, display, window), 0);
  }
  ExpectEverythingSaved();

  // A second start shows what was saved, and SIGTERM saves it again.
  TProgram again(Exe(), display);
  const unsigned long window = WindowId();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(WaitUntil([&] { return Screenshot(window, "main-en-second-start.png") > 3; }))
      << "what was saved never showed";
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Wait(Patience), 0);
  ExpectEverythingSaved();
}

// A proxy script server that makes every request wait: the window still
// answers the window manager while the requests wait for the script. Its
// close, asked after the first requests have started, is the measure: a
// close that waited for the script would wait out the server's stall.
TEST_F(Program, AnswersTheWindowManagerWhileTheProxyScriptStalls) {
  TScriptedServer scripts;
  scripts.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n", .DelayMs = 120000});
  WriteSettings("[Connection]\nUseProxyScript=1\nProxyScript=" + scripts.Url("proxy.pac") + "\n");
  TProgram program(Exe(), display);
  const unsigned long window = WindowId();
  ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
  // Requests start on the 4th second, one a second, and wait for the script
  // (the keeper's own download is the server's first connection, from the
  // start): their one trace outside the program is a thread each. The close
  // comes once all three sources' requests wait.
  const int idle = OwnThreads(program.Pid());
  EXPECT_TRUE(WaitUntil([&] { return OwnThreads(program.Pid()) >= idle + 3; }))
      << "the requests never started";
  EXPECT_GE(scripts.Connections(), 1) << "the script was asked for";
  Shell("DISPLAY=" + display + " " + (fs::path(WT_BINARY_DIR) / "tests/app/x11/wm_close").string() +
        " " + std::to_string(window));
  EXPECT_EQ(program.Wait(Patience), 0);
}

TEST_F(Program, InFrenchASecondInstanceEndsAndSigtermSaves) {
  WriteSettings("[Misc]\nLanguage=1000\n");
  TProgram first(Exe(), display);
  const unsigned long window = WindowId();
  ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
  EXPECT_TRUE(EverySourceFetched(window, "main-fr.png")) << "the grid shows no items";

  TProgram second(Exe(), display);
  EXPECT_EQ(second.Wait(Patience), 0);
  EXPECT_TRUE(first.Alive());
  EXPECT_EQ(WindowId(), window);

  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(Patience), 0);
  ExpectEverythingSaved();
  EXPECT_NE(ReadFileBytes(folder.File("welkatidor.INI")).find("Language=1000"), std::string::npos);
}

} // namespace
