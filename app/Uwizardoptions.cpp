/*
 * Runs the wizard's options page, its font and colour choices for the two news modes, and its
 * language switch. ibtnOptionsClick copies the settings into the controls, and btnOptionsOKClick
 * copies them back and passes the proxy settings to ProxyConfig. Several sliders hold scaled
 * values: maxEvents less 100, hintHidePause in hundreds, and the language as an item index that is
 * a thousandth of the stored language. A language change goes first to the host and then to
 * ApplyLanguage, which reloads every listed caption from the settings' texts and refits the check
 * boxes to them.
 */
#include "app/Uwizard.h"

#include "app/Uvclfunctions.h"
#include "app/Uwizardshared.h"
#include "engine/Htmlnoveltydetector.h"
#include "engine/Usdkthreadurllauncher.h"
#include "platform/gfx/Translations.h"
#include "platform/rtl/Inifiles.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Resources.h"
#include "resources/Languagestrings.h"

#include <cstdio>
#include <string>

namespace {

// Texts by language string id.
constexpr int32_t IdImportHelp = 21;
constexpr int32_t IdImportHelpEnd = 22;
constexpr int32_t IdNormalSample = 78;
constexpr int32_t IdFullSample = 80;
constexpr int32_t IdLineBreak = 109;
constexpr int32_t IdCopyright = 110;
constexpr int32_t IdNoWarranty = 111;

// A text label shows its lines, every other control its caption.
void ShowText(TControl* control, const AnsiString& text) {
  // A text label gets the text split into lines by the string list; any other control gets it
  // whole as its caption.
  auto* label = dynamic_cast<TepTextLabel*>(control);
  if (label == nullptr)
    return control->SetCaption(text);
  TStringList lines;
  lines.SetText(text);
  label->SetLines(&lines);
}

// A captioned box only as wide as its glyph and caption: the box draws the
// caption flush right, and it must sit beside the glyph in every language.
void FitCheckBox(TepBMPCheckBox* box, TCanvas* canvas) {
  // The canvas takes the box's font first, so that TextWidth measures the caption as the box draws
  // it.
  canvas->SetFont(box->Font());
  // Half the glyph bitmap's width, plus the caption's width, plus 10 pixels: a 32-pixel glyph and
  // a 50-pixel caption give 16 + 50 + 10 = 76.
  const int width = box->CheckGlyph()->Width() / 2 + canvas->TextWidth(box->Caption()) + 10;
  box->SetBounds(box->Left(), box->Top(), width, box->Height());
}

} // namespace

// ---------------------------------------------------------------- options

void TfrmWizard::ibtnOptionsClick(TObject*) {
  CSystemConfigurator* s = Settings();
  // Without settings the page is not shown and the controls stay as they were.
  if (s == nullptr)
    return;
  sliderTimeout->SetValue(s->timeOut);
  sliderMaxRequest->SetValue(s->maxRequest);
  pnlProxySettings->SetVisible(true);
  cbxEnableProxy->SetChecked(s->enableProxy);
  edtProxyHost->SetText(s->proxyHost);
  edtProxyPort->SetText(s->proxyPort);
  cbProxyAutoDetect->SetChecked(s->autoProxy);
  cbUseScript->SetChecked(s->useProxyScript);
  edtScript->SetText(s->proxyScript);
  // The two click handlers set the proxy host, port and script boxes enabled to match the check
  // boxes just set.
  cbxEnableProxyClick(this);
  cbUseScriptClick(this);
  sliderMaxAge->SetValue(HoursToKeep);
  // The slider holds maxEvents less 100, so a maxEvents of 300 shows as 200; btnOptionsOKClick
  // adds the 100 back.
  sliderMaxNews->SetValue(s->maxEvents - 100);
  cbxSilent->SetChecked(!s->beep);
  // The slider holds hundreds: a pause of 2500 becomes 25, and sliderHintHideChange shows 25 / 10
  // = 2.
  sliderHintHide->SetValue(s->hintHidePause / 100);
  for (int i = 0; i < cbxLanguage->Items()->Count(); ++i)
    cbxLanguage->SetChecked(i, i == s->language / 1000);
  ShowPage("OPT");
}

void TfrmWizard::btnOptionsOKClick(TObject*) {
  CSystemConfigurator* s = Settings();
  if (s == nullptr)
    return;
  s->timeOut = sliderTimeout->Value();
  s->maxRequest = sliderMaxRequest->Value();
  s->autoProxy = cbProxyAutoDetect->Checked();
  s->useProxyScript = cbUseScript->Checked();
  s->proxyScript = edtScript->Text();
  s->enableProxy = cbxEnableProxy->Checked();
  s->proxyHost = edtProxyHost->Text();
  s->proxyPort = edtProxyPort->Text();
  // HoursToKeep is not a settings field; the value goes only to that variable.
  HoursToKeep = sliderMaxAge->Value();
  s->beep = !cbxSilent->Checked();
  s->maxEvents = sliderMaxNews->Value() + 100;
  s->hintHidePause = sliderHintHide->Value() * 100;
  // The wizard's own tests and scans use the new proxy at once.
  if (ProxyConfig != nullptr)
    ProxyConfig->SetProxySettings(s->autoProxy, s->useProxyScript, s->proxyScript.c_str(),
                                  s->enableProxy, s->proxyHost.c_str(), s->proxyPort.c_str());
  ShowPage("DEF");
}

void TfrmWizard::sliderHintHideChange(TObject*) {
  // Integer division of the slider's hundreds, so 25 and 29 both show 2.
  lblHintTimer->SetCaption(std::to_string(sliderHintHide->Value() / 10));
}

void TfrmWizard::sliderTimeoutChange(TObject*) {
  lblTimeout->SetCaption(std::to_string(sliderTimeout->Value()));
}

void TfrmWizard::sliderMaxRequestChange(TObject*) {
  const int value = sliderMaxRequest->Value();
  lblMaxRequest->SetCaption(std::to_string(value));
  // Unlike the other sliders, this one takes effect while it moves: on the settings and on the
  // value set through NewsExtractor::SetMaxRequest, before OK is pressed.
  if (Settings() != nullptr)
    Settings()->maxRequest = value;
  NewsExtractor::SetMaxRequest(value);
}

void TfrmWizard::sliderMaxAgeChange(TObject*) {
  lblMaxAge->SetCaption(std::to_string(sliderMaxAge->Value()));
}

void TfrmWizard::sliderMaxNewsChange(TObject*) {
  lblMaxNews->SetCaption(std::to_string(sliderMaxNews->Value() + 100));
}

void TfrmWizard::cbxEnableProxyClick(TObject*) {
  edtProxyHost->SetEnabled(cbxEnableProxy->Checked());
  edtProxyPort->SetEnabled(cbxEnableProxy->Checked());
}

void TfrmWizard::cbUseScriptClick(TObject*) {
  edtScript->SetEnabled(cbUseScript->Checked());
}

void TfrmWizard::lblMsgSilentClick(TObject*) {
  cbxSilent->SetChecked(!cbxSilent->Checked());
}

void TfrmWizard::btnClearAllCacheDataClick(TObject*) {
  CNoveltyDetector::DeleteAllCacheFiles();
}

void TfrmWizard::btnFontNormalClick(TObject* Sender) {
  // Both font buttons share this handler, and the sender alone chooses the full-mode font.
  // btnColorNormalClick does the same for colours.
  ChooseFont(Sender == btnFontFull);
}

void TfrmWizard::btnColorNormalClick(TObject* Sender) {
  ChooseColor(Sender == btnColorFull);
}

void TfrmWizard::ChooseFont(bool FullMode) {
  // With no font object for the mode, no dialog opens.
  TFont* font = FullMode ? FullModeFont.get() : NormalFont.get();
  if (font == nullptr)
    return;
  dlgFont->SetFont(font);
  // Sizes outside 7 to 15 are refused by the dialog with the text that FontDialogTexts builds from
  // these limits.
  dlgFont->SetMinFontSize(7);
  dlgFont->SetMaxFontSize(15);
  // The toolkit's texts in the dialog speak the desktop's language: so do the
  // program's.
  dlgFont->SetTexts(
      FontDialogTexts(DesktopLanguage(), dlgFont->MinFontSize(), dlgFont->MaxFontSize()));
  if (!dlgFont->Execute())
    return;
  // The chosen font is copied into the wizard's own font object, which the sample list and the
  // host then receive.
  font->Assign(dlgFont->Font());
  TComboBox* samples = FullMode ? cbFullNewsSample : cbNormalNewsSample;
  samples->SetFont(font);
  // The text shades are rebuilt from the new font colour, because the sample list draws each item
  // with one of them.
  MakeColorGradient(font->Color(), FullMode ? FullModeTextShades : NormalTextShades, ShadeCount, 0);
  samples->Invalidate();
  // Without a host, only the wizard's sample list shows the change.
  if (host == nullptr)
    return;
  if (FullMode)
    host->SetFullModeFont(font);
  else
    host->SetGridFont(font);
}

void TfrmWizard::ChooseColor(bool FullMode) {
  // A reference, so the assignment after the dialog changes the wizard's own colour member that
  // the host reads.
  TColor& background = FullMode ? FullModeBkgColor : NormalBkgColor;
  dlgColor->SetColor(background);
  if (!dlgColor->Execute())
    return;
  background = dlgColor->Color();
  MakeColorGradient(background, FullMode ? FullModeBkgShades : NormalBkgShades, ShadeCount, 0);
  (FullMode ? cbFullNewsSample : cbNormalNewsSample)->Invalidate();
  if (host != nullptr)
    host->BackgroundColorsChanged();
}

void TfrmWizard::cbNormalNewsSampleDrawItem(TWinControl* Control, int Index, TRect Rect,
                                            TOwnerDrawState) {
  // One handler draws both sample lists; which list it is chooses the full-mode or normal shades.
  auto* samples = static_cast<TComboBox*>(Control);
  const bool full = samples == cbFullNewsSample;
  TCanvas* c = samples->Canvas();
  if (Index >= 0 && Index < ShadeCount) {
    // Items take the shades in reverse order: item 0 uses shade 4, and item 4 uses shade 0.
    const TColor background = (full ? FullModeBkgShades : NormalBkgShades)[4 - Index];
    c->Brush()->SetColor(background);
    // As the grids draw it.
    c->Font()->SetColor(
        LegibleTextColor((full ? FullModeTextShades : NormalTextShades)[4 - Index], background));
  }
  // The whole item rectangle is filled. An index outside the shades keeps the brush colour the
  // canvas already had.
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(Rect);
  // Text is drawn only for an index that names an existing item.
  if (Index >= 0 && Index < samples->Items()->Count())
    c->TextOut(Rect.Left, Rect.Top, samples->Items()->Strings(Index));
}
// ---------------------------------------------------------------- language

void TfrmWizard::cbxLanguageClickCheck(TObject*) {
  const int i = cbxLanguage->ItemIndex();
  CSystemConfigurator* s = Settings();
  if (i < 0 || s == nullptr)
    return;
  // Only the clicked item stays checked, so the list acts as a single choice.
  for (int j = 0; j < cbxLanguage->Items()->Count(); ++j)
    cbxLanguage->SetChecked(j, j == i);
  // A copy taken before SetLanguage replaces the texts, so the host can still recognise the old
  // placeholder in the filter box.
  const AnsiString oldPlaceholder = s->texts.KeywordsPrompt;
  // The reverse of the division in ibtnOptionsClick: item 2 stores 2000.
  s->SetLanguage(i * 1000);
  if (host != nullptr)
    host->LanguageChanged(oldPlaceholder);
  // The wizard's own captions are changed after the host has updated the other windows.
  ApplyLanguage(s);
}

// Every item in a list carries the same sample text, one item for each shade.
void TfrmWizard::FillSampleLists() {
  cbNormalNewsSample->Items()->Clear();
  cbFullNewsSample->Items()->Clear();
  for (int i = 0; i < ShadeCount; ++i) {
    cbNormalNewsSample->Items()->Add(LangString(IdNormalSample));
    cbFullNewsSample->Items()->Add(LangString(IdFullSample));
  }
  cbNormalNewsSample->SetItemIndex(0);
  cbFullNewsSample->SetItemIndex(0);
}

void TfrmWizard::ApplyLanguage(CSystemConfigurator* Settings) {
  if (Settings == nullptr)
    return;
  const CTextResources& t = Settings->texts;
  TStrings* languages = cbxLanguage->Items();
  // Entries after the count reported for the debug flag are removed from the end of the list.
  while (languages->Count() > CTextResources::GetLanguageCount(Settings->debug))
    languages->Delete(languages->Count() - 1);
  struct TText {
    TControl* Control;
    int32_t Id;
  };
  // Each control's caption comes from the string with this id. Some ids serve several controls,
  // such as 82 for both font buttons.
  const TText texts[] = {
      {lblResMoreInformation, 0},
      {lblADD, 6},
      {lblDEF, 1},
      {lblIMP, 2},
      {lblPROP, 3},
      {lblDEL, 4},
      {lblOPT, 5},
      {tsTimers, 7},
      {tsConnection, 8},
      {tsMisc, 9},
      {tsLanguage, 10},
      {lblMsgMaxAge, 11},
      {lblMsgMaxNews, 12},
      {lblMsgSilent, 13},
      {btnClearAllCacheData, 14},
      {cbxEnableProxy, 15},
      {lblMsgProxyHost, 16},
      {lblMsgProxyPort, 17},
      {cbProxyAutoDetect, 125},
      {cbUseScript, 126},
      {lblMsgScript, 127},
      {lblMsgTimeOutReq, 18},
      {lblMsgMaxSimReq, 19},
      {lblMsgUrlToScan, 20},
      {lblEditSrcName, 23},
      {lblEditSrcUrl, 24},
      {lblBtnNewsExtract, 25},
      {lblNovelty, 26},
      {cbxIgnoreTags, 27},
      {cbxKeepTrack, 28},
      {cbxIgnoreDates, 29},
      {cbxIgnoreHexa, 30},
      {lblMsgCacheLength, 31},
      {lblMsgDelName, 32},
      {lblMsgDelAddress, 33},
      {lblMsgConfirmDel, 34},
      {epMsgRun, 35},
      {lblProdName, 41},
      {tsGeneral, 76},
      {lblMsgNormalModeSample, 77},
      {lblMsgFullModeSample, 79},
      {btnFontNormal, 82},
      {btnFontFull, 82},
      {btnColorNormal, 83},
      {btnColorFull, 83},
      {lblMsgHintTimer, 81},
      {lblCmdAdd, 6},
      {lblCmdDelete, 4},
      {lblCmdProperties, 3},
      {lblCmdImport, 2},
      {lblCmdOptions, 5},
      {lblHomesite, 93},
  };
  for (const TText& text : texts)
    ShowText(text.Control, Trim(t.GetString(text.Id)));
  // The two parts of the import help are joined without trimming.
  ShowText(txtMsgImportHelp, t.GetString(IdImportHelp) + t.GetString(IdImportHelpEnd));
  // The 1 by 1 bitmap only supplies a canvas to measure captions on.
  TBitmap measure;
  measure.SetSize(1, 1);
  for (TepBMPCheckBox* box : {cbxKeepTrack, cbxIgnoreTags, cbxIgnoreDates, cbxIgnoreHexa,
                              cbProxyAutoDetect, cbUseScript, cbxEnableProxy})
    FitCheckBox(box, measure.Canvas());
  // Each line of the notice on a line of its own.
  lblMsgLic->SetCaption(t.GetString(IdCopyright) + t.GetString(IdLineBreak) +
                        t.GetString(IdNoWarranty));
  // The scan button's caption is the quoted name inside the import help text, so the two always
  // match in each language.
  lblScanNow->SetCaption(ScanButtonText(t.GetString(IdImportHelp)));
  // The sample lists are refilled in the new language and given their fonts again.
  FillSampleLists();
  cbNormalNewsSample->SetFont(NormalFont.get());
  cbFullNewsSample->SetFont(FullModeFont.get());
}

TFontDialogTexts FontDialogTexts(const std::string& Language, int MinSize, int MaxSize) {
  // The language strings are registered before any LoadStr reads them.
  RegisterLanguageStrings();
  // The table offset for the desktop's language. Each text's id is added to it.
  const unsigned base = static_cast<unsigned>(CTextResources::GetTableLanguage(Language));
  // A positive maximum picks the refusal that names both limits; otherwise the at-least text is
  // used.
  const AnsiString refusal =
      LoadStr(base + (MaxSize > 0 ? FontDialogSizeBetweenText : FontDialogSizeAtLeastText));
  char text[256];
  // The format receives the minimum and then the maximum, and the result is cut to 255 characters.
  std::snprintf(text, sizeof text, refusal.c_str(), MinSize, MaxSize);
  return {LoadStr(base + FontDialogColourButtonText), text};
}

AnsiString ScanButtonText(const AnsiString& HelpText) {
  // A quoted name follows a blank; an apostrophe inside a word does not.
  const auto open = HelpText.rfind(" '");
  if (open == AnsiString::npos)
    return "";
  const auto close = HelpText.find('\'', open + 2);
  if (close == AnsiString::npos)
    return "";
  return HelpText.substr(open + 2, close - open - 2);
}
