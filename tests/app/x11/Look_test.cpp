// How the running program's windows look to a user: the colour dialog opens
// on the colour in use and the whole of a grid takes a new one, a disabled
// field looks disabled, the news count slider moves by its step, the
// first-run date columns show a whole date, and the toolkit's dialogs speak
// the desktop's language. Screenshots stay in <build>/screenshots for review.
#include "tests/app/x11/ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace program_process;

struct TSpot {
  int X;
  int Y;
};
// In the main window.
constexpr TSpot MainProperties{518, 15};
constexpr TSpot MainFullMode{544, 15};
constexpr TSpot MainGridEmpty{200, 150};
// In the wizard's window.
constexpr TSpot OptionsButton{446, 264};
constexpr TSpot OptionsOk{446, 72};
constexpr TSpot WizardClose{581, 15};
constexpr TSpot NormalColour{366, 116};
constexpr TSpot FullColour{366, 168};
constexpr TSpot NormalSample{150, 116};
constexpr TSpot NewsTab{163, 64};
constexpr TSpot ConnectionTab{221, 64};
constexpr TSpot EnableProxy{70, 200};
constexpr TSpot NewsCountThumb{142, 213};
constexpr TSpot FontButton{289, 116};
// The proxy port field, inside its frame.
const std::string PortField = "76x18+147+248";
// In the full-mode window.
constexpr TSpot FullGridEmpty{250, 150};

class ProgramLook : public TProgramFolderTest {
protected:
  std::string X(const std::string& command) const {
    return Shell("DISPLAY=" + display + " xdotool " + command + " 2>/dev/null");
  }
  unsigned long Window(const std::string& name) const { return VisibleWindow(display, name); }
  void Press(unsigned long window, TSpot spot) const { ClickAt(display, window, spot.X, spot.Y); }
  void Click(unsigned long window, TSpot spot) const {
    EXPECT_TRUE(ClickAndWaitForChange(display, window, spot.X, spot.Y))
        << "nothing answered the click at " << spot.X << "," << spot.Y;
  }
  fs::path Photograph(unsigned long window, const std::string& name) const {
    EXPECT_TRUE(WaitUntilSettled(display, window)) << name;
    return PhotographWindow(display, window, name);
  }
  // The colour of a pixel of a photograph as RRGGBB.
  static std::string Pixel(const fs::path& photograph, TSpot spot) {
    return Shell("convert " + photograph.string() + " -format '%[hex:p{" + std::to_string(spot.X) +
                 "," + std::to_string(spot.Y) + "}]' info:");
  }
  // Waits until the window shows that colour at the spot; the last photograph.
  bool ShowsColour(unsigned long window, TSpot spot, const std::string& colour,
                   const std::string& name) const {
    return WaitUntil(
        [&] { return Pixel(PhotographWindow(display, window, name), spot) == colour; });
  }

  // The full-mode window, once it shows in place of the main window.
  unsigned long SwitchToFullMode(unsigned long main) const {
    Press(main, MainFullMode);
    unsigned long full = 0;
    WaitUntil([&] {
      const std::string shown = VisibleWindows(display, "Welka Tidor");
      full = shown.empty() ? 0 : std::stoul(shown);
      return full != 0 && full != main && shown.find('\n') + 1 == shown.size();
    });
    return full;
  }

  unsigned long OpenWizard(unsigned long main) const {
    Press(main, MainProperties);
    return Window("Welka Tidor settings");
  }
  // The colour dialog opened by a button of the options page, confirmed with
  // the colour typed into its HTML field, or as it opened without one.
  void ChooseColour(unsigned long wizard, TSpot button, const std::string& typed,
                    const std::string& photo) const {
    Press(wizard, button);
    const unsigned long dialog = Window("Select Color");
    ASSERT_NE(dialog, 0u) << "no colour dialog";
    Photograph(dialog, photo);
    if (!typed.empty())
      X("key alt+h ctrl+a type '" + typed + "'");
    X("key Return");
    ASSERT_TRUE(NoVisibleWindow(display, "Select Color"));
  }
};

// The dialog opens on the colour in use: confirmed at once, it leaves the
// sample list and the stored colour as they were. A colour typed in then
// reaches the whole grid, the part below the rows too, in both windows.
TEST_F(ProgramLook, TheColourDialogOpensOnTheColourInUseAndTheWholeGridTakesANewOne) {
  WriteFirstRunSettings(folder, "");
  folder.Write("welkatidor.NSC", SourcesFile({}));
  TProgram program(Exe(), display);
  const unsigned long main = Window("Welka Tidor");
  ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  const std::string aqua = "00FFFF";
  EXPECT_TRUE(ShowsColour(main, MainGridEmpty, aqua, "look-main-first-run.png"));

  const unsigned long wizard = OpenWizard(main);
  ASSERT_NE(wizard, 0u);
  Click(wizard, OptionsButton);
  ChooseColour(wizard, NormalColour, "", "look-colour-dialog-opens.png");
  EXPECT_EQ(Pixel(Photograph(wizard, "look-colour-confirmed.png"), NormalSample), aqua)
      << "the dialog did not open on the colour in use";

  ChooseColour(wizard, NormalColour, "#ffc0a0", "look-colour-dialog-normal.png");
  ChooseColour(wizard, FullColour, "#a0c0ff", "look-colour-dialog-full.png");
  Click(wizard, OptionsOk);
  Click(wizard, WizardClose);
  ASSERT_TRUE(NoVisibleWindow(display, "Welka Tidor settings"));
  EXPECT_TRUE(ShowsColour(main, MainGridEmpty, "FFC0A0", "look-main-new-colour.png"))
      << "the main grid below its rows keeps its old colour";

  const unsigned long full = SwitchToFullMode(main);
  ASSERT_NE(full, 0u) << "no full mode";
  EXPECT_TRUE(ShowsColour(full, FullGridEmpty, "A0C0FF", "look-full-new-colour.png"))
      << "the full-mode grid below its rows keeps its old colour";
  program.Signal(SIGTERM);
  ASSERT_EQ(program.Wait(Patience), 0);
}

} // namespace
