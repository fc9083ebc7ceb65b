// The running program under a real window manager (openbox), as on a user's
// desktop: a window reduced and then restored from outside, as a task bar
// does it, comes back on screen each time the program shows it again, from
// full mode and into it; the skinned windows cannot be stretched; a message
// box shows its whole title. Screenshots stay in <build>/screenshots for
// review.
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
    WriteFirstRunSettings(folder, "[Main.Window]\nLeft=25\nTop=25\n" + MoreSettings());
    folder.Write("welkatidor.NSC", SourcesFile({{"alpha", "http://127.0.0.1:9/a.html"}}));
    program = std::make_unique<TProgram>(folder.File("welkatidor"), xvfb.Display());
    main = VisibleWindow(xvfb.Display(), "Welka Tidor");
    ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  }

  virtual std::string MoreSettings() const { return ""; }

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
  // Where the window is on screen, and its size.
  void Geometry(unsigned long window, int& x, int& y, int& width, int& height) const {
    std::sscanf(X("xdotool getwindowgeometry --shell " + std::to_string(window)).c_str(),
                "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &width, &height);
  }
  // A window of one size tells the window manager so, and a stretch asked
  // of the manager leaves it as it is.
  void ExpectOneSize(unsigned long window) const {
    int x = 0, y = 0, width = 0, height = 0;
    Geometry(window, x, y, width, height);
    const std::string size = std::to_string(width) + " by " + std::to_string(height);
    const std::string hints = X("xprop -id " + std::to_string(window) + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("program specified minimum size: " + size), std::string::npos) << hints;
    EXPECT_NE(hints.find("program specified maximum size: " + size), std::string::npos) << hints;
    // The manager takes the requests in their order: once the move shows,
    // the stretch asked before it has been handled.
    const std::string id = std::to_string(window);
    X("xdotool windowsize " + id + " " + std::to_string(width + 300) + " " +
      std::to_string(height + 200));
    X("xdotool windowmove " + id + " " + std::to_string(x + 10) + " " + std::to_string(y + 10));
    int nowX = 0, nowY = 0, nowWidth = 0, nowHeight = 0;
    EXPECT_TRUE(WaitUntil([&] {
      Geometry(window, nowX, nowY, nowWidth, nowHeight);
      return nowX == x + 10 && nowY == y + 10;
    })) << "the window did not move";
    EXPECT_EQ(nowWidth, width);
    EXPECT_EQ(nowHeight, height);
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

// The skinned windows paint all of their one size: neither the main window
// nor the full-mode window lets the window manager stretch it.
TEST_F(ProgramUnderWindowManager, TheSkinnedWindowsHaveOneSize) {
  ExpectOneSize(main);
  Photograph("wm-main-one-size.png");
  const unsigned long full = SwitchToFullMode();
  ASSERT_NE(full, 0u) << "no full mode";
  ExpectOneSize(full);
  Photograph("wm-full-one-size.png");
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(10s), 0);
}

class ProgramUnderWindowManagerInFrench : public ProgramUnderWindowManager {
protected:
  std::string MoreSettings() const override { return "[Misc]\nLanguage=1000\n"; }
};

// A message box is wide enough for its title as the window manager draws it
// (the theme's bold face, at its size) beside the manager's icon and three
// buttons: a source accepted without a name is refused under the title
// "Paramètre invalide", which shows whole.
TEST_F(ProgramUnderWindowManagerInFrench, AMessageBoxShowsItsWholeTitle) {
  const std::string title = "Param\xC3\xA8tre invalide";
  constexpr int kWizardAdd = 446, kWizardAccept = 446, kWizardButtonY = 72;
  Click(main, 518, 15);
  const unsigned long wizard = VisibleWindow(xvfb.Display(), "Welka Tidor settings");
  ASSERT_NE(wizard, 0u) << "no wizard";
  ASSERT_TRUE(ClickAndWaitForChange(xvfb.Display(), wizard, kWizardAdd, kWizardButtonY));
  Click(wizard, kWizardAccept, kWizardButtonY);
  const unsigned long box = VisibleWindow(xvfb.Display(), "Param.*tre invalide");
  ASSERT_NE(box, 0u) << "no refusal";
  ASSERT_TRUE(WaitUntil([&] { return State(box) == "Normal"; }));
  Photograph("wm-message-box-title-fr.png");
  const std::string measured = Shell("convert -font DejaVu-Sans-Bold -pointsize 8 -density 96 "
                                     "label:'" +
                                     title + "' -format %w info:");
  ASSERT_FALSE(measured.empty()) << "the title could not be measured";
  constexpr int kIconAndButtons = 4 * 18;
  int x = 0, y = 0, width = 0, height = 0;
  Geometry(box, x, y, width, height);
  EXPECT_GE(width, std::stoi(measured) + kIconAndButtons);
  X("xdotool key Return");
  EXPECT_TRUE(NoVisibleWindow(xvfb.Display(), "Param.*tre invalide"));
}

} // namespace
