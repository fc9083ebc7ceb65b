// How the running program's windows look to a user: the colour dialog opens
// on the colour in use and the whole of a grid takes a new one, a disabled
// field looks disabled, the news count slider moves by its step, the
// first-run date columns show a whole date, the font dialog opens on the
// font in use and offers the sizes it takes, and the toolkit's dialogs speak
// the desktop's language. Screenshots stay in <build>/screenshots for review.
#include "platform/rtl/Inifiles.h"
#include "tests/app/x11/ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace program_process;

// The date column's rows below the header: from its left to its right edge
// (excluded), from the first row's top to the bottom of three rows.
struct TColumn {
  int Left, Right, Top, Bottom;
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
constexpr TSpot FullFontButton{289, 168};
// The proxy port field inside its frame, and a spot of its face that its
// text leaves free.
const std::string PortField = "76x18+147+248";
constexpr TSpot PortFieldFace{215, 257};
// In the font dialog, French or English.
constexpr TSpot FontDialogColour{367, 336};
constexpr TSpot FontDialogCancel{448, 336};
// In the full-mode window.
constexpr TSpot FullGridEmpty{250, 150};

// The date column's width that the first-run settings give a grid.
int FirstRunDateWidth(const std::string& section) {
  const std::string ini = ReadFileBytes(std::string(WT_SOURCE_DIR) + "/resources/firstrun.INI");
  const size_t at = ini.find("Date=", ini.find("[" + section + "]"));
  return at == std::string::npos ? 0 : std::atoi(ini.c_str() + at + 5);
}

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
  // The darkest channel value (0..255) in a part of a photograph, given as
  // WxH+X+Y.
  static int Darkest(const fs::path& photograph, const std::string& part) {
    const std::string value = Shell("convert " + photograph.string() + " -crop " + part +
                                    " +repage -format '%[fx:int(255*minima)]' info:");
    return value.empty() ? -1 : std::stoi(value);
  }
  // Whether the text of a column's rows ends before the column does: the
  // last pixels of each row inside the column are the row's own background,
  // as its first pixel is.
  static bool EndsBeforeTheColumn(const fs::path& photograph, const TColumn& column) {
    for (int y = column.Top; y < column.Bottom; ++y) {
      const std::string background = PixelColour(photograph, {column.Left, y});
      for (int x = column.Right - 3; x < column.Right; ++x)
        if (PixelColour(photograph, {x, y}) != background)
          return false;
    }
    return true;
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

  // Starts the program on the first-run settings and those sources; main is
  // its main window.
  void StartFirstRun(const std::string& sources = SourcesFile({}),
                     const TProgram::TPrepare& prepare = nullptr) {
    WriteFirstRunSettings(folder, "");
    folder.Write("welkatidor.NSC", sources);
    program.emplace(Exe(), display, std::vector<std::string>{}, prepare);
    main = Window("Welka Tidor");
    ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  }
  // Opens the wizard from the main window, on its options page.
  void OpenOptionsPage() {
    Press(main, MainProperties);
    wizard = Window("Welka Tidor settings");
    ASSERT_NE(wizard, 0u);
    Click(wizard, OptionsButton);
  }
  // Both, for a first run without sources.
  void StartOnTheOptionsPage(const TProgram::TPrepare& prepare = nullptr) {
    ASSERT_NO_FATAL_FAILURE(StartFirstRun(SourcesFile({}), prepare));
    OpenOptionsPage();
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

  // The font dialog opened by a button of the options page, with the keys
  // typed into it before its OK; whether it took the OK.
  bool ChooseFont(TSpot button, const std::string& keys, const std::string& photo) const {
    Press(wizard, button);
    const unsigned long dialog = Window("Select Font");
    if (dialog == 0)
      return false;
    Photograph(dialog, photo);
    if (!keys.empty())
      X("key " + keys);
    X("key Return");
    if (NoVisibleWindow(display, "Select Font"))
      return true;
    // A refusal: its box and then the dialog go.
    X("key Return Escape");
    return false;
  }

  std::optional<TProgram> program;
  unsigned long main = 0;
  unsigned long wizard = 0;
};

// The dialog opens on the colour in use: confirmed at once, it leaves the
// sample list as it was. A colour typed in then
// reaches the whole grid, the part below the rows too, in both windows.
TEST_F(ProgramLook, TheColourDialogOpensOnTheColourInUseAndTheWholeGridTakesANewOne) {
  ASSERT_NO_FATAL_FAILURE(StartFirstRun());
  const std::string aqua = "00FFFF";
  EXPECT_TRUE(ShowsColour(display, main, MainGridEmpty, aqua, "look-main-first-run.png"));

  ASSERT_NO_FATAL_FAILURE(OpenOptionsPage());
  ChooseColour(wizard, NormalColour, "", "look-colour-dialog-opens.png");
  EXPECT_EQ(PixelColour(Photograph(wizard, "look-colour-confirmed.png"), NormalSample), aqua)
      << "the dialog did not open on the colour in use";

  ChooseColour(wizard, NormalColour, "#ffc0a0", "look-colour-dialog-normal.png");
  ChooseColour(wizard, FullColour, "#a0c0ff", "look-colour-dialog-full.png");
  Click(wizard, OptionsOk);
  Click(wizard, WizardClose);
  ASSERT_TRUE(NoVisibleWindow(display, "Welka Tidor settings"));
  EXPECT_TRUE(ShowsColour(display, main, MainGridEmpty, "FFC0A0", "look-main-new-colour.png"))
      << "the main grid below its rows keeps its old colour";

  const unsigned long full = SwitchToFullMode(main);
  ASSERT_NE(full, 0u) << "no full mode";
  EXPECT_TRUE(ShowsColour(display, full, FullGridEmpty, "A0C0FF", "look-full-new-colour.png"))
      << "the full-mode grid below its rows keeps its old colour";
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
}

// The proxy fields with the proxy off show grey text on the button face; the
// port's digits are black once the proxy is on.
TEST_F(ProgramLook, ADisabledFieldLooksDisabled) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheOptionsPage());
  Click(wizard, ConnectionTab);
  const fs::path off = Photograph(wizard, "look-proxy-off.png");
  EXPECT_EQ(PixelColour(off, PortFieldFace), "C0C0C0") << "not the button face";
  EXPECT_GT(Darkest(off, PortField), 0x40) << "the text is not grey";
  Click(wizard, EnableProxy);
  const fs::path on = Photograph(wizard, "look-proxy-on.png");
  EXPECT_EQ(PixelColour(on, PortFieldFace), "EEF1F4") << "not the field's own colour";
  EXPECT_LT(Darkest(on, PortField), 0x20) << "the text is not black";
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
}

// Dragged from its place, the news count slider stops on hundreds only: the
// stored count, the slider's value plus 100, is a multiple of 100.
TEST_F(ProgramLook, TheNewsCountSliderMovesByItsStep) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheOptionsPage());
  Click(wizard, NewsTab);
  const std::string before = WindowLook(display, wizard);
  const std::string id = std::to_string(wizard), y = std::to_string(NewsCountThumb.Y);
  X("mousemove --window " + id + " " + std::to_string(NewsCountThumb.X) + " " + y + " mousedown 1");
  for (int x = NewsCountThumb.X + 7; x <= NewsCountThumb.X + 63; x += 7)
    X("mousemove --window " + id + " " + std::to_string(x) + " " + y);
  X("mouseup 1");
  EXPECT_TRUE(WaitUntil([&] { return WindowLook(display, wizard) != before; }))
      << "the slider did not move";
  Photograph(wizard, "look-news-count-dragged.png");
  Click(wizard, OptionsOk);
  Click(wizard, WizardClose);
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
  const std::string ini = ReadFileBytes(folder.File("welkatidor.INI"));
  const size_t at = ini.find("MaxEvents=");
  ASSERT_NE(at, std::string::npos);
  const int count = std::atoi(ini.c_str() + at + 10);
  EXPECT_NE(count, 2500) << "the slider did not move";
  EXPECT_EQ(count % 100, 0) << count;
}

// The first-run column widths show the whole of the longest date a row has,
// a page change's date and time: the text ends before the column does, in
// both windows.
TEST_F(ProgramLook, TheFirstRunDateColumnsShowAWholeDate) {
  // Received a quarter of an hour ago: drawn in the base colours.
  const double received = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0 - 0.01;
  std::string news;
  for (const char* date : {"28/12/2026 23:58:59", "08/08/2026 08:08:08", "30/11/2026 20:00:00"})
    news += "harbour\r\n" + std::to_string(received) +
            "\r\nPage update detected\r\n/h.html\r\n1\r\n" + date + "\r\n";
  folder.Write("welkatidor.NDT", news);
  ASSERT_NO_FATAL_FAILURE(
      StartFirstRun(SourcesFile({{"harbour", "http://127.0.0.1:9/harbour.html"}})));
  const fs::path mainPhoto = Photograph(main, "look-dates-main.png");
  const int mainWidth = FirstRunDateWidth("ColWidth.News");
  EXPECT_TRUE(EndsBeforeTheColumn(mainPhoto, {10, 10 + mainWidth, 52, 96}))
      << "the main window cuts a date";
  const unsigned long full = SwitchToFullMode(main);
  ASSERT_NE(full, 0u) << "no full mode";
  const fs::path fullPhoto = Photograph(full, "look-dates-full.png");
  const int fullWidth = FirstRunDateWidth("ColWidth.NewsFull");
  EXPECT_TRUE(EndsBeforeTheColumn(fullPhoto, {0, fullWidth, 42, 86})) << "full mode cuts a date";
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
}

// The first-run grid font is "Arial", which the system may draw with a
// substitute of another name: the dialog opens on the font drawn, and its OK
// keeps "Arial". The size list goes from 7 to 15 points, every size the
// dialog takes, so its last and first entries are taken at once.
TEST_F(ProgramLook, TheFontDialogOpensOnTheFontInUseAndOffersTheSizesItTakes) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheOptionsPage());
  EXPECT_TRUE(ChooseFont(FontButton, "", "look-font-dialog-opens.png"));
  EXPECT_TRUE(ChooseFont(FontButton, "alt+s Next Next Next", "look-font-dialog-normal.png"))
      << "the last size offered was refused";
  EXPECT_TRUE(ChooseFont(FullFontButton, "alt+s Prior Prior Prior", "look-font-dialog-full.png"))
      << "the first size offered was refused";
  Photograph(wizard, "look-font-samples.png");
  Click(wizard, OptionsOk);
  Click(wizard, WizardClose);
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
  TIniFile ini(folder.File("welkatidor.INI"));
  EXPECT_EQ(ini.ReadString("Font.Normal", "Name", ""), "Arial");
  EXPECT_EQ(ini.ReadString("Font.Normal", "Size", ""), "15");
  EXPECT_EQ(ini.ReadString("Font.Fullmode", "Name", ""), "Arial");
  EXPECT_EQ(ini.ReadString("Font.Fullmode", "Size", ""), "7");
}

// On a French desktop the toolkit's dialogs and the font dialog's refusal of
// a size speak French, whatever the program's own language.
TEST_F(ProgramLook, TheSystemsDialogsSpeakTheDesktopsLanguage) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheOptionsPage([] {
    unsetenv("LANGUAGE");
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    return true;
  }));

  Press(wizard, NormalColour);
  const unsigned long colours = Window("S.*lectionner une couleur");
  ASSERT_NE(colours, 0u) << "no colour dialog in French";
  Photograph(colours, "look-colour-dialog-fr.png");
  X("key Escape");
  ASSERT_TRUE(NoVisibleWindow(display, "S.*lectionner une couleur"));

  Press(wizard, FontButton);
  const std::string fonts = "Choisir une police";
  const unsigned long chooser = Window(fonts);
  ASSERT_NE(chooser, 0u) << "no font dialog in French";
  Photograph(chooser, "look-font-dialog-fr.png");
  // A size beyond the limits, typed into the size box: the refusal comes in
  // a box of the dialog's own title.
  X("key alt+t ctrl+a type 30");
  X("key Return");
  unsigned long refusal = 0;
  EXPECT_TRUE(WaitUntil([&] {
    std::istringstream shown(VisibleWindows(display, fonts));
    for (unsigned long id = 0; shown >> id;)
      if (id != chooser)
        refusal = id;
    return refusal != 0;
  })) << "no refusal of the size";
  if (refusal != 0)
    Photograph(refusal, "look-font-size-refused-fr.png");
  X("key Return");
  // The program's own colour button among the toolkit's. Without a window
  // manager the keyboard need not come back to the font dialog after the
  // colour dialog, so the font dialog goes by its cancel button.
  Press(chooser, FontDialogColour);
  EXPECT_NE(Window("S.*lectionner une couleur"), 0u) << "no colour button in the font dialog";
  X("key Escape");
  EXPECT_TRUE(NoVisibleWindow(display, "S.*lectionner une couleur"));
  Press(chooser, FontDialogCancel);
  EXPECT_TRUE(NoVisibleWindow(display, fonts));
  program->Signal(SIGTERM);
  ASSERT_EQ(program->Wait(Patience), 0);
}

} // namespace
