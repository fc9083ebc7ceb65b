// What a start makes of data files it cannot hold: a news file of one line of
// a gigabyte is reported and set aside, not read into memory; a settings file
// in UTF-16 is reported and kept as it is; a sources or news file holding a
// NUL byte is reported and set aside; a UTF-8 byte-order mark before a data
// file's first line is passed over; a start that fails ends with a code that
// says so.
#include "tests/app/x11/ProgramFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ctime>
#include <fstream>

namespace {

using namespace program_process;

class Start : public TProgramFolderTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TProgramFolderTest::SetUp());
    folder.Write("welkatidor.NSC", NumberedSourcesFile({}));
  }
};

constexpr std::uintmax_t Gigabyte = 1u << 30;

// An item of the news file, received a moment ago.
std::string NewsItem(const std::string& source, const std::string& headline) {
  const double now = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
  return source + "\r\n" + std::to_string(now - 1 / 86400.0) + "\r\n" + headline +
         "\r\n/news.html\r\n0\r\n13/12/2026\r\n";
}

TEST_F(Start, ANewsFileOfOneLineOfAGigabyteIsReportedAndSetAside) {
  WriteFirstRunSettings(folder, "");
  // A line of NULs, stored without taking the disk.
  const std::string news = folder.Write("welkatidor.NDT", "");
  fs::resize_file(news, Gigabyte);
  TProgram program(Exe(), display);
  const unsigned long box = VisibleWindow(display, "Error");
  ASSERT_NE(box, 0u) << "no box tells of the news file "
                     << ReadFileBytes(folder.File("program.log"));
  PhotographPainted(display, box, "news-file-unreadable.png");
  AskToClose(display, box);
  const unsigned long window = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(window, 0u) << "no window after the box";
  AskToClose(display, window);
  const unsigned long setAside = VisibleWindow(display, "Warning");
  ASSERT_NE(setAside, 0u) << "the close does not tell where the news file went";
  AskToClose(display, setAside);
  EXPECT_EQ(program.Wait(Patience), 0);
  EXPECT_EQ(fs::file_size(folder.File("welkatidor.NDT.unread")), Gigabyte);
}

// Headlines of megabytes, which the program writes of a page that big, cost
// the window what its cells show: it shows them and ends its drawing, and a
// close from the window manager saves them and ends while a user would still
// wait for it.
TEST_F(Start, TheWindowAnswersWithHeadlinesOfMegabytes) {
  constexpr int Items = 12;
  WriteFirstRunSettings(folder, "");
  folder.Write("welkatidor.NSC", NumberedSourcesFile({"http://127.0.0.1:9/a.html"}));
  {
    std::ofstream news(folder.File("welkatidor.NDT"), std::ios::binary);
    for (int i = 0; i < Items; ++i)
      news << NewsItem("Source 1", std::string(16 << 20, static_cast<char>('a' + i)));
  }
  TProgram program(Exe(), display);
  const unsigned long window = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
  ASSERT_TRUE(WaitUntilSettled(display, window)) << "the window never ends its drawing";
  PhotographWindow(display, window, "main-headlines-of-megabytes.png");
  EXPECT_EQ(CloseByWindowManager(program, display, window), 0)
      << ReadFileBytes(folder.File("program.log"));
  EXPECT_EQ(SavedItemsOf(folder, "Source 1"), Items);
}

// The text in UTF-16, as an editor saves it when told to: each character of
// the 7-bit text in two bytes, after a byte-order mark unless it is told to
// leave it out.
std::string Utf16(const std::string& text, bool littleEndian, bool marked = true) {
  std::string coded = !marked ? "" : littleEndian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text)
    coded += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  return coded;
}

// A settings file saved in UTF-16, with its byte-order mark or without, is
// told of at the start and left as it is: the close saves the other files,
// never that one.
TEST_F(Start, ASettingsFileInUtf16IsReportedAndKept) {
  struct Case {
    const char* Name;
    bool LittleEndian;
    bool Marked;
  };
  for (const Case& c : {Case{"le", true, true}, Case{"be", false, true},
                        Case{"le-unmarked", true, false}, Case{"be-unmarked", false, false}}) {
    SCOPED_TRACE(c.Name);
    fs::remove(folder.File("program.log"));
    fs::remove(folder.File("welkatidor.NDT"));
    const std::string settings =
        Utf16("[Misc]\r\nLanguage=1\r\n[Main.Window]\r\nLeft=10\r\n", c.LittleEndian, c.Marked);
    folder.Write("welkatidor.INI", settings);
    TProgram program(Exe(), display);
    // The box comes before the window.
    const unsigned long box = VisibleWindow(display, "Error");
    ASSERT_NE(box, 0u) << ReadFileBytes(folder.File("program.log"));
    PhotographPainted(display, box, std::string("settings-utf16-") + c.Name + ".png");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(Patience), 0);
    const std::string log = ReadFileBytes(folder.File("program.log"));
    EXPECT_NE(log.find("could not be read"), std::string::npos) << log;
    EXPECT_EQ(ReadFileBytes(folder.File("welkatidor.INI")), settings);
    EXPECT_TRUE(fs::is_regular_file(folder.File("welkatidor.NDT"))) << "the close saved nothing";
  }
}

// A sources or news file that holds a NUL byte, as no 8-bit text does, is told
// of at the start and loaded not at all; the close sets it aside as it was,
// says so, and writes the list in its place.
TEST_F(Start, ADataFileHoldingANulIsReportedAndSetAside) {
  WriteFirstRunSettings(folder, "");
  const std::string sources = NumberedSourcesFile({"http://127.0.0.1:9/a.html"});
  const std::string news = NewsItem("Source 1", "Harbour reopens");
  struct Case {
    const char* Extension;
    const char* Kind;
    std::string Sources, News;
  };
  const Case cases[] = {
      {"NSC", "sources", sources.substr(0, 60) + '\0' + sources.substr(60), news},
      {"NDT", "news", sources, news + NewsItem("Source 1", std::string("Ferry\0late", 10))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    for (const char* leftover : {"program.log", "welkatidor.NSC.unread", "welkatidor.NDT.unread"})
      fs::remove(folder.File(leftover));
    folder.Write("welkatidor.NSC", c.Sources);
    folder.Write("welkatidor.NDT", c.News);
    const std::string file = folder.File(std::string("welkatidor.") + c.Extension);
    const std::string kept = ReadFileBytes(file);
    TProgram program(Exe(), display);
    const unsigned long box = VisibleWindow(display, "Error");
    ASSERT_NE(box, 0u) << "no box tells of the " << c.Kind << " file "
                       << ReadFileBytes(folder.File("program.log"));
    PhotographPainted(display, box, std::string(c.Kind) + "-file-with-nul.png");
    // A close nobody watches hands the box's text, and those of the close,
    // to standard error.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(Patience), 0);
    const std::string log = ReadFileBytes(folder.File("program.log"));
    const std::string named = "The " + std::string(c.Kind) + " file '" + file + "' could not be ";
    EXPECT_NE(log.find(named + "read; the program runs without it."), std::string::npos) << log;
    EXPECT_NE(log.find(named + "read whole; it is kept as '" + file + ".unread'."),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadFileBytes(file + ".unread"), kept) << log;
    EXPECT_EQ(ReadFileBytes(file).find('\0'), std::string::npos);
  }
}

// A UTF-8 byte-order mark before the first line of the sources and news files
// is no part of that line: every item keeps its source and is saved again, and
// neither file is set aside.
TEST_F(Start, AByteOrderMarkBeforeADataFileIsPassedOver) {
  WriteFirstRunSettings(folder, "");
  const std::string mark = "\xEF\xBB\xBF";
  folder.Write("welkatidor.NSC", mark + NumberedSourcesFile({"http://127.0.0.1:9/a.html"}));
  folder.Write("welkatidor.NDT",
               mark + NewsItem("Source 1", "Harbour reopens") + NewsItem("Source 1", "Ferry late"));
  TProgram program(Exe(), display);
  ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u);
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
  const std::string log = ReadFileBytes(folder.File("program.log"));
  EXPECT_EQ(SavedItems(folder), (std::map<std::string, int>{{"Source 1", 2}})) << log;
  EXPECT_FALSE(fs::exists(folder.File("welkatidor.NDT.unread"))) << log;
  EXPECT_FALSE(fs::exists(folder.File("welkatidor.NSC.unread"))) << log;
  EXPECT_EQ(log.find("could not be read"), std::string::npos) << log;
}

// A settings file whose lines take far more than the address space the
// program may take (each empty line costs the memory of a line, many times
// its one byte): the start fails with a box that says the memory ran out, in
// the program's words, and its exit code is not 0. (Its language stays
// English: the settings that would name another cannot be read.)
TEST_F(Start, AStartThatFailsExitsNonZero) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address sanitizer build cannot run under an address-space limit";
#endif
  folder.Write("welkatidor.INI", "[Main.Window]\r\nLeft=10\r\n" + std::string(64 << 20, '\n'));
  TProgram program(Exe(), display, {}, [] {
    const rlimit limit{2 * Gigabyte, 2 * Gigabyte};
    return setrlimit(RLIMIT_AS, &limit) == 0;
  });
  // The main window never shows: the box is the start's.
  const unsigned long box = VisibleWindow(display, "Error");
  ASSERT_NE(box, 0u) << "no box tells of the failed start "
                     << ReadFileBytes(folder.File("program.log"));
  PhotographPainted(display, box, "start-failed.png");
  // A signal ends the box and hands its text to standard error.
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 1) << ReadFileBytes(folder.File("program.log"));
  EXPECT_NE(ReadFileBytes(folder.File("program.log")).find("Error: Out of memory.\n"),
            std::string::npos)
      << ReadFileBytes(folder.File("program.log"));
}

} // namespace
