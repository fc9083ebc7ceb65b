/*
 * Implements a drawn grid with fixed header rows and columns, its own scroll bars, column sizing
 * by mouse, a one-cell text editor, and a string grid that stores cell texts. Geometry derives
 * every pixel position from the column widths, the single default row height and the line width on
 * each call, and the cell, hit-test, scroll-bar and paint code all work from that result. The
 * current cell, the selection anchor and the top-left scrolled cell are kept in range by
 * ClampPositions after any change of counts or sizes. Mouse handling runs as a small state machine
 * (normal, selecting, sizing a column, dragging a thumb) from MouseDown to MouseUp, and the
 * in-place editor writes its text back through SetEditText whenever HideEditor is called with
 * Keep.
 */
#include "platform/ui/Grids.h"

#include "platform/gfx/ScreenText.h"
#include "platform/ui/WindowImpl.h"

#include <algorithm>

namespace {

// Thickness of a scroll bar and length of its arrow buttons.
constexpr int barSize = 16;
// The shortest thumb that can still be grabbed.
constexpr int minThumb = 8;
// How near a column's right line the pointer starts sizing it.
constexpr int sizingSlack = 2;
// Rows the view moves for one notch of the wheel.
constexpr int wheelRows = 3;
// The wheel delta of one notch; WndProc counts a smaller delta as one whole notch in its
// direction.
constexpr int wheelNotch = 120;

// With Low above High the result is Low, since max is applied last: Clamp(5, 3, 1) gives 3.
int Clamp(int Value, int Low, int High) {
  return std::max(Low, std::min(Value, High));
}

// Draws the top and left sides in TopLeft and the right and bottom sides in BottomRight, inside R.
// The last LineTo goes to Left - 1 because LineTo leaves out its end point, so the bottom line
// still reaches column Left.
void Edge(TCanvas* C, const TRect& R, TColor TopLeft, TColor BottomRight) {
  C->Pen()->SetWidth(1);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(TopLeft);
  C->MoveTo(R.Left, R.Bottom - 1);
  C->LineTo(R.Left, R.Top);
  C->LineTo(R.Right - 1, R.Top);
  C->Pen()->SetColor(BottomRight);
  C->LineTo(R.Right - 1, R.Bottom - 1);
  C->LineTo(R.Left - 1, R.Bottom - 1);
}

// Moves every side inward by D, so a positive D gives a smaller rectangle; PaintBorder uses it for
// its inner bevel ring.
TRect Inflate(TRect R, int D) {
  return Rect(R.Left + D, R.Top + D, R.Right - D, R.Bottom - D);
}

} // namespace

// ---------------------------------------------------------------- geometry

struct TCustomGrid::TGeometry {
  // The client area less the border and any scroll bars; fixed and scrolled cells are both drawn
  // inside it.
  TRect Data;          // where cells show
  // The width of the fixed columns, each counted with the line on its right; 0 without fixed
  // columns.
  int FixedWidth = 0;  // fixed columns with their lines
  int FixedHeight = 0; // fixed rows with their lines
  // How many scrolling rows fit whole below the fixed rows; 0 when not even one does.
  int FullRows = 0;    // scrolling rows that fit whole
  bool VertBar = false;
  bool HorzBar = false;
  // Set only when the matching bar shows; otherwise left as a default rectangle.
  TRect VertBarRect;
  TRect HorzBarRect;
};

// Rebuilt from scratch on every call, with nothing cached, so any change of widths, counts,
// options or size shows at the next call. Every column and row is counted with one grid line after
// it.
TCustomGrid::TGeometry TCustomGrid::Geometry() const {
  TGeometry g;
  const int b = BorderWidth(), lw = gridLineWidth;
  // The max keeps the rectangle from turning inside out when the control is narrower or shorter
  // than two borders.
  const TRect outer = Rect(b, b, std::max(b, Width() - b), std::max(b, Height() - b));
  int totalWidth = 0;
  for (int c = 0; c < ColCount(); ++c) {
    totalWidth += colWidths[c] + lw;
    if (c < fixedCols)
      g.FixedWidth = totalWidth;
  }
  // All rows share defaultRowHeight, so the fixed band's height is a product and needs no loop.
  g.FixedHeight = fixedRows * (defaultRowHeight + lw);
  const int totalHeight = rowCount * (defaultRowHeight + lw);
  const bool wantVert = scrollBars == ssVertical || scrollBars == ssBoth;
  const bool wantHorz = scrollBars == ssHorizontal || scrollBars == ssBoth;
  // A bar takes room from the other direction: two passes settle it.
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass runs with no bars; the second sees the bars the first one chose, so a
    // vertical bar that takes 16 pixels can make the horizontal one needed. The last line is left
    // out of each total, as nothing is drawn after it.
    const int width = outer.Width() - (g.VertBar ? barSize : 0);
    const int height = outer.Height() - (g.HorzBar ? barSize : 0);
    g.VertBar = wantVert && rowCount > fixedRows && totalHeight - lw > height;
    g.HorzBar = wantHorz && ColCount() > fixedCols && totalWidth - lw > width;
  }
  g.Data = outer;
  // The vertical bar runs down the full height, or to the top of the horizontal bar when both
  // show; the horizontal one stops at Data.Right, leaving the corner square that Paint fills.
  if (g.VertBar) {
    g.Data.Right = std::max(g.Data.Left, outer.Right - barSize);
    g.VertBarRect = Rect(g.Data.Right, outer.Top, outer.Right, outer.Bottom);
  }
  if (g.HorzBar) {
    g.Data.Bottom = std::max(g.Data.Top, outer.Bottom - barSize);
    g.HorzBarRect = Rect(outer.Left, g.Data.Bottom, g.Data.Right, outer.Bottom);
    g.VertBarRect.Bottom = g.Data.Bottom;
  }
  const int rowsRoom = g.Data.Height() - g.FixedHeight;
  if (rowsRoom >= defaultRowHeight)
    g.FullRows = (rowsRoom - defaultRowHeight) / (defaultRowHeight + lw) + 1;
  return g;
}

// The top row that still fills the view: 20 rows with 4 fitting give 16, showing rows 16 to 19.
// With no row fitting whole the last row may still become the top one.
int TCustomGrid::MaxTopRow(const TGeometry& G) const {
  return std::max(fixedRows, rowCount - std::max(1, G.FullRows));
}

int TCustomGrid::MaxLeftCol(const TGeometry& G) const {
  const int room = G.Data.Width() - G.FixedWidth;
  int c = ColCount() - 1;
  int used = colWidths[c];
  while (c - 1 >= fixedCols && used + gridLineWidth + colWidths[c - 1] <= room) {
    used += gridLineWidth + colWidths[c - 1];
    --c;
  }
  return std::max(fixedCols, c);
}

// Rows from the top row onward, no more than fit whole; near the end of the grid fewer than
// FullRows.
int TCustomGrid::VisibleRowCount() const {
  return std::min(Geometry().FullRows, rowCount - topLeft.Y);
}

// Counts only columns that end inside the data area, stopping at the first one cut by its right
// edge.
int TCustomGrid::VisibleColCount() const {
  const TGeometry g = Geometry();
  int count = 0;
  for (int c = topLeft.X; c < ColCount(); ++c) {
    if (ColLeft(g, c) + colWidths[c] > g.Data.Right)
      break;
    ++count;
  }
  return count;
}

// -1 for a scrolling row above the top row.
int TCustomGrid::RowTop(const TGeometry& G, int ARow) const {
  const int step = defaultRowHeight + gridLineWidth;
  if (ARow < fixedRows)
    return G.Data.Top + ARow * step;
  if (ARow < topLeft.Y)
    return -1;
  return G.Data.Top + G.FixedHeight + (ARow - topLeft.Y) * step;
}

// Sums widths from the first column of the same group, fixed or scrolled, so its cost grows with
// the column index; -1 marks a scrolled column left of topLeft.X.
int TCustomGrid::ColLeft(const TGeometry& G, int ACol) const {
  if (ACol >= fixedCols && ACol < topLeft.X)
    return -1;
  int x = G.Data.Left;
  const int first = ACol < fixedCols ? 0 : topLeft.X;
  if (ACol >= fixedCols)
    x += G.FixedWidth;
  for (int c = first; c < ACol; ++c)
    x += colWidths[c] + gridLineWidth;
  return x;
}

// A point on a grid line belongs to the row above the line. Example: step 25, one fixed row, top
// row 5: an offset of 60 gives 5 + 35 / 25 = 6. -1 outside the data area or below the last row.
int TCustomGrid::CellAtY(const TGeometry& G, int Y) const {
  if (Y < G.Data.Top || Y >= G.Data.Bottom)
    return -1;
  const int step = defaultRowHeight + gridLineWidth;
  const int offset = Y - G.Data.Top;
  const int row =
      offset < G.FixedHeight ? offset / step : topLeft.Y + (offset - G.FixedHeight) / step;
  return row < rowCount ? row : -1;
}

// Walks the fixed columns, then the scrolled ones from topLeft.X, and answers the first whose
// right edge, its line included, passes X; -1 past the last column.
int TCustomGrid::CellAtX(const TGeometry& G, int X) const {
  if (X < G.Data.Left || X >= G.Data.Right)
    return -1;
  int x = G.Data.Left;
  auto hit = [&](int c) {
    x += colWidths[c] + gridLineWidth;
    return X < x;
  };
  for (int c = 0; c < fixedCols; ++c)
    if (hit(c))
      return c;
  for (int c = topLeft.X; c < ColCount(); ++c)
    if (hit(c))
      return c;
  return -1;
}

// Empty for a cell out of range or out of view; a cell cut by the right or bottom edge is clipped
// to it, so ShowEditor can place the editor over a partly shown cell.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= rowCount)
    return TRect{};
  const TGeometry g = Geometry();
  const int left = ColLeft(g, ACol), top = RowTop(g, ARow);
  if (left < 0 || top < 0 || left >= g.Data.Right || top >= g.Data.Bottom)
    return TRect{};
  return Rect(left, top, std::min(left + colWidths[ACol], g.Data.Right),
              std::min(top + defaultRowHeight, g.Data.Bottom));
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  const TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

// Either coordinate may be -1, and a fixed cell's column or row is returned like any other;
// callers test against fixedCols and fixedRows.
TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  const TGeometry g = Geometry();
  return TGridCoord{CellAtX(g, X), CellAtY(g, Y)};
}

int TCustomGrid::SizingColumn(int X, int Y) const {
  if (!options.Contains(goColSizing) || fixedRows == 0)
    return -1;
  const TGeometry g = Geometry();
  if (Y < g.Data.Top || Y >= g.Data.Top + g.FixedHeight || X >= g.Data.Right)
    return -1;
  auto near = [&](int c) {
    const int right = ColLeft(g, c) + colWidths[c];
    return X >= right - sizingSlack && X < right + gridLineWidth + sizingSlack;
  };
  // The rightmost match wins, so that a column sized down to nothing can
  // still be pulled open again.
  int found = -1;
  for (int c = 0; c < fixedCols; ++c)
    if (near(c))
      found = c;
  // Stops at the first column starting at or past the data area's right edge; later columns cannot
  // be under the pointer.
  for (int c = topLeft.X; c < ColCount() && ColLeft(g, c) < g.Data.Right; ++c)
    if (near(c))
      found = c;
  return found;
}

// ---------------------------------------------------------------- TCustomGrid

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner), colWidths(5, 64) {
  // Five columns 64 wide come from the member initialiser; SetBounds then gives the control its
  // starting size.
  options = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  ControlStyle << csOpaque;
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
  // editorMode is cleared after Destroying so that any HideEditor reached during the rest of
  // destruction returns at once instead of touching the editor.
  Destroying();
  editorMode = false;
}

// At least one column. SizeChanging runs before the resize so the open editor writes its text into
// a cell that still exists, and fixedCols shrinks to keep one scrolling column: five columns with
// one fixed set to one give no fixed column. New columns take defaultColWidth.
void TCustomGrid::SetColCount(int Value) {
  Value = std::max(1, Value);
  if (Value == ColCount())
    return;
  const int oldCols = ColCount();
  SizeChanging(oldCols, rowCount);
  if (Value <= fixedCols)
    fixedCols = Value - 1;
  colWidths.resize(static_cast<size_t>(Value), defaultColWidth);
  SizeChanged(oldCols, rowCount);
  ClampPositions();
}

// The same rules as SetColCount, for rows: at least one, the editor closed first, and at least one
// scrolling row kept.
void TCustomGrid::SetRowCount(int Value) {
  Value = std::max(1, Value);
  if (Value == rowCount)
    return;
  const int oldRows = rowCount;
  SizeChanging(ColCount(), oldRows);
  if (Value <= fixedRows)
    fixedRows = Value - 1;
  rowCount = Value;
  SizeChanged(ColCount(), oldRows);
  ClampPositions();
}

void TCustomGrid::SetFixedCols(int Value) {
  // At least one scrolling column must remain, which the rest of the grid's arithmetic relies on.
  if (Value < 0 || Value >= ColCount())
    throw EInvalidGridOperation("Fixed column count must be less than column count");
  fixedCols = Value;
  ClampPositions();
}

void TCustomGrid::SetFixedRows(int Value) {
  if (Value < 0 || Value >= rowCount)
    throw EInvalidGridOperation("Fixed row count must be less than row count");
  fixedRows = Value;
  ClampPositions();
}

// The editor's cell may be about to vanish, so its text is written back now.
void TCustomGrid::SizeChanging(int, int) {
  HideEditor(true);
}

void TCustomGrid::SizeChanged(int, int) {}

// Called after any change of counts, widths, options or size. The current cell and the anchor stay
// on scrolling cells; the top-left is clamped with a fresh Geometry, since its limits depend on
// the new sizes. It always repaints.
void TCustomGrid::ClampPositions() {
  auto inside = [this](TGridCoord& c) {
    c.X = Clamp(c.X, fixedCols, ColCount() - 1);
    c.Y = Clamp(c.Y, fixedRows, rowCount - 1);
  };
  inside(current);
  inside(anchor);
  const TGeometry g = Geometry();
  topLeft.X = Clamp(topLeft.X, fixedCols, MaxLeftCol(g));
  topLeft.Y = Clamp(topLeft.Y, fixedRows, MaxTopRow(g));
  Invalidate();
}

// Overwrites every column's width, so widths set one by one are lost.
void TCustomGrid::SetDefaultColWidth(int Value) {
  defaultColWidth = std::max(0, Value);
  std::fill(colWidths.begin(), colWidths.end(), defaultColWidth);
  ClampPositions();
}

// The editor is closed rather than moved, as every cell's rectangle changes with the row height.
void TCustomGrid::SetDefaultRowHeight(int Value) {
  defaultRowHeight = std::max(0, Value);
  HideEditor(true);
  ClampPositions();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  gridLineWidth = std::max(0, Value);
  ClampPositions();
}

// An index out of range answers the default width instead of throwing, unlike SetColWidths.
int TCustomGrid::ColWidths(int Index) const {
  if (Index < 0 || Index >= ColCount())
    return defaultColWidth;
  return colWidths[Index];
}

void TCustomGrid::SetColWidths(int Index, int Value) {
  if (Index < 0 || Index >= ColCount())
    throw EInvalidGridOperation("Grid index out of range");
  colWidths[Index] = std::max(0, Value);
  // The open editor follows its cell as widths change, which also happens while a column is
  // dragged wider.
  if (editorMode)
    editor->SetBoundsRect(CellRect(current.X, current.Y));
  ClampPositions();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
  options = Value;
  // Row selection and a grid without goEditing cannot keep an editor, so it closes, keeping its
  // text; without goRangeSelect the selection collapses to the current cell.
  if (options.Contains(goRowSelect) || !options.Contains(goEditing))
    HideEditor(true);
  if (!options.Contains(goRangeSelect))
    anchor = current;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  scrollBars = Value;
  ClampPositions();
}

void TCustomGrid::SetBorderStyle(TFormBorderStyle Value) {
  // Every style but bsNone becomes bsSingle; PaintBorder draws only these two cases.
  borderStyle = Value == bsNone ? bsNone : bsSingle;
  ClampPositions();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  defaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  fixedColor = Value;
  Invalidate();
}

// The rectangle spanned by anchor and current, whichever corner each is: anchor (3, 5) and current
// (1, 2) give Left 1, Top 2, Right 3, Bottom 5. Row selection widens it to every scrolling column.
TGridRect TCustomGrid::Selection() const {
  TGridRect r{std::min(anchor.X, current.X), std::min(anchor.Y, current.Y),
              std::max(anchor.X, current.X), std::max(anchor.Y, current.Y)};
  if (options.Contains(goRowSelect)) {
    r.Left = fixedCols;
    r.Right = ColCount() - 1;
  }
  return r;
}

// Top-left becomes the anchor and bottom-right the current cell, without asking OnSelectCell;
// without goRangeSelect only the current cell stays selected.
void TCustomGrid::SetSelection(TGridRect Value) {
  HideEditor(true);
  anchor = TGridCoord{Value.Left, Value.Top};
  current = TGridCoord{Value.Right, Value.Bottom};
  if (!options.Contains(goRangeSelect))
    anchor = current;
  ClampPositions();
  MakeVisible(current);
}

// OnSelectCell may set its last argument false to refuse the cell.
bool TCustomGrid::SelectCell(int ACol, int ARow) {
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, ACol, ARow, canSelect);
  return canSelect;
}

// The target is clamped to the scrolling cells first. OnSelectCell is asked only when the target
// differs from the current cell, and a refusal leaves everything unchanged.
void TCustomGrid::MoveCurrent(int ACol, int ARow, bool Extend) {
  const TGridCoord target{Clamp(ACol, fixedCols, ColCount() - 1),
                          Clamp(ARow, fixedRows, rowCount - 1)};
  if (!(target == current) && !SelectCell(target.X, target.Y))
    return;
  // The editor saves its text before current changes, so the text lands in the cell it was edited
  // for.
  HideEditor(true);
  current = target;
  if (!Extend || !options.Contains(goRangeSelect))
    anchor = current;
  MakeVisible(current);
  Invalidate();
  // goAlwaysShowEditor reopens the editor on every move, but only while the grid has the focus.
  if (options.Contains(goAlwaysShowEditor) && Focused())
    ShowEditor();
}

// Both coordinates are clamped to the scrolling range; when nothing changes it returns before
// closing the editor and without firing OnTopLeftChanged.
void TCustomGrid::ScrollTo(int ALeftCol, int ATopRow) {
  const TGeometry g = Geometry();
  const TGridCoord target{Clamp(ALeftCol, fixedCols, MaxLeftCol(g)),
                          Clamp(ATopRow, fixedRows, MaxTopRow(g))};
  if (target == topLeft)
    return;
  HideEditor(true);
  topLeft = target;
  Invalidate();
  if (OnTopLeftChanged)
    OnTopLeftChanged(this);
}

// Scrolls as little as needed. A row below the view becomes the last whole row: FullRows 4, top 5,
// row 10 give top 7. A fixed coordinate here is raised to the first scrolling one by ScrollTo.
void TCustomGrid::MakeVisible(TGridCoord Cell) {
  const TGeometry g = Geometry();
  int top = topLeft.Y;
  if (Cell.Y < top)
    top = Cell.Y;
  else if (Cell.Y >= top + std::max(1, g.FullRows))
    top = Cell.Y - std::max(1, g.FullRows) + 1;
  int left = topLeft.X;
  if (Cell.X < left) {
    left = Cell.X;
  } else {
    // Scroll right until the cell's right edge shows, or it is the first.
    int right = g.Data.Left + g.FixedWidth;
    for (int c = left; c <= Cell.X; ++c)
      right += colWidths[c] + gridLineWidth;
    right -= gridLineWidth;
    while (left < Cell.X && right > g.Data.Right) {
      right -= colWidths[left] + gridLineWidth;
      ++left;
    }
  }
  ScrollTo(left, top);
}

// A resize changes the scroll limits and may cut or uncover the current cell, so the positions are
// clamped and the editor moved to its cell.
void TCustomGrid::BoundsChanged(int OldWidth, int OldHeight) {
  TCustomControl::BoundsChanged(OldWidth, OldHeight);
  ClampPositions();
  if (editorMode)
    editor->SetBoundsRect(CellRect(current.X, current.Y));
}

// ---------------------------------------------------------------- editing

AnsiString TCustomGrid::GetEditText(int, int) {
  return AnsiString();
}

void TCustomGrid::SetEditText(int, int, const AnsiString&) {}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value)
    ShowEditor();
  else
    HideEditor(true);
}

// Opens nothing without goEditing, with row selection, when already open, when the cell is out of
// view or when the grid cannot take the focus. The editor is made on first use and kept
// afterwards.
void TCustomGrid::ShowEditor() {
  if (!options.Contains(goEditing) || options.Contains(goRowSelect) || editorMode)
    return;
  const TRect r = CellRect(current.X, current.Y);
  if (r.Width() <= 0 || r.Height() <= 0 || !CanFocus())
    return;
  if (editor == nullptr)
    editor = new TInplaceEdit(this);
  editor->SetText(GetEditText(current.X, current.Y));
  editor->SetBoundsRect(r);
  // editorMode is set before the editor shows and takes the focus, so PaintCell already leaves out
  // the focus rectangle and the grid's KeyPress passes characters on.
  editorMode = true;
  editor->Show();
  editor->SetFocus();
  // With the whole text selected the first typed character replaces it: typing 7 over 42 leaves 7.
  editor->SelectAll();
}

void TCustomGrid::HideEditor(bool Keep) {
  if (!editorMode)
    return;
  // Cleared first so that a second call from inside this one, such as the editor's DoExit as it
  // hides, returns at once.
  editorMode = false;
  // Keep false, from Escape, drops the edited text and leaves the cell as it was.
  if (Keep)
    SetEditText(current.X, current.Y, editor->Text());
  const bool hadFocus = editor->Focused();
  editor->Hide();
  // The grid takes the focus back only if the editor had it, so closing the editor never pulls the
  // focus from another control.
  if (hadFocus && CanFocus())
    SetFocus();
  Invalidate();
}

// The editor hands over navigation keys: its text is stored first, then the grid's own key
// handling moves the current cell.
void TCustomGrid::EditorKey(uint16_t& Key, TShiftState Shift) {
  HideEditor(true);
  KeyDown(Key, Shift);
}

// ---------------------------------------------------------------- input

void TCustomGrid::WMGetDlgCode(TMessage& m) {
  // Arrows always reach the grid; Tab does only with goTabs, otherwise it moves focus as usual.
  m.Result = DLGC_WANTARROWS;
  if (options.Contains(goTabs))
    m.Result |= DLGC_WANTTAB;
}

void TCustomGrid::WndProc(TMessage& m) {
  if (m.Msg != WM_MOUSEWHEEL) {
    TCustomControl::WndProc(m);
    return;
  }
  // The wheel scrolls the view; the current cell stays where it is.
  const int delta = static_cast<int16_t>((m.WParam >> 16) & 0xFFFF);
  const int notches = delta / wheelNotch != 0 ? delta / wheelNotch : (delta > 0 ? 1 : -1);
  ScrollTo(topLeft.X, topLeft.Y - notches * wheelRows);
  m.Result = 1;
}

void TCustomGrid::KeyDown(uint16_t& Key, TShiftState Shift) {
  // The base class runs first; a handler that sets Key to 0 keeps the grid from acting on it.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0)
    return;
  const bool extend = Shift.Contains(ssShift);
  const bool rowSelect = options.Contains(goRowSelect);
  // Page Up and Page Down move by the rows that fit whole, at least one.
  const int page = std::max(1, Geometry().FullRows);
  const TGridCoord c = current;
  switch (Key) {
  case VK_UP:
    MoveCurrent(c.X, c.Y - 1, extend);
    break;
  case VK_DOWN:
    MoveCurrent(c.X, c.Y + 1, extend);
    break;
  case VK_PRIOR:
    MoveCurrent(c.X, c.Y - page, extend);
    break;
  case VK_NEXT:
    MoveCurrent(c.X, c.Y + page, extend);
    break;
  case VK_HOME:
    // With row selection or Ctrl, Home and End go to the first or last scrolling row; otherwise to
    // the first or last scrolling column of the same row.
    if (rowSelect || Shift.Contains(ssCtrl))
      MoveCurrent(c.X, fixedRows, extend);
    else
      MoveCurrent(fixedCols, c.Y, extend);
    break;
  case VK_END:
    if (rowSelect || Shift.Contains(ssCtrl))
      MoveCurrent(c.X, rowCount - 1, extend);
    else
      MoveCurrent(ColCount() - 1, c.Y, extend);
    break;
  case VK_LEFT:
    // With row selection every column is already selected, so Left and Right scroll the view
    // instead of moving the current cell.
    if (rowSelect)
      ScrollTo(topLeft.X - 1, topLeft.Y);
    else
      MoveCurrent(c.X - 1, c.Y, extend);
    break;
  case VK_RIGHT:
    if (rowSelect)
      ScrollTo(topLeft.X + 1, topLeft.Y);
    else
      MoveCurrent(c.X + 1, c.Y, extend);
    break;
  case VK_TAB: {
    if (!options.Contains(goTabs))
      return;
    const int step = Shift.Contains(ssShift) ? -1 : 1;
    // Tab wraps to the start of the next row and Shift+Tab to the end of the row before. Example:
    // five columns, one fixed: Tab from (4, 2) gives (1, 3). Past the first or last scrolling row
    // nothing moves, but the key is still taken.
    int col = c.X + step, row = c.Y;
    if (col >= ColCount()) {
      col = fixedCols;
      ++row;
    } else if (col < fixedCols) {
      col = ColCount() - 1;
      --row;
    }
    if (row >= fixedRows && row < rowCount)
      MoveCurrent(col, row, false);
    break;
  }
  case VK_F2:
  case VK_RETURN:
    // Without goEditing the key is left unhandled for others to use.
    if (!options.Contains(goEditing))
      return;
    ShowEditor();
    break;
  default:
    return;
  }
  // Keys handled above are marked used; those that returned early go on to the parent untouched.
  Key = 0;
}

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // Control characters are ignored; while the editor is open the characters reach it directly, not
  // through here.
  if (static_cast<unsigned char>(Key) < 0x20 || editorMode)
    return;
  // A printable character opens the editor and is passed to it; as the editor selects all its
  // text, the character replaces the cell's text.
  ShowEditor();
  if (!editorMode)
    return;
  editor->KeyPress(Key);
  Key = 0;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // The focus is not taken while the editor is open, so the click does not first close it
    // through its DoExit.
    if (!Focused() && !editorMode && CanFocus())
      SetFocus();
    const TGeometry g = Geometry();
    const TPoint p = Point(X, Y);
    const int sizing = SizingColumn(X, Y);
    // Tested in this order: vertical bar, horizontal bar, sizing zone, then cells; clicks on fixed
    // cells outside the sizing zone do nothing here.
    if (g.VertBar && g.VertBarRect.Contains(p)) {
      const TBarPart part = BarPartAt(g, true, p);
      if (part == bpThumb) {
        state = gsVertThumb;
        // thumbGrab keeps the thumb under the same point of the pointer while dragging, so it does
        // not jump to the pointer.
        thumbGrab = Y - ThumbRect(g, true).Top;
      } else {
        BarClick(g, true, part);
      }
    } else if (g.HorzBar && g.HorzBarRect.Contains(p)) {
      const TBarPart part = BarPartAt(g, false, p);
      if (part == bpThumb) {
        state = gsHorzThumb;
        thumbGrab = X - ThumbRect(g, false).Left;
      } else {
        BarClick(g, false, part);
      }
    } else if (sizing >= 0) {
      state = gsColSizing;
      sizingCol = sizing;
      // Chosen so that the width during the drag is X - sizingOrigin: width 64 grabbed at X 100
      // gives origin 36, and moving to X 120 gives 84.
      sizingOrigin = X - colWidths[sizing];
    } else {
      const TGridCoord cell = MouseCoord(X, Y);
      if (cell.X >= fixedCols && cell.Y >= fixedRows) {
        // A single click on the current cell, without Shift, opens the editor when goEditing is
        // on; a first click, a Shift click or a double click moves the current cell and starts
        // selecting.
        const bool again = cell == current && !Shift.Contains(ssShift);
        if (again && !Shift.Contains(ssDouble) && options.Contains(goEditing)) {
          ShowEditor();
        } else {
          MoveCurrent(cell.X, cell.Y, Shift.Contains(ssShift));
          state = gsSelecting;
        }
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
  // Acts on the state MouseDown set, until MouseUp resets it.
  switch (state) {
  case gsColSizing:
    SetColWidths(sizingCol, X - sizingOrigin);
    break;
  case gsVertThumb:
  case gsHorzThumb:
    DragThumb(X, Y);
    break;
  case gsSelecting: {
    const TGridCoord cell = MouseCoord(X, Y);
    // The selection grows only while the left button is down and the pointer is over a scrolling
    // cell.
    if (Shift.Contains(ssLeft) && cell.X >= fixedCols && cell.Y >= fixedRows)
      MoveCurrent(cell.X, cell.Y, true);
    break;
  }
  case gsNormal:
    // Without a drag the pointer shows the split cursor over a sizing zone and the control's own
    // cursor elsewhere.
    if (HandleAllocated())
      Impl()->SetCursor(SizingColumn(X, Y) >= 0 ? crHSplit : Cursor());
    break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Releasing the left button ends whatever drag was in progress.
  if (Button == mbLeft)
    state = gsNormal;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- scroll bars

TRect TCustomGrid::ThumbRect(const TGeometry& G, bool Vertical) const {
  const TRect bar = Vertical ? G.VertBarRect : G.HorzBarRect;
  const int length = (Vertical ? bar.Height() : bar.Width()) - 2 * barSize;
  // A track shorter than minThumb has no thumb: it is neither drawn nor grabbable.
  if (length < minThumb)
    return TRect{};
  const int total = Vertical ? rowCount - fixedRows : ColCount() - fixedCols;
  const int shown = std::max(1, Vertical ? G.FullRows : VisibleColCount());
  const int thumb = Clamp(length * shown / std::max(1, total), minThumb, length);
  const int first = Vertical ? fixedRows : fixedCols;
  const int last = Vertical ? MaxTopRow(G) : MaxLeftCol(G);
  const int at = Vertical ? topLeft.Y : topLeft.X;
  const int offset = last > first ? (length - thumb) * (at - first) / (last - first) : 0;
  if (Vertical)
    return Rect(bar.Left, bar.Top + barSize + offset, bar.Right,
                bar.Top + barSize + offset + thumb);
  return Rect(bar.Left + barSize + offset, bar.Top, bar.Left + barSize + offset + thumb,
              bar.Bottom);
}

// Each arrow button takes barSize pixels at its end; the rest is the thumb or the track before or
// after it.
TCustomGrid::TBarPart TCustomGrid::BarPartAt(const TGeometry& G, bool Vertical, TPoint P) const {
  const TRect bar = Vertical ? G.VertBarRect : G.HorzBarRect;
  const int pos = Vertical ? P.Y - bar.Top : P.X - bar.Left;
  const int length = Vertical ? bar.Height() : bar.Width();
  if (pos < barSize)
    return bpLineUp;
  if (pos >= length - barSize)
    return bpLineDown;
  const TRect thumb = ThumbRect(G, Vertical);
  // Without a thumb a click on the track does nothing.
  if (thumb.Width() <= 0)
    return bpNone;
  if (thumb.Contains(P))
    return bpThumb;
  return (Vertical ? P.Y < thumb.Top : P.X < thumb.Left) ? bpPageUp : bpPageDown;
}

void TCustomGrid::BarClick(const TGeometry& G, bool Vertical, TBarPart Part) {
  // A page is the rows that fit whole, or the columns that show whole, at least one.
  const int page = std::max(1, Vertical ? G.FullRows : VisibleColCount());
  int step = 0;
  switch (Part) {
  case bpLineUp:
    step = -1;
    break;
  case bpLineDown:
    step = 1;
    break;
  case bpPageUp:
    step = -page;
    break;
  case bpPageDown:
    step = page;
    break;
  default:
    return;
  }
  if (Vertical)
    ScrollTo(topLeft.X, topLeft.Y + step);
  else
    ScrollTo(topLeft.X + step, topLeft.Y);
}

// Maps the thumb's position back to a top row or left column, rounding to the nearest. Example:
// range 180, offset 88, span 89: (88 * 89 + 90) / 180 gives 44, so the top row is 45, where the
// thumb was drawn.
void TCustomGrid::DragThumb(int X, int Y) {
  const TGeometry g = Geometry();
  const bool vertical = state == gsVertThumb;
  const TRect bar = vertical ? g.VertBarRect : g.HorzBarRect;
  const TRect thumb = ThumbRect(g, vertical);
  const int length = (vertical ? bar.Height() : bar.Width()) - 2 * barSize;
  const int range = length - (vertical ? thumb.Height() : thumb.Width());
  // A thumb as long as its track leaves nothing to drag.
  if (range <= 0)
    return;
  const int offset = (vertical ? Y - bar.Top : X - bar.Left) - barSize - thumbGrab;
  const int first = vertical ? fixedRows : fixedCols;
  const int last = vertical ? MaxTopRow(g) : MaxLeftCol(g);
  const int at = first + (Clamp(offset, 0, range) * (last - first) + range / 2) / range;
  if (vertical)
    ScrollTo(topLeft.X, at);
  else
    ScrollTo(at, topLeft.Y);
}

// ---------------------------------------------------------------- painting

void TCustomGrid::Paint() {
  const TGeometry g = Geometry();
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  const int saved = SaveDC(dc);
  // Clipped to the data area so partly shown cells do not draw over the scroll bars or the border;
  // the clip is undone before those are drawn.
  IntersectClipRect(dc, g.Data.Left, g.Data.Top, g.Data.Right, g.Data.Bottom);
  // Only the rows and columns that show: the fixed ones, then the scrolled
  // ones from the top row and left column until the edge.
  std::vector<int> rows, cols;
  for (int r = 0; r < fixedRows; ++r)
    rows.push_back(r);
  for (int r = topLeft.Y; r < rowCount && RowTop(g, r) < g.Data.Bottom; ++r)
    rows.push_back(r);
  for (int col = 0; col < fixedCols; ++col)
    cols.push_back(col);
  for (int col = topLeft.X; col < ColCount() && ColLeft(g, col) < g.Data.Right; ++col)
    cols.push_back(col);
  for (int r : rows)
    for (int col : cols) {
      const int left = ColLeft(g, col), top = RowTop(g, r);
      const TRect cell = Rect(left, top, left + colWidths[col], top + defaultRowHeight);
      // Lines are drawn even for a cell of no width, so a column sized to 0 still shows its line.
      PaintGridLines(g, col, r, cell);
      if (cell.Width() > 0 && cell.Height() > 0)
        PaintCell(g, col, r, cell);
    }
  RestoreDC(dc, saved);
  if (g.VertBar)
    PaintScrollBar(g, true);
  if (g.HorzBar)
    PaintScrollBar(g, false);
  if (g.VertBar && g.HorzBar) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(
        Rect(g.VertBarRect.Left, g.HorzBarRect.Top, g.VertBarRect.Right, g.HorzBarRect.Bottom));
  }
  PaintBorder();
}

// Two rings, shadow and highlight outside, dark shadow and light inside, give a sunken frame.
void TCustomGrid::PaintBorder() {
  if (borderStyle != bsSingle)
    return;
  const TRect r = Rect(0, 0, Width(), Height());
  Edge(Canvas(), r, clBtnShadow, clBtnHighlight);
  Edge(Canvas(), Inflate(r, 1), cl3DDkShadow, cl3DLight);
}

// Each cell draws the lines on its right and below it; the horizontal line reaches under the
// vertical one, so their crossing is filled.
void TCustomGrid::PaintGridLines(const TGeometry&, int ACol, int ARow, const TRect& Cell) {
  if (gridLineWidth <= 0)
    return;
  const bool fixed = ACol < fixedCols || ARow < fixedRows;
  const bool vert = options.Contains(fixed ? goFixedVertLine : goVertLine);
  const bool horz = options.Contains(fixed ? goFixedHorzLine : goHorzLine);
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fixed ? clBlack : clSilver);
  if (vert)
    c->FillRect(Rect(Cell.Right, Cell.Top, Cell.Right + gridLineWidth, Cell.Bottom));
  if (horz)
    c->FillRect(
        Rect(Cell.Left, Cell.Bottom, Cell.Right + gridLineWidth, Cell.Bottom + gridLineWidth));
}

// Fixed cells are never selected or focused. Defaults fill the cell, then DrawCell draws its
// content, then fixed cells get a raised bevel and the focused cell a focus rectangle.
void TCustomGrid::PaintCell(const TGeometry&, int ACol, int ARow, const TRect& Cell) {
  TGridDrawState drawState;
  const bool fixed = ACol < fixedCols || ARow < fixedRows;
  const TGridRect sel = Selection();
  const bool focusedCell = ACol == current.X && ARow == current.Y && Focused();
  if (fixed)
    drawState << gdFixed;
  else if (ACol >= sel.Left && ACol <= sel.Right && ARow >= sel.Top && ARow <= sel.Bottom)
    drawState << gdSelected;
  if (focusedCell && !fixed)
    drawState << gdFocused;
  TCanvas* c = Canvas();
  // The font is set again for every cell, since a highlighted cell before it changed the font
  // colour.
  c->SetFont(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fixed ? fixedColor : Color());
  if (defaultDrawing) {
    // A selected cell is highlighted, except the focused cell, which shows only its focus
    // rectangle unless goDrawFocusSelected or row selection is on.
    const bool highlight = drawState.Contains(gdSelected) &&
                           (!drawState.Contains(gdFocused) ||
                            options.Contains(goDrawFocusSelected) || options.Contains(goRowSelect));
    if (highlight) {
      c->Brush()->SetColor(clHighlight);
      c->Font()->SetColor(clHighlightText);
    }
    c->FillRect(Cell);
  }
  // Whatever DrawCell changes in the device context's state is undone before the bevel and focus
  // rectangle are drawn.
  const int saved = SaveDC(c->Handle());
  DrawCell(ACol, ARow, Cell, drawState);
  RestoreDC(c->Handle(), saved);
  if (!defaultDrawing)
    return;
  if (fixed)
    Edge(c, Cell, clBtnHighlight, clBtnShadow);
  if (drawState.Contains(gdFocused) && !options.Contains(goRowSelect) && !editorMode)
    c->DrawFocusRect(Cell);
}

void TCustomGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (OnDrawCell)
    OnDrawCell(this, ACol, ARow, ARect, AState);
}

// Direction 0 to 3 points up, down, left or right; a negative one draws a plain raised button, as
// used for the thumb. Example: a 16-pixel button gives s = 3, an arrow 12 pixels wide and 6 high.
void TCustomGrid::PaintBarButton(const TRect& R, int Direction, bool Enabled) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(R);
  Edge(c, R, clBtnHighlight, cl3DDkShadow);
  if (Direction < 0)
    return;
  // A small triangle pointing up, down, left or right (0 to 3).
  const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
  const int s = std::max(1, std::min(R.Width(), R.Height()) / 5);
  std::vector<TPoint> tri;
  switch (Direction) {
  case 0:
    tri = {Point(cx - s * 2, cy + s), Point(cx + s * 2, cy + s), Point(cx, cy - s)};
    break;
  case 1:
    tri = {Point(cx - s * 2, cy - s), Point(cx + s * 2, cy - s), Point(cx, cy + s)};
    break;
  case 2:
    tri = {Point(cx + s, cy - s * 2), Point(cx + s, cy + s * 2), Point(cx - s, cy)};
    break;
  default:
    tri = {Point(cx - s, cy - s * 2), Point(cx - s, cy + s * 2), Point(cx + s, cy)};
    break;
  }
  const TColor ink = Enabled ? clBtnText : clGrayText;
  c->Pen()->SetColor(ink);
  c->Brush()->SetColor(ink);
  c->Polygon(tri);
}

// An arrow is drawn grey when the view is already at its end in that direction.
void TCustomGrid::PaintScrollBar(const TGeometry& G, bool Vertical) {
  const TRect bar = Vertical ? G.VertBarRect : G.HorzBarRect;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clScrollBar);
  c->FillRect(bar);
  const int at = Vertical ? topLeft.Y : topLeft.X;
  const int first = Vertical ? fixedRows : fixedCols;
  const int last = Vertical ? MaxTopRow(G) : MaxLeftCol(G);
  if (Vertical) {
    PaintBarButton(Rect(bar.Left, bar.Top, bar.Right, bar.Top + barSize), 0, at > first);
    PaintBarButton(Rect(bar.Left, bar.Bottom - barSize, bar.Right, bar.Bottom), 1, at < last);
  } else {
    PaintBarButton(Rect(bar.Left, bar.Top, bar.Left + barSize, bar.Bottom), 2, at > first);
    PaintBarButton(Rect(bar.Right - barSize, bar.Top, bar.Right, bar.Bottom), 3, at < last);
  }
  const TRect thumb = ThumbRect(G, Vertical);
  if (thumb.Width() > 0 && thumb.Height() > 0)
    PaintBarButton(thumb, -1, true);
}

// ---------------------------------------------------------------- TInplaceEdit

TInplaceEdit::TInplaceEdit(TCustomGrid* AGrid) : TCustomControl(AGrid), grid(AGrid) {
  // Hidden until ShowEditor places it; the grid is its owner and parent.
  SetVisible(false);
  SetColor(clWindow);
  SetCursor(crIBeam);
  SetParent(AGrid);
}

// The whole text is the only kind of selection the editor has; the caret goes to its end.
void TInplaceEdit::SelectAll() {
  allSelected = true;
  caret = static_cast<int>(Text().size());
  Invalidate();
}

void TInplaceEdit::MoveCaret(int Position) {
  caret = Clamp(Position, 0, static_cast<int>(Text().size()));
  allSelected = false;
  Invalidate();
}

// With everything selected the character replaces the text; otherwise it goes at the caret: x in
// abc with the caret at 1 gives axbc, caret 2.
void TInplaceEdit::Insert(char Ch) {
  AnsiString text = allSelected ? AnsiString() : Text();
  const int at = allSelected ? 0 : caret;
  text.insert(text.begin() + at, Ch);
  allSelected = false;
  caret = at + 1;
  SetText(text);
}

// A text set from outside, such as a shorter cell text, must not leave the caret past its end.
void TInplaceEdit::CMTextChanged(TMessage& m) {
  TCustomControl::CMTextChanged(m);
  caret = std::min(caret, static_cast<int>(Text().size()));
  Invalidate();
}

void TInplaceEdit::WMGetDlgCode(TMessage& m) {
  m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (grid->Options().Contains(goTabs))
    m.Result |= DLGC_WANTTAB;
}

// Left from a full selection goes to the start; Right, Home and End move within the text. Return
// stores the text, Escape drops it, and Up, Down, Page Up and Page Down store it and move the
// grid's current cell.
void TInplaceEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const int length = static_cast<int>(Text().size());
  switch (Key) {
  case VK_LEFT:
    MoveCaret(allSelected ? 0 : caret - 1);
    break;
  case VK_RIGHT:
    MoveCaret(caret + 1);
    break;
  case VK_HOME:
    MoveCaret(0);
    break;
  case VK_END:
    MoveCaret(length);
    break;
  case VK_BACK:
  case VK_DELETE: {
    AnsiString text = Text();
    // With everything selected, Backspace and Delete both clear the whole text.
    if (allSelected) {
      text.clear();
      caret = 0;
    } else if (Key == VK_BACK && caret > 0) {
      text.erase(static_cast<size_t>(--caret), 1);
    } else if (Key == VK_DELETE && caret < length) {
      text.erase(static_cast<size_t>(caret), 1);
    }
    allSelected = false;
    SetText(text);
    break;
  }
  case VK_RETURN:
    grid->HideEditor(true);
    break;
  case VK_ESCAPE:
    grid->HideEditor(false);
    break;
  case VK_TAB:
    // Without tabs in the grid, Tab leaves it as it leaves any control.
    if (!grid->Options().Contains(goTabs)) {
      grid->HideEditor(true);
      return;
    }
    grid->EditorKey(Key, Shift);
    break;
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  case VK_NEXT:
    grid->EditorKey(Key, Shift);
    break;
  default:
    return;
  }
  Key = 0;
}

// Characters below 0x20 are left for KeyDown and others; any other character is inserted at the
// caret.
void TInplaceEdit::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (static_cast<unsigned char>(Key) < 0x20)
    return;
  Insert(Key);
  Key = 0;
}

void TInplaceEdit::DoExit() {
  TCustomControl::DoExit();
  // Losing the focus stores the text, except while the grid is being destroyed.
  if (!grid->ComponentState().Contains(csDestroying))
    grid->HideEditor(true);
}

void TInplaceEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // The text slides left when the caret would leave the box; of a text of
  // megabytes only what lies about the caret can show, as far before it and
  // after it as the box is wide.
  const AnsiString& text = Text();
  // At most ShowableBytes(width) bytes before the caret and as many after it are measured and
  // drawn, so a long text costs no more than what the box can hold.
  const size_t at = std::min(text.size(), static_cast<size_t>(std::max(0, caret)));
  const size_t from = at - std::min(at, ShowableBytes(r.Width()));
  const AnsiString shown = text.substr(from, at - from + ShowableBytes(r.Width()));
  const int caretX = c->TextWidth(shown.substr(0, at - from));
  // Shifts the text left just enough to keep the caret 2 pixels inside the right edge: box width
  // 104 and caret at 150 give x = -48, putting the caret at 102.
  const int x = 2 - std::max(0, caretX - (r.Width() - 4));
  if (allSelected && !text.empty()) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  } else {
    c->Brush()->SetStyle(bsClear);
  }
  c->TextOut(x, 2, shown);
  if (!Focused())
    return;
  c->Pen()->SetColor(clWindowText);
  c->Pen()->SetWidth(1);
  c->MoveTo(x + caretX, 2);
  c->LineTo(x + caretX, std::max(3, r.Bottom - 2));
}

// ---------------------------------------------------------------- TStringGrid

TStringGrid::TStringGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

TStringGrid::~TStringGrid() {
  Destroying();
}

// Texts live in rows of varying length that grow only when written; a cell never written reads as
// empty.
AnsiString TStringGrid::Cells(int ACol, int ARow) const {
  if (ARow < 0 || ARow >= static_cast<int>(cells.size()) || ACol < 0 ||
      ACol >= static_cast<int>(cells[ARow].size()))
    return AnsiString();
  return cells[ARow][ACol];
}

// Writes outside the grid are ignored; the storage grows just far enough to hold the cell, and the
// grid repaints only when the cell shows.
void TStringGrid::SetCells(int ACol, int ARow, const AnsiString& Value) {
  if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
    return;
  if (ARow >= static_cast<int>(cells.size()))
    cells.resize(static_cast<size_t>(ARow) + 1);
  std::vector<AnsiString>& row = cells[ARow];
  if (ACol >= static_cast<int>(row.size()))
    row.resize(static_cast<size_t>(ACol) + 1);
  row[ACol] = Value;
  const TRect r = CellRect(ACol, ARow);
  if (r.Width() > 0)
    Invalidate();
}

// Shrinking the grid drops the texts of removed cells, so growing it again brings back empty
// cells, not the old texts.
void TStringGrid::SizeChanged(int, int) {
  if (static_cast<int>(cells.size()) > RowCount())
    cells.resize(static_cast<size_t>(RowCount()));
  for (auto& row : cells)
    if (static_cast<int>(row.size()) > ColCount())
      row.resize(static_cast<size_t>(ColCount()));
}

// The text is drawn 2 pixels in from the cell's corner and clipped to it; OnDrawCell runs
// afterwards and may draw over it.
void TStringGrid::DrawCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  if (DefaultDrawing())
    Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, Cells(ACol, ARow));
  TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
}

AnsiString TStringGrid::GetEditText(int ACol, int ARow) {
  return Cells(ACol, ARow);
}

void TStringGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
  SetCells(ACol, ARow, Value);
}

// ---------------------------------------------------------------- published

namespace {

// Registers the names by which Options values are written in and read from layouts; the
// registration runs when this constant is initialised.
[[maybe_unused]] const bool gridOptionIdents =
    RegisterEnum<TGridOption>({{"goFixedVertLine", goFixedVertLine},
                               {"goFixedHorzLine", goFixedHorzLine},
                               {"goVertLine", goVertLine},
                               {"goHorzLine", goHorzLine},
                               {"goRangeSelect", goRangeSelect},
                               {"goDrawFocusSelected", goDrawFocusSelected},
                               {"goRowSizing", goRowSizing},
                               {"goColSizing", goColSizing},
                               {"goRowMoving", goRowMoving},
                               {"goColMoving", goColMoving},
                               {"goEditing", goEditing},
                               {"goTabs", goTabs},
                               {"goRowSelect", goRowSelect},
                               {"goAlwaysShowEditor", goAlwaysShowEditor},
                               {"goThumbTracking", goThumbTracking}});

// "ColWidths = (64 80 120)": the widths of the first columns, in order.
TPropInfo ColWidthsProperty() {
  TPropInfo info;
  info.Name = "ColWidths";
  info.Kind = pkInteger;
  info.Set = [](TObject& o, const TLayoutValue& v, TLoadContext&) {
    if (v.Kind != TLayoutValue::vkList)
      typinfo_detail::WrongKind(v, "a list of widths");
    auto& grid = static_cast<TCustomGrid&>(o);
    if (static_cast<int>(v.List.size()) > grid.ColCount())
      throw EPropertyError("more widths than columns");
    for (size_t i = 0; i < v.List.size(); ++i)
      grid.SetColWidths(static_cast<int>(i), typinfo_detail::FromLayout<int>(v.List[i]));
  };
  info.Get = [](const TObject& o) -> std::optional<TLayoutValue> {
    auto& grid = static_cast<const TCustomGrid&>(o);
    TLayoutValue v;
    v.Kind = TLayoutValue::vkList;
    // When every width equals DefaultColWidth the property is left out, as DefaultColWidth alone
    // rebuilds them; otherwise every column's width is written.
    bool allDefault = true;
    for (int i = 0; i < grid.ColCount(); ++i) {
      v.List.push_back(TLayoutValue::Int(grid.ColWidths(i)));
      allDefault = allDefault && grid.ColWidths(i) == grid.DefaultColWidth();
    }
    if (allDefault)
      return std::nullopt;
    return v;
  };
  return info;
}

} // namespace

WT_PUBLISH(TCustomGrid, TCustomControl) {
  p.Property("ColCount", &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
  p.Property("DefaultColWidth", &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth)
      .Default(64);
  p.Property("DefaultRowHeight", &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
      .Default(24);
  p.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing)
      .Default(true);
  p.Color("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor);
  p.Property("FixedCols", &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
  p.Property("RowCount", &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
  p.Property("FixedRows", &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
  p.Property("GridLineWidth", &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth)
      .Default(1);
  p.Property("Options", &TCustomGrid::Options, &TCustomGrid::SetOptions);
  p.Property("ScrollBars", &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
  p.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle)
      .Default(bsSingle);
  // Widths are published as one list property through ColWidthsProperty, not as one property per
  // column.
  p.Custom(ColWidthsProperty());
  p.Event("OnDrawCell", &TCustomGrid::OnDrawCell);
  p.Event("OnSelectCell", &TCustomGrid::OnSelectCell);
  p.Event("OnTopLeftChanged", &TCustomGrid::OnTopLeftChanged);
}

// TStringGrid publishes nothing of its own, so cell texts are not part of a layout.
WT_PUBLISH(TStringGrid, TCustomGrid) {}
