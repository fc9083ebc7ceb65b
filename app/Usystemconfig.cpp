/*
 * Keeps the settings file's keys in one table of section, key, field and default, so that Load and
 * Save walk the same list through ReadKey and WriteKey and cannot drift apart. Load reads the
 * whole file into memory, takes defaults for missing keys, bounds widths, positions and the
 * request time-out, and builds the colour tables from the fonts and background colours. Save sets
 * the same keys in memory and replaces the file in one write. The grid fonts and shade tables are
 * process-wide globals beside the settings object; its constructor makes the fonts when they are
 * absent.
 */
#include "app/Usystemconfig.h"

#include "app/Uvclfunctions.h"
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Inifiles.h"
#include "platform/ui/Forms.h"
#include "resources/Messagestrings.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <variant>
#include <vector>

// Null until a CSystemConfigurator is constructed; the destructor resets both.
std::unique_ptr<TFont> NormalFont;
std::unique_ptr<TFont> FullModeFont;
TColor NormalBkgColor = 16776960;
TColor FullModeBkgColor = 16776960;
// Load fills these from the background and font colours; index 4 holds the colour itself and index
// 0 the step furthest from it.
TColor NormalBkgShades[5];
TColor FullModeBkgShades[5];
TColor NormalTextShades[5];
TColor FullModeTextShades[5];
// Stored under NewsData through its address in StoredKeys, the same way as the object's own
// fields.
int32_t HoursToKeep = 2500;
int32_t SortKey = 0;
bool SortAscending = false;

namespace {

// Only this value turns debug mode on, so that a stray 1 does not.
constexpr int32_t DebugKeyValue = 604193827;
// Must match the length of the four shade tables above, which MakeColorGradient fills by this
// count.
constexpr int32_t ShadeCount = 5;
// The background's default in text form, so that it passes through ColorFromText like a stored
// value.
constexpr const char* DefaultBkg = "16776960";
// The largest coordinate a screen has: a hand-edited or damaged width or
// position beyond it would build windows and grids no screen can hold.
constexpr int32_t MaxScreenExtent = 32767;

// One stored setting: integers and booleans default to Default, texts to
// TextDefault.
struct TIniKey {
  const char* Section;
  const char* Ident;
  std::variant<int32_t*, bool*, AnsiString*> Field;
  int32_t Default = 0;
  const char* TextDefault = "";
};

// The variant's alternative picks the reader. A boolean's default is Default != 0, so 1 reads as
// true, and only text keys use TextDefault: a missing ProxyPort reads as "80".
void ReadKey(const TCustomIniFile& ini, const TIniKey& key) {
  if (int32_t* const* value = std::get_if<int32_t*>(&key.Field))
    **value = ini.ReadInteger(key.Section, key.Ident, key.Default);
  else if (bool* const* flag = std::get_if<bool*>(&key.Field))
    **flag = ini.ReadBool(key.Section, key.Ident, key.Default != 0);
  else
    *std::get<AnsiString*>(key.Field) = ini.ReadString(key.Section, key.Ident, key.TextDefault);
}

// Writes the field's current value through the same alternative, so a key read as an integer is
// written back as one.
void WriteKey(TCustomIniFile& ini, const TIniKey& key) {
  if (int32_t* const* value = std::get_if<int32_t*>(&key.Field))
    ini.WriteInteger(key.Section, key.Ident, **value);
  else if (bool* const* flag = std::get_if<bool*>(&key.Field))
    ini.WriteBool(key.Section, key.Ident, **flag);
  else
    ini.WriteString(key.Section, key.Ident, *std::get<AnsiString*>(key.Field));
}

// Each call builds a new font with the same name, pitch and size that LoadFontFromIni uses for
// missing keys, and no style flags.
std::unique_ptr<TFont> MakeGridFont() {
  auto font = std::make_unique<TFont>();
  font->SetCharset(DEFAULT_CHARSET);
  font->SetColor(255);
  font->SetName("Arial");
  font->SetPitch(fpDefault);
  font->SetSize(8);
  font->SetStyle({});
  return font;
}

// Edges count as inside: with a monitor at left 0 and width 1920, a left of 1920 still lies on it.
bool OnSomeMonitor(int32_t left, int32_t top) {
  for (int i = 0; i < Screen->MonitorCount(); ++i) {
    const TMonitor m = Screen->Monitors(i);
    if (m.Left() <= left && left <= m.Left() + m.Width() && m.Top() <= top &&
        top <= m.Top() + m.Height())
      return true;
  }
  return false;
}

// Only a point on no monitor is reset, and both coordinates together, so a window never keeps half
// of an off-screen position.
void CheckPosition(int32_t& left, int32_t& top) {
  if (OnSomeMonitor(left, top))
    return;
  left = 0;
  top = 0;
}

// Widths go to 0..32767 and positions to -32767..32767, since a monitor left of or above the
// primary one has negative coordinates and positions must keep their sign.
void HoldToScreen(CSystemConfigurator& c) {
  for (int32_t* width :
       {&c.newsColWidth[0], &c.newsColWidth[1], &c.newsColWidth[2], &c.fullModeColWidth[0],
        &c.fullModeColWidth[1], &c.fullModeColWidth[2], &c.wizColWidth[0], &c.wizColWidth[1],
        &c.wizColWidth[2], &c.wizColWidth[3]})
    *width = std::clamp(*width, 0, MaxScreenExtent);
  for (int32_t* position : {&c.mainLeft, &c.mainTop, &c.wizardLeft, &c.wizardTop})
    *position = std::clamp(*position, -MaxScreenExtent, MaxScreenExtent);
}

// The stored keys in the order Save writes them (Debug is read apart).
std::vector<TIniKey> StoredKeys(CSystemConfigurator& c) {
  // Built anew on each call from c's addresses, so the table points at the object being loaded or
  // saved; a key added here is both read and written.
  return {
      {"ColWidth.News", "Date", &c.newsColWidth[0], 20},
      {"ColWidth.News", "Source", &c.newsColWidth[1], 40},
      {"ColWidth.News", "Header", &c.newsColWidth[2], 40},
      {"ColWidth.NewsFull", "Date", &c.fullModeColWidth[0], 20},
      {"ColWidth.NewsFull", "Source", &c.fullModeColWidth[1], 40},
      {"ColWidth.NewsFull", "Header", &c.fullModeColWidth[2], 40},
      {"Hint", "HidePause", &c.hintHidePause, 2500},
      {"Hint", "ShortPause", &c.hintShortPause, 50},
      {"Hint", "Pause", &c.hintPause, 500},
      {"Request", "MaxTimeOut", &c.maxTimeOut, 60},
      {"Request", "TimeOut", &c.timeOut, 20},
      {"Request", "MaxRequest", &c.maxRequest, 3},
      {"Connection", "AutoProxy", &c.autoProxy, 0},
      {"Connection", "UseProxyScript", &c.useProxyScript, 0},
      {"Connection", "ProxyScript", &c.proxyScript, 0, ""},
      {"Connection", "EnableProxy", &c.enableProxy, 0},
      {"Connection", "ProxyHost", &c.proxyHost, 0, ""},
      {"Connection", "ProxyPort", &c.proxyPort, 0, "80"},
      {"Connection", "ProxyOverride", &c.proxyOverride, 1},
      {"NewsData", "HoursToKeep", &HoursToKeep, 2500},
      {"NewsData", "MaxEvents", &c.maxEvents, 2500},
      {"Misc", "Bip", &c.beep, 1},
      {"Misc", "Language", &c.language, 0},
      {"Misc", "AlwaysOnTop", &c.alwaysOnTop, 0},
      {"ColWidth.Wiz", "Keep", &c.wizColWidth[0], 25},
      {"ColWidth.Wiz", "Name", &c.wizColWidth[1], 50},
      {"ColWidth.Wiz", "Found", &c.wizColWidth[2], 25},
      {"ColWidth.Wiz", "HRef", &c.wizColWidth[3], 60},
      {"Main.Window", "Left", &c.mainLeft, 25},
      {"Main.Window", "Top", &c.mainTop, 25},
      {"Wizard.Window", "Left", &c.wizardLeft, 25},
      {"Wizard.Window", "Top", &c.wizardTop, 25},
  };
}

// The position of the dot of the file name's final extension when that
// extension is ext (compared in upper case); npos otherwise. Dots in folder
// names never count.
AnsiString::size_type FindFinalExtension(const AnsiString& path, const char* ext) {
  // ExtractFileExt takes the text from the last dot of the file name, so found.size() counts back
  // from the end to that dot: for "C:\app\prog.exe" found is ".exe" and the answer is the path's
  // size minus 4.
  const AnsiString found = ExtractFileExt(path);
  AnsiString upper = found;
  for (char& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper == ext ? path.size() - found.size() : AnsiString::npos;
}

} // namespace

// "C:\app\prog.exe" keeps everything up to the dot and becomes "C:\app\prog.INI"; "C:\app\prog"
// has no extension and gets ".INI" appended.
AnsiString IniPathFromExe(const AnsiString& exePath) {
  const auto dot = FindFinalExtension(exePath, ".EXE");
  return dot == AnsiString::npos ? exePath + ".INI" : exePath.substr(0, dot + 1) + "INI";
}

CSystemConfigurator::CSystemConfigurator() {
  // Fonts are made only when none exists, so a later settings object keeps the fonts already in
  // use.
  if (!NormalFont)
    NormalFont = MakeGridFont();
  if (!FullModeFont)
    FullModeFont = MakeGridFont();
  // The sort restarts on key 0, descending, each time a settings object is built; it is not among
  // the stored keys.
  SortKey = 0;
  SortAscending = false;
}

CSystemConfigurator::~CSystemConfigurator() {
  NormalFont.reset();
  FullModeFont.reset();
}

void CSystemConfigurator::SetFileNames(const AnsiString& path) {
  iniFile = path;
  // The compare is exact here: "prog.ini" leaves both names as they were, while "C:\a\prog.INI"
  // gives the stem "C:\a\prog." and so prog.NSC and prog.NDT.
  const auto dot = ExtractFileExt(iniFile) == ".INI" ? iniFile.size() - 4 : AnsiString::npos;
  if (dot == AnsiString::npos)
    return;
  const AnsiString stem = iniFile.substr(0, dot + 1);
  sourcesFile = stem + "NSC";
  newsFile = stem + "NDT";
}

bool CSystemConfigurator::Load() {
  const TMemIniFile ini(iniFile);
  // An unreadable file reads as empty: every key takes its default.
  keepIniFile = ini.Unreadable();
  for (const TIniKey& key : StoredKeys(*this))
    ReadKey(ini, key);
  // Compared rather than read as a flag; Save never writes it, so it comes only from a hand-edited
  // file.
  debug = ini.ReadInteger("Misc", "Debug", 0) == DebugKeyValue;
  // The fonts are loaded before the text shades below, which are built from their colours.
  LoadFontFromIni(&ini, NormalFont.get(), "Font.Normal");
  LoadFontFromIni(&ini, FullModeFont.get(), "Font.Fullmode");
  // Runs after every read, so defaults and stored values alike are held to the screen range.
  HoldToScreen(*this);
  // A hand-edited day or more would leave every source waiting that long.
  timeOut = std::clamp(timeOut, MinRequestTimeOut, MaxRequestTimeOut);
  NormalBkgColor = ColorFromText(ini.ReadString("Font.Normal", "Bkg", DefaultBkg));
  FullModeBkgColor = ColorFromText(ini.ReadString("Font.Fullmode", "Bkg", DefaultBkg));
  // Direction 0 lets each table's base decide whether its steps darken or lighten.
  MakeColorGradient(NormalBkgColor, NormalBkgShades, ShadeCount, 0);
  MakeColorGradient(FullModeBkgColor, FullModeBkgShades, ShadeCount, 0);
  MakeColorGradient(FullModeFont->Color(), FullModeTextShades, ShadeCount, 0);
  MakeColorGradient(NormalFont->Color(), NormalTextShades, ShadeCount, 0);
  // The texts follow the language value just read.
  texts.Load(language);
  // True for a readable file and for a missing one.
  return !keepIniFile;
}

TSafeWrite CSystemConfigurator::Save() {
  if (keepIniFile)
    return TSafeWrite::Durable;
  try {
    // Every key is set in memory and the file replaced once, so that what a
    // kill or a full disk leaves is the old file or the new one, never a mix.
    TMemIniFile ini(iniFile);
    for (const TIniKey& key : StoredKeys(*this))
      WriteKey(ini, key);
    SaveFontToIni(&ini, NormalFont.get(), "Font.Normal");
    SaveFontToIni(&ini, FullModeFont.get(), "Font.Fullmode");
    // Written as decimal text, the form ColorFromText reads back.
    ini.WriteString("Font.Normal", "Bkg", std::to_string(NormalBkgColor));
    ini.WriteString("Font.Fullmode", "Bkg", std::to_string(FullModeBkgColor));
    // The one write of the whole file; LastWrite then reports how that write went.
    ini.UpdateFile();
    return ini.LastWrite();
  } catch (const EIniFileUnsynced&) {
    return TSafeWrite::Unsynced;
  } catch (const std::bad_alloc&) {
    return TSafeWrite::NoMemory;
  } catch (const std::exception&) {
    // An unreadable or unwritable file, whatever the cause.
    return TSafeWrite::OldKept;
  }
}

AnsiString UnreadableSettingsText(const AnsiString& iniFile) {
  return MessageText(msgSettingsUnreadable, {iniFile});
}

// Reloads the texts at once so that they follow the new value.
void CSystemConfigurator::SetLanguage(int32_t value) {
  language = value;
  texts.Load(language);
}

// Checks against the monitors present now, so a position stored on a monitor no longer attached
// returns to (0, 0).
void CSystemConfigurator::CheckWindowPositions() {
  CheckPosition(mainLeft, mainTop);
  CheckPosition(wizardLeft, wizardTop);
}
