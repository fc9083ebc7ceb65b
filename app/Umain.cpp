/*
 * The main window of a news watcher. It derives its files from the executable's path, loads the
 * settings, the sources and the stored news, and then drives the engine with a timer. Every tenth
 * tick runs one pass, which requests the next due source, applies the keyword filter after a pause
 * in typing, and adds graph points once a minute. Sources report through NewsNotifyCallBack into
 * OnNewsReceived, which appends to allItems. RefreshNewsGrid then filters allItems into the shown
 * list and mirrors the counts into the full-mode window when that window exists. Closing saves
 * every file before any message box waits, and sets the exit code from the result.
 */
#include "app/Umain.h"

#include "app/Singleappinstance.h"
#include "app/Usdkthreadurllauncher.h"
#include "app/Uvclfunctions.h"
#include "engine/Chttpthread.h"
#include "engine/Htmlnoveltydetector.h"
#include "engine/Newsdata.h"
#include "engine/Newsextractor.h"
#include "engine/Newstools.h"
#include "engine/Savereport.h"
#include "engine/Usdkthreadurllauncher.h"
#include "platform/net/Url.h"
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Kernel.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Stringlist.h"
#include "platform/shell/Fileurl.h"
#include "platform/ui/Layout.h"
#include "resources/Messagestrings.h"
#include "skin/Ephint.h"
#include "skin/Epmorph.h"
#include "skin/Medialib.h"
#include "skin/Regions.h"
#include "skin/Wavctrl.h"

#include "app/Usmallview.h"
#include "app/Uwizard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Cleared by the destructor only while it still points at the window being destroyed.
TfrmMain* frmMain = nullptr;

namespace {

constexpr int32_t MaxFilterAge = 172800; // seconds: 48 hours
// Graph points are added at most once per minute, measured on the injected clock.
constexpr uint64_t GraphPeriodMs = 60000;
// A beep closer than half a second to the last one played is dropped.
constexpr uint64_t BeepGapMs = 500;
// AppIdle writes "... " into the status once every this many idle events.
constexpr int32_t IdleEventsPerDots = 1000;
// Timer ticks per pass: every tenth tick goes past the clock caption update to the once-a-second
// work.
constexpr int TicksPerSecond = 10;
// A relative path, so the log lands in the process's current directory.
constexpr const char* RequestLogFile = "request.log";
constexpr const char* HelpVersion = "1.020b";

// Lowers byte by byte; each byte goes through unsigned char because handing a negative char to
// std::tolower is undefined.
AnsiString LowerCase(AnsiString text) {
  for (char& ch : text)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The unscrolled cell of a grid position, -1 outside every cell.
TGridCoord CellAt(const TStringGrid* grid, TPoint p) {
  int col = -1, row = -1;
  grid->MouseToCell(p.X, p.Y, col, row);
  return {col, row};
}

} // namespace

// ---------------------------------------------------------------- helpers

TMainFiles MainFilesFromExe(const AnsiString& exePath) {
  // For example, "/opt/app/run" gives CacheFolder "/opt/app/cache/" and HelpFolder
  // "/opt/app/help/". IncludeTrailingPathDelimiter keeps one delimiter before the appended names.
  TMainFiles files;
  files.ExePath = exePath;
  files.IniFile = IniPathFromExe(exePath);
  const AnsiString folder = IncludeTrailingPathDelimiter(ExtractFileDir(exePath));
  files.CacheFolder = folder + "cache/";
  files.HelpFolder = folder + "help/";
  return files;
}

// Builds the ctime-like text by hand: DecodeDate gives no weekday, so the weekday comes from the
// day serial.
AnsiString LogTimeText(TDateTime when) {
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  Word year, month, day, hour, minute, second, msec;
  DecodeDate(when, year, month, day);
  DecodeTime(when, hour, minute, second, msec);
  // Day 0, 30 December 1899, was a Saturday.
  const int64_t dayCount = static_cast<int64_t>(std::floor(when));
  // Day 0 gives (0+6)%7 = 6, "Sat", and day 1 gives 0, "Sun". The outer +7 and % keep negative
  // serials in range: day -1 gives 5, "Fri". std::floor puts a time before day 0 on the earlier
  // day.
  const int weekday = static_cast<int>(((dayCount + 6) % 7 + 7) % 7);
  char text[32];
  // Months[(month+11)%12] maps month 1 to "Jan" and month 12 to "Dec". "%2u" pads a one-digit day
  // with a space, as ctime does.
  std::snprintf(text, sizeof text, "%s %s %2u %02u:%02u:%02u %04u", Days[weekday],
                Months[(month + 11) % 12], day, hour, minute, second, year);
  return text;
}

// For a language code "EN" the path is helpFolder + "en/tidor/support/version" + HelpVersion +
// "/help.htm" before FileUrlOf turns it into a link.
AnsiString HelpPageUrl(const AnsiString& helpFolder, int32_t language) {
  return FileUrlOf(helpFolder + LowerCase(CTextResources::GetLanguageCode(language)) +
                   "/tidor/support" + "/version" + HelpVersion + "/help.htm");
}

AnsiString OpenableLink(const AnsiString& url, const AnsiString& cacheFolder) {
  // A link without its scheme is relative to a page it has lost: it names no
  // host of its own.
  if (IsWebScheme(UrlScheme(url)))
    return WebUrlForBrowser(url);
  // Every link that is not web, schemeless ones included, is judged by FileUrlInsideFolder against
  // the cache folder; OpenUrl launches nothing when the result is empty.
  return FileUrlInsideFolder(url, cacheFolder);
}

TMessageWords ToolkitMessageWords(TToolkitMessage what) {
  // Any message other than ThreadRefused is worded as out of memory.
  const TMessageId text =
      what == TToolkitMessage::ThreadRefused ? msgThreadRefused : msgOutOfMemory;
  // The message's text first, then the word for an error.
  return {MessageText(text), MessageText(msgError)};
}

void NewsNotifyCallBack::OnNewsReceived(NewsSource* source, int32_t count) {
  // A callback made with no owner drops every report.
  if (owner)
    owner->OnNewsReceived(source, count);
}

// ---------------------------------------------------------------- life

TfrmMain::TfrmMain(TComponent* AOwner) : TfrmMain(AOwner, ParamStr(0)) {}

// The one-argument constructor delegates here with ParamStr(0). An empty clock falls back to
// GetTickCount64, so tests can inject ticks.
TfrmMain::TfrmMain(TComponent* AOwner, const AnsiString& exePath, TMillisecondClock clock)
    : TForm(AOwner), clock(clock ? std::move(clock) : TMillisecondClock(GetTickCount64)) {
  Construct(exePath);
}

void TfrmMain::Construct(const AnsiString& exePath) {
  // The layout is read first so every component field is set before anything below uses it.
  ReadLayout(this, "frmMain");
  // A second instance ends here, before it touches any file of the first.
  if (Application->Terminated())
    return;
  files = MainFilesFromExe(exePath);
  // The detector's cache folder is set before any source or stored news is loaded.
  CNoveltyDetector::SetCacheFolder(files.CacheFolder);
  // ProxyConfig is created only when absent; the destructor deletes it only when settings exist,
  // that is, only after this point was reached.
  if (!ProxyConfig)
    CreateProxyConfig();

  settings = std::make_unique<CSystemConfigurator>();
  InitNewsTools();
  settings->SetFileNames(files.IniFile);
  // Saves that a kill cut short left their temporary files; as the one
  // instance, this one has no save of its own under way yet.
  for (const AnsiString& file : {settings->iniFile, settings->sourcesFile, settings->newsFile})
    DeleteLeftoverTemporaries(file);
  // A failed load is only reported: construction goes on with whatever the configurator holds.
  if (!settings->Load())
    ShowReport(UnreadableSettingsText(settings->iniFile), msgError);
  settings->CheckWindowPositions();
  NewsExtractor::SetMaxRequest(settings->maxRequest);
  pnlDebug->SetVisible(settings->debug);
  // In debug mode the window starts paused, so requests are made only by the debug panel's button.
  running = !settings->debug;
  ApplyConnectionAndHints();
  Application->SetShowHint(true);

  notifier = std::make_unique<NewsNotifyCallBack>(this);
  sources = std::make_unique<NewsExtractor>(notifier.get());
  // This triggers edFilterChange, which returns at once because timer.constructing is still true.
  edFilter->SetText(settings->texts.KeywordsPrompt);
  sources->LoadSources(settings->sourcesFile);
  // The filter must exist before LoadNews, which takes it.
  filter = std::make_unique<CDataMatcher>();
  filter->SetMaxAge(MaxFilterAge);
  sources->LoadNews(settings->newsFile, filter.get());
  UpdateSourceCounters();
  // alive is set before the first grid refresh and draw, which both skip their work while it is
  // false.
  alive = true;
  sources->GetAllNews(allItems);
  // The status is cleared only when stored news were loaded.
  if (!allItems.empty())
    SetStatusMessage("");
  // The handler captures this; the destructor clears OnIdle again before the members go.
  Application->OnIdle = [this](TObject* Sender, bool& Done) { AppIdle(Sender, Done); };
  RefreshNewsGrid();
  btnPause->SetVisible(running);
  btnPlay->SetVisible(!running);
  SetLeft(settings->mainLeft);
  SetTop(settings->mainTop);
  SetGridFont(NormalFont.get());
  SetGridColor(NormalBkgColor);
  ApplyLanguage();
  // Restores the three column widths that FormCloseQuery stores.
  for (int col = 0; col < 3; ++col)
    sgNews->SetColWidths(col, settings->newsColWidth[col]);
  // constructing ends and the timer starts only at the very end, so no filter change or tick runs
  // on a half-built window.
  timer.constructing = false;
  tmrRequester->SetEnabled(true);
}

// Teardown order matters: the timer and the idle handler stop first so no event reaches freed
// members. The sources go before the notifier they report to. allItems and news hold pointers into
// the sources' items and are emptied right after.
TfrmMain::~TfrmMain() {
  if (tmrRequester)
    tmrRequester->SetEnabled(false);
  if (settings)
    Application->OnIdle = nullptr;
  sources.reset();
  notifier.reset();
  allItems.clear();
  news.Clear();
  filter.reset();
  // settings is null only when Construct stopped at the second-instance check, before this window
  // set up the news tools and the proxy configuration, so those are freed only when it got past
  // that point.
  if (settings) {
    settings.reset();
    FreeNewsTools();
    DeleteProxyConfig();
  }
  if (frmMain == this)
    frmMain = nullptr;
}

// CanClose is always true. The alive guard makes a second close request save nothing, and a window
// that never finished construction saves nothing either.
void TfrmMain::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (!settings || !alive)
    return;
  alive = false;
  if (frmSmallView)
    frmSmallView->SetListValid(false);
  tmrRequester->SetEnabled(false);
  sources->DetachNotifiers();
  // Until every save has been tried, the code says that one failed: a close
  // cut short by an exception must not end the program as a success.
  ExitCode = SaveFailedExitCode;
  // Every file is saved before a box waits on anyone: the reports of the
  // saves, the source list's own among them, come together at the end.
  const TGatheredMessages gathered;
  bool saved = sources->SaveSources(settings->sourcesFile);
  filter->SetKeywords("");
  // SaveNews returns 0 on success. Each save call sits left of "&& saved" so that it still runs
  // after an earlier save failed.
  saved = sources->SaveNews(settings->newsFile) == 0 && saved;
  for (int col = 0; col < 3; ++col)
    settings->newsColWidth[col] = sgNews->ColWidths(col);
  settings->mainLeft = Left();
  settings->mainTop = Top();
  // ReportSave gives the result of the settings save, and its report is gathered with the others.
  saved = ReportSave(msgSettingsFile, settings->iniFile, settings->Save()) && saved;
  // A close that nobody watches tells in its exit code that its failures,
  // written on standard error, cost a file.
  ExitCode = saved ? 0 : SaveFailedExitCode;
}

void TfrmMain::ApplyConnectionAndHints() {
  ProxyConfig->SetProxySettings(settings->autoProxy, settings->useProxyScript,
                                settings->proxyScript.c_str(), settings->enableProxy,
                                settings->proxyHost.c_str(), settings->proxyPort.c_str());
  Application->HintHidePause = settings->hintHidePause;
  Application->HintShortPause = settings->hintShortPause;
  Application->HintPause = settings->hintPause;
}

void TfrmMain::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
  // F1 anywhere on the form opens the help page.
  if (Key == VK_F1)
    btnHelpClick(this);
}

void TfrmMain::btnCloseClick(TObject*) {
  Close();
}

void TfrmMain::btnReduceClick(TObject*) {
  Application->Minimize();
}

void TfrmMain::btnPropertiesClick(TObject*) {
  if (!frmWizard)
    return;
  frmWizard->ApplyLanguage(settings.get());
  frmWizard->ShowModal();
  // The wizard edits the settings, so the proxy and hint timings, the texts, the counters and the
  // grid are all applied again after it closes.
  ApplyConnectionAndHints();
  ApplyLanguage();
  UpdateSourceCounters();
  RefreshNewsGrid();
}

void TfrmMain::btnAboutClick(TObject*) {
  if (!frmWizard)
    return;
  frmWizard->ApplyLanguage(settings.get());
  frmWizard->ShowAbout();
  frmWizard->ShowModal();
}

void TfrmMain::btnFullModeClick(TObject*) {
  if (!frmSmallView)
    return;
  // The main window hides while the full-mode window shows; the two mirror each other through
  // SetList and the stat setters.
  Hide();
  // Typed into from its first moment, the window forwards to this one: the
  // list is valid from now on, not only from the timer's first pass.
  frmSmallView->SetList(&news.Items(), alive);
  frmSmallView->RefreshRowCount();
  frmSmallView->SetPlayState(running);
  frmSmallView->SetFilterCaption(settings.get());
  frmSmallView->Show();
}

void TfrmMain::objectMoveMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft)
    return;
  dragging = true;
  // dragPoint is in screen coordinates, so the move follows the cursor whatever control it is
  // over.
  GetCursorPos(&dragPoint);
}

void TfrmMain::objectMoveMouseMove(TObject*, TShiftState, int, int) {
  if (!dragging)
    return;
  TPoint now;
  GetCursorPos(&now);
  // For example, with Left 100 and the cursor going from x 500 to 520, left becomes 120. Because
  // dragPoint is reset to the cursor after each move, each event adds only its own delta.
  const int left = Left() + now.X - dragPoint.X;
  const int top = Top() + now.Y - dragPoint.Y;
  int32_t snappedLeft = left, snappedTop = top;
  // When SnapToScreenEdges reports a snap, its adjusted position replaces the cursor-driven one.
  if (SnapToScreenEdges(left, top, Width(), Height(), snappedLeft, snappedTop, 10, 10))
    SetBounds(snappedLeft, snappedTop, Width(), Height());
  else
    SetBounds(left, top, Width(), Height());
  dragPoint = now;
}

void TfrmMain::objectMoveMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  dragging = false;
}

AnsiString TfrmMain::GetLangString(int32_t id) const {
  return settings->texts.GetString(id);
}

void TfrmMain::ApplyLanguage() {
  // Pairs each component with its string id; several sort items share one id.
  const std::pair<TComponent*, int32_t> texts[] = {
      {lblRequests, 84},
      {lblChangesLegend, 85},
      {lblNewsLegend, 86},
      {lblMsgStat, 108},
      {itmSortByReception, 112},
      {itmSortByNewsDate, 113},
      {itmSortBySourceName, 114},
      {itmSortByHeadLine, 115},
      {rd_asc, 116},
      {nd_asc, 116},
      {sr_asc, 116},
      {hd_asc, 116},
      {rd_desc, 117},
      {nd_desc, 117},
      {sr_desc, 117},
      {hd_desc, 117},
      {itmNewsHomePage, 118},
      {itmNewsDetail, 119},
      {itmNewsOldPage, 120},
      {itmNewsViewDelta, 121},
  };
  for (const auto& [component, id] : texts) {
    // A component that is neither a label nor a menu item, or a null field, is skipped because
    // dynamic_cast yields null.
    if (auto* label = dynamic_cast<TLabel*>(component))
      label->SetCaption(GetLangString(id));
    else if (auto* item = dynamic_cast<TMenuItem*>(component))
      item->SetCaption(GetLangString(id));
  }
}

void TfrmMain::SetGridFont(TFont* font) {
  sgNews->Font()->Assign(font);
  // The row height follows the font: a font Height of -12 gives rows of 16.
  sgNews->SetDefaultRowHeight(std::abs(font->Height()) + 4);
}

void TfrmMain::SetGridColor(TColor color) {
  sgNews->SetColor(color);
}

// ---------------------------------------------------------------- timer

void TfrmMain::tmrRequesterTimer(TObject*) {
  // The clock caption updates on every tick; everything below runs once per ten ticks.
  lblTimer->SetCaption(TimeToStr(Now()));
  if (++timer.tickCount % TicksPerSecond != 0)
    return;
  timer.tickCount = 0;
  // Each of the first startDelay passes only counts, so with startDelay 3 the fourth pass is the
  // first to do work.
  if (settings->startDelay > timer.startSeconds) {
    ++timer.startSeconds;
    return;
  }
  if (clock() - timer.lastGraphTick >= GraphPeriodMs)
    AddGraphPoints();
  // A tick that re-enters while a pass is still running skips the pass instead of nesting it.
  if (timer.timerBusy > 0)
    return;
  ++timer.timerBusy;
  OnceASecond();
  --timer.timerBusy;
  sgNews->Invalidate();
}

void TfrmMain::OnceASecond() {
  // The first real pass refreshes the counters and the grid once, after the start delay.
  if (!timer.firstPassDone) {
    timer.firstPassDone = true;
    UpdateSourceCounters();
    RefreshNewsGrid();
  }
  if (frmSmallView) {
    // The full-mode window gets the current list on every pass, so it never reads a list that has
    // been rebuilt.
    frmSmallView->SetList(&news.Items(), alive);
    frmSmallView->RefreshRowCount();
    frmSmallView->timerFormTimer(this);
  }
  if (running)
    RequestNextSource();
  // Filter debounce: with filterDelay 800 and the last key at 1000 ms, the keywords are applied on
  // the first pass at or after 1800 ms, and only once until the next change.
  if (!timer.filterIdle && clock() - timer.lastKeyTick >= uint64_t(settings->filterDelay)) {
    SetStatusMessage(settings->texts.FilteringKeywords);
    filter->SetKeywords(FilterKeywords());
    RefreshNewsGrid();
    timer.filterIdle = true;
    // Returning here leaves the "filtering" status up for one pass; the next pass clears it if
    // nothing else replaced it.
    return;
  }
  if (timer.filterIdle && lblMessage->Caption() == settings->texts.FilteringKeywords)
    SetStatusMessage("");
}

void TfrmMain::AddGraphPoints() {
  timer.lastGraphTick = clock();
  // Plots the requests started in the last period minus those still busy, then the change count
  // scaled by ten, then the news count. Each point has its legend label's colour.
  perf->DataPoint(lblRequests->Font()->Color(), timer.requestsStarted - sources->GetBusyCount());
  perf->Update();
  perf->DataPoint(lblChangesLegend->Font()->Color(), timer.changeCount * 10);
  perf->Update();
  perf->DataPoint(lblNewsLegend->Font()->Color(), timer.newsCount);
  perf->Update();
  // The counters restart so each point covers one period.
  timer.requestsStarted = 0;
  timer.changeCount = 0;
  timer.newsCount = 0;
}

void TfrmMain::RequestNextSource() {
  // Null when no source is due.
  NewsSource* source = sources->GetNextSource(settings->timeOut);
  if (!source)
    return;
  source->StartRequest();
  // With every transaction of the pool taken the source stays idle and due:
  // nothing started, so nothing is counted or shown.
  if (!source->IsBusy())
    return;
  // The status names the requested source's URL.
  SetStatusMessage(GetLangString(48) + " [" + source->GetUrl() + "]");
  ++timer.requestsStarted;
  if (settings->debug)
    AppendRequestLog(">> " + LogTimeText(Now()) + " " + source->name + "\n");
}

void TfrmMain::OnNewsReceived(NewsSource* source, int32_t count) {
  if (settings->debug)
    AppendRequestLog("<< " + LogTimeText(Now()) + " " + source->name + " Found [" +
                     std::to_string(count) + "]\n");
  // A reply with no news clears the "requesting" status and shows nothing.
  if (count == 0) {
    SetStatusMessage("");
    return;
  }
  SetStatusMessage(GetLangString(40));
  PlayNewsBeep();
  const int total = source->GetNewsCount();
  bool appended = false;
  // The new items are the last count entries of the source's list: with 5 items and count 3 they
  // are indexes 2, 3 and 4.
  for (int i = total - count; i >= 0 && i < total; ++i) {
    NewsData* item = source->GetNews(i);
    allItems.push_back(item);
    // Items of kind 1 count as changes, all others as news, for the next graph point.
    ++(item->kind == 1 ? timer.changeCount : timer.newsCount);
    appended = true;
  }
  if (appended)
    RefreshNewsGrid();
}

void TfrmMain::PlayNewsBeep() {
  if (!settings->beep)
    return;
  const uint64_t now = clock();
  // beeped lets the very first beep play even when the clock still reads below 500 ms.
  // lastBeepTick moves only when a beep plays, so beeps at 1000, 1300 and 1600 ms play at 1000 and
  // 1600.
  if (timer.beeped && now - timer.lastBeepTick < BeepGapMs)
    return;
  timer.beeped = true;
  timer.lastBeepTick = now;
  bipPlayer->Play();
}

void TfrmMain::AppendRequestLog(const AnsiString& line) const {
  // The file is opened for each line in binary append mode, so no newline is translated. A file
  // that cannot be opened loses the line silently.
  FILE* log = std::fopen(RequestLogFile, "ab");
  if (!log)
    return;
  std::fputs(line.c_str(), log);
  std::fclose(log);
}

void TfrmMain::SetStatusMessage(const AnsiString& text) {
  // The status is mirrored into the full-mode window when it exists.
  lblMessage->SetCaption(text);
  if (frmSmallView)
    frmSmallView->SetStatusMessage(text);
}

void TfrmMain::btnPlayClick(TObject*) {
  SetRunning(true, "Request enabled");
}

void TfrmMain::btnPauseClick(TObject*) {
  SetRunning(false, "Request disabled");
}

void TfrmMain::SetRunning(bool value, const AnsiString& status) {
  btnPause->SetVisible(value);
  btnPlay->SetVisible(!value);
  running = value;
  SetStatusMessage(status);
  if (frmSmallView)
    frmSmallView->SetPlayState(value);
}

void TfrmMain::edFilterKeyDown(TObject*, uint16_t&, TShiftState) {
  // The first key pressed over the prompt clears it, so the typed text does not join the prompt.
  if (edFilter->Text() == settings->texts.KeywordsPrompt)
    edFilter->SetText("");
}

AnsiString TfrmMain::FilterKeywords() const {
  // The prompt is written into the box, by the start and by a language
  // switch, and would otherwise filter out every item.
  const AnsiString text = edFilter->Text();
  return text == settings->texts.KeywordsPrompt ? AnsiString() : text;
}

void TfrmMain::edFilterChange(TObject*) {
  if (timer.constructing)
    return;
  // The placeholder is no text: the other box stays empty under it.
  if (frmSmallView)
    frmSmallView->SetFilterText(FilterKeywords());
  // Each change restarts the debounce that OnceASecond checks.
  timer.lastKeyTick = clock();
  // "Waiting" is shown only on the first change after the filter was applied.
  if (timer.filterIdle)
    SetStatusMessage(settings->texts.WaitingKeywords);
  timer.filterIdle = false;
}

void TfrmMain::AppIdle(TObject*, bool&) {
  // The counter runs across all idle events and restarts when the dots are shown.
  if (++timer.idleCount < IdleEventsPerDots)
    return;
  timer.idleCount = 0;
  SetStatusMessage("... ");
}

void TfrmMain::btnRequestNewsClick(TObject*) {
  RequestNextSource();
}

void TfrmMain::btnClearNewsClick(TObject*) {
  // The window's lists are emptied before the sources free the items they point to.
  allItems.clear();
  news.Clear();
  sources->ClearAllNews();
  RefreshNewsGrid();
}

void TfrmMain::perfScaleChange(TObject*) {
  // The caption shows the graph's scale after a leading space.
  lblPerfScale->SetCaption(AnsiString(" ") + std::to_string(perf->Scale()));
}

// ---------------------------------------------------------------- grid

void TfrmMain::RefreshNewsGrid() {
  // New rows go in above the selections, which stay on their items.
  const TGridPlace place = GridPlaceOf(sgNews, news.Items());
  const TGridPlace fullPlace = frmSmallView ? frmSmallView->GridPlace() : TGridPlace();
  news.Refresh(allItems, *filter);
  lblNewsInfos->SetCaption(
      CounterLine(settings->texts.NewsLabel, news.ShownNews(), news.TotalNews()));
  lblDispNews->SetCaption(
      CounterLine(settings->texts.UpdatesLabel, news.ShownChanges(), news.TotalChanges()));
  // One row more than the items, for the header.
  const int rows = static_cast<int>(news.Items().size()) + 1;
  // A grid needs more rows than fixed rows: with items, rows grow before the fixed header is set;
  // with none, the fixed row goes before the count drops to 1.
  if (rows > 1) {
    sgNews->SetRowCount(rows);
    sgNews->SetFixedRows(1);
  } else {
    sgNews->SetFixedRows(0);
    sgNews->SetRowCount(rows);
  }
  RestoreGridPlace(sgNews, news.Items(), place);
  if (frmSmallView) {
    frmSmallView->SetNewsStat(news.ShownChanges(), news.ShownNews(), news.TotalChanges(),
                              news.TotalNews());
    // The full-mode window's rows and place are touched only while the window is alive.
    if (alive) {
      frmSmallView->RefreshRowCount();
      frmSmallView->RestoreGridPlace(fullPlace);
    }
  }
}

void TfrmMain::UpdateSourceCounters() {
  const int enabled = sources->GetEnabledCount();
  const int total = sources->GetSourceCount();
  lblSourcesInfos->SetCaption(CounterLine(settings->texts.SourcesLabel, enabled, total));
  if (frmSmallView)
    frmSmallView->SetSourcesStat(enabled, total);
}

void TfrmMain::SortNewsList(int32_t key, bool ascending) {
  // Key and direction are stored before news.Sort(), and sgNewsDrawCell reads the direction for
  // its arrow.
  SortKey = key;
  SortAscending = ascending;
  news.Sort();
  sgNews->Invalidate();
  if (frmSmallView)
    frmSmallView->RefreshRowCount();
}

void TfrmMain::sgNewsDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
  // Before construction ends and from the close onward, no cell is drawn.
  if (!alive)
    return;
  TNewsGridLook look;
  look.Palette = {NormalBkgColor, NormalBkgShades, NormalFont->Color(), NormalTextShades};
  look.Texts = &settings->texts;
  look.SortArrow = SortAscending ? bmpUp : bmpDown;
  look.ChangeMark = bmpChangeEvent;
  look.AgeStep = settings->ageStep;
  look.IndentEveryHeadline = true;
  DrawNewsCell(sgNews->Canvas(), sgNews->Font(), ACol, ARow, Rect, State.Contains(gdSelected),
               ItemOfRow(ARow), look);
}

void TfrmMain::sgNewsDblClick(TObject*) {
  TPoint cursor;
  GetCursorPos(&cursor);
  const TGridCoord cell = CellAt(sgNews, sgNews->ScreenToClient(cursor));
  DblClickCell(cell.X, cell.Y);
}

void TfrmMain::DblClickCell(int col, int row) {
  // A header double click sorts by column: column 0 gives key 1. The same key flips the direction,
  // and a new key starts descending. For example, sorted ascending by key 2, a double click on
  // column 1 sorts descending.
  if (row == 0) {
    if (col < 0 || col > 2)
      return;
    const int32_t key = col + 1;
    SortNewsList(key, key == SortKey ? !SortAscending : false);
    return;
  }
  // Rows without an item, and cells outside the grid, do nothing.
  if (NewsData* item = ItemOfRow(row))
    OpenUrl(item->GetAbsoluteLink());
}

TPoint TfrmMain::GridCellOnScreen(const TStringGrid* grid, int col, int row) const {
  const TRect cell = grid->CellRect(col, row);
  // The bottom-left corner of the cell, so a menu opened there appears below the row.
  return grid->ClientToScreen({cell.Left, cell.Bottom});
}

void TfrmMain::sgNewsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled) {
  // The full-mode window's grid sends its right clicks here too: the cell is
  // found on the grid that was clicked, with its own widths and scrolling.
  auto* grid = dynamic_cast<TStringGrid*>(Sender);
  if (grid == nullptr)
    grid = sgNews;
  // From the keyboard the menu opens at the selected row.
  const bool fromKeyboard = MousePos.X == -1 && MousePos.Y == -1;
  const TGridCoord cell = fromKeyboard ? TGridCoord{0, grid->Row()} : CellAt(grid, MousePos);
  const TPoint screen =
      fromKeyboard ? GridCellOnScreen(grid, 0, cell.Y) : grid->ClientToScreen(MousePos);
  // Any header cell opens the sort menu; a row opens the item menu only when it holds an item.
  if (cell.Y == 0 && cell.X >= 0) {
    popSort->Popup(screen.X, screen.Y);
    Handled = true;
    return;
  }
  NewsData* item = ItemOfRow(cell.Y);
  if (!item)
    return;
  PrepareItemMenu(item);
  // The row is selected so the user sees which item the menu acts on.
  grid->SetRow(cell.Y);
  popItems->Popup(screen.X, screen.Y);
  Handled = true;
}

void TfrmMain::PrepareItemMenu(NewsData* item) {
  // The item is kept for the menu's click handlers.
  menuItem = item;
  const bool change = item->kind == 1;
  itmNewsHomePage->SetVisible(true);
  itmNewsDetail->SetVisible(!change);
  // The old page is offered only for a change whose file link points at a file that exists.
  itmNewsOldPage->SetVisible(change && item->IsFileLink() && FileExists(item->GetFilePath()));
  itmNewsViewDelta->SetVisible(false);
}

void TfrmMain::itmNewsHomePageClick(TObject*) {
  // Opens the source's own address rather than the item's link.
  if (menuItem && menuItem->source)
    OpenUrl(WebUrlForBrowser(menuItem->source->GetUrl()));
}

void TfrmMain::OpenMenuItemLink() {
  if (menuItem)
    OpenUrl(menuItem->GetAbsoluteLink());
}

void TfrmMain::itmNewsDetailClick(TObject*) {
  OpenMenuItemLink();
}

void TfrmMain::itmNewsOldPageClick(TObject*) {
  OpenMenuItemLink();
}

void TfrmMain::itmNewsViewDeltaClick(TObject*) {}

void TfrmMain::rd_ascClick(TObject*) {
  SortNewsList(0, true);
}
void TfrmMain::rd_descClick(TObject*) {
  SortNewsList(0, false);
}
void TfrmMain::nd_ascClick(TObject*) {
  SortNewsList(1, true);
}
void TfrmMain::nd_descClick(TObject*) {
  SortNewsList(1, false);
}
void TfrmMain::sr_ascClick(TObject*) {
  SortNewsList(2, true);
}
void TfrmMain::sr_descClick(TObject*) {
  SortNewsList(2, false);
}
void TfrmMain::hd_ascClick(TObject*) {
  SortNewsList(3, true);
}
void TfrmMain::hd_descClick(TObject*) {
  SortNewsList(3, false);
}

bool TfrmMain::GridCellHint(int col, int row, AnsiString& text) {
  (void)col;
  NewsData* item = ItemOfRow(row);
  if (!item)
    return false;
  // A change's file link is checked before GetAbsoluteLink builds the last line.
  if (item->kind == 1)
    item->CheckFileLink();
  // Five lines, each a label string followed by the item's value: received time, date text,
  // headline, source and link.
  text = GetLangString(98) + DateTimeToStr(item->received) + "\n" + GetLangString(99) +
         item->dateText + "\n" + GetLangString(100) + item->headline + "\n" + GetLangString(101) +
         item->GetSourceName() + "\n" + GetLangString(102) + item->GetAbsoluteLink();
  return true;
}

void TfrmMain::hintShowHint(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo) {
  TControl* control = HintInfo.HintControl;
  // Rebuilt on each call, so the full-mode window's buttons are included only while it exists.
  std::vector<std::pair<TControl*, int32_t>> hints = {
      {btnPlay, 91},   {btnPause, 90},    {btnProperties, 92}, {btnHelp, 93},
      {btnReduce, 94}, {btnFullMode, 95}, {btnClose, 96},      {edFilter, 97},
  };
  TStringGrid* grid = control == sgNews ? sgNews : nullptr;
  if (frmSmallView) {
    const TfrmSmallView* full = frmSmallView;
    hints.insert(hints.end(), {{full->btnPlay, 91},
                               {full->btnPause, 90},
                               {full->btnProperties, 92},
                               {full->btnReduce, 94},
                               {full->edtFilter, 97},
                               {full->btnSmaller, 103},
                               {full->btnBigger, 104},
                               {full->btnSwitchToNormalMode, 105}});
    if (control == full->sgNews)
      grid = full->sgNews;
  }
  // A grid hint wins over the button table. A cursor off every row yields no hint.
  if (grid != nullptr) {
    const TGridCoord cell = CellAt(grid, HintInfo.CursorPos);
    CanShow = GridCellHint(cell.X, cell.Y, HintStr);
    if (cell.Y >= 0)
      HintInfo.CursorRect = grid->CellRect(std::max(cell.X, 0), cell.Y);
    return;
  }
  // A control in neither table keeps the HintStr it came with.
  for (const auto& [button, id] : hints)
    if (control == button) {
      HintStr = GetLangString(id);
      return;
    }
}

void TfrmMain::OpenUrl(const AnsiString& url) {
  const AnsiString link = OpenableLink(url, files.CacheFolder);
  // A link that OpenableLink refuses launches nothing.
  if (!link.empty())
    LaunchUrl(link);
}

void TfrmMain::LaunchUrl(const AnsiString& url) {
  new USdkUrlLauncher(Handle(), url.c_str(), ulmShellOpen);
}

// The help page is ours, not a link of a page: the link rule does not apply.
void TfrmMain::btnHelpClick(TObject*) {
  LaunchUrl(HelpPageUrl(files.HelpFolder, settings->language));
}

// Publishes each handler and component field under its own name; a handler or field added to the
// class is reachable by name only once it is listed here.
WT_PUBLISH(TfrmMain, TForm) {
  using F = TfrmMain;
  p.Method("FormCloseQuery", &F::FormCloseQuery);
  p.Method("FormKeyDown", &F::FormKeyDown);
  p.Method("btnCloseClick", &F::btnCloseClick);
  p.Method("btnReduceClick", &F::btnReduceClick);
  p.Method("btnPropertiesClick", &F::btnPropertiesClick);
  p.Method("btnAboutClick", &F::btnAboutClick);
  p.Method("btnFullModeClick", &F::btnFullModeClick);
  p.Method("btnHelpClick", &F::btnHelpClick);
  p.Method("btnPlayClick", &F::btnPlayClick);
  p.Method("btnPauseClick", &F::btnPauseClick);
  p.Method("objectMoveMouseDown", &F::objectMoveMouseDown);
  p.Method("objectMoveMouseMove", &F::objectMoveMouseMove);
  p.Method("objectMoveMouseUp", &F::objectMoveMouseUp);
  p.Method("tmrRequesterTimer", &F::tmrRequesterTimer);
  p.Method("edFilterChange", &F::edFilterChange);
  p.Method("edFilterKeyDown", &F::edFilterKeyDown);
  p.Method("btnRequestNewsClick", &F::btnRequestNewsClick);
  p.Method("btnClearNewsClick", &F::btnClearNewsClick);
  p.Method("perfScaleChange", &F::perfScaleChange);
  p.Method("sgNewsDrawCell", &F::sgNewsDrawCell);
  p.Method("sgNewsDblClick", &F::sgNewsDblClick);
  p.Method("sgNewsContextPopup", &F::sgNewsContextPopup);
  p.Method("itmNewsHomePageClick", &F::itmNewsHomePageClick);
  p.Method("itmNewsDetailClick", &F::itmNewsDetailClick);
  p.Method("itmNewsOldPageClick", &F::itmNewsOldPageClick);
  p.Method("itmNewsViewDeltaClick", &F::itmNewsViewDeltaClick);
  p.Method("rd_ascClick", &F::rd_ascClick);
  p.Method("rd_descClick", &F::rd_descClick);
  p.Method("nd_ascClick", &F::nd_ascClick);
  p.Method("nd_descClick", &F::nd_descClick);
  p.Method("sr_ascClick", &F::sr_ascClick);
  p.Method("sr_descClick", &F::sr_descClick);
  p.Method("hd_ascClick", &F::hd_ascClick);
  p.Method("hd_descClick", &F::hd_descClick);
  p.Method("hintShowHint", &F::hintShowHint);
  p.Field("epRegionForm1", &F::epRegionForm1);
  p.Field("sgNews", &F::sgNews);
  p.Field("edFilter", &F::edFilter);
  p.Field("lblMessage", &F::lblMessage);
  p.Field("lblSourcesInfos", &F::lblSourcesInfos);
  p.Field("lblNewsInfos", &F::lblNewsInfos);
  p.Field("lblDispNews", &F::lblDispNews);
  p.Field("lblTimer", &F::lblTimer);
  p.Field("Panel1", &F::Panel1);
  p.Field("perf", &F::perf);
  p.Field("lblRequests", &F::lblRequests);
  p.Field("lblChangesLegend", &F::lblChangesLegend);
  p.Field("lblNewsLegend", &F::lblNewsLegend);
  p.Field("lblPerfScale", &F::lblPerfScale);
  p.Field("lblMsgStat", &F::lblMsgStat);
  p.Field("btnPlay", &F::btnPlay);
  p.Field("btnPause", &F::btnPause);
  p.Field("btnClose", &F::btnClose);
  p.Field("btnReduce", &F::btnReduce);
  p.Field("btnFullMode", &F::btnFullMode);
  p.Field("btnProperties", &F::btnProperties);
  p.Field("btnHelp", &F::btnHelp);
  p.Field("btnAbout", &F::btnAbout);
  p.Field("bmpUp", &F::bmpUp);
  p.Field("bmpDown", &F::bmpDown);
  p.Field("bmpChangeEvent", &F::bmpChangeEvent);
  p.Field("pnlDebug", &F::pnlDebug);
  p.Field("btnRequestNews", &F::btnRequestNews);
  p.Field("btnClearNews", &F::btnClearNews);
  p.Field("tmrRequester", &F::tmrRequester);
  p.Field("popSort", &F::popSort);
  p.Field("itmSortByReception", &F::itmSortByReception);
  p.Field("itmSortByNewsDate", &F::itmSortByNewsDate);
  p.Field("itmSortBySourceName", &F::itmSortBySourceName);
  p.Field("itmSortByHeadLine", &F::itmSortByHeadLine);
  p.Field("rd_asc", &F::rd_asc);
  p.Field("rd_desc", &F::rd_desc);
  p.Field("nd_asc", &F::nd_asc);
  p.Field("nd_desc", &F::nd_desc);
  p.Field("sr_asc", &F::sr_asc);
  p.Field("sr_desc", &F::sr_desc);
  p.Field("hd_asc", &F::hd_asc);
  p.Field("hd_desc", &F::hd_desc);
  p.Field("popItems", &F::popItems);
  p.Field("itmNewsHomePage", &F::itmNewsHomePage);
  p.Field("itmNewsDetail", &F::itmNewsDetail);
  p.Field("itmNewsOldPage", &F::itmNewsOldPage);
  p.Field("itmNewsViewDelta", &F::itmNewsViewDelta);
  p.Field("bipPlayer", &F::bipPlayer);
  p.Field("hint", &F::hint);
  p.Field("bmpHint", &F::bmpHint);
  p.Field("sngleInst", &F::sngleInst);
}
