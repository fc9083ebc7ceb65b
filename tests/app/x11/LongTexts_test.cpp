// Texts of megabytes from the files on the screen of the running program: a
// source whose address and name are megabytes long takes its turn every
// second, and each turn puts its address on the status line, while the user
// drives the windows; they answer him at once, the wizard's grid, editors and
// trace showing what they can of those texts, and the sources file keeps
// every byte of them.
#include "tests/app/x11/ProgramFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace program_process;

// How long the program may take to answer a click: a loaded machine's
// while, far less than a drawing of a whole text of megabytes takes.
constexpr auto Answer = 5s;

// In the main window.
constexpr TSpot MainPropertiesButton{518, 15};
constexpr TSpot MainAboutButton{466, 15};
// In the wizard.
constexpr TSpot FirstSourceRow{150, 81};
constexpr TSpot PropertiesButton{446, 168};
constexpr TSpot TestButton{446, 184};
constexpr TSpot AbortTestButton{446, 232};
constexpr TSpot CancelButton{446, 120};
constexpr TSpot OkButton{581, 15};

// Where the wizard's pages show what: the address's editor of the source
// editor page, and below it the trace of a test of the address, in their
// colours; the source grid where the editor shows on the other page.
constexpr TSpot InTheAddressEditor{250, 103};
constexpr TSpot InTheTrace{200, 300};
constexpr TSpot InTheSourceGrid = InTheAddressEditor;
const std::string EditorFace = "EEF1F4";
const std::string TraceFace = "1E2228";
const std::string GridFace = "1E2228";

class LongTexts : public TProgramFolderTest {
protected:
  // A click that the window answers, within the answer's time, by showing
  // that colour at the spot, photographed under that name.
  bool Answers(unsigned long window, TSpot click, TSpot spot, const std::string& colour,
               const std::string& name) const {
    ClickAt(display, window, click.X, click.Y);
    return ShowsColour(display, window, spot, colour, name, Answer);
  }

  // A click that the wizard answers by showing itself within the answer's
  // time; the wizard's window, 0 when it did not show.
  unsigned long OpensTheWizard(unsigned long main, TSpot spot) const {
    ClickAt(display, main, spot.X, spot.Y);
    std::string shown;
    WaitUntil([&] { return !(shown = VisibleWindows(display, "Welka Tidor settings")).empty(); },
              Answer);
    return shown.empty() ? 0 : std::stoul(shown);
  }
};

TEST_F(LongTexts, TheWindowsAnswerWhileASourceOfMegabytesTakesItsTurns) {
  // Such an address is never fetched: its turn ends at once, and comes again
  // the next second.
  const std::string name = "Harbour " + std::string(8 << 20, 'n');
  const std::string url = "http://127.0.0.1:9/" + std::string(32 << 20, 'a');
  WriteFirstRunSettings(folder, "[Request]\nTimeOut=0\n");
  folder.Write("welkatidor.NSC", SourcesFile({{name, url}}));
  TProgram program(Exe(), display);
  const unsigned long main = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  const auto shown = std::chrono::steady_clock::now();

  const unsigned long wizard = OpensTheWizard(main, MainPropertiesButton);
  ASSERT_NE(wizard, 0u) << "the wizard did not open at once";
  PhotographPainted(display, wizard, "long-texts-wizard-opens.png");
  ClickAt(display, wizard, FirstSourceRow.X, FirstSourceRow.Y);
  EXPECT_TRUE(Answers(wizard, PropertiesButton, InTheAddressEditor, EditorFace,
                      "long-texts-wizard-editors.png"))
      << "the editor page did not open at once";
  EXPECT_TRUE(Answers(wizard, TestButton, InTheTrace, TraceFace, "long-texts-wizard-trace.png"))
      << "the test's trace did not show at once";
  EXPECT_TRUE(WaitUntilSettled(display, wizard));
  PhotographWindow(display, wizard, "long-texts-wizard-trace.png");
  EXPECT_TRUE(Answers(wizard, AbortTestButton, InTheAddressEditor, EditorFace,
                      "long-texts-wizard-test-ended.png"))
      << "the test did not end at once";
  EXPECT_TRUE(
      Answers(wizard, CancelButton, InTheSourceGrid, GridFace, "long-texts-wizard-sources.png"))
      << "the source list did not come back at once";
  ClickAt(display, wizard, OkButton.X, OkButton.Y);
  EXPECT_TRUE(NoVisibleWindow(display, "Welka Tidor settings"));

  // The turns go on, from the fourth second: the main window answers each
  // time, and so does the wizard it opens, through several turns.
  for (int time = 1; time <= 3 || std::chrono::steady_clock::now() - shown < 8s; ++time) {
    SCOPED_TRACE(time);
    const unsigned long about = OpensTheWizard(main, MainAboutButton);
    ASSERT_NE(about, 0u) << "the about page did not open at once";
    ClickAt(display, about, OkButton.X, OkButton.Y);
    EXPECT_TRUE(
        WaitUntil([&] { return VisibleWindows(display, "Welka Tidor settings").empty(); }, Answer))
        << "the about page did not close at once";
  }
  PhotographPainted(display, main, "long-texts-main.png");

  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0) << ReadFileBytes(folder.File("program.log"));
  EXPECT_NE(
      ReadFileBytes(folder.File("welkatidor.NSC")).find("\r\n" + url + "\r\n" + name + "\r\n"),
      std::string::npos)
      << "the sources file lost the address or the name";
}

} // namespace
