/*
 * Software drawing for memory device contexts whose bitmap is set. Blits apply three-operand
 * raster codes pixel by pixel through the context's clip rectangles. Lines, shapes and text are
 * first rasterised into a TMask, either by Bresenham steps or by QPainter drawing into an ARGB
 * image, and PaintMask then combines the mask's pixels with the destination using the pen, brush
 * or text colour and the binary raster operation. Fonts come from a mutex-guarded cache keyed by
 * the LOGFONT's bytes, and text layout is limited to what the desktop or drawing area can show.
 * Regions are rectangle lists kept in QRegion's form by passing them through RectsCombine.
 */
#include "platform/gfx/Raster.h"

#include "platform/gfx/Backend.h"
#include "platform/gfx/ScreenText.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// ---------------------------------------------------------------------------
// Raster operations

bool RopUsesSource(DWORD Rop) {
  // Bit i of the code is the result for pattern, source and destination bits (i>>2, i>>1, i).
  // Shifting by two lines up each index that has source 0 with the same index that has source 1,
  // and mask 0x33 keeps those pairs. If any pair differs, the source matters. SRCCOPY (0xCC) gives
  // 0xCC ^ 0x33 = 0xFF, and 0xFF & 0x33 is nonzero, so it uses the source. PATCOPY (0xF0) gives
  // 0xF0 ^ 0x3C = 0xCC, and 0xCC & 0x33 = 0, so it does not.
  const uint32_t r = (Rop >> 16) & 0xFF;
  return (((r >> 2) ^ r) & 0x33) != 0;
}

bool RopUsesPattern(DWORD Rop) {
  // The same test with a shift of four compares pattern 0 and pattern 1 for each source and
  // destination pair. PATCOPY (0xF0) gives 0xF0 ^ 0x0F = 0xFF, which is nonzero, so it uses the
  // pattern. SRCCOPY (0xCC) gives (0xCC ^ 0x0C) & 0x0F = 0, so it does not.
  const uint32_t r = (Rop >> 16) & 0xFF;
  return (((r >> 4) ^ r) & 0x0F) != 0;
}

// Works on whole raw words, so every bit of p, s and d is combined the same way. Common codes
// return at once, and any other code is built from its truth table below.
uint32_t ApplyRop3(DWORD Rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (Rop) {
  case SRCCOPY:
    return s;
  case SRCAND:
    return s & d;
  case SRCPAINT:
    return s | d;
  case SRCINVERT:
    return s ^ d;
  case NOTSRCCOPY:
    return ~s;
  case PATCOPY:
    return p;
  case PATINVERT:
    return p ^ d;
  case DSTINVERT:
    return ~d;
  default:
    break;
  }
  // Bit i of the operation's code is the result for pattern, source and
  // destination bits (i >> 2, i >> 1, i) & 1.
  const uint32_t code = (Rop >> 16) & 0xFF;
  // Each set bit adds one minterm. Code 0xC0 sets bits 6 and 7, giving (p&s&~d) | (p&s&d), which
  // is p&s. The complements set bits above the pixel's width, so callers mask the result.
  uint32_t result = 0;
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1)
      result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return result;
}

// Binary raster operations over pen and destination, with the same minterm method as ApplyRop3 but
// only four entries.
uint32_t ApplyRop2(int Rop2, uint32_t pen, uint32_t d) {
  if (Rop2 == R2_COPYPEN)
    return pen;
  // Code - 1 is the truth table over (pen, destination) bits.
  const int code = std::clamp(Rop2, int{R2_BLACK}, int{R2_WHITE}) - 1;
  uint32_t result = 0;
  for (int i = 0; i < 4; ++i)
    if ((code >> i) & 1)
      result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
  return result;
}

namespace {

// C++ % keeps the sign of a, so a negative remainder is moved into [0, m). For example, -3 mod 8
// gives -3 + 8 = 5.
int PositiveMod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

// Whether cell pixel (x, y) of an 8x8 hatch cell is drawn for each hatch style. Unknown styles
// draw nothing, so only the background shows, and only when the mode is opaque.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
  case HS_HORIZONTAL:
    return y == 7;
  case HS_VERTICAL:
    return x == 7;
  case HS_FDIAGONAL:
    return x == y;
  case HS_BDIAGONAL:
    return x + y == 7;
  case HS_CROSS:
    return x == 7 || y == 7;
  case HS_DIAGCROSS:
    return x == y || x + y == 7;
  default:
    return false;
  }
}

// The brush's raw value at a device pixel of dc's surface; false where the
// brush leaves the pixel alone (null brush, transparent hatch background).
bool BrushRaw(const TDeviceContext* dc, const TBrushObject* brush, int x, int y, uint32_t& raw) {
  const TBitmapObject* dest = dc->State.Bitmap;
  const UINT style = brush != nullptr ? brush->Log.lbStyle : BS_NULL;
  if (style == BS_NULL)
    return false;
  if (style == BS_SOLID) {
    raw = dest->RawOf(brush->Log.lbColor);
    return true;
  }
  // Pattern coordinates are relative to the brush origin and wrap every eight pixels. x = 3 with
  // BrushOrg.x = 5 gives -2, which wraps to 6.
  const int px = PositiveMod(x - dc->State.BrushOrg.x, 8);
  const int py = PositiveMod(y - dc->State.BrushOrg.y, 8);
  if (style == BS_HATCHED) {
    if (HatchBit(static_cast<int>(brush->Log.lbHatch), px, py)) {
      raw = dest->RawOf(brush->Log.lbColor);
      return true;
    }
    // The gaps between hatch lines take the background colour only in OPAQUE mode. Otherwise the
    // pixel is skipped.
    if (dc->State.BkMode != OPAQUE)
      return false;
    raw = dest->RawOf(dc->State.BkColor);
    return true;
  }
  // Any other style reads the 8x8 Pattern, indexed by row and then by column.
  const COLORREF value = brush->Pattern[py][px];
  if (!brush->PatternMono) {
    raw = dest->RawOf(value);
    return true;
  }
  // A one-bit destination takes the mono pattern value as its raw bit. On deeper bitmaps, set bits
  // take the background colour and clear bits take the text colour.
  raw = dest->BitCount == 1 ? value
                            : dest->RawOf(value != 0 ? dc->State.BkColor : dc->State.TextColor);
  return true;
}

// Turns a source pixel into the destination's raw value.
struct TSourceReader {
  const TBitmapObject* Source;
  const TBitmapObject* Dest;
  COLORREF SourceBk;
  COLORREF DestText;
  COLORREF DestBk;
  // True when a raw value means the same colour in both bitmaps, so Read can pass it through. That
  // holds when both are direct colour, both are one-bit, or both have the same depth and
  // byte-identical colour tables. A null Source always gives false.
  bool sameRaw;

  // Only the low 24 bits of the source background take part in the one-bit comparison in Read.
  TSourceReader(const TBitmapObject* source, const TDeviceContext* dest, COLORREF sourceBk)
      : Source(source), Dest(dest->State.Bitmap), SourceBk(sourceBk & 0xFFFFFF),
        DestText(dest->State.TextColor), DestBk(dest->State.BkColor) {
    sameRaw = Source != nullptr && ((!Source->Indexed() && !Dest->Indexed()) ||
                                    (Source->BitCount == 1 && Dest->BitCount == 1) ||
                                    (Source->BitCount == Dest->BitCount &&
                                     Source->Colors.size() == Dest->Colors.size() &&
                                     std::memcmp(Source->Colors.data(), Dest->Colors.data(),
                                                 Source->Colors.size() * sizeof(RGBQUAD)) == 0));
  }

  // Read is called only after the caller has checked that (x, y) lies inside Source.
  uint32_t Read(int x, int y) const {
    const uint32_t raw = Source->Raw(x, y);
    if (sameRaw)
      return raw;
    // Mono to colour: a set bit becomes the destination's background colour and a clear bit
    // becomes its text colour.
    if (Source->BitCount == 1)
      return Dest->RawOf(raw != 0 ? DestBk : DestText);
    const COLORREF color = Source->ColorOf(raw);
    // Colour to mono: pixels equal to the source background become 1 and all others become 0.
    if (Dest->BitCount == 1)
      return color == SourceBk ? 1u : 0u;
    return Dest->RawOf(color);
  }
};

struct TSpan {
  int first;  // first pixel, device coordinates
  int length; // pixels, may be negative for a mirrored axis
};

// The clip rectangles of dc that meet a device rectangle.
std::vector<RECT> AreaWithin(const TDeviceContext* dc, const RECT& r) {
  std::vector<RECT> out;
  for (const RECT& a : dc->DrawArea()) {
    RECT i;
    if (IntersectRect(&i, &a, &r))
      out.push_back(i);
  }
  return out;
}

// Normalises a rectangle given by corner and signed extent.
RECT SpanRect(int x, int y, int w, int h) {
  RECT r{x, y, x + w, y + h};
  if (r.right < r.left)
    std::swap(r.left, r.right);
  if (r.bottom < r.top)
    std::swap(r.top, r.bottom);
  return r;
}

// A blit within one bitmap reads from a copy, so that overlapping areas come
// out as if the whole source had been read before anything was written.
std::unique_ptr<TBitmapObject> SourceCopyIfSame(const TBitmapObject* Source,
                                                const TBitmapObject* Dest) {
  if (Source == nullptr || Source != Dest)
    return nullptr;
  // The colour table is copied too, so TSourceReader's comparison of source and destination
  // palettes gives the same answer as it would for the original.
  auto copy = std::make_unique<TBitmapObject>(Source->Width, Source->Height, Source->BitCount);
  copy->Colors = Source->Colors;
  for (int y = 0; y < Source->Height; ++y)
    std::memcpy(copy->Row(y), Source->Row(y), static_cast<size_t>(Source->Stride));
  return copy;
}

} // namespace

// Stretches source pixels (XSrc, YSrc, SrcWidth, SrcHeight), in source-bitmap coordinates, onto
// the logical rectangle (X, Y, Width, Height), using nearest sampling. A negative extent on one
// side only mirrors that axis. Source pixels whose colour equals Transparent are skipped. Contexts
// that are not memory contexts, or have no bitmap, report success without drawing. The result is 0
// only when the operation reads a source and none is given.
BOOL RasterBlit(HDC Dest, int X, int Y, int Width, int Height, const TBitmapObject* Source,
                int XSrc, int YSrc, int SrcWidth, int SrcHeight, COLORREF SourceBk, DWORD Rop,
                COLORREF Transparent) {
  TBitmapObject* dest = Dest->State.Bitmap;
  if (Dest->Kind != TDeviceContext::TKind::Memory || dest == nullptr)
    return 1;
  const bool usesSource = RopUsesSource(Rop);
  if (usesSource && Source == nullptr)
    return 0;
  // Zero extents draw nothing but still count as success.
  if (Width == 0 || Height == 0 || (usesSource && (SrcWidth == 0 || SrcHeight == 0)))
    return 1;
  // A copy is made only when the operation actually reads a source that is also the destination.
  const std::unique_ptr<TBitmapObject> copy = SourceCopyIfSame(usesSource ? Source : nullptr, dest);
  if (copy)
    Source = copy.get();
  const RECT target = SpanRect(Dest->DeviceX(X), Dest->DeviceY(Y), Width, Height);
  const RECT from = SpanRect(XSrc, YSrc, SrcWidth, SrcHeight);
  const int tw = target.right - target.left, th = target.bottom - target.top;
  const int fw = from.right - from.left, fh = from.bottom - from.top;
  // Mirroring happens only when the signs differ. Width -10 with SrcWidth 10 mirrors, while both
  // negative does not.
  const bool mirrorX = (Width < 0) != (SrcWidth < 0);
  const bool mirrorY = (Height < 0) != (SrcHeight < 0);
  const bool usesPattern = RopUsesPattern(Rop);
  const TBrushObject* brush = Dest->State.Brush;
  const uint32_t mask = dest->RawMask();
  const TSourceReader reader(Source, Dest, SourceBk);
  // Source columns are worked out once per blit. The 64-bit product keeps k*fw from overflowing.
  // With tw = 4 and fw = 8 the offsets are 0, 2, 4 and 6 from from.left, and mirrored they are 6,
  // 4, 2 and 0.
  std::vector<int> columns(static_cast<size_t>(tw));
  for (int i = 0; i < tw; ++i) {
    const int k = mirrorX ? tw - 1 - i : i;
    columns[static_cast<size_t>(i)] = from.left + static_cast<int>(int64_t{k} * fw / tw);
  }
  // The Rop test must stay first: for operations that only use the pattern, Source may be null and
  // is then never dereferenced. Row copies move whole bytes, so they need equal depths of at least
  // eight bits, no scaling and no mirroring.
  const bool plainCopy = Rop == SRCCOPY && Transparent == CLR_INVALID && !mirrorX && !mirrorY &&
                         tw == fw && th == fh && Source->BitCount == dest->BitCount &&
                         reader.sameRaw && dest->BitCount >= 8;
  // A solid PATCOPY writes one raw value per pixel, with no pattern lookup or raster operation.
  const bool solidFill = Rop == PATCOPY && brush != nullptr && brush->Log.lbStyle == BS_SOLID;
  const uint32_t fill = solidFill ? dest->RawOf(brush->Log.lbColor) : 0;
  for (const RECT& r : AreaWithin(Dest, target)) {
    if (solidFill) {
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
          dest->SetRaw(x, y, fill);
      continue;
    }
    if (plainCopy) {
      // Whole bytes of equal formats: rows are copied as they are.
      const int bytes = dest->BitCount / 8;
      // sx is the source column under r.left. left and right trim the run to source columns that
      // exist. With sx = -3, a run of 10 and a source 5 wide, left = 3 and right = 8, so source
      // columns 0 to 4 are copied.
      const int sx = from.left + (r.left - target.left);
      const int left = std::max(0, -sx),
                right = std::min<int>(r.right - r.left, Source->Width - sx);
      for (int y = r.top; y < r.bottom && right > left; ++y) {
        const int sy = from.top + (y - target.top);
        if (sy >= 0 && sy < Source->Height)
          std::memmove(dest->Row(y) + (r.left + left) * bytes,
                       Source->Row(sy) + (sx + left) * bytes,
                       static_cast<size_t>((right - left) * bytes));
      }
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      // j counts rows from the target's top, reversed when mirroring. Scaling it by fh/th picks
      // the source row in the same way as the column table.
      const int j = mirrorY ? th - 1 - (y - target.top) : y - target.top;
      const int sy = from.top + static_cast<int>(int64_t{j} * fh / th);
      // Destination rows whose source row lies outside the bitmap are left untouched.
      if (usesSource && (sy < 0 || sy >= Source->Height))
        continue;
      for (int x = r.left; x < r.right; ++x) {
        uint32_t s = 0, p = 0;
        if (usesSource) {
          const int sx = columns[static_cast<size_t>(x - target.left)];
          if (sx < 0 || sx >= Source->Width)
            continue;
          // The transparent colour is compared with the source pixel's own colour, before
          // conversion to the destination's format.
          if (Transparent != CLR_INVALID && Source->PixelColor(sx, sy) == Transparent)
            continue;
          s = reader.Read(sx, sy);
        }
        // Where BrushRaw declines (null brush, or a hatch gap in transparent mode), the
        // destination pixel is left as it is.
        if (usesPattern && !BrushRaw(Dest, brush, x, y, p))
          continue;
        // Masking with the destination's RawMask drops the bits that complements in ApplyRop3 set
        // above the pixel's width.
        dest->SetRaw(x, y, ApplyRop3(Rop, p, s, dest->Raw(x, y)) & mask);
      }
    }
  }
  return 1;
}

// An unscaled blit in which each pixel uses ForeRop or BackRop, depending on the mask bitmap at
// the matching offset. The destination is in logical coordinates, while source and mask are in
// their own pixels. Non-positive extents draw nothing.
BOOL RasterMaskBlit(HDC Dest, int X, int Y, int Width, int Height, const TBitmapObject* Source,
                    int XSrc, int YSrc, COLORREF SourceBk, const TBitmapObject* Mask, int XMask,
                    int YMask, DWORD ForeRop, DWORD BackRop) {
  TBitmapObject* dest = Dest->State.Bitmap;
  if (Dest->Kind != TDeviceContext::TKind::Memory || dest == nullptr || Width <= 0 || Height <= 0)
    return 1;
  if ((RopUsesSource(ForeRop) || RopUsesSource(BackRop)) && Source == nullptr)
    return 0;
  const std::unique_ptr<TBitmapObject> sourceCopy = SourceCopyIfSame(Source, dest);
  if (sourceCopy)
    Source = sourceCopy.get();
  // The mask is copied as well as the source when it is the destination bitmap, because earlier
  // writes in this blit must not change later mask reads.
  const std::unique_ptr<TBitmapObject> maskCopy = SourceCopyIfSame(Mask, dest);
  if (maskCopy)
    Mask = maskCopy.get();
  const int left = Dest->DeviceX(X), top = Dest->DeviceY(Y);
  const RECT target{left, top, left + Width, top + Height};
  const TSourceReader reader(Source, Dest, SourceBk);
  const uint32_t rawMask = dest->RawMask();
  for (const RECT& r : AreaWithin(Dest, target)) {
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const int mx = XMask + x - left, my = YMask + y - top;
        // Pixels beyond the mask bitmap count as foreground. A nonzero mask value selects ForeRop.
        const bool fore =
            mx < 0 || my < 0 || mx >= Mask->Width || my >= Mask->Height || Mask->Raw(mx, my) != 0;
        const DWORD rop = fore ? ForeRop : BackRop;
        uint32_t s = 0, p = 0;
        // The source is read only for the operation chosen at this pixel, so BackRop may ignore
        // the source even where ForeRop needs it.
        if (RopUsesSource(rop)) {
          const int sx = XSrc + x - left, sy = YSrc + y - top;
          if (sx < 0 || sy < 0 || sx >= Source->Width || sy >= Source->Height)
            continue;
          s = reader.Read(sx, sy);
        }
        if (RopUsesPattern(rop) && !BrushRaw(Dest, Dest->State.Brush, x, y, p))
          continue;
        dest->SetRaw(x, y, ApplyRop3(rop, p, s, dest->Raw(x, y)) & rawMask);
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Rectangle lists

namespace {

// Coordinates are held to 27 bits, as the system's regions hold them, so
// that a rectangle's width and height always fit in an int.
constexpr int kCoordinateLimit = 1 << 27;

// Each coordinate is clamped, and rectangles that end up empty are dropped. Adding the rest to the
// QRegion merges overlaps into QRegion's banded, non-overlapping form.
QRegion ToQRegion(const std::vector<RECT>& rects) {
  QRegion region;
  const auto held = [](int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
  for (const RECT& r : rects) {
    const int left = held(r.left), top = held(r.top), right = held(r.right),
              bottom = held(r.bottom);
    if (right > left && bottom > top)
      region += QRect(left, top, right - left, bottom - top);
  }
  return region;
}

// RECT right and bottom are exclusive, so they come from left plus width rather than from QRect's
// inclusive right().
std::vector<RECT> FromQRegion(const QRegion& region) {
  std::vector<RECT> rects;
  rects.reserve(static_cast<size_t>(region.rectCount()));
  for (const QRect& r : region)
    rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  return rects;
}

} // namespace

// Every result passes through QRegion, so the output is non-overlapping whatever the inputs were.
// An unknown Mode returns A normalised in the same way.
std::vector<RECT> RectsCombine(const std::vector<RECT>& A, const std::vector<RECT>& B, int Mode) {
  const QRegion a = ToQRegion(A), b = ToQRegion(B);
  switch (Mode) {
  case RGN_AND:
    return FromQRegion(a.intersected(b));
  case RGN_OR:
    return FromQRegion(a.united(b));
  case RGN_XOR:
    return FromQRegion(a.xored(b));
  case RGN_DIFF:
    return FromQRegion(a.subtracted(b));
  default:
    return FromQRegion(a);
  }
}

// The kind comes from the rectangle count alone: none, one, or more.
int RegionKind(const std::vector<RECT>& Rects) {
  return Rects.empty() ? NULLREGION : Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// An empty list returns the all-zero rectangle that box starts as.
RECT RectsBounds(const std::vector<RECT>& Rects) {
  RECT box{};
  for (const RECT& r : Rects)
    UnionRect(&box, &box, &r);
  return box;
}

// ---------------------------------------------------------------------------
// Masks: shapes rasterised in device pixels, then painted through the clip.

namespace {

// One byte per pixel of Bounds, in rows. 0 means leave the pixel, 1 means the primary colour and 2
// means the second colour.
struct TMask {
  RECT Bounds{};
  std::vector<uint8_t> On;

  explicit TMask(RECT bounds) : Bounds(bounds) {
    // Negative extents count as zero, so a mask whose bounds missed the drawing area has an empty
    // buffer.
    On.assign(static_cast<size_t>(std::max(0L, long{bounds.right - bounds.left}) *
                                  std::max(0L, long{bounds.bottom - bounds.top})),
              0);
  }
  int Width() const { return Bounds.right - Bounds.left; }
  bool Inside(int x, int y) const {
    return x >= Bounds.left && x < Bounds.right && y >= Bounds.top && y < Bounds.bottom;
  }
  // At does not check bounds. Callers either go through Inside or loop within Bounds.
  uint8_t& At(int x, int y) {
    return On[static_cast<size_t>((y - Bounds.top) * Width() + (x - Bounds.left))];
  }
  void Set(int x, int y, uint8_t v = 1) {
    if (Inside(x, y))
      At(x, y) = v;
  }
  // The rectangle is clipped to Bounds first, so any rectangle can be passed.
  void FillRect(int l, int t, int r, int b) {
    for (int y = std::max(t, Bounds.top); y < std::min(b, Bounds.bottom); ++y)
      for (int x = std::max(l, Bounds.left); x < std::min(r, Bounds.right); ++x)
        At(x, y) = 1;
  }
};

// Mask bounds: the shape's box limited to where drawing may land.
RECT MaskBounds(const TDeviceContext* dc, RECT shape) {
  RECT limit = RectsBounds(dc->DrawArea());
  RECT r;
  IntersectRect(&r, &shape, &limit);
  return r;
}

using TColorAt = std::function<bool(int x, int y, uint32_t& raw)>;

// Paints the mask's pixels (value 1, or 2 for the second colour when given)
// through the clip with the binary raster operation.
void PaintMask(TDeviceContext* dc, TMask& mask, const TColorAt& color, int rop2,
               const TColorAt& second = nullptr) {
  TBitmapObject* dest = dc->State.Bitmap;
  if (dc->Kind != TDeviceContext::TKind::Memory || dest == nullptr)
    return;
  const uint32_t rawMask = dest->RawMask();
  // AreaWithin only yields parts of the clip that lie inside mask.Bounds, so the unchecked At
  // below stays in range.
  for (const RECT& r : AreaWithin(dc, mask.Bounds))
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint8_t v = mask.At(x, y);
        if (v == 0)
          continue;
        uint32_t raw = 0;
        // Value 2 falls back to the primary colour when no second callback is given.
        const bool draw = v == 2 && second ? second(x, y, raw) : color(x, y, raw);
        if (draw)
          dest->SetRaw(x, y, ApplyRop2(rop2, raw, dest->Raw(x, y)) & rawMask);
      }
}

// The colour is converted to a raw value once, not for every pixel.
TColorAt SolidColor(const TDeviceContext* dc, COLORREF color) {
  const uint32_t raw = dc->State.Bitmap->RawOf(color);
  return [raw](int, int, uint32_t& out) {
    out = raw;
    return true;
  };
}

// The callback keeps dc and brush as pointers, so it must not outlive the call that paints with
// it.
TColorAt BrushColor(const TDeviceContext* dc, const TBrushObject* brush) {
  return [dc, brush](int x, int y, uint32_t& out) { return BrushRaw(dc, brush, x, y, out); };
}

bool Drawable(const TDeviceContext* dc) {
  return dc != nullptr && dc->Kind == TDeviceContext::TKind::Memory && dc->State.Bitmap != nullptr;
}

// Renders with QPainter into a mask image the size of the mask; pixels the
// painting covers become `value`.
void PaintWithQt(TMask& mask, const std::function<void(QPainter&)>& paint, uint8_t value = 1) {
  const int w = mask.Width(), h = mask.Bounds.bottom - mask.Bounds.top;
  if (w <= 0 || h <= 0)
    return;
  GfxEnsureBackend();
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // Antialiasing is off so edges fall on whole pixels. The alpha test below then decides
    // coverage at half opacity.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The translation puts device coordinates onto the image, whose origin is the mask's top-left.
    painter.translate(-mask.Bounds.left, -mask.Bounds.top);
    paint(painter);
  }
  // The painter's scope has ended by this point, so every drawing command is finished before
  // pixels are read.
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (qAlpha(line[x]) >= 128)
        mask.On[static_cast<size_t>(y * w + x)] = value;
  }
}

const TPenObject* CurrentPen(const TDeviceContext* dc) {
  return dc->State.Pen;
}

// Widths of zero or less count as one pixel.
int PenWidth(const TPenObject* pen) {
  return std::max(1, static_cast<int>(pen->Log.lopnWidth.x));
}

bool PenVisible(const TPenObject* pen) {
  return pen != nullptr && pen->Log.lopnStyle != PS_NULL;
}

// The pen's colour is never used. Only the covered pixels matter, and they are painted later in
// the real pen colour. One-pixel pens are cosmetic, so the painter's transform leaves them one
// pixel wide.
QPen QtPen(const TPenObject* pen) {
  QPen p(Qt::white);
  p.setWidth(PenWidth(pen));
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  if (PenWidth(pen) == 1)
    p.setCosmetic(true);
  return p;
}

// Dash patterns of one-pixel pens, in pixels on, off, on, off ...
const std::vector<int>& DashPattern(UINT style) {
  static const std::vector<int> solid{};
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
  case PS_DASH:
    return dash;
  case PS_DOT:
    return dot;
  case PS_DASHDOT:
    return dashDot;
  case PS_DASHDOTDOT:
    return dashDotDot;
  default:
    return solid;
  }
}

// True when the pattern position falls on a dash.
bool DashOn(const std::vector<int>& pattern, int position) {
  if (pattern.empty())
    return true;
  int period = 0;
  for (int n : pattern)
    period += n;
  int p = position % period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (p < pattern[i])
      return i % 2 == 0;
    p -= pattern[i];
  }
  return true;
}

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out.
// Mask value 1 marks dashes, 2 gaps (drawn in the background colour when opaque).
void LineMask(TMask& mask, int x0, int y0, int x1, int y1, const std::vector<int>& pattern,
              int& counter) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx - dy;
  int x = x0, y = y0;
  while (x != x1 || y != y1) {
    mask.Set(x, y, DashOn(pattern, counter++) ? 1 : 2);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

// Pads by half the width plus one on each side. The extra 1 on right and bottom makes those edges
// exclusive around the inclusive end points.
RECT LineBounds(int x0, int y0, int x1, int y1, int width) {
  const int pad = width / 2 + 1;
  return RECT{std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad + 1,
              std::max(y0, y1) + pad + 1};
}

// Gaps take the background colour when the mode is OPAQUE. Otherwise the gap callback declines,
// and dash gaps stay as they were.
void PaintPenMask(TDeviceContext* dc, TMask& mask) {
  const TPenObject* pen = CurrentPen(dc);
  TColorAt gap = nullptr;
  if (dc->State.BkMode == OPAQUE)
    gap = SolidColor(dc, dc->State.BkColor);
  else
    gap = [](int, int, uint32_t&) { return false; };
  PaintMask(dc, mask, SolidColor(dc, pen->Log.lopnColor), dc->State.Rop2, gap);
}

// A polyline in device coordinates with the current pen.
void StrokeDevicePolyline(TDeviceContext* dc, const std::vector<QPoint>& points, bool closed) {
  const TPenObject* pen = CurrentPen(dc);
  if (!PenVisible(pen) || points.size() < 2)
    return;
  const int width = PenWidth(pen);
  // The box holds inclusive end points. LineBounds pads it for the pen width before it is clipped
  // to the drawing area.
  RECT box{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
  for (const QPoint& p : points)
    box = RECT{std::min<LONG>(box.left, p.x()), std::min<LONG>(box.top, p.y()),
               std::max<LONG>(box.right, p.x()), std::max<LONG>(box.bottom, p.y())};
  TMask mask(MaskBounds(dc, LineBounds(box.left, box.top, box.right, box.bottom, width)));
  if (mask.On.empty())
    return;
  if (width == 1) {
    const std::vector<int>& pattern = DashPattern(pen->Log.lopnStyle);
    for (size_t i = 0; i + 1 < points.size(); ++i)
      LineMask(mask, points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y(), pattern,
               dc->StyleCounter);
    if (closed)
      LineMask(mask, points.back().x(), points.back().y(), points[0].x(), points[0].y(), pattern,
               dc->StyleCounter);
  } else {
    PaintWithQt(mask, [&](QPainter& p) {
      p.setPen(QtPen(pen));
      QPolygon polygon;
      for (const QPoint& q : points)
        polygon << q;
      if (closed)
        p.drawPolygon(polygon);
      else
        p.drawPolyline(polygon);
    });
  }
  PaintPenMask(dc, mask);
}

QPoint DevicePoint(const TDeviceContext* dc, int x, int y) {
  return QPoint(dc->DeviceX(x), dc->DeviceY(y));
}

// Corners are converted first and sorted afterwards, since the mapping can put them in either
// order.
RECT DeviceBox(const TDeviceContext* dc, int l, int t, int r, int b) {
  RECT box{dc->DeviceX(l), dc->DeviceY(t), dc->DeviceX(r), dc->DeviceY(b)};
  if (box.right < box.left)
    std::swap(box.left, box.right);
  if (box.bottom < box.top)
    std::swap(box.top, box.bottom);
  return box;
}

// Draws a closed shape: interior with the brush, outline with the pen. The
// shape paints itself into the painter given the pen (or none, for the fill).
void DrawShape(TDeviceContext* dc, RECT box, const std::function<void(QPainter&, RECT)>& shape) {
  const TPenObject* pen = CurrentPen(dc);
  const bool outline = PenVisible(pen);
  const int width = outline ? PenWidth(pen) : 0;
  // An inside-frame pen wider than one pixel draws on a box moved inwards by about half its width.
  // Width 5 moves left and top in by 2 and right and bottom in by 2, so the stroke stays within
  // the given rectangle.
  if (outline && pen->Log.lopnStyle == PS_INSIDEFRAME && width > 1)
    box = RECT{box.left + width / 2, box.top + width / 2, box.right - (width - 1) / 2,
               box.bottom - (width - 1) / 2};
  // The mask reaches one pen width past the box on every side, so strokes centred on the edge fit.
  TMask fill(MaskBounds(
      dc, RECT{box.left - width, box.top - width, box.right + width, box.bottom + width}));
  if (fill.On.empty())
    return;
  const TBrushObject* brush = dc->State.Brush;
  if (brush != nullptr && brush->Log.lbStyle != BS_NULL) {
    // Without a pen the shape is one pixel smaller, as the outline would have
    // taken the right and bottom edges.
    PaintWithQt(fill, [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      shape(p, box);
    });
    // The fill is painted through the mask before the outline, so the outline lands over the
    // fill's edge pixels.
    PaintMask(dc, fill, BrushColor(dc, brush), dc->State.Rop2);
  }
  if (!outline)
    return;
  // The outline gets its own mask with the same bounds, because it is painted in a different
  // colour from the fill.
  TMask line(fill.Bounds);
  PaintWithQt(line, [&](QPainter& p) {
    p.setPen(QtPen(pen));
    p.setBrush(Qt::NoBrush);
    shape(p, box);
  });
  PaintMask(dc, line, SolidColor(dc, pen->Log.lopnColor), dc->State.Rop2);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines and shapes

BOOL MoveToEx(HDC DC, int X, int Y, POINT* Old) {
  if (DC == nullptr)
    return 0;
  if (Old != nullptr)
    *Old = DC->State.Current;
  DC->State.Current = POINT{X, Y};
  DC->StyleCounter = 0;
  return 1;
}

// The current position moves even when the context cannot be drawn on.
BOOL LineTo(HDC DC, int X, int Y) {
  if (DC == nullptr)
    return 0;
  const POINT from = DC->State.Current;
  DC->State.Current = POINT{X, Y};
  if (Drawable(DC))
    StrokeDevicePolyline(DC, {DevicePoint(DC, from.x, from.y), DevicePoint(DC, X, Y)}, false);
  return 1;
}

// Fewer than two points, or a null array, fail. A context that cannot be drawn on reports success.
BOOL Polyline(HDC DC, const POINT* Points, int Count) {
  if (DC == nullptr || Points == nullptr || Count < 2)
    return 0;
  if (!Drawable(DC))
    return 1;
  std::vector<QPoint> points;
  for (int i = 0; i < Count; ++i)
    points.push_back(DevicePoint(DC, Points[i].x, Points[i].y));
  // The dash pattern restarts for each polyline and continues across its segments.
  DC->StyleCounter = 0;
  StrokeDevicePolyline(DC, points, false);
  return 1;
}

BOOL Polygon(HDC DC, const POINT* Points, int Count) {
  if (DC == nullptr || Points == nullptr || Count < 2)
    return 0;
  if (!Drawable(DC))
    return 1;
  QPolygon polygon;
  RECT box{Points[0].x, Points[0].y, Points[0].x, Points[0].y};
  for (int i = 0; i < Count; ++i) {
    const QPoint p = DevicePoint(DC, Points[i].x, Points[i].y);
    polygon << p;
    // Each point widens the box by one pixel to the right and below, so the exclusive box covers
    // the last row and column.
    box = RECT{std::min<LONG>(box.left, p.x()), std::min<LONG>(box.top, p.y()),
               std::max<LONG>(box.right, p.x() + 1), std::max<LONG>(box.bottom, p.y() + 1)};
  }
  // Polygons are always filled in alternate (odd-even) mode.
  DrawShape(DC, box, [&](QPainter& p, RECT) { p.drawPolygon(polygon, Qt::OddEvenFill); });
  return 1;
}

BOOL Rectangle(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (DC == nullptr)
    return 0;
  if (!Drawable(DC))
    return 1;
  const RECT box = DeviceBox(DC, Left, Top, Right, Bottom);
  const TPenObject* pen = CurrentPen(DC);
  const TBrushObject* brush = DC->State.Brush;
  const bool outline = PenVisible(pen);
  if (brush != nullptr && brush->Log.lbStyle != BS_NULL) {
    // The interior; without a pen the right and bottom edges stay undrawn.
    const RECT inner = outline ? RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}
                               : RECT{box.left, box.top, box.right - 1, box.bottom - 1};
    // With a pen, the fill leaves out the one-pixel frame that the pen will draw.
    TMask fill(MaskBounds(DC, inner));
    fill.FillRect(inner.left, inner.top, inner.right, inner.bottom);
    PaintMask(DC, fill, BrushColor(DC, brush), DC->State.Rop2);
  }
  if (!outline || box.right - box.left < 1 || box.bottom - box.top < 1)
    return 1;
  // Pens wider than one pixel go through DrawShape, so the outline is stroked by QPainter with
  // round joins.
  if (PenWidth(pen) > 1) {
    DrawShape(DC, box, [](QPainter& p, RECT b) {
      p.drawRect(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1));
    });
    return 1;
  }
  // A one-pixel outline runs through the last column and row inside the box, as a closed dashed
  // polyline starting from a fresh pattern.
  const int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
  DC->StyleCounter = 0;
  StrokeDevicePolyline(DC, {QPoint(l, t), QPoint(r, t), QPoint(r, b), QPoint(l, b)}, true);
  return 1;
}

BOOL Ellipse(HDC DC, int Left, int Top, int Right, int Bottom) {
  if (DC == nullptr)
    return 0;
  if (!Drawable(DC))
    return 1;
  DrawShape(DC, DeviceBox(DC, Left, Top, Right, Bottom), [](QPainter& p, RECT b) {
    p.drawEllipse(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1));
  });
  return 1;
}

BOOL RoundRect(HDC DC, int Left, int Top, int Right, int Bottom, int Width, int Height) {
  if (DC == nullptr)
    return 0;
  if (!Drawable(DC))
    return 1;
  // The corner ellipse sizes are halved to radii for QPainter. Negative sizes count as positive.
  DrawShape(DC, DeviceBox(DC, Left, Top, Right, Bottom), [=](QPainter& p, RECT b) {
    p.drawRoundedRect(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1),
                      std::abs(Width) / 2.0, std::abs(Height) / 2.0);
  });
  return 1;
}

namespace {

// The parametric angle (degrees, counter-clockwise on screen) at which the
// ray from the ellipse's centre through (x, y) meets the ellipse.
double EllipseAngle(const RECT& b, int x, int y) {
  const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  const double rx = std::max(0.5, (b.right - b.left) / 2.0);
  const double ry = std::max(0.5, (b.bottom - b.top) / 2.0);
  // Device y grows downwards, so it is negated to make angles counter-clockwise on screen.
  // Dividing by the radii gives the parametric angle. The point (right, centre y) gives 0 degrees,
  // and (centre x, top) gives 90.
  return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / M_PI;
}

// Start and counter-clockwise span in sixteenths of a degree; equal rays give
// the whole ellipse.
std::pair<int, int> ArcAngles(const RECT& b, int x3, int y3, int x4, int y4) {
  const double a3 = EllipseAngle(b, x3, y3), a4 = EllipseAngle(b, x4, y4);
  double span = a4 - a3;
  // The span is forced into (0, 360]. Start 90 and end 0 give -90 + 360 = 270, so the arc runs
  // counter-clockwise the long way round.
  while (span <= 0)
    span += 360.0;
  return {static_cast<int>(std::lround(a3 * 16)), static_cast<int>(std::lround(span * 16))};
}

} // namespace

// Arcs draw with the pen only, and the brush is not used. Both pen widths go through QPainter.
BOOL Arc(HDC DC, int Left, int Top, int Right, int Bottom, int X3, int Y3, int X4, int Y4) {
  if (DC == nullptr)
    return 0;
  const TPenObject* pen = CurrentPen(DC);
  if (!Drawable(DC) || !PenVisible(pen))
    return 1;
  const RECT box = DeviceBox(DC, Left, Top, Right, Bottom);
  const auto [start, span] =
      ArcAngles(box, DC->DeviceX(X3), DC->DeviceY(Y3), DC->DeviceX(X4), DC->DeviceY(Y4));
  const int width = PenWidth(pen);
  TMask mask(MaskBounds(
      DC, RECT{box.left - width, box.top - width, box.right + width, box.bottom + width}));
  PaintWithQt(mask, [&, start = start, span = span](QPainter& p) {
    p.setPen(QtPen(pen));
    p.drawArc(QRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1), start,
              span);
  });
  PaintMask(DC, mask, SolidColor(DC, pen->Log.lopnColor), DC->State.Rop2);
  return 1;
}

// The wedge is filled with the brush and outlined with the pen through DrawShape.
BOOL Pie(HDC DC, int Left, int Top, int Right, int Bottom, int X3, int Y3, int X4, int Y4) {
  if (DC == nullptr)
    return 0;
  if (!Drawable(DC))
    return 1;
  const RECT box = DeviceBox(DC, Left, Top, Right, Bottom);
  const auto [start, span] =
      ArcAngles(box, DC->DeviceX(X3), DC->DeviceY(Y3), DC->DeviceX(X4), DC->DeviceY(Y4));
  DrawShape(DC, box, [start = start, span = span](QPainter& p, RECT b) {
    p.drawPie(QRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1), start, span);
  });
  return 1;
}

namespace {

// Fills device rectangles with a brush, ignoring the binary raster operation.
void FillDeviceRects(TDeviceContext* dc, const std::vector<RECT>& rects, HBRUSH brush,
                     DWORD rop = PATCOPY) {
  if (!Drawable(dc))
    return;
  // The brush and both origins are replaced around the RasterBlit calls and then put back. With
  // zero origins the device rectangles are given to RasterBlit as they stand, and the context's
  // state is unchanged afterwards. Neither PATCOPY nor DSTINVERT reads a source, so the null
  // source and zero source extents are accepted.
  const HBRUSH saved = dc->State.Brush;
  const POINT vp = dc->State.ViewportOrg, wo = dc->State.WindowOrg;
  dc->State.Brush = brush;
  dc->State.ViewportOrg = POINT{};
  dc->State.WindowOrg = POINT{};
  for (const RECT& r : rects)
    RasterBlit(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, 0, 0, 0, rop);
  dc->State.Brush = saved;
  dc->State.ViewportOrg = vp;
  dc->State.WindowOrg = wo;
}

// The frame is the box minus the box shrunk by w and h. For box (0, 0, 10, 10) with w = h = 1, the
// result is the four one-pixel bands around (1, 1, 9, 9). An empty box yields nothing.
std::vector<RECT> FrameRects(const RECT& b, int w, int h) {
  if (b.right <= b.left || b.bottom <= b.top)
    return {};
  return RectsCombine({b}, {RECT{b.left + w, b.top + h, b.right - w, b.bottom - h}}, RGN_DIFF);
}

} // namespace

// Filling uses PATCOPY, so the context's binary raster operation plays no part.
int FillRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  if (DC == nullptr || Rect == nullptr || Brush == nullptr)
    return 0;
  const RECT box = DeviceBox(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  FillDeviceRects(DC, {box}, Brush);
  return 1;
}

int FrameRect(HDC DC, const RECT* Rect, HBRUSH Brush) {
  if (DC == nullptr || Rect == nullptr || Brush == nullptr)
    return 0;
  const RECT box = DeviceBox(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  FillDeviceRects(DC, FrameRects(box, 1, 1), Brush);
  return 1;
}

namespace {

// One border of Rect: top and left in TopLeft, bottom and right in
// BottomRight (system colour indexes); the sides not in Flags are left out.
void DrawBorder(HDC DC, const RECT& Rect, int TopLeft, int BottomRight, UINT Flags) {
  // Two solid brushes are made and deleted on each call. Top and left are filled before bottom and
  // right, so the two corners where they meet end up in the dark colour.
  HBRUSH light = CreateSolidBrush(GetSysColor(TopLeft));
  HBRUSH dark = CreateSolidBrush(GetSysColor(BottomRight));
  const RECT top{Rect.left, Rect.top, Rect.right, Rect.top + 1};
  const RECT left{Rect.left, Rect.top, Rect.left + 1, Rect.bottom};
  const RECT bottom{Rect.left, Rect.bottom - 1, Rect.right, Rect.bottom};
  const RECT right{Rect.right - 1, Rect.top, Rect.right, Rect.bottom};
  if ((Flags & BF_TOP) != 0)
    FillRect(DC, &top, light);
  if ((Flags & BF_LEFT) != 0)
    FillRect(DC, &left, light);
  if ((Flags & BF_BOTTOM) != 0)
    FillRect(DC, &bottom, dark);
  if ((Flags & BF_RIGHT) != 0)
    FillRect(DC, &right, dark);
  DeleteObject(light);
  DeleteObject(dark);
}

} // namespace

// The outer border is drawn first. r then shrinks by one pixel on each side in Flags, and the
// inner border is drawn inside it. After one more shrink, BF_MIDDLE fills what is left with the
// button face colour, and BF_ADJUST hands that rectangle back to the caller.
BOOL DrawEdge(HDC DC, RECT* Rect, UINT Edge, UINT Flags) {
  if (DC == nullptr || Rect == nullptr)
    return 0;
  RECT r = *Rect;
  auto shrink = [&r, Flags] {
    r.left += (Flags & BF_LEFT) != 0 ? 1 : 0;
    r.top += (Flags & BF_TOP) != 0 ? 1 : 0;
    r.right -= (Flags & BF_RIGHT) != 0 ? 1 : 0;
    r.bottom -= (Flags & BF_BOTTOM) != 0 ? 1 : 0;
  };
  if ((Edge & BDR_RAISEDOUTER) != 0)
    DrawBorder(DC, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW, Flags);
  else if ((Edge & BDR_SUNKENOUTER) != 0)
    DrawBorder(DC, r, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, Flags);
  if ((Edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) != 0)
    shrink();
  if ((Edge & BDR_RAISEDINNER) != 0)
    DrawBorder(DC, r, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, Flags);
  else if ((Edge & BDR_SUNKENINNER) != 0)
    DrawBorder(DC, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, Flags);
  if ((Edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) != 0)
    shrink();
  if ((Flags & BF_MIDDLE) != 0) {
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(DC, &r, face);
    DeleteObject(face);
  }
  if ((Flags & BF_ADJUST) != 0)
    *Rect = r;
  return 1;
}

// Only push buttons are drawn: pressed ones sunken, others raised, always with all sides and the
// face filled.
BOOL DrawFrameControl(HDC DC, RECT* Rect, UINT Type, UINT State) {
  if (Type != DFC_BUTTON || (State & DFCS_BUTTONPUSH) == 0)
    return 0;
  const UINT edge = (State & DFCS_PUSHED) != 0 ? UINT{EDGE_SUNKEN} : UINT{EDGE_RAISED};
  const UINT adjust = (State & DFCS_ADJUSTRECT) != 0 ? UINT{BF_ADJUST} : 0u;
  return DrawEdge(DC, Rect, edge, BF_RECT | BF_MIDDLE | adjust);
}

BOOL InvertRect(HDC DC, const RECT* Rect) {
  if (DC == nullptr || Rect == nullptr)
    return 0;
  const RECT box = DeviceBox(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  // DSTINVERT never reads the brush, so the current brush is passed only to satisfy the parameter.
  FillDeviceRects(DC, {box}, DC->State.Brush, DSTINVERT);
  return 1;
}

BOOL DrawFocusRect(HDC DC, const RECT* Rect) {
  if (DC == nullptr || Rect == nullptr)
    return 0;
  if (!Drawable(DC))
    return 1;
  // Every other pixel of the one-pixel frame is inverted, so drawing twice
  // restores the picture.
  const RECT b = DeviceBox(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  TMask mask(MaskBounds(DC, b));
  for (const RECT& r : FrameRects(b, 1, 1))
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (((x + y) & 1) == 0)
          mask.Set(x, y);
  // R2_NOT ignores the pen value, so the colour given to SolidColor plays no part. Only the
  // complement of each marked pixel is written.
  PaintMask(DC, mask, SolidColor(DC, 0), R2_NOT);
  return 1;
}

// ---------------------------------------------------------------------------
// Text

namespace {

struct TFontCache {
  std::map<std::string, QFont> fonts;
};

// The key is every byte of the LOGFONT, including whatever follows the face name's NUL. Two
// structures that differ only there therefore get separate cache entries.
std::string FontKey(const LOGFONT& f) {
  return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}

QString FamilyOf(const LOGFONT& f) {
  return AnsiToQString(f.lfFaceName);
}

QFont MakeQFont(const LOGFONT& f) {
  GfxEnsureBackend();
  QFont font(FamilyOf(f));
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
  font.setHintingPreference(QFont::PreferFullHinting);
  // Weights of 600 and above become bold, and everything lighter becomes normal.
  font.setWeight(f.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(f.lfItalic != 0);
  font.setUnderline(f.lfUnderline != 0);
  font.setStrikeOut(f.lfStrikeOut != 0);
  // The low two bits of lfPitchAndFamily hold the pitch.
  if ((f.lfPitchAndFamily & 3) == FIXED_PITCH)
    font.setFixedPitch(true);
  // A negative height gives the em size in pixels directly.
  if (f.lfHeight < 0) {
    font.setPixelSize(-f.lfHeight);
  } else {
    // A positive height is the whole cell: scale the em to make it fit.
    const int cell = f.lfHeight > 0 ? f.lfHeight : 16;
    font.setPixelSize(cell);
    const QFontMetrics m(font);
    const int full = std::max(1, m.ascent() + m.descent());
    // A cell of 20 whose trial metrics give ascent plus descent of 24 is set to 20*20/24 = 16
    // pixels, so the cell comes out near 20. A zero height is taken as a 16-pixel cell.
    font.setPixelSize(std::max(1, cell * cell / full));
  }
  return font;
}

// Painter threads draw too: the cache is shared.
QFont FontOf(const TDeviceContext* dc) {
  static TFontCache cache;
  static std::mutex lock;
  const std::lock_guard<std::mutex> hold(lock);
  const LOGFONT& log = dc->State.Font->Log;
  const std::string key = FontKey(log);
  auto it = cache.fonts.find(key);
  if (it == cache.fonts.end())
    it = cache.fonts.emplace(key, MakeQFont(log)).first;
  // A copy is returned, so the caller holds nothing inside the map after the lock is released.
  return it->second;
}

// The bytes of a text given with its length, or ending at its NUL (-1), as
// far as Most of them.
std::string_view TextBytes(const char* text, int length, size_t most) {
  if (text == nullptr)
    return {};
  const size_t n = length < 0 ? strnlen(text, most) : static_cast<size_t>(length);
  return std::string_view(text, std::min(n, most));
}

// No text is seen wider or taller than the desktop: what lies further is
// never measured.
QSize SeenExtent() {
  GfxEnsureBackend();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, a 1024x768 desktop is assumed.
  return screen != nullptr ? screen->virtualSize() : QSize(1024, 768);
}

// How far a line drawn from device column x can reach into the drawing area.
long RoomFrom(const TDeviceContext* dc, int x) {
  // A long keeps the difference from overflowing. The result is negative when x lies to the right
  // of the drawing area.
  return static_cast<long>(RectsBounds(dc->DrawArea()).right) - x;
}

// The part of a line of text drawn from device column x that can reach the
// drawing area: a line of megabytes costs no more than the box it fills.
QString ShownText(const TDeviceContext* dc, int x, const char* text, int length) {
  return AnsiToQString(TextBytes(text, length, ShowableBytes(RoomFrom(dc, x))));
}

// Draws one line of text with its cell's top-left at device (x, y).
void DrawTextLine(TDeviceContext* dc, int x, int y, const QString& whole, int underlineIndex) {
  // A character takes no fewer bytes than its UTF-16 units.
  const QString text = whole.left(static_cast<qsizetype>(ShowableBytes(RoomFrom(dc, x))));
  if (!Drawable(dc) || text.isEmpty())
    return;
  const QFont font = FontOf(dc);
  const QFontMetrics m(font);
  const int width = m.horizontalAdvance(text), height = m.ascent() + m.descent();
  // In OPAQUE mode the text cell is filled with the background colour first. The glyphs are
  // painted over it after.
  if (dc->State.BkMode == OPAQUE) {
    TMask back(MaskBounds(dc, RECT{x, y, x + width, y + height}));
    back.FillRect(x, y, x + width, y + height);
    PaintMask(dc, back, SolidColor(dc, dc->State.BkColor), R2_COPYPEN);
  }
  // The glyph mask reaches one line height past each end, for strokes that overhang the advance
  // width.
  TMask glyphs(MaskBounds(dc, RECT{x - height, y, x + width + height, y + height}));
  PaintWithQt(glyphs, [&](QPainter& p) {
    p.setFont(font);
    p.setPen(Qt::white);
    // QPainter places text by its baseline, which lies ascent pixels below the cell's top.
    p.drawText(QPoint(x, y + m.ascent()), text);
    if (underlineIndex >= 0 && underlineIndex < text.size()) {
      const int ux = x + m.horizontalAdvance(text.left(underlineIndex));
      const int uw = m.horizontalAdvance(text.mid(underlineIndex, 1));
      // The shortcut underline is one pixel high, one row below the baseline, and spans the marked
      // character's advance.
      p.fillRect(QRect(ux, y + m.ascent() + 1, uw, 1), Qt::white);
    }
  });
  PaintMask(dc, glyphs, SolidColor(dc, dc->State.TextColor), R2_COPYPEN);
}

} // namespace

// Draws with the cell's top-left at the logical point (X, Y), using the selected font and text
// colour.
BOOL TextOut(HDC DC, int X, int Y, const char* Text, int Length) {
  if (DC == nullptr)
    return 0;
  const int x = DC->DeviceX(X);
  DrawTextLine(DC, x, DC->DeviceY(Y), ShownText(DC, x, Text, Length), -1);
  return 1;
}

// The per-character spacing array is accepted but never read.
BOOL ExtTextOut(HDC DC, int X, int Y, UINT Options, const RECT* Rect, const char* Text, int Length,
                const int*) {
  if (DC == nullptr)
    return 0;
  // The whole state is saved, but only clip and background mode are restored. Those are the only
  // fields this call changes.
  const TDcState saved = DC->State;
  if (Rect != nullptr && (Options & ETO_OPAQUE)) {
    TMask back(MaskBounds(DC, DeviceBox(DC, Rect->left, Rect->top, Rect->right, Rect->bottom)));
    back.FillRect(back.Bounds.left, back.Bounds.top, back.Bounds.right, back.Bounds.bottom);
    PaintMask(DC, back, SolidColor(DC, DC->State.BkColor), R2_COPYPEN);
  }
  // ETO_CLIPPED narrows the clip to Rect for the text only. The clip is put back below.
  if (Rect != nullptr && (Options & ETO_CLIPPED))
    IntersectClipRect(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  // Once the rectangle has been filled opaquely, the text's own background fill would repeat it,
  // so the mode is switched to transparent.
  if (Rect != nullptr && (Options & ETO_OPAQUE))
    DC->State.BkMode = TRANSPARENT;
  const int x = DC->DeviceX(X);
  DrawTextLine(DC, x, DC->DeviceY(Y), ShownText(DC, x, Text, Length), -1);
  DC->State.HasClip = saved.HasClip;
  DC->State.Clip = saved.Clip;
  DC->State.BkMode = saved.BkMode;
  return 1;
}

BOOL GetTextExtentPoint32(HDC DC, const char* Text, int Length, SIZE* Size) {
  if (DC == nullptr || Size == nullptr)
    return 0;
  const QFontMetrics m(FontOf(DC));
  // The measured text is limited to what could fit across the desktop, so a very long string costs
  // no more than a screen width.
  Size->cx = m.horizontalAdvance(
      AnsiToQString(TextBytes(Text, Length, ShowableBytes(SeenExtent().width()))));
  Size->cy = m.ascent() + m.descent();
  return 1;
}

BOOL GetTextMetrics(HDC DC, TEXTMETRIC* Metrics) {
  if (DC == nullptr || Metrics == nullptr)
    return 0;
  const QFont font = FontOf(DC);
  const QFontMetrics m(font);
  Metrics->tmAscent = m.ascent();
  Metrics->tmDescent = m.descent();
  Metrics->tmHeight = m.ascent() + m.descent();
  // Internal leading is the cell height minus the em size, and never below zero.
  Metrics->tmInternalLeading = std::max(0, Metrics->tmHeight - font.pixelSize());
  Metrics->tmExternalLeading = std::max(0, m.leading());
  Metrics->tmAveCharWidth = m.averageCharWidth();
  Metrics->tmMaxCharWidth = m.maxWidth();
  Metrics->tmWeight = DC->State.Font->Log.lfWeight;
  return 1;
}

namespace {

struct TTextLine {
  QString Text;
  int Underline = -1;
};

// '&' marks the next character as the shortcut (underlined); "&&" is one '&'.
TTextLine StripPrefix(const QString& text) {
  TTextLine line;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&')
        line.Underline = static_cast<int>(line.Text.size());
    } else if (text[i] == '&') {
      continue;
    }
    line.Text += text[i];
  }
  return line;
}

// Tabs to the next stop of eight average characters. What lies past the
// room, in pixels, never shows and is not expanded.
QString ExpandTabs(const QString& text, const QFontMetrics& m, long room) {
  const int stop = std::max(1, 8 * m.averageCharWidth());
  const int space = std::max(1, m.horizontalAdvance(' '));
  QString out;
  for (const QChar c : text) {
    if (c != '\t') {
      out += c;
      continue;
    }
    const int width = m.horizontalAdvance(out);
    if (width > room)
      break;
    // The tab pads out to the next multiple of stop, using as many spaces as cover the gap,
    // rounded up. With stop 56 and width 60, next is 112, and the 52 pixels become ceil(52/space)
    // spaces.
    const int next = (width / stop + 1) * stop;
    out += QString((next - width + space - 1) / space, ' ');
  }
  return out;
}

// Greedy breaks at spaces; a word longer than the width keeps a line of its
// own. No more than Most lines.
std::vector<QString> WrapWords(const QString& text, int width, const QFontMetrics& m, size_t most) {
  std::vector<QString> lines;
  QString current;
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n && lines.size() < most) {
    int j = i;
    // Words end only at single spaces, so consecutive spaces give empty words. Empty text gives
    // one empty line.
    while (j < n && text[j] != ' ')
      ++j;
    const QString word = text.mid(i, j - i);
    const QString candidate = current.isEmpty() ? word : current + ' ' + word;
    if (!current.isEmpty() && m.horizontalAdvance(candidate) > width) {
      lines.push_back(current);
      current = word;
    } else {
      current = candidate;
    }
    i = j + 1;
  }
  if (lines.size() < most)
    lines.push_back(current);
  return lines;
}

// How far the lines of a text are laid out: across, in pixels, and down, in
// lines. A line's shortcut marks show nothing: it holds twice the bytes.
struct TTextRoom {
  long Across;
  size_t Lines;
  // Without DT_NOPREFIX a shown character can take two bytes ("&&"), so twice the room plus one
  // byte is read.
  long Reach(UINT format) const { return format & DT_NOPREFIX ? Across : 2 * Across + 1; }
};

// Where the line break at or after start is, the text's size when none is.
size_t BreakAt(std::string_view text, size_t start) {
  const size_t feed = std::min(text.find('\n', start), text.size());
  // A CR counts only before the first LF. For "a\r\nb" from 0, feed is 2 and the CR at 1 wins, so
  // the result is 1.
  return std::min(text.substr(0, feed).find('\r', start), feed);
}

// A text's paragraphs, each ended by CR LF, CR or LF; no more than Most.
std::vector<std::string_view> Paragraphs(std::string_view text, size_t most) {
  std::vector<std::string_view> paragraphs;
  for (size_t start = 0; paragraphs.size() < most;) {
    const size_t end = BreakAt(text, start);
    paragraphs.push_back(text.substr(start, end - start));
    if (end == text.size())
      break;
    // CR LF is taken as one break. "a\r\nb" gives "a" and "b", and "a\n" gives "a" and a final
    // empty paragraph.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return paragraphs;
}

// A text as one line, its line breaks taken out, as far as Most bytes.
std::string Unbroken(std::string_view text, size_t most) {
  std::string line;
  for (size_t start = 0; start < text.size() && line.size() < most;) {
    const std::string_view rest = text.substr(start, most - line.size());
    const size_t end = BreakAt(rest, 0);
    line.append(rest.substr(0, end));
    // Each break byte is skipped. For CR LF the LF is then found at offset 0 of the rest, which
    // adds nothing, so "a\r\nb" becomes "ab".
    start += end + 1;
  }
  return line;
}

// A paragraph to wrap: each word as far as it can show across the room, and
// as many words as fill the lines there is room for.
std::string WrapSource(std::string_view paragraph, const TTextRoom& room, UINT format) {
  const size_t word = ShowableBytes(room.Reach(format));
  // Each line holds at most one cut word plus a space, so this many bytes is enough to fill every
  // line there is room for.
  const size_t most = room.Lines * (word + 1);
  std::string source;
  for (size_t start = 0; start <= paragraph.size() && source.size() < most;) {
    const size_t end = std::min(paragraph.find(' ', start), paragraph.size());
    if (start > 0)
      source += ' ';
    source.append(paragraph.substr(start, std::min(end - start, word)));
    start = end + 1;
  }
  return source;
}

// The lines of a text as DrawText lays them out in Width, as far as the room
// reaches.
std::vector<TTextLine> LaidOutLines(std::string_view text, UINT format, int width,
                                    const QFontMetrics& m, const TTextRoom& room) {
  const bool single = format & DT_SINGLELINE;
  const bool wrap = (format & DT_WORDBREAK) && !single;
  const size_t reach = ShowableBytes(room.Reach(format));
  std::vector<TTextLine> lines;
  // However it was made, a line reaches no further than the room.
  const auto add = [&](QString line, int underline) {
    // Every line is cut to what the room can show across, and an underline index beyond the cut is
    // dropped.
    line.truncate(static_cast<qsizetype>(ShowableBytes(room.Across)));
    lines.push_back(TTextLine{line, underline < line.size() ? underline : -1});
  };
  for (std::string_view bytes :
       single ? std::vector<std::string_view>{text} : Paragraphs(text, room.Lines)) {
    if (lines.size() >= room.Lines)
      break;
    // A single line joins all the text with its breaks removed. Wrapping cuts each word and the
    // number of words. Otherwise each paragraph is one line, cut to the reach.
    const std::string source = single ? Unbroken(bytes, reach)
                               : wrap ? WrapSource(bytes, room, format)
                                      : std::string(bytes.substr(0, reach));
    QString p = AnsiToQString(source);
    // Without DT_EXPANDTABS, each tab becomes one space.
    p = (format & DT_EXPANDTABS) ? ExpandTabs(p, m, room.Across) : p.replace('\t', ' ');
    const size_t most = room.Lines - lines.size();
    // Shortcut marks are taken out before measuring.
    if (format & DT_NOPREFIX) {
      for (const QString& l : wrap ? WrapWords(p, width, m, most) : std::vector<QString>{p})
        add(l, -1);
      continue;
    }
    const TTextLine stripped = StripPrefix(p);
    if (!wrap) {
      add(stripped.Text, stripped.Underline);
      continue;
    }
    int offset = 0;
    // Each wrapped line is found again in the stripped text, starting where the previous one
    // ended. The shortcut's index can then be moved onto the line that holds it.
    for (const QString& l : WrapWords(stripped.Text, width, m, most)) {
      const int start = static_cast<int>(stripped.Text.indexOf(l, offset));
      const int u = stripped.Underline - start;
      add(l, u >= 0 && u < l.size() ? u : -1);
      offset = start + static_cast<int>(l.size());
    }
  }
  return lines;
}

} // namespace

// Lays out the text with LaidOutLines. With DT_CALCRECT, Rect is only resized to the widest line
// and the total height. Otherwise the lines are drawn one under another, aligned left, centred or
// right, clipped to Rect unless DT_NOCLIP, and the clip is restored afterwards.
int DrawText(HDC DC, const char* Text, int Length, RECT* Rect, UINT Format) {
  if (DC == nullptr || Rect == nullptr)
    return 0;
  const QFontMetrics m(FontOf(DC));
  const int lineHeight = std::max(1, m.ascent() + m.descent());
  const int width = Rect->right - Rect->left;
  // Measured, a text reaches as far as the desktop; drawn, as far as the
  // drawing area.
  const QSize seen = SeenExtent();
  const long down = Format & DT_CALCRECT
                        ? seen.height()
                        : RectsBounds(DC->DrawArea()).bottom - DC->DeviceY(Rect->top);
  // Across is at least the desktop width. Down allows one line more than fits: with 100 pixels
  // down and 16-pixel lines, 100/16 + 1 = 7 lines are laid out.
  const TTextRoom room{std::max<long>(seen.width(), width),
                       static_cast<size_t>(std::max(0L, down) / lineHeight + 1)};
  const std::string_view text = TextBytes(Text, Length, std::string_view::npos);
  const std::vector<TTextLine> lines = LaidOutLines(text, Format, width, m, room);
  int widest = 0;
  for (const TTextLine& l : lines)
    widest = std::max(widest, m.horizontalAdvance(l.Text));
  const int total = lineHeight * static_cast<int>(lines.size());
  if (Format & DT_CALCRECT) {
    Rect->right = Rect->left + widest;
    Rect->bottom = Rect->top + total;
    return total;
  }
  int top = Rect->top;
  // Vertical centring and bottom alignment apply only to single-line text.
  if (Format & DT_SINGLELINE) {
    if (Format & DT_VCENTER)
      top = Rect->top + (Rect->bottom - Rect->top - lineHeight) / 2;
    else if (Format & DT_BOTTOM)
      top = Rect->bottom - lineHeight;
  }
  const TDcState saved = DC->State;
  if (!(Format & DT_NOCLIP))
    IntersectClipRect(DC, Rect->left, Rect->top, Rect->right, Rect->bottom);
  int y = top;
  for (const TTextLine& l : lines) {
    const int w = m.horizontalAdvance(l.Text);
    int x = Rect->left;
    if (Format & DT_CENTER)
      x = Rect->left + (width - w) / 2;
    else if (Format & DT_RIGHT)
      x = Rect->right - w;
    DrawTextLine(DC, DC->DeviceX(x), DC->DeviceY(y), l.Text, l.Underline);
    y += lineHeight;
  }
  DC->State.HasClip = saved.HasClip;
  DC->State.Clip = saved.Clip;
  // For a vertically placed single line, the return value is the distance from Rect's top to the
  // bottom of that line. Otherwise it is the height of all the lines.
  return (Format & (DT_VCENTER | DT_BOTTOM)) && (Format & DT_SINGLELINE)
             ? top - Rect->top + lineHeight
             : total;
}

// Builds the font fresh, bypassing the cache, and reports the family and size QFont settled on.
TGfxFontSpec GfxFontSpec(const LOGFONT& Font) {
  const QFont font = MakeQFont(Font);
  TGfxFontSpec spec;
  spec.Family = QStringToAnsi(font.family());
  spec.PixelSize = font.pixelSize();
  spec.Bold = font.bold();
  spec.Italic = font.italic();
  spec.Underline = font.underline();
  spec.StrikeOut = font.strikeOut();
  return spec;
}

// ---------------------------------------------------------------------------
// Regions

namespace {

// Combining with an empty list puts the rectangles into QRegion's form, which clamps coordinates,
// merges overlaps and drops empty rectangles.
HRGN NewRegion(std::vector<RECT> rects) {
  auto* r = new TRegionObject;
  r->Rects = RectsCombine(rects, {}, RGN_OR);
  return r;
}

RECT Normalized(int l, int t, int r, int b) {
  return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Pixel rows of an ellipse inscribed in b (pixel centres inside the curve),
// or of a rounded rectangle whose corners are quarter ellipses of rx, ry.
std::vector<RECT> RoundedRows(const RECT& b, double rx, double ry) {
  std::vector<RECT> rows;
  // Rows whose centres lie above top or below bottom fall in the curved parts. Rows between them
  // are full width.
  const double top = b.top + ry, bottom = b.bottom - ry;
  for (int y = b.top; y < b.bottom; ++y) {
    const double yc = y + 0.5;
    double inset = 0;
    if (ry > 0 && (yc < top || yc > bottom)) {
      const double d = yc < top ? top - yc : yc - bottom;
      // From the ellipse equation, the row's half-width is rx*sqrt(1 - (d/ry)^2), so its inset
      // from each side is rx minus that. Rows with v < 0 lie outside the curve and are skipped.
      const double v = 1.0 - (d / ry) * (d / ry);
      if (v < 0)
        continue;
      inset = rx - rx * std::sqrt(v);
    }
    // A pixel is kept when its centre lies within the insets. For box 0..10 with no inset, x0 =
    // ceil(-0.5) = 0 and x1 = floor(9.5) + 1 = 10.
    const int x0 = static_cast<int>(std::ceil(b.left + inset - 0.5));
    const int x1 = static_cast<int>(std::floor(b.right - inset - 0.5)) + 1;
    if (x1 > x0)
      rows.push_back(RECT{x0, y, x1, y + 1});
  }
  return rows;
}

} // namespace

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  return NewRegion({Normalized(Left, Top, Right, Bottom)});
}

HRGN CreateRectRgnIndirect(const RECT* Rect) {
  return Rect != nullptr ? CreateRectRgn(Rect->left, Rect->top, Rect->right, Rect->bottom)
                         : nullptr;
}

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
  const RECT b = Normalized(Left, Top, Right, Bottom);
  return NewRegion(RoundedRows(b, (b.right - b.left) / 2.0, (b.bottom - b.top) / 2.0));
}

HRGN CreateRoundRectRgn(int Left, int Top, int Right, int Bottom, int Width, int Height) {
  const RECT b = Normalized(Left, Top, Right, Bottom);
  // Corner radii are half the given sizes, limited to half the box, so Width larger than the box
  // gives an ellipse.
  const double rx = std::min(std::abs(Width) / 2.0, (b.right - b.left) / 2.0);
  const double ry = std::min(std::abs(Height) / 2.0, (b.bottom - b.top) / 2.0);
  return NewRegion(RoundedRows(b, rx, ry));
}

// Points are used as given. WINDING selects non-zero filling, and any other mode selects odd-even.
// Fewer than three points give no region.
HRGN CreatePolygonRgn(const POINT* Points, int Count, int FillMode) {
  if (Points == nullptr || Count < 3)
    return nullptr;
  QPolygon polygon;
  for (int i = 0; i < Count; ++i)
    polygon << QPoint(Points[i].x, Points[i].y);
  auto* r = new TRegionObject;
  r->Rects = FromQRegion(QRegion(polygon, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
  return r;
}

// Dest may be Src1 or Src2, because the result is built in a new vector before it replaces Dest's
// list. Only RGN_COPY may be given without Src2.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
  if (Dest == nullptr || Src1 == nullptr || Mode < RGN_AND || Mode > RGN_COPY)
    return ERROR;
  if (Mode == RGN_COPY) {
    Dest->Rects = Src1->Rects;
  } else {
    if (Src2 == nullptr)
      return ERROR;
    Dest->Rects = RectsCombine(Src1->Rects, Src2->Rects, Mode);
  }
  return RegionKind(Dest->Rects);
}

int OffsetRgn(HRGN Region, int DX, int DY) {
  if (Region == nullptr)
    return ERROR;
  // Rectangles are moved in place without clamping, and the list stays in its banded form.
  for (RECT& r : Region->Rects)
    OffsetRect(&r, DX, DY);
  return RegionKind(Region->Rects);
}

BOOL PtInRegion(HRGN Region, int X, int Y) {
  if (Region == nullptr)
    return 0;
  const POINT p{X, Y};
  return std::any_of(Region->Rects.begin(), Region->Rects.end(),
                     [&](const RECT& r) { return PtInRect(&r, p); });
}

BOOL RectInRegion(HRGN Region, const RECT* Rect) {
  if (Region == nullptr || Rect == nullptr)
    return 0;
  return !RectsCombine(Region->Rects, {*Rect}, RGN_AND).empty();
}

// Rectangle lists are compared entry by entry in order. Regions covering the same area through
// different lists compare unequal.
BOOL EqualRgn(HRGN A, HRGN B) {
  if (A == nullptr || B == nullptr || A->Rects.size() != B->Rects.size())
    return 0;
  for (size_t i = 0; i < A->Rects.size(); ++i)
    if (!EqualRect(&A->Rects[i], &B->Rects[i]))
      return 0;
  return 1;
}

int GetRgnBox(HRGN Region, RECT* Rect) {
  if (Region == nullptr || Rect == nullptr)
    return ERROR;
  *Rect = RectsBounds(Region->Rects);
  return RegionKind(Region->Rects);
}

BOOL SetRectRgn(HRGN Region, int Left, int Top, int Right, int Bottom) {
  if (Region == nullptr)
    return 0;
  const RECT r = Normalized(Left, Top, Right, Bottom);
  // An empty rectangle leaves the region with no rectangles at all.
  Region->Rects = IsRectEmpty(&r) ? std::vector<RECT>{} : std::vector<RECT>{r};
  return 1;
}

DWORD GetRegionData(HRGN Region, DWORD Size, RGNDATA* Data) {
  if (Region == nullptr)
    return 0;
  const DWORD count = static_cast<DWORD>(Region->Rects.size());
  // The header is followed directly by the rectangles. A null buffer, or one too small, only
  // returns the size needed.
  const DWORD needed = sizeof(RGNDATAHEADER) + count * sizeof(RECT);
  if (Data == nullptr || Size < needed)
    return needed;
  RGNDATAHEADER header;
  header.dwSize = sizeof(RGNDATAHEADER);
  header.iType = RDH_RECTANGLES;
  header.nCount = count;
  header.nRgnSize = count * sizeof(RECT);
  header.rcBound = RectsBounds(Region->Rects);
  std::memcpy(static_cast<void*>(Data), &header, sizeof header);
  if (count != 0)
    std::memcpy(Data->Buffer, Region->Rects.data(), count * sizeof(RECT));
  return needed;
}

HRGN ExtCreateRegion(const void* Transform, DWORD Size, const RGNDATA* Data) {
  if (Transform != nullptr || Data == nullptr || Size < sizeof(RGNDATAHEADER))
    return nullptr;
  RGNDATAHEADER header;
  std::memcpy(&header, static_cast<const void*>(Data), sizeof header);
  if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES)
    return nullptr;
  // The count is checked against the bytes actually given before anything is copied. Only regions
  // with no transform are accepted.
  if (header.nCount > (Size - sizeof(RGNDATAHEADER)) / sizeof(RECT))
    return nullptr;
  std::vector<RECT> rects(header.nCount);
  if (header.nCount != 0)
    std::memcpy(rects.data(), Data->Buffer, header.nCount * sizeof(RECT));
  return NewRegion(std::move(rects));
}

namespace {

std::vector<RECT> DeviceRects(const TDeviceContext* dc, const std::vector<RECT>& rects) {
  // The offset between logical and device coordinates is read at the origin and added to every
  // rectangle.
  const int dx = dc->DeviceX(0), dy = dc->DeviceY(0);
  std::vector<RECT> out = rects;
  for (RECT& r : out)
    OffsetRect(&r, dx, dy);
  return out;
}

} // namespace

BOOL FillRgn(HDC DC, HRGN Region, HBRUSH Brush) {
  if (DC == nullptr || Region == nullptr || Brush == nullptr)
    return 0;
  FillDeviceRects(DC, DeviceRects(DC, Region->Rects), Brush);
  return 1;
}

BOOL FrameRgn(HDC DC, HRGN Region, HBRUSH Brush, int Width, int Height) {
  if (DC == nullptr || Region == nullptr || Brush == nullptr || Width < 0 || Height < 0)
    return 0;
  // The frame is what the region loses when shrunk by Width and Height.
  std::vector<RECT> inner = Region->Rects;
  // A point stays in inner only if the region also holds it when shifted by Width and Height in
  // each of the four directions. For a 0..10 square with Width 2, inner becomes 2..8 across.
  for (const auto& [dx, dy] : {std::pair{Width, 0}, {-Width, 0}, {0, Height}, {0, -Height}}) {
    std::vector<RECT> shifted = Region->Rects;
    for (RECT& r : shifted)
      OffsetRect(&r, dx, dy);
    inner = RectsCombine(inner, shifted, RGN_AND);
  }
  FillDeviceRects(DC, DeviceRects(DC, RectsCombine(Region->Rects, inner, RGN_DIFF)), Brush);
  return 1;
}

BOOL PaintRgn(HDC DC, HRGN Region) {
  // Fills with whatever brush the context has selected. A null brush makes FillRgn fail.
  return DC != nullptr && FillRgn(DC, Region, DC->State.Brush);
}

BOOL InvertRgn(HDC DC, HRGN Region) {
  if (DC == nullptr || Region == nullptr)
    return 0;
  FillDeviceRects(DC, DeviceRects(DC, Region->Rects), DC->State.Brush, DSTINVERT);
  return 1;
}

std::vector<RECT> GfxRegionRects(HRGN Region) {
  // Returns a copy of the list, so later changes to the region do not reach the caller.
  return Region != nullptr ? Region->Rects : std::vector<RECT>{};
}
