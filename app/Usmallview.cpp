/*
 * A compact window that shows the shared news list in a grid while the main window is hidden. It
 * forwards its buttons, keys, double-clicks and filter typing to the host. The host hands it a
 * pointer to the list with SetList and marks the list valid or not; drawing data rows, opening
 * items and sending filter edits act on the list only while it is valid. Column widths come from
 * the host's settings on show and go back on hide or when the list turns invalid. The window drags
 * and resizes by its own grips and snaps to screen edges. It switches between normal, enlarged and
 * reduced sizes, with savedBounds remembering the bounds to return to.
 */
#include "app/Usmallview.h"

#include "app/Unewslist.h"
#include "app/Uvclfunctions.h"
#include "engine/Newsdata.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstdlib>

// The destructor clears this global when it points at the window being destroyed.
TfrmSmallView* frmSmallView = nullptr;

namespace {

// How far the pointer may stray from a grip before the resize waits for it
// to come back onto the grip.
constexpr int kGripSlack = 30;
// A drag snaps when the window comes within this many pixels of a screen edge; the value is used
// for both axes.
constexpr int kSnapDistance = 10;

// Gives the area where the two rectangles overlap, or 0 when they only touch or do not meet.
int Overlap(const TRect& A, const TRect& B) {
  const int w = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
  const int h = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

int Clamp(int Value, int Low, int High) {
  // When the window is larger than the monitor, High < Low, and the window aligns with the
  // monitor's left or top edge.
  return High < Low ? Low : std::clamp(Value, Low, High);
}

} // namespace

TRect MonitorOfBounds(const TRect& Bounds, const std::vector<TRect>& Monitors) {
  // Monitors must not be empty. The largest overlap wins, an earlier monitor wins a tie, and a
  // window lying on no monitor gets the first one.
  const TRect* best = &Monitors.front();
  int bestArea = 0;
  for (const TRect& m : Monitors) {
    const int area = Overlap(Bounds, m);
    if (area > bestArea) {
      best = &m;
      bestArea = area;
    }
  }
  return *best;
}

TRect KeepInside(const TRect& Bounds, const TRect& Monitor) {
  // Example: on a monitor spanning 0 to 1920, a window 300 wide at left 1800 has an upper bound of
  // 1620, so it moves to 1620.
  const int left = Clamp(Bounds.Left, Monitor.Left, Monitor.Right - Bounds.Width());
  const int top = Clamp(Bounds.Top, Monitor.Top, Monitor.Bottom - Bounds.Height());
  return ::Bounds(left, top, Bounds.Width(), Bounds.Height());
}

TfrmSmallView::TfrmSmallView(TComponent* AOwner) : TForm(AOwner) {
  // The layout is read first, so the grid and panels exist before the widths and cursors below are
  // set.
  ReadLayout(this, "frmSmallView");
  // The widths the window has until it is first shown with the user's own.
  const int designWidths[] = {80, 114, 329};
  for (int i = 0; i < 3; ++i)
    sgNews->SetColWidths(i, designWidths[i]);
  pnlCmdResize->SetCursor(crSizeWE);
  imgResize->SetCursor(crSizeNWSE);
  // Without FullModeFont, the grid keeps the font from the layout.
  if (FullModeFont)
    SetGridFont(FullModeFont.get());
  SetGridColor(FullModeBkgColor);
}

TfrmSmallView::~TfrmSmallView() {
  // A window on its way out hands nothing over any more.
  OnHide = nullptr;
  if (frmSmallView == this)
    frmSmallView = nullptr;
}

// ---------------------------------------------------------------- main window's calls

void TfrmSmallView::SetGridFont(TFont* font) {
  sgNews->SetFont(font);
  // Font heights can be negative, hence abs: a height of -12 gives rows 16 pixels high.
  sgNews->SetDefaultRowHeight(std::abs(font->Height()) + 4);
}

void TfrmSmallView::SetGridColor(TColor color) {
  sgNews->SetColor(color);
}

void TfrmSmallView::RefreshRowCount() {
  // Without a valid list, the grid keeps its old row count.
  if (!listValid || list == nullptr)
    return;
  const int rows = static_cast<int>(list->size()) + 1;
  sgNews->SetRowCount(rows);
  // There is one header row plus one row per item. An empty list gives a single row and no fixed
  // row, because the fixed rows must be fewer than the rows.
  sgNews->SetFixedRows(rows >= 2 ? 1 : 0);
  sgNews->Invalidate();
}

TGridPlace TfrmSmallView::GridPlace() const {
  // An invalid list gives the default place: no items and top row 1.
  return listValid && list != nullptr ? GridPlaceOf(sgNews, *list) : TGridPlace();
}

void TfrmSmallView::RestoreGridPlace(const TGridPlace& place) {
  // When no selected item was saved, the selection and scroll position are left as they are.
  if (listValid && list != nullptr && place.Selected != nullptr)
    ::RestoreGridPlace(sgNews, *list, place);
}

void TfrmSmallView::SetFilterText(const AnsiString& text) {
  // Writing the same text again would only move the caret of a user typing
  // here, whose keystrokes come back this way.
  if (edtFilter->Text() == text)
    return;
  // The flag keeps edtFilterChange from sending this text back to the host.
  settingFilter = true;
  edtFilter->SetText(text);
  settingFilter = false;
}

void TfrmSmallView::SetSourcesStat(int32_t a, int32_t b) {
  if (host == nullptr)
    return;
  const AnsiString text = CounterLine(host->Settings()->texts.SourcesLabel, a, b);
  // The caption is set only when its text changed.
  if (lblSourcesStat->Caption() != text)
    lblSourcesStat->SetCaption(text);
}

void TfrmSmallView::SetNewsStat(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (host == nullptr)
    return;
  const CTextResources& texts = host->Settings()->texts;
  // The news part uses b and d, and the updates part uses a and c.
  const AnsiString text =
      CounterLine(texts.NewsLabel, b, d) + "  " + CounterLine(texts.UpdatesLabel, a, c);
  if (lblNewsStat->Caption() != text)
    lblNewsStat->SetCaption(text);
}

void TfrmSmallView::SetPlayState(bool running) {
  // Exactly one of the two buttons shows at a time.
  btnPause->SetVisible(running);
  btnPlay->SetVisible(!running);
}

void TfrmSmallView::SetFilterCaption(CSystemConfigurator* settings) {
  // Uses text 39 of the current language.
  lblMsgFilter->SetCaption(settings->texts.GetString(39));
}

void TfrmSmallView::SetStatusMessage(const AnsiString& text) {
  lblMessage->SetCaption(text);
}

void TfrmSmallView::SetList(const std::vector<NewsData*>* value, bool valid) {
  // The caller keeps ownership of the list; this window holds only the pointer.
  list = value;
  SetListValid(valid);
}

void TfrmSmallView::SetListValid(bool valid) {
  // While the window is shown, the widths are stored before the list is marked invalid, so the
  // user's widths reach the settings.
  if (!valid && Visible())
    StoreColumnWidths();
  listValid = valid;
}

void TfrmSmallView::timerFormTimer(TObject*) {}

// ---------------------------------------------------------------- showing and hiding

void TfrmSmallView::FormShow(TObject*) {
  // A hint of the window this one replaces would stay over it.
  Application->CancelHint();
  if (host == nullptr)
    return;
  // The stored widths replace the design widths set in the constructor.
  const auto& widths = host->Settings()->fullModeColWidth;
  for (int i = 0; i < 3; ++i)
    sgNews->SetColWidths(i, widths[i]);
}

void TfrmSmallView::FormHide(TObject*) {
  if (host == nullptr)
    return;
  // Hiding is how this window hands back to the main window. The widths reach the settings first,
  // then the host's window is shown.
  StoreColumnWidths();
  host->ShowMainWindow();
}

void TfrmSmallView::StoreColumnWidths() {
  if (host == nullptr)
    return;
  auto& widths = host->Settings()->fullModeColWidth;
  for (int i = 0; i < 3; ++i)
    widths[i] = sgNews->ColWidths(i);
}

// ---------------------------------------------------------------- commands

void TfrmSmallView::FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
  // Only F1 goes to the host.
  if (Key == VK_F1 && host != nullptr)
    host->FormKeyDown(Sender, Key, Shift);
}

void TfrmSmallView::btnPauseClick(TObject* Sender) {
  if (host != nullptr)
    host->btnPauseClick(Sender);
}

void TfrmSmallView::btnPlayClick(TObject* Sender) {
  if (host != nullptr)
    host->btnPlayClick(Sender);
}

void TfrmSmallView::btnPropertiesClick(TObject* Sender) {
  if (host != nullptr)
    host->btnPropertiesClick(Sender);
}

void TfrmSmallView::btnNewsClick(TObject* Sender) {
  if (host != nullptr)
    host->btnAboutClick(Sender);
}

void TfrmSmallView::btnReduceClick(TObject*) {
  // Minimizes the whole application, not just this window.
  Application->Minimize();
}

void TfrmSmallView::btnSwitchToNormalModeClick(TObject*) {
  // Hiding runs FormHide, which stores the widths and brings the main window back.
  Hide();
}

// ---------------------------------------------------------------- size modes

TRect TfrmSmallView::CurrentMonitor() const {
  std::vector<TRect> monitors;
  // Collects every monitor's bounds, then picks the monitor the window overlaps most.
  for (int i = 0; i < Screen->MonitorCount(); ++i)
    monitors.push_back(Screen->Monitors(i).BoundsRect);
  return MonitorOfBounds(BoundsRect(), monitors);
}

void TfrmSmallView::btnBiggerClick(TObject*) {
  // The button moves from under the pointer: its hint would stay behind.
  Application->CancelHint();
  switch (sizeMode) {
  case smNormal:
    // The normal bounds are saved so that btnSmallerClick can return to them from the enlarged
    // size.
    savedBounds = BoundsRect();
    sizeMode = smEnlarged;
    SetBoundsRect(CurrentMonitor());
    break;
  case smReduced:
    sizeMode = smNormal;
    // Coming back from the bar restores the saved height; the position and width stay where the
    // bar left them.
    SetBounds(Left(), Top(), Width(), savedBounds.Height());
    break;
  case smEnlarged:
    break;
  }
}

void TfrmSmallView::btnSmallerClick(TObject*) {
  Application->CancelHint();
  switch (sizeMode) {
  case smNormal: {
    // Only the height is taken from the current window. The earlier saved position and width stay,
    // and btnBiggerClick reads back only the height.
    savedBounds = Bounds(savedBounds.Left, savedBounds.Top, savedBounds.Width(), Height());
    sizeMode = smReduced;
    // The monitor is the one the whole window was on: a bar reduced from a
    // window hanging over an edge still lies where it can be reached.
    const TRect monitor = CurrentMonitor();
    // The reduced window is only as tall as the top panel.
    SetBoundsRect(KeepInside(Bounds(Left(), Top(), Width(), pnlTop->Height()), monitor));
    break;
  }
  case smEnlarged:
    sizeMode = smNormal;
    // Returns to the bounds saved when the window was enlarged.
    SetBoundsRect(savedBounds);
    break;
  case smReduced:
    break;
  }
}

// ---------------------------------------------------------------- grid

NewsData* TfrmSmallView::ItemOfRow(int ARow) const {
  // Uses the same row mapping as TShownNews::ItemOfRow, on the list pointer the host set.
  if (list == nullptr || ARow < 1 || ARow > static_cast<int>(list->size()))
    return nullptr;
  return (*list)[ARow - 1];
}

void TfrmSmallView::sgNewsDrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState State) {
  // The header always draws; data rows draw only while the list is valid.
  if (ARow != 0 && !listValid)
    return;
  TNewsGridLook look;
  // The look is rebuilt for each cell from the full-mode colours and font, plus the host's texts,
  // arrow, mark and age step. Without a host, the titles and pictures are left out and the age
  // step stays 5. IndentEveryHeadline stays false, so only page changes are indented.
  look.Palette = {FullModeBkgColor, FullModeBkgShades,
                  FullModeFont ? FullModeFont->Color() : clBlack, FullModeTextShades};
  if (host != nullptr) {
    look.Texts = &host->Settings()->texts;
    look.SortArrow = host->SortImage(SortAscending);
    look.ChangeMark = host->ChangeEventImage();
    look.AgeStep = host->Settings()->ageStep;
  }
  DrawNewsCell(sgNews->Canvas(), sgNews->Font(), ACol, ARow, Rect, State.Contains(gdSelected),
               ItemOfRow(ARow), look);
}

void TfrmSmallView::sgNewsDblClick(TObject*) {
  if (host == nullptr)
    return;
  const TPoint p = sgNews->ScreenToClient(Mouse_CursorPos());
  int col = -1;
  int row = -1;
  sgNews->MouseToCell(p.X, p.Y, col, row);
  // A double-click on a column title sorts by that column, with keys 1 to 3 for columns 0 to 2.
  // Picking the same key again flips the direction, and a new key starts descending.
  if (row == 0 && col >= 0 && col <= 2) {
    const int32_t key = col + 1;
    host->SortNewsList(key, key == SortKey ? !SortAscending : false);
    return;
  }
  // Any other cell opens its item's link, when the row has an item and the list is valid.
  const NewsData* item = listValid ? ItemOfRow(row) : nullptr;
  if (item != nullptr)
    host->OpenUrl(item->GetAbsoluteLink());
}

void TfrmSmallView::sgNewsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled) {
  if (host != nullptr)
    host->sgNewsContextPopup(Sender, MousePos, Handled);
}

void TfrmSmallView::edtFilterChange(TObject*) {
  // Forwards only what the user types, and only while the list is valid.
  if (listValid && !settingFilter && host != nullptr)
    host->SetMainFilterText(edtFilter->Text());
}

// ---------------------------------------------------------------- dragging and resizing

TPoint TfrmSmallView::ScreenPoint(TObject* Sender, int X, int Y) {
  // Sender must be a control. Points are kept in screen coordinates because the grips move with
  // the window, so their client coordinates shift during a drag.
  return static_cast<TControl*>(Sender)->ClientToScreen(Point(X, Y));
}

void TfrmSmallView::objectMoveMouseDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  moving = true;
  lastPoint = ScreenPoint(Sender, X, Y);
}

void TfrmSmallView::objectMoveMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!moving || !Shift.Contains(ssLeft))
    return;
  const TPoint p = ScreenPoint(Sender, X, Y);
  // Example: with the window at left 100 and the pointer moving from screen x 500 to 520, the new
  // left is 120.
  const int newLeft = Left() + p.X - lastPoint.X;
  const int newTop = Top() + p.Y - lastPoint.Y;
  int snappedLeft = newLeft;
  int snappedTop = newTop;
  // Moving the window reports the pointer again at once: the travel so far
  // must be counted as done first.
  lastPoint = p;
  // When SnapToScreenEdges reports a snap, the window takes the adjusted position; otherwise it
  // takes the raw one.
  if (SnapToScreenEdges(newLeft, newTop, Width(), Height(), snappedLeft, snappedTop, kSnapDistance,
                        kSnapDistance))
    SetBounds(snappedLeft, snappedTop, Width(), Height());
  else
    SetBounds(newLeft, newTop, Width(), Height());
}

void TfrmSmallView::objectMoveMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  moving = false;
}

void TfrmSmallView::objectResizeMouseDown(TObject* Sender, TMouseButton, TShiftState, int X,
                                          int Y) {
  resizing = true;
  // The press is on the grip: a stray of an earlier resize is over.
  outside = false;
  lastPoint = ScreenPoint(Sender, X, Y);
}

void TfrmSmallView::objectResizeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  if (!resizing || !Shift.Contains(ssLeft))
    return;
  const auto* grip = static_cast<TControl*>(Sender);
  // A pointer more than kGripSlack pixels outside the grip suspends the resize.
  if (X < -kGripSlack || X > grip->Width() + kGripSlack || Y < -kGripSlack ||
      Y > grip->Height() + kGripSlack) {
    outside = true;
    return;
  }
  const TPoint p = ScreenPoint(Sender, X, Y);
  if (outside) {
    // The resize resumes only once the pointer is back on the grip itself. lastPoint is reset
    // there, so the distance travelled while away is not applied.
    if (X >= 0 && X <= grip->Width() && Y >= 0 && Y <= grip->Height()) {
      lastPoint = p;
      outside = false;
    }
    return;
  }
  // A grip whose name contains "pnlCmd" changes only the width; any other grip changes both width
  // and height.
  const bool widthOnly = grip->Name().find("pnlCmd") != AnsiString::npos;
  const int height = widthOnly ? Height() : Height() + p.Y - lastPoint.Y;
  const int width = Width() + p.X - lastPoint.X;
  // As for a drag: resizing reports the pointer again at once.
  lastPoint = p;
  // A size set by hand counts as normal size again, so the size buttons start from it.
  sizeMode = smNormal;
  SetBounds(Left(), Top(), width, height);
}

void TfrmSmallView::objectResizeMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  resizing = false;
}

// ---------------------------------------------------------------- layout upkeep

void TfrmSmallView::pnlTopResize(TObject*) {
  // The mover fills the top panel up to the command panel. The stat panel runs from its own left
  // edge to the same point.
  mvMover->SetWidth(Width() - pnlCmd->Width());
  pnlStatInfos->SetWidth(Width() - pnlStatInfos->Left() - pnlCmd->Width());
}

void TfrmSmallView::pnlBottomResize(TObject*) {
  // The filter edit and the message panel share what is left after the grip and the edit's left
  // offset. Example: a width of 600, a grip of 16 and an offset of 40 give each 272.
  const int w = (pnlBottom->Width() - imgResize->Width() - edtFilter->Left()) / 2;
  edtFilter->SetWidth(w);
  pnlMessage->SetBounds(edtFilter->Left() + w, pnlMessage->Top(), w, pnlMessage->Height());
  // The grip keeps to the bottom-right corner.
  imgResize->SetBounds(pnlBottom->Width() - imgResize->Width(),
                       pnlBottom->Height() - imgResize->Height(), imgResize->Width(),
                       imgResize->Height());
}

// Registers each handler and control of the window under the name given here, so it can be looked
// up by name.
WT_PUBLISH(TfrmSmallView, TForm) {
  using F = TfrmSmallView;
  p.Method("FormShow", &F::FormShow);
  p.Method("FormHide", &F::FormHide);
  p.Method("FormKeyDown", &F::FormKeyDown);
  p.Method("btnPauseClick", &F::btnPauseClick);
  p.Method("btnPlayClick", &F::btnPlayClick);
  p.Method("btnPropertiesClick", &F::btnPropertiesClick);
  p.Method("btnNewsClick", &F::btnNewsClick);
  p.Method("btnReduceClick", &F::btnReduceClick);
  p.Method("btnSwitchToNormalModeClick", &F::btnSwitchToNormalModeClick);
  p.Method("btnBiggerClick", &F::btnBiggerClick);
  p.Method("btnSmallerClick", &F::btnSmallerClick);
  p.Method("sgNewsDrawCell", &F::sgNewsDrawCell);
  p.Method("sgNewsDblClick", &F::sgNewsDblClick);
  p.Method("sgNewsContextPopup", &F::sgNewsContextPopup);
  p.Method("edtFilterChange", &F::edtFilterChange);
  p.Method("objectMoveMouseDown", &F::objectMoveMouseDown);
  p.Method("objectMoveMouseMove", &F::objectMoveMouseMove);
  p.Method("objectMoveMouseUp", &F::objectMoveMouseUp);
  p.Method("objectResizeMouseDown", &F::objectResizeMouseDown);
  p.Method("objectResizeMouseMove", &F::objectResizeMouseMove);
  p.Method("objectResizeMouseUp", &F::objectResizeMouseUp);
  p.Method("pnlTopResize", &F::pnlTopResize);
  p.Method("pnlBottomResize", &F::pnlBottomResize);
  p.Method("timerFormTimer", &F::timerFormTimer);
  p.Field("pnlTop", &F::pnlTop);
  p.Field("mvMover", &F::mvMover);
  p.Field("btnNews", &F::btnNews);
  p.Field("pnlStatInfos", &F::pnlStatInfos);
  p.Field("lblNewsStat", &F::lblNewsStat);
  p.Field("lblSourcesStat", &F::lblSourcesStat);
  p.Field("pnlCmd", &F::pnlCmd);
  p.Field("btnPause", &F::btnPause);
  p.Field("btnPlay", &F::btnPlay);
  p.Field("btnProperties", &F::btnProperties);
  p.Field("btnReduce", &F::btnReduce);
  p.Field("btnSmaller", &F::btnSmaller);
  p.Field("btnBigger", &F::btnBigger);
  p.Field("btnSwitchToNormalMode", &F::btnSwitchToNormalMode);
  p.Field("pnlCmdResize", &F::pnlCmdResize);
  p.Field("sgNews", &F::sgNews);
  p.Field("pnlBottom", &F::pnlBottom);
  p.Field("lblMsgFilter", &F::lblMsgFilter);
  p.Field("edtFilter", &F::edtFilter);
  p.Field("pnlMessage", &F::pnlMessage);
  p.Field("lblMessage", &F::lblMessage);
  p.Field("imgResize", &F::imgResize);
  p.Field("bmpBarWallpaper", &F::bmpBarWallpaper);
  p.Field("bmpCmdGrip", &F::bmpCmdGrip);
}
