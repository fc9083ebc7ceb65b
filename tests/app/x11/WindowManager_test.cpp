// The running program under a real window manager (openbox), as on a user's
// desktop: a window reduced and then restored from outside, as a task bar
// does it, comes back on screen each time the program shows it again, from
// full mode and into it. Screenshots stay in <build>/screenshots for review.
#include "tests/app/x11/ProgramProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <signal.h>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace program_process;

// The buttons: the main window's from its left, the full-mode window's from
// its right end.
constexpr int kMainReduceX = 559 + 11, kMainFullModeX = 533 + 11, kMainButtonY = 4 + 11;
constexpr int kFullCommandsWidth = 178, kFullNormalMode = 110 + 11, kFullReduce = 144 + 11;
constexpr int kFullButtonY = 2 + 11;

class ProgramUnderWindowManager : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
    manager = std::make_unique<TWindowManager>(xvfb.Display());
    ASSERT_TRUE(manager->Running()) << "openbox did not take the display";
    PlaceProgram(folder);
    WriteFirstRunSettings(folder, "[Main.Window]\nLeft=25\nTop=25\n");
    folder.Write("welkatidor.NSC", SourcesFile({{"alpha", "http://127.0.0.1:9/a.html"}}));
    program = std::make_unique<TProgram>(folder.File("welkatidor"), xvfb.Display());
    main = VisibleWindow(xvfb.Display(), "Welka Tidor");
    ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  }

  std::string X(const std::string& args) const {
    return Shell("DISPLAY=" + xvfb.Display() + " " + args + " 2>/dev/null");
  }
  bool Shown(unsigned long window) const {
    std::istringstream ids(VisibleWindows(xvfb.Display(), "Welka Tidor"));
    for (unsigned long id = 0; ids >> id;)
      if (id == window)
        return true;
    return false;
  }
  // The window's state as the window manager keeps it (ICCCM WM_STATE):
  // "Normal", "Iconic", or "" while the window is withdrawn.
  std::string State(unsigned long window) const {
    const std::string out = X("xprop -id " + std::to_string(window) + " WM_STATE");
    const auto at = out.find("window state: ");
    return at == std::string::npos ? "" : out.substr(at + 14, out.find('\n', at) - at - 14);
  }
  // Where the window is on screen, and how wide.
  void Origin(unsigned long window, int& x, int& y, int& width) const {
    std::sscanf(X("xdotool getwindowgeometry --shell " + std::to_string(window)).c_str(),
                "WINDOW=%*d X=%d Y=%d WIDTH=%d", &x, &y, &width);
  }
  void Click(unsigned long window, int x, int y) const {
    X("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
      std::to_string(y) + " click 1");
  }
  void ClickFullCommand(unsigned long full, int fromLeftOfCommands) const {
    int x = 0, y = 0, width = 0;
    Origin(full, x, y, width);
    Click(full, width - kFullCommandsWidth + fromLeftOfCommands, kFullButtonY);
  }

  // Reduced with its own button, then restored as a task bar restores it:
  // the window manager is asked to activate it.
  void ReduceAndRestore(unsigned long window, const std::function<void()>& reduce) const {
    reduce();
    ASSERT_TRUE(WaitUntil([&] { return State(window) == "Iconic" && !Shown(window); }))
        << "not reduced: " << State(window);
    X("xdotool windowactivate " + std::to_string(window));
    ASSERT_TRUE(WaitUntil([&] { return State(window) == "Normal" && Shown(window); }))
        << "not restored: " << State(window);
  }

  // The full-mode window, once it shows in place of the main window.
  unsigned long SwitchToFullMode() const {
    Click(main, kMainFullModeX, kMainButtonY);
    unsigned long full = 0;
    WaitUntil([&] {
      std::istringstream ids(VisibleWindows(xvfb.Display(), "Welka Tidor"));
      for (unsigned long id = 0; full == 0 && ids >> id;)
        if (id != main)
          full = id;
      return full != 0 && !Shown(main);
    });
    return full;
  }

  void Photograph(const std::string& name) const {
    X("import -window root " + (ScreenshotFolder / name).string());
  }

  TXvfb xvfb;
  std::unique_ptr<TWindowManager> manager;
  TTempDir folder;
  std::unique_ptr<TProgram> program;
  unsigned long main = 0;
};

TEST_F(ProgramUnderWindowManager, AWindowRestoredFromOutsideComesBackEachTimeItIsShown) {
  ASSERT_NO_FATAL_FAILURE(ReduceAndRestore(main, [&] { Click(main, kMainReduceX, kMainButtonY); }));
  unsigned long full = SwitchToFullMode();
  ASSERT_NE(full, 0u) << "no full mode";
  ClickFullCommand(full, kFullNormalMode);
  const bool back = WaitUntil([&] { return Shown(main) && !Shown(full); });
  Photograph("wm-main-back.png");
  ASSERT_TRUE(back) << "the main window stays out of sight: \"" << State(main) << "\"";

  // The full-mode window in its turn, on its next showing.
  full = SwitchToFullMode();
  ASSERT_NE(full, 0u) << "no full mode";
  ASSERT_NO_FATAL_FAILURE(ReduceAndRestore(full, [&] { ClickFullCommand(full, kFullReduce); }));
  ClickFullCommand(full, kFullNormalMode);
  ASSERT_TRUE(WaitUntil([&] { return Shown(main) && !Shown(full); }));
  Click(main, kMainFullModeX, kMainButtonY);
  const bool again = WaitUntil([&] { return Shown(full) && !Shown(main); });
  Photograph("wm-full-again.png");
  EXPECT_TRUE(again) << "the full-mode window stays out of sight: \"" << State(full) << "\"";

  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(10s), 0);
}

} // namespace
