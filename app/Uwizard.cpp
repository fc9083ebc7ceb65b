/*
 * Drives the source-list wizard: pages for the source list, a shared add and properties editor,
 * delete, import and options, which ShowPage shows one at a time at fixed places. The host
 * supplies the sources and settings; Sources() and Settings() give null without a host, and the
 * handlers then do nothing. editedIndex carries the grid row chosen on the list page to the editor
 * or delete page and its accept handler, -1 meaning a new source; contextRow carries the popup
 * menu's row to its items. WT_PUBLISH binds handlers and controls to the layout by name.
 */
#include "app/Uwizard.h"

#include "app/Uvclfunctions.h"
#include "app/Uwizardshared.h"
#include "engine/Htmlnoveltydetector.h"
#include "engine/Htmltools.h"
#include "platform/net/Url.h"
#include "platform/rtl/Inifiles.h"
#include "platform/rtl/Messages.h"
#include "platform/ui/Layout.h"

#include <algorithm>
#include <array>
#include <string>

// Null until a wizard is assigned to it.
TfrmWizard* frmWizard = nullptr;

namespace {

// The first showing in the process reads the column widths and position.
bool firstShow = true;

// Every title, command panel and page panel is moved to these points when shown, so all pages
// share one place whatever positions the layout gives them.
constexpr int TitleLeft = 40;
constexpr int TitleTop = 31;
constexpr int CommandLeft = 424;
constexpr int CommandTop = 48;
constexpr int PageLeft = 43;
constexpr int PageTop = 50;
// Header cells are filled with HeaderColor; data text is drawn in CellTextColor.
constexpr TColor HeaderColor = 0x808080;
constexpr TColor CellTextColor = 0xFFFF00;
// The source grid's column widths live in this section of the settings file, read and written here
// directly rather than through the settings object's keys.
constexpr const char* IniSection = "ColWidth.Wizard";

// Message texts and titles by language string id.
constexpr int32_t IdInvalidParameter = 72;
// Refused when neither news extraction nor novelty detection is chosen for a source.
constexpr int32_t IdNoOption = 73;
// Used by the accept handler's check against every other source.
constexpr int32_t IdNameUsed = 106;
constexpr int32_t IdUrlUsed = 107;
// The prefix of the popup item's caption, followed by the quoted source name.
constexpr int32_t IdGoTo = 74;

} // namespace

// ---------------------------------------------------------------- form

TfrmWizard::TfrmWizard(TComponent* AOwner) : TForm(AOwner) {
  // The layout is read first: every control the loops below touch is bound by it.
  ReadLayout(this, "frmWizard");
  testListener = std::make_unique<TestCallback>(this);
  newsListener = std::make_unique<TestNewsNotifyCallBack>(this);
  candidateNames = std::make_unique<TStringList>();
  candidateUrls = std::make_unique<TStringList>();
  for (TepImagePanel* title : {lblADD, lblPROP, lblIMP, lblDEL, lblOPT, lblDEF})
    title->SetBounds(TitleLeft, TitleTop, title->Width(), title->Height());
  // Each sample box gets one item per shade, with the first selected.
  for (TComboBox* samples : {cbNormalNewsSample, cbFullNewsSample}) {
    samples->Items()->Clear();
    for (int i = 0; i < ShadeCount; ++i)
      samples->Items()->Add("Sample");
    samples->SetItemIndex(0);
  }
  // All titles start hidden; ShowPage("DEF") then shows only the default page and its title.
  for (TepImagePanel* title : {lblADD, lblPROP, lblIMP, lblDEL, lblOPT, lblDEF})
    title->SetVisible(false);
  ShowPage("DEF");
}

TfrmWizard::~TfrmWizard() {
  DetachTransaction();
}

// Gives an empty text while there are no settings, so drawing and messages before a host is set
// show nothing rather than fail.
AnsiString TfrmWizard::LangString(int32_t Id) const {
  return Settings() != nullptr ? Settings()->texts.GetString(Id) : AnsiString();
}

NewsExtractor* TfrmWizard::Sources() const {
  return host != nullptr ? host->GetSourceList() : nullptr;
}

CSystemConfigurator* TfrmWizard::Settings() const {
  return host != nullptr ? host->GetSettings() : nullptr;
}

// Row 0 is the header, so grid row r shows source r - 1: row 3 gives GetSource(2). Rows at or
// below 0, such as the -1 of a new source, give null.
NewsSource* TfrmWizard::SourceAtRow(int Row) const {
  if (Row <= 0 || Sources() == nullptr)
    return nullptr;
  return Sources()->GetSource(Row - 1);
}

// Used where the event brings no coordinates: the cursor's screen position is turned into grid
// coordinates and then into a cell.
TGridCoord TfrmWizard::CellUnderCursor(TStringGrid* Grid) const {
  const TPoint p = Grid->ScreenToClient(Mouse_CursorPos());
  return Grid->MouseCoord(p.X, p.Y);
}

// The text of TextId is the message body; the invalid-parameter text is its title.
void TfrmWizard::Refuse(int32_t TextId) const {
  MessageBox(LangString(TextId).c_str(), LangString(IdInvalidParameter).c_str(), MB_OK);
}
// ---------------------------------------------------------------- pages

void TfrmWizard::ShowPage(const AnsiString& Name) {
  // ADD and PROP share their command and page panels and differ only in their title.
  struct TPage {
    const char* Name;
    TepImagePanel* Command;
    TepImagePanel* Page;
    TepImagePanel* Title;
  };
  const std::array<TPage, 6> pages{{{"DEF", pnlDEFCmd, pnlDEF, lblDEF},
                                    {"ADD", pnlADDPROPCmd, pnlADDPROP, lblADD},
                                    {"PROP", pnlADDPROPCmd, pnlADDPROP, lblPROP},
                                    {"IMP", pnlIMPCmd, pnlIMP, lblIMP},
                                    {"OPT", pnlOPTCmd, pnlOPT, lblOPT},
                                    {"DEL", pnlDELCmd, pnlDEL, lblDEL}}};
  pnlAbout->SetVisible(false);
  // The main OK button shows only on the default page, and it is set before the lookup, so even an
  // unknown name updates it.
  ibtnMainOk->SetVisible(Name == "DEF");
  const auto page =
      std::find_if(pages.begin(), pages.end(), [&](const TPage& p) { return Name == p.Name; });
  // An unknown name leaves the pages as they were, with only the about panel hidden.
  if (page == pages.end())
    return;
  page->Command->SetBounds(CommandLeft, CommandTop, page->Command->Width(),
                           page->Command->Height());
  page->Page->SetBounds(PageLeft, PageTop, page->Page->Width(), page->Page->Height());
  // Every panel is hidden, the chosen one is shown; since ADD and PROP share panels, hiding all
  // before showing one keeps a shared panel visible.
  for (const TPage& p : pages) {
    p.Command->SetVisible(false);
    p.Page->SetVisible(false);
  }
  page->Command->SetVisible(true);
  page->Page->SetVisible(true);
  for (const TPage& p : pages)
    p.Title->SetVisible(false);
  page->Title->SetVisible(true);
  // The import page opens without its result grid, which stays hidden until a scan shows it.
  if (Name == "IMP")
    sgUrlToAdd->SetVisible(false);
}

// Only the titles are hidden; the about panel is brought over the current page, and the next
// ShowPage hides it again.
void TfrmWizard::ShowAbout() {
  for (TepImagePanel* title : {lblADD, lblPROP, lblIMP, lblDEL, lblOPT, lblDEF})
    title->SetVisible(false);
  lblVersion->SetCaption(AnsiString("Version ") + Version);
  pnlAbout->SetVisible(true);
  pnlAbout->BringToFront();
}

// One row per source plus the header: 4 sources give 5 rows. With no source the grid keeps a
// single row and its fixed-row count is left as it is, since a grid needs a row that is not fixed.
void TfrmWizard::RefreshSourceRows() {
  const int count = Sources() != nullptr ? Sources()->GetSourceCount() : 0;
  sgSources->SetRowCount(count + 1);
  if (sgSources->RowCount() > 1)
    sgSources->SetFixedRows(1);
}
// ---------------------------------------------------------------- source grid

void TfrmWizard::DrawHeaderCell(TStringGrid* Grid, const AnsiString& Text, TRect Rect) {
  TCanvas* c = Grid->Canvas();
  // The brush colour fills the cell through TextRect and also colours the frame drawn by
  // FrameRect.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(HeaderColor);
  c->Font()->SetColor(clBlack);
  c->TextRect(Rect, Rect.Left + 1, Rect.Top + 1, Text);
  c->FrameRect(Rect);
}

void TfrmWizard::DrawTextCell(TStringGrid* Grid, const AnsiString& Text, TRect Rect) {
  TCanvas* c = Grid->Canvas();
  c->Brush()->SetStyle(bsSolid);
  // No brush colour is set, so the cell keeps whatever colour the canvas already has.
  c->Font()->SetColor(CellTextColor);
  c->TextRect(Rect, Rect.Left + 1, Rect.Top + 1, Text);
  c->FrameRect(Rect);
}

void TfrmWizard::DrawMark(TStringGrid* Grid, bool Checked, TRect Rect) {
  TImage* mark = Checked ? bmpChecked : bmpUnchecked;
  // A mark with no picture loaded draws nothing, leaving the cell as it is.
  if (mark->Picture()->Graphic() != nullptr)
    Grid->Canvas()->Draw(Rect.Left + 1, Rect.Top + 1, mark->Picture()->Graphic());
}

void TfrmWizard::sgSourcesDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
  if (ARow == 0) {
    AnsiString text;
    // Only the first three columns have titles; any further header cell is drawn empty.
    if (Settings() != nullptr && ACol <= 2) {
      const CTextResources& t = Settings()->texts;
      text = ACol == 0 ? t.ActiveTitle : ACol == 1 ? t.NameTitle : t.UrlTitle;
    }
    DrawHeaderCell(sgSources, text, Rect);
    return;
  }
  // Rows without a source, and any column past the URL, are left undrawn.
  NewsSource* source = SourceAtRow(ARow);
  if (source == nullptr)
    return;
  if (ACol == 0)
    DrawMark(sgSources, source->enabled, Rect);
  else if (ACol == 1)
    DrawTextCell(sgSources, source->name, Rect);
  else if (ACol == 2)
    DrawTextCell(sgSources, source->GetUrl(), Rect);
}

void TfrmWizard::sgSourcesDblClick(TObject*) {
  // Uses the row under the cursor, not the selected row, so a double click toggles the source it
  // lands on.
  NewsSource* source = SourceAtRow(CellUnderCursor(sgSources).Y);
  if (source == nullptr)
    return;
  source->enabled = !source->enabled;
  // Invalidate repaints the grid so that the mark shows the new state.
  sgSources->Invalidate();
}

void TfrmWizard::sgSourcesContextPopup(TObject*, TPoint MousePos, bool& Handled) {
  const TGridCoord cell = sgSources->MouseCoord(MousePos.X, MousePos.Y);
  NewsSource* source = SourceAtRow(cell.Y);
  // A click outside the sources sets contextRow to -1, so the menu items find no source and do
  // nothing; Handled stays false.
  if (source == nullptr) {
    contextRow = -1;
    return;
  }
  contextRow = cell.Y;
  // The caption names the source before the menu opens, so it always matches the row clicked.
  Gotourl1->SetCaption(LangString(IdGoTo) + "'" + source->name + "'");
  // MousePos is in the grid's client coordinates; Popup needs screen coordinates.
  const TPoint screen = sgSources->ClientToScreen(MousePos);
  Handled = true;
  popSourceAction->Popup(screen.X, screen.Y);
}

void TfrmWizard::Gotourl1Click(TObject*) {
  NewsSource* source = SourceAtRow(contextRow);
  // The stored URL goes through WebUrlForBrowser before the host opens it.
  if (source != nullptr && host != nullptr)
    host->OpenUrl(WebUrlForBrowser(source->GetUrl()));
}

// The same toggle as a double click, but for the row the popup was opened on.
void TfrmWizard::Enablesource1Click(TObject*) {
  NewsSource* source = SourceAtRow(contextRow);
  if (source == nullptr)
    return;
  source->enabled = !source->enabled;
  sgSources->Invalidate();
}
// ---------------------------------------------------------------- editor page

void TfrmWizard::ShowNoveltyOptions() {
  // The novelty sub-options appear only while novelty detection is checked.
  pnlNoveltyOption->SetVisible(cbxNovelty->Checked());
}

void TfrmWizard::ibtnAddUrlClick(TObject*) {
  // -1 marks a new source: SourceAtRow(-1) is null, so accepting adds, and the duplicate check
  // skips no source.
  editedIndex = -1;
  edtName->SetText("");
  edtUrl->SetText("http://");
  cbxNovelty->SetChecked(false);
  cbxNewsExtract->SetChecked(false);
  cbxKeepTrack->SetChecked(false);
  // A new source starts with extraction and novelty off but with all three ignore options on and a
  // history length of 2.
  cbxIgnoreTags->SetChecked(true);
  cbxIgnoreDates->SetChecked(true);
  cbxIgnoreHexa->SetChecked(true);
  sliderHistoLength->SetValue(2);
  ShowNoveltyOptions();
  ShowPage("ADD");
  Focus(edtName);
}

NewsSource* TfrmWizard::EditSelectedSource() {
  // The selected row is kept for the editor and delete pages and read again by their accept
  // handlers; the header row gives no source.
  editedIndex = sgSources->Row();
  return SourceAtRow(editedIndex);
}

void TfrmWizard::ibtnPropertiesClick(TObject*) {
  NewsSource* source = EditSelectedSource();
  if (source == nullptr)
    return;
  // The editor shows the source's current values; with no selected source nothing changes and the
  // page stays.
  edtName->SetText(source->name);
  edtUrl->SetText(source->GetUrl());
  cbxNewsExtract->SetChecked(source->newsExtraction);
  cbxNovelty->SetChecked(source->noveltyDetection);
  cbxIgnoreTags->SetChecked(source->ignoreHtmlTags);
  cbxKeepTrack->SetChecked(source->keepChangeTrack);
  cbxIgnoreDates->SetChecked(source->ignoreDates);
  cbxIgnoreHexa->SetChecked(source->ignoreBigHexaNumbers);
  sliderHistoLength->SetValue(source->historyLength);
  ShowNoveltyOptions();
  ShowPage("PROP");
  Focus(edtName);
}

void TfrmWizard::cbxNoveltyClick(TObject*) {
  ShowNoveltyOptions();
}

void TfrmWizard::lblBtnNewsExtractClick(TObject*) {
  // The label acts as the check box's caption, toggling it on a click.
  cbxNewsExtract->SetChecked(!cbxNewsExtract->Checked());
}

void TfrmWizard::lblNoveltyClick(TObject*) {
  cbxNovelty->SetChecked(!cbxNovelty->Checked());
  // Calls ShowNoveltyOptions itself so the sub-options follow the toggled box.
  ShowNoveltyOptions();
}

void TfrmWizard::sliderHistoLengthChange(TObject*) {
  // Keeps the label in step with the slider's value.
  lblHistoSize->SetCaption(std::to_string(sliderHistoLength->Value()));
}

void TfrmWizard::btnSourceAcceptClick(TObject*) {
  NewsExtractor* sources = Sources();
  if (sources == nullptr)
    return;
  // Blanks around the name and URL are dropped before every check and before storing.
  const AnsiString name = Trim(edtName->Text());
  const AnsiString url = Trim(edtUrl->Text());
  // Checks run in this order and stop at the first failure: name, URL, a chosen option, then the
  // other sources.
  if (name.empty())
    return Refuse(IdEmptyName);
  if (url.empty())
    return Refuse(IdEmptyUrl);
  if (!cbxNewsExtract->Checked() && !cbxNovelty->Checked())
    return Refuse(IdNoOption);
  for (int i = 0; i < sources->GetSourceCount(); ++i) {
    // Editing row 3 gives editedIndex 3 and skips source 2, the one being edited, so keeping its
    // own name or URL is not refused; a new source's -1 skips index -2, which is none.
    if (i == editedIndex - 1)
      continue;
    const NewsSource* other = sources->GetSource(i);
    // Each source is checked for its name before its URL, so the first conflicting source decides
    // which message shows.
    if (other->name == name)
      return Refuse(IdNameUsed);
    if (other->GetUrl() == url)
      return Refuse(IdUrlUsed);
  }
  // An existing source is changed in place; a null result means a new source built from the page's
  // values.
  if (NewsSource* source = SourceAtRow(editedIndex)) {
    source->name = name;
    source->SetUrl(url);
    source->newsExtraction = cbxNewsExtract->Checked();
    source->SetOptions(cbxNovelty->Checked(), cbxKeepTrack->Checked(), cbxIgnoreTags->Checked(),
                       cbxIgnoreDates->Checked(), cbxIgnoreHexa->Checked());
    source->SetHistoryLength(sliderHistoLength->Value());
  } else {
    SourceDefinition definition;
    definition.name = name;
    definition.url = url;
    // A new source starts enabled with a tracker counter of 0.
    definition.enabled = true;
    definition.newsExtraction = cbxNewsExtract->Checked();
    definition.noveltyDetection = cbxNovelty->Checked();
    definition.keepChangeTrack = cbxKeepTrack->Checked();
    definition.ignoreHtmlTags = cbxIgnoreTags->Checked();
    definition.ignoreDates = cbxIgnoreDates->Checked();
    definition.ignoreBigHexaNumbers = cbxIgnoreHexa->Checked();
    definition.historyLength = sliderHistoLength->Value();
    definition.trackerCounter = 0;
    sources->AddSource(definition);
    // The grid gains the new row before it is repainted.
    RefreshSourceRows();
  }
  sgSources->Invalidate();
  // Both branches end on the default page with the grid repainted.
  ShowPage("DEF");
}

void TfrmWizard::btnSourceCancelClick(TObject*) {
  // Nothing typed on the editor is kept.
  ShowPage("DEF");
}
// ---------------------------------------------------------------- delete page

void TfrmWizard::ibtnDeleteUrlClick(TObject*) {
  NewsSource* source = EditSelectedSource();
  if (source == nullptr)
    return;
  // The delete page shows what will go; editedIndex already names the row.
  edtDeleteName->SetText(source->name);
  edtDeleteUrl->SetText(source->GetUrl());
  ShowPage("DEL");
}

void TfrmWizard::btnAcceptDeleteSourceClick(TObject*) {
  // The source is held before it goes: once deleted, the index names the
  // next one, whose page copies must stay.
  if (NewsSource* source = SourceAtRow(editedIndex)) {
    // The cache files are removed through the source before it leaves the list.
    source->DeleteCacheFiles();
    // Sources() is not null here, since SourceAtRow found a source through it; the list index is
    // the row minus the header.
    Sources()->DeleteSource(editedIndex - 1);
    // The grid loses the deleted row before it is repainted.
    RefreshSourceRows();
    sgSources->Invalidate();
  }
  // With no source at the row, nothing is deleted and the default page returns.
  ShowPage("DEF");
}
// ---------------------------------------------------------------- other commands

void TfrmWizard::ibtnMainOkClick(TObject*) {
  // Hides the about panel and restores the default title before closing, so the next showing opens
  // clean.
  pnlAbout->SetVisible(false);
  lblDEF->SetVisible(true);
  Close();
}

void TfrmWizard::lblHomesiteClick(TObject*) {
  // The home site label and the help button both open the host's help.
  if (host != nullptr)
    host->ShowHelp();
}

void TfrmWizard::btnHelpClick(TObject*) {
  if (host != nullptr)
    host->ShowHelp();
}

void TfrmWizard::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Only F1 goes to the host; every other key is left to the window.
  if (Key == VK_F1 && host != nullptr)
    host->MainKeyDown(Key, Shift);
}
// ---------------------------------------------------------------- showing and closing

void TfrmWizard::FormShow(TObject*) {
  CSystemConfigurator* s = Settings();
  // Without settings the window shows with nothing read.
  if (s == nullptr)
    return;
  // The first showing in the process reads the source grid's widths from the file (10, 20 and 20
  // when missing) and the window position and import grid widths from the settings object.
  if (firstShow) {
    firstShow = false;
    pgcOptions->SetActivePage(tsGeneral);
    TIniFile ini(s->iniFile);
    sgSources->SetColWidths(0, ini.ReadInteger(IniSection, "Active", 10));
    sgSources->SetColWidths(1, ini.ReadInteger(IniSection, "Name", 20));
    sgSources->SetColWidths(2, ini.ReadInteger(IniSection, "Url", 20));
    SetBounds(s->wizardLeft, s->wizardTop, Width(), Height());
    for (int col = 0; col < 4; ++col)
      sgUrlToAdd->SetColWidths(col, s->wizColWidth[static_cast<size_t>(col)]);
  }
  // Every showing reloads the sliders and the rows, since the settings and sources may have
  // changed while the window was hidden.
  sliderTimeout->SetValue(s->timeOut);
  sliderMaxRequest->SetValue(s->maxRequest);
  RefreshSourceRows();
}

void TfrmWizard::FormCloseQuery(TObject*, bool& CanClose) {
  // Closing is always allowed; everything below only stores state.
  CanClose = true;
  CSystemConfigurator* s = Settings();
  if (s == nullptr)
    return;
  try {
    // The three source grid widths go straight to the file in one write, apart from the settings
    // object's Save.
    TMemIniFile ini(s->iniFile);
    ini.WriteInteger(IniSection, "Active", sgSources->ColWidths(0));
    ini.WriteInteger(IniSection, "Name", sgSources->ColWidths(1));
    ini.WriteInteger(IniSection, "Url", sgSources->ColWidths(2));
    ini.UpdateFile();
  } catch (const EIniFileException&) {
    // Closing is never refused; the widths stay as they were stored.
  }
  // The import grid's widths and the window position go to the settings object, which writes them
  // with its own keys.
  for (int col = 0; col < 4; ++col)
    s->wizColWidth[static_cast<size_t>(col)] = sgUrlToAdd->ColWidths(col);
  s->wizardLeft = Left();
  s->wizardTop = Top();
}

// ---------------------------------------------------------------- published

WT_PUBLISH(TfrmWizard, TForm) {
  // The layout binds these handlers and controls by name, so each name here must match the one the
  // layout uses.
  p.Method("ibtnAddUrlClick", &TfrmWizard::ibtnAddUrlClick);
  p.Method("ibtnPropertiesClick", &TfrmWizard::ibtnPropertiesClick);
  p.Method("ibtnDeleteUrlClick", &TfrmWizard::ibtnDeleteUrlClick);
  p.Method("btnSourceAcceptClick", &TfrmWizard::btnSourceAcceptClick);
  p.Method("btnSourceCancelClick", &TfrmWizard::btnSourceCancelClick);
  p.Method("btnAcceptDeleteSourceClick", &TfrmWizard::btnAcceptDeleteSourceClick);
  p.Method("sgSourcesDrawCell", &TfrmWizard::sgSourcesDrawCell);
  p.Method("sgSourcesDblClick", &TfrmWizard::sgSourcesDblClick);
  p.Method("sgSourcesContextPopup", &TfrmWizard::sgSourcesContextPopup);
  p.Method("Gotourl1Click", &TfrmWizard::Gotourl1Click);
  p.Method("Enablesource1Click", &TfrmWizard::Enablesource1Click);
  p.Method("cbxNoveltyClick", &TfrmWizard::cbxNoveltyClick);
  p.Method("lblBtnNewsExtractClick", &TfrmWizard::lblBtnNewsExtractClick);
  p.Method("lblNoveltyClick", &TfrmWizard::lblNoveltyClick);
  p.Method("sliderHistoLengthChange", &TfrmWizard::sliderHistoLengthChange);
  p.Method("ibtnMainOkClick", &TfrmWizard::ibtnMainOkClick);
  p.Method("lblHomesiteClick", &TfrmWizard::lblHomesiteClick);
  p.Method("btnHelpClick", &TfrmWizard::btnHelpClick);
  p.Method("FormKeyDown", &TfrmWizard::FormKeyDown);
  p.Method("btnTestUrlClick", &TfrmWizard::btnTestUrlClick);
  p.Method("btnAbortTestClick", &TfrmWizard::btnAbortTestClick);
  p.Method("btnTestFinishedClick", &TfrmWizard::btnTestFinishedClick);
  p.Method("ibtnImportClick", &TfrmWizard::ibtnImportClick);
  p.Method("btnUrlScanConnectClick", &TfrmWizard::btnUrlScanConnectClick);
  p.Method("edtUrlToScanKeyPress", &TfrmWizard::edtUrlToScanKeyPress);
  p.Method("btnUrlScanAbortClick", &TfrmWizard::btnUrlScanAbortClick);
  p.Method("btnUrlScanAckClick", &TfrmWizard::btnUrlScanAckClick);
  p.Method("btnUrlScanOkClick", &TfrmWizard::btnUrlScanOkClick);
  p.Method("btnUrlScanCancelClick", &TfrmWizard::btnUrlScanCancelClick);
  p.Method("sgUrlToAddClick", &TfrmWizard::sgUrlToAddClick);
  p.Method("sgUrlToAddSelectCell", &TfrmWizard::sgUrlToAddSelectCell);
  p.Method("sgUrlToAddDrawCell", &TfrmWizard::sgUrlToAddDrawCell);
  p.Method("btnAddSourcesClick", &TfrmWizard::btnAddSourcesClick);
  p.Method("ibtnOptionsClick", &TfrmWizard::ibtnOptionsClick);
  p.Method("btnOptionsOKClick", &TfrmWizard::btnOptionsOKClick);
  p.Method("cbxLanguageClickCheck", &TfrmWizard::cbxLanguageClickCheck);
  p.Method("btnFontNormalClick", &TfrmWizard::btnFontNormalClick);
  p.Method("btnColorNormalClick", &TfrmWizard::btnColorNormalClick);
  p.Method("cbNormalNewsSampleDrawItem", &TfrmWizard::cbNormalNewsSampleDrawItem);
  p.Method("btnClearAllCacheDataClick", &TfrmWizard::btnClearAllCacheDataClick);
  p.Method("lblMsgSilentClick", &TfrmWizard::lblMsgSilentClick);
  p.Method("cbxEnableProxyClick", &TfrmWizard::cbxEnableProxyClick);
  p.Method("cbUseScriptClick", &TfrmWizard::cbUseScriptClick);
  p.Method("sliderHintHideChange", &TfrmWizard::sliderHintHideChange);
  p.Method("sliderTimeoutChange", &TfrmWizard::sliderTimeoutChange);
  p.Method("sliderMaxRequestChange", &TfrmWizard::sliderMaxRequestChange);
  p.Method("sliderMaxAgeChange", &TfrmWizard::sliderMaxAgeChange);
  p.Method("sliderMaxNewsChange", &TfrmWizard::sliderMaxNewsChange);
  p.Method("FormShow", &TfrmWizard::FormShow);
  p.Method("FormCloseQuery", &TfrmWizard::FormCloseQuery);
  p.Field("epRegionForm1", &TfrmWizard::epRegionForm1);
  p.Field("bmpPageWallpaper", &TfrmWizard::bmpPageWallpaper);
  p.Field("bmpCmdWallpaper", &TfrmWizard::bmpCmdWallpaper);
  p.Field("epMsgRun", &TfrmWizard::epMsgRun);
  p.Field("ibtnMainOk", &TfrmWizard::ibtnMainOk);
  p.Field("bmpEmpty", &TfrmWizard::bmpEmpty);
  p.Field("bmpMsg", &TfrmWizard::bmpMsg);
  p.Field("bmpChecked", &TfrmWizard::bmpChecked);
  p.Field("bmpUnchecked", &TfrmWizard::bmpUnchecked);
  p.Field("lblADD", &TfrmWizard::lblADD);
  p.Field("lblPROP", &TfrmWizard::lblPROP);
  p.Field("lblIMP", &TfrmWizard::lblIMP);
  p.Field("lblDEL", &TfrmWizard::lblDEL);
  p.Field("lblOPT", &TfrmWizard::lblOPT);
  p.Field("lblDEF", &TfrmWizard::lblDEF);
  p.Field("pnlDEF", &TfrmWizard::pnlDEF);
  p.Field("pnlDEFCmd", &TfrmWizard::pnlDEFCmd);
  p.Field("sgSources", &TfrmWizard::sgSources);
  p.Field("ibtnAddUrl", &TfrmWizard::ibtnAddUrl);
  p.Field("ibtnDeleteUrl", &TfrmWizard::ibtnDeleteUrl);
  p.Field("ibtnProperties", &TfrmWizard::ibtnProperties);
  p.Field("ibtnImport", &TfrmWizard::ibtnImport);
  p.Field("ibtnOptions", &TfrmWizard::ibtnOptions);
  p.Field("lblCmdAdd", &TfrmWizard::lblCmdAdd);
  p.Field("lblCmdDelete", &TfrmWizard::lblCmdDelete);
  p.Field("lblCmdProperties", &TfrmWizard::lblCmdProperties);
  p.Field("lblCmdImport", &TfrmWizard::lblCmdImport);
  p.Field("lblCmdOptions", &TfrmWizard::lblCmdOptions);
  p.Field("popSourceAction", &TfrmWizard::popSourceAction);
  p.Field("Gotourl1", &TfrmWizard::Gotourl1);
  p.Field("Enablesource1", &TfrmWizard::Enablesource1);
  p.Field("pnlADDPROP", &TfrmWizard::pnlADDPROP);
  p.Field("pnlADDPROPCmd", &TfrmWizard::pnlADDPROPCmd);
  p.Field("lblEditSrcName", &TfrmWizard::lblEditSrcName);
  p.Field("lblEditSrcUrl", &TfrmWizard::lblEditSrcUrl);
  p.Field("edtName", &TfrmWizard::edtName);
  p.Field("edtUrl", &TfrmWizard::edtUrl);
  p.Field("cbxNewsExtract", &TfrmWizard::cbxNewsExtract);
  p.Field("cbxNovelty", &TfrmWizard::cbxNovelty);
  p.Field("lblBtnNewsExtract", &TfrmWizard::lblBtnNewsExtract);
  p.Field("lblNovelty", &TfrmWizard::lblNovelty);
  p.Field("pnlNoveltyOption", &TfrmWizard::pnlNoveltyOption);
  p.Field("cbxKeepTrack", &TfrmWizard::cbxKeepTrack);
  p.Field("cbxIgnoreTags", &TfrmWizard::cbxIgnoreTags);
  p.Field("cbxIgnoreDates", &TfrmWizard::cbxIgnoreDates);
  p.Field("cbxIgnoreHexa", &TfrmWizard::cbxIgnoreHexa);
  p.Field("lblMsgCacheLength", &TfrmWizard::lblMsgCacheLength);
  p.Field("sliderHistoLength", &TfrmWizard::sliderHistoLength);
  p.Field("lblHistoSize", &TfrmWizard::lblHistoSize);
  p.Field("btnSourceAccept", &TfrmWizard::btnSourceAccept);
  p.Field("btnSourceCancel", &TfrmWizard::btnSourceCancel);
  p.Field("btnTestUrl", &TfrmWizard::btnTestUrl);
  p.Field("btnAbortTest", &TfrmWizard::btnAbortTest);
  p.Field("btnTestFinished", &TfrmWizard::btnTestFinished);
  p.Field("meUrlTrace", &TfrmWizard::meUrlTrace);
  p.Field("pnlDEL", &TfrmWizard::pnlDEL);
  p.Field("pnlDELCmd", &TfrmWizard::pnlDELCmd);
  p.Field("lblMsgDelName", &TfrmWizard::lblMsgDelName);
  p.Field("lblMsgDelAddress", &TfrmWizard::lblMsgDelAddress);
  p.Field("lblMsgConfirmDel", &TfrmWizard::lblMsgConfirmDel);
  p.Field("edtDeleteName", &TfrmWizard::edtDeleteName);
  p.Field("edtDeleteUrl", &TfrmWizard::edtDeleteUrl);
  p.Field("btnAcceptDeleteSource", &TfrmWizard::btnAcceptDeleteSource);
  p.Field("btnCancelDeleteSource", &TfrmWizard::btnCancelDeleteSource);
  p.Field("pnlIMP", &TfrmWizard::pnlIMP);
  p.Field("pnlIMPCmd", &TfrmWizard::pnlIMPCmd);
  p.Field("lblMsgUrlToScan", &TfrmWizard::lblMsgUrlToScan);
  p.Field("txtMsgImportHelp", &TfrmWizard::txtMsgImportHelp);
  p.Field("edtUrlToScan", &TfrmWizard::edtUrlToScan);
  p.Field("pnlScanResult", &TfrmWizard::pnlScanResult);
  p.Field("meUrlScanTrace", &TfrmWizard::meUrlScanTrace);
  p.Field("sgUrlToAdd", &TfrmWizard::sgUrlToAdd);
  p.Field("btnUrlScanConnect", &TfrmWizard::btnUrlScanConnect);
  p.Field("lblScanNow", &TfrmWizard::lblScanNow);
  p.Field("btnUrlScanAbort", &TfrmWizard::btnUrlScanAbort);
  p.Field("btnUrlScanAck", &TfrmWizard::btnUrlScanAck);
  p.Field("btnUrlScanOk", &TfrmWizard::btnUrlScanOk);
  p.Field("btnUrlScanCancel", &TfrmWizard::btnUrlScanCancel);
  p.Field("pnlOPT", &TfrmWizard::pnlOPT);
  p.Field("pnlOPTCmd", &TfrmWizard::pnlOPTCmd);
  p.Field("btnOptionsOK", &TfrmWizard::btnOptionsOK);
  p.Field("pgcOptions", &TfrmWizard::pgcOptions);
  p.Field("tsGeneral", &TfrmWizard::tsGeneral);
  p.Field("tsTimers", &TfrmWizard::tsTimers);
  p.Field("tsMisc", &TfrmWizard::tsMisc);
  p.Field("tsConnection", &TfrmWizard::tsConnection);
  p.Field("tsLanguage", &TfrmWizard::tsLanguage);
  p.Field("lblMsgNormalModeSample", &TfrmWizard::lblMsgNormalModeSample);
  p.Field("lblMsgFullModeSample", &TfrmWizard::lblMsgFullModeSample);
  p.Field("cbNormalNewsSample", &TfrmWizard::cbNormalNewsSample);
  p.Field("cbFullNewsSample", &TfrmWizard::cbFullNewsSample);
  p.Field("btnFontNormal", &TfrmWizard::btnFontNormal);
  p.Field("btnColorNormal", &TfrmWizard::btnColorNormal);
  p.Field("btnFontFull", &TfrmWizard::btnFontFull);
  p.Field("btnColorFull", &TfrmWizard::btnColorFull);
  p.Field("cbxSilent", &TfrmWizard::cbxSilent);
  p.Field("lblMsgSilent", &TfrmWizard::lblMsgSilent);
  p.Field("lblMsgHintTimer", &TfrmWizard::lblMsgHintTimer);
  p.Field("sliderHintHide", &TfrmWizard::sliderHintHide);
  p.Field("lblHintTimer", &TfrmWizard::lblHintTimer);
  p.Field("lblMsgTimeOutReq", &TfrmWizard::lblMsgTimeOutReq);
  p.Field("sliderTimeout", &TfrmWizard::sliderTimeout);
  p.Field("lblTimeout", &TfrmWizard::lblTimeout);
  p.Field("lblMsgMaxSimReq", &TfrmWizard::lblMsgMaxSimReq);
  p.Field("sliderMaxRequest", &TfrmWizard::sliderMaxRequest);
  p.Field("lblMaxRequest", &TfrmWizard::lblMaxRequest);
  p.Field("lblMsgMaxAge", &TfrmWizard::lblMsgMaxAge);
  p.Field("sliderMaxAge", &TfrmWizard::sliderMaxAge);
  p.Field("lblMaxAge", &TfrmWizard::lblMaxAge);
  p.Field("lblMsgMaxNews", &TfrmWizard::lblMsgMaxNews);
  p.Field("sliderMaxNews", &TfrmWizard::sliderMaxNews);
  p.Field("lblMaxNews", &TfrmWizard::lblMaxNews);
  p.Field("btnClearAllCacheData", &TfrmWizard::btnClearAllCacheData);
  p.Field("pnlProxySettings", &TfrmWizard::pnlProxySettings);
  p.Field("cbProxyAutoDetect", &TfrmWizard::cbProxyAutoDetect);
  p.Field("cbUseScript", &TfrmWizard::cbUseScript);
  p.Field("lblMsgScript", &TfrmWizard::lblMsgScript);
  p.Field("edtScript", &TfrmWizard::edtScript);
  p.Field("cbxEnableProxy", &TfrmWizard::cbxEnableProxy);
  p.Field("lblMsgProxyHost", &TfrmWizard::lblMsgProxyHost);
  p.Field("edtProxyHost", &TfrmWizard::edtProxyHost);
  p.Field("lblMsgProxyPort", &TfrmWizard::lblMsgProxyPort);
  p.Field("edtProxyPort", &TfrmWizard::edtProxyPort);
  p.Field("cbxLanguage", &TfrmWizard::cbxLanguage);
  p.Field("dlgFont", &TfrmWizard::dlgFont);
  p.Field("dlgColor", &TfrmWizard::dlgColor);
  p.Field("pnlAbout", &TfrmWizard::pnlAbout);
  p.Field("lblProdName", &TfrmWizard::lblProdName);
  p.Field("lblVersion", &TfrmWizard::lblVersion);
  p.Field("lblMsgLic", &TfrmWizard::lblMsgLic);
  p.Field("lblResMoreInformation", &TfrmWizard::lblResMoreInformation);
  p.Field("lblHomesite", &TfrmWizard::lblHomesite);
}
