/*
 * Builds and draws the news list shared by the grids. TShownNews::Refresh filters all items into
 * its vector, counts news and page changes (kind 1) before and after the filter, and sorts with
 * CompareNewsItems, which reads the global SortKey and SortAscending. Paint handlers call
 * DrawNewsCell once per cell. It picks header or item drawing, and item rows take their colours
 * from AgeBucket through RowColours. GridPlaceOf and RestoreGridPlace bracket a refresh, so
 * selection and scroll position follow their items rather than their row numbers.
 */
#include "app/Unewslist.h"

#include "app/Uvclfunctions.h"
#include "engine/Newsdata.h"
#include "engine/Newstools.h"
#include "platform/rtl/Sysutils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Collapses any comparison value to -1, 0 or 1.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

// The serial tie-break: the later-made item last in ascending order.
int CompareSerials(const NewsData* a, const NewsData* b) {
  return a->serial < b->serial ? -1 : (a->serial > b->serial ? 1 : 0);
}

int CompareTexts(const AnsiString& a, const AnsiString& b) {
  return Sign(AnsiCompareStr(a, b));
}

} // namespace

// now - received is in days, so multiplying by 86400 gives seconds. Example: with ageStep 5, an
// item 12 seconds old gives floor(2.4) = 2, and one 30 seconds old gives 6, which is capped to 4.
int32_t AgeBucket(TDateTime received, TDateTime now, int32_t ageStep) {
  const double age = now - received;
  if (age < 0)
    return 0;
  const double bucket = std::floor(age * 86400 / ageStep);
  return bucket >= 4 ? 4 : static_cast<int32_t>(bucket);
}

// Keys give ascending order by: 0 reception time, 1 date text, 2 source name, 3 headline. Keys 0
// to 2 fall back to the serial, while key 3 leaves equal headlines equal. Any other key yields 0
// for every pair. Descending order negates the whole result, tie-break included.
int CompareNewsItems(const NewsData* a, const NewsData* b) {
  int result = 0;
  switch (SortKey) {
  case 0:
    result = a->received < b->received ? -1 : a->received > b->received ? 1 : CompareSerials(a, b);
    break;
  case 1:
    result = CompareTexts(a->dateText, b->dateText);
    if (result == 0)
      result = CompareSerials(a, b);
    break;
  case 2:
    result = CompareTexts(a->GetSourceName(), b->GetSourceName());
    if (result == 0)
      result = CompareSerials(a, b);
    break;
  case 3:
    result = CompareTexts(a->headline, b->headline);
    break;
  default:
    break;
  }
  return SortAscending ? result : -result;
}

// The label is padded to 13 columns and both counts are right-aligned in 4. snprintf cuts off a
// line longer than 255 characters.
AnsiString CounterLine(const AnsiString& label, int32_t shown, int32_t total) {
  char line[256];
  std::snprintf(line, sizeof line, "%-13s %4d[%4d]", label.c_str(), shown, total);
  return line;
}

namespace {

// Grid rows start at 1 under the header, so row 1 is items[0]. Row 0 and rows past the end give
// null.
const NewsData* ItemAt(const std::vector<NewsData*>& items, int row) {
  return row >= 1 && row <= static_cast<int>(items.size()) ? items[row - 1] : nullptr;
}

// The grid row of an item, 0 when it is not listed.
int RowOf(const std::vector<NewsData*>& items, const NewsData* item) {
  const auto found = std::find(items.begin(), items.end(), item);
  // A null item gives 0, whatever the vector holds.
  return item != nullptr && found != items.end() ? static_cast<int>(found - items.begin()) + 1 : 0;
}

} // namespace

TGridPlace GridPlaceOf(const TStringGrid* grid, const std::vector<NewsData*>& items) {
  TGridPlace place;
  // The selected row is turned into its item, so the selection can follow the item after the list
  // is reordered.
  place.Selected = ItemAt(items, grid->Row());
  place.TopRow = grid->TopRow();
  if (place.TopRow > 1)
    place.Top = ItemAt(items, place.TopRow);
  return place;
}

void RestoreGridPlace(TStringGrid* grid, const std::vector<NewsData*>& items,
                      const TGridPlace& place) {
  // A result of 0 means the item is no longer listed, so the grid keeps its current row.
  if (const int row = RowOf(items, place.Selected))
    grid->SetRow(row);
  const int top = RowOf(items, place.Top);
  // Example: a saved TopRow 7 whose item was filtered out scrolls back to row 7.
  grid->SetTopRow(top > 0 ? top : place.TopRow);
}

AnsiString HeaderText(const CTextResources& texts, int col) {
  switch (col) {
  case 0:
    return texts.DateTitle;
  case 1:
    return texts.SourceTitle;
  case 2:
    return texts.HeaderTitle;
  default:
    return "";
  }
}

// Because the function returns a reference, the function-local static gives null items and unknown
// columns an empty string to point at.
const AnsiString& ItemText(const NewsData* item, int col) {
  static const AnsiString none;
  if (item == nullptr)
    return none;
  switch (col) {
  case 0:
    return item->dateText;
  case 1:
    return item->GetSourceName();
  case 2:
    return item->headline;
  default:
    return none;
  }
}

TRowColours RowColours(const TRowPalette& palette, int32_t bucket, bool selected) {
  // Buckets 0 to 3 index the shade arrays, so each array must hold at least four colours. Bucket 4
  // and above use the base colours.
  const bool settled = bucket >= 4;
  TColor background = settled ? palette.Background : palette.BackgroundShades[bucket];
  // A selected row replaces its shade with the base background, scaled by a factor taken from that
  // colour's brightness, whatever the bucket.
  if (selected)
    ScaleColor(palette.Background, background,
               BrightnessFactor(ColorBrightness(palette.Background)));
  // The two gradients may cross: each step's text is made legible on its own.
  const TColor text = settled ? palette.Text : palette.TextShades[bucket];
  return {background, LegibleTextColor(text, background)};
}

namespace {

void DrawHeaderCell(TCanvas* canvas, int col, const TRect& rect, const TNewsGridLook& look) {
  // Header cells ignore the palette: they use a grey background, black text and a frame.
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(static_cast<TColor>(0x808080));
  canvas->Font()->SetColor(clBlack);
  const AnsiString text = look.Texts != nullptr ? HeaderText(*look.Texts, col) : "";
  canvas->TextRect(rect, rect.Left + 1, rect.Top + 1, text);
  canvas->FrameRect(rect);
  TImage* arrow = look.SortArrow;
  // Column col shows the arrow when SortKey is col + 1, so key 0 (reception time) shows no arrow.
  if (arrow != nullptr && col + 1 == SortKey)
    canvas->Draw(rect.Right - arrow->Width() - 1, rect.Top + 2, arrow->Picture()->Graphic());
}

void DrawItemCell(TCanvas* canvas, int col, const TRect& rect, bool selected, const NewsData* item,
                  const TNewsGridLook& look) {
  // Rows without an item draw in the settled colours.
  const int32_t bucket = item != nullptr ? AgeBucket(item->received, Now(), look.AgeStep) : 4;
  const TRowColours colours = RowColours(look.Palette, bucket, selected);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(colours.Background);
  canvas->Font()->SetColor(colours.Text);
  // Only the headline column reserves room for the mark. Example: a mark 16 pixels wide shifts the
  // text 18 pixels right, plus the usual 1.
  const bool headline = col == 2 && item != nullptr && look.ChangeMark != nullptr;
  const bool marked = headline && item->kind == 1;
  const int indent =
      marked || (headline && look.IndentEveryHeadline) ? look.ChangeMark->Width() + 2 : 0;
  canvas->TextRect(rect, rect.Left + indent + 1, rect.Top, ItemText(item, col));
  if (marked)
    canvas->Draw(rect.Left + 1, rect.Top + 1, look.ChangeMark->Picture()->Graphic());
  // Only unselected rows get a separator. It is drawn on the cell's last pixel row, in the
  // background scaled by its own brightness factor.
  if (selected)
    return;
  TColor line;
  ScaleColor(colours.Background, line, BrightnessFactor(ColorBrightness(colours.Background)));
  canvas->Pen()->SetColor(line);
  canvas->MoveTo(rect.Left, rect.Bottom - 1);
  canvas->LineTo(rect.Right, rect.Bottom - 1);
}

} // namespace

void DrawNewsCell(TCanvas* canvas, const TFont* font, int col, int row, const TRect& rect,
                  bool selected, const NewsData* item, const TNewsGridLook& look) {
  canvas->SetFont(font);
  if (row == 0)
    DrawHeaderCell(canvas, col, rect, look);
  else
    DrawItemCell(canvas, col, rect, selected, item, look);
}

void TShownNews::Refresh(const std::vector<NewsData*>& all, const CDataMatcher& filter) {
  // Clear resets all four counters, so they count only this refresh.
  Clear();
  for (NewsData* item : all) {
    const bool change = item->kind == 1;
    // Totals count every item before the filter is applied; shown counts include only the items it
    // accepts.
    ++(change ? totalChanges : totalNews);
    if (!filter.Match(item))
      continue;
    items.push_back(item);
    ++(change ? shownChanges : shownNews);
  }
  Sort();
}

void TShownNews::Clear() {
  items.clear();
  shownNews = totalNews = shownChanges = totalChanges = 0;
}

void TShownNews::Sort() {
  // std::sort is not stable. The serial tie-break gives keys 0 to 2 a fixed order, but equal
  // headlines under key 3 may land in any order.
  std::sort(items.begin(), items.end(),
            [](const NewsData* a, const NewsData* b) { return CompareNewsItems(a, b) < 0; });
}

NewsData* TShownNews::ItemOfRow(int row) const {
  if (row < 1 || row > static_cast<int>(items.size()))
    return nullptr;
  return items[row - 1];
}
