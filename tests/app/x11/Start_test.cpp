// What a start makes of data files it cannot hold: a news file of one line of
// a gigabyte is reported and set aside, not read into memory; a start that
// fails ends with a code that says so.
#include "tests/app/x11/ProgramFixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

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

TEST_F(Start, ANewsFileOfOneLineOfAGigabyteIsReportedAndSetAside) {
  WriteFirstRunSettings(folder, "");
  // A line of NULs, stored without taking the disk.
  const std::string news = folder.Write("welkatidor.NDT", "");
  fs::resize_file(news, Gigabyte);
  TProgram program(Exe(), display);
  const unsigned long box = VisibleWindow(display, "Error");
  ASSERT_NE(box, 0u) << "no box tells of the news file "
                     << ReadFileBytes(folder.File("program.log"));
  PhotographWindow(display, box, "news-file-unreadable.png");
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

// A settings file far larger than the address space the program may take: the
// start fails with a box, and its exit code is not 0.
TEST_F(Start, AStartThatFailsExitsNonZero) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address sanitizer build cannot run under an address-space limit";
#endif
  const std::string settings = folder.Write("welkatidor.INI", "[Main.Window]\r\nLeft=10\r\n");
  fs::resize_file(settings, 3 * Gigabyte);
  TProgram program(Exe(), display, {}, [] {
    const rlimit limit{2 * Gigabyte, 2 * Gigabyte};
    return setrlimit(RLIMIT_AS, &limit) == 0;
  });
  // The main window never shows: the window of the program's name is the box.
  const unsigned long box = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(box, 0u) << "no box tells of the failed start "
                     << ReadFileBytes(folder.File("program.log"));
  PhotographWindow(display, box, "start-failed.png");
  // A signal ends the box and hands its text to standard error.
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 1) << ReadFileBytes(folder.File("program.log"));
  EXPECT_NE(ReadFileBytes(folder.File("program.log")).find("Out of memory."), std::string::npos)
      << ReadFileBytes(folder.File("program.log"));
}

} // namespace
