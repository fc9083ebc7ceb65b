// A frame's renderings (bitmap, transparency mask, palette), its drawing,
// its assignment from and to other pictures, and the crop and merge steps of
// optimization.
#include "gif/Gifimage.h"
#include "platform/gfx/GdiObjects.h"

#include <algorithm>
#include <cstring>

namespace {

// Text shown with the progress reports while a frame's bitmap is built; sConverting goes with the
// reports while pixels are read from a bitmap.
const char* const sRendering = "Rendering...";
const char* const sConverting = "Converting...";

// The destination stays where the mask bit is set, the source is copied
// where it is clear.
constexpr DWORD MaskedCopy = MAKEROP4(0x00AA0029, SRCCOPY);

// Bytes per row of a 1-bit mask, padded to an even count as CreateBitmap expects rows to be: width
// 17 gives (17+15)/16*2 = 4 bytes, width 1 gives 2.
int MaskRowBytes(int Width) {
  return (Width + 15) / 16 * 2;
}

// The leftmost pixel is the byte's top bit: x 10 sets 0x80 >> 2 = 0x20 in byte 1 of the row.
void SetMaskBit(std::vector<uint8_t>& Bits, int Row, int Width, int X) {
  Bits[static_cast<size_t>(Row * MaskRowBytes(Width) + X / 8)] |=
      static_cast<uint8_t>(0x80 >> (X % 8));
}

} // namespace

// Only the ending report carries the image's palette-modified flag; Percent is cut to a byte.
void TGIFSubImage::Rendering(TProgressStage Stage, int Percent) {
  image->Progress(image, Stage, static_cast<uint8_t>(Percent),
                  Stage == psEnding && image->PaletteModified, TRect{}, sRendering);
}

// ---------------------------------------------------------------------------
// Palette, bitmap and mask

HPALETTE TGIFSubImage::GetPalette() {
  // Preference order: the bitmap's own palette, then the palette this frame already made, then the
  // web palette when dithering, then an export of the local colour map; a frame without a local
  // map uses the image's palette.
  if (bitmap && bitmap->GetPalette() != nullptr)
    return bitmap->GetPalette();
  if (palette != nullptr)
    return palette;
  if (image->DoDither()) {
    palette = WebPalette();
    return palette;
  }
  if (colorMap->Count() == 0)
    return image->GetPalette();
  palette = colorMap->ExportPalette();
  return palette;
}

// The frame owns the handle in palette and deletes the old one; passing the current handle returns
// early so it is not deleted under itself.
void TGIFSubImage::SetPalette(HPALETTE Value) {
  if (Value == palette)
    return;
  if (palette != nullptr)
    DeleteObject(palette);
  palette = Value;
  // A bitmap made with another palette is dropped so the next GetBitmap renders with the new one.
  if (!bitmap || bitmap->GetPalette() == Value)
    return;
  bitmap.reset();
  image->PaletteModified = true;
  image->Changed(this);
}

// True renders the bitmap now, false releases it.
void TGIFSubImage::SetHasBitmap(bool Value) {
  if (Value)
    GetBitmap();
  else
    FreeBitmap();
}

void TGIFSubImage::NewBitmap() {
  bitmap = std::make_unique<TBitmap>();
}

void TGIFSubImage::FreeMask() {
  if (mask != nullptr)
    DeleteObject(mask);
  mask = nullptr;
  // Marks the mask to be made again with the next bitmap, since masks are made only by the bitmap
  // builders.
  maskStale = true;
}

bool TGIFSubImage::HasMask() {
  // A stale mask of a transparent frame can only be made by rendering again, so the current bitmap
  // is dropped; callers must fetch the bitmap again afterwards.
  if (maskStale && transparent) {
    FreeBitmap();
    GetBitmap();
  }
  return mask != nullptr;
}

TBitmap* TGIFSubImage::GetBitmap() {
  // Rendered lazily and kept; an empty frame has none.
  if (bitmap || Empty())
    return bitmap.get();
  Rendering(psStarting, 0);
  try {
    bitmap = image->DoDither() ? DitheredBitmap() : DirectBitmap();
  } catch (...) {
    // The ending report still goes out on failure, so listeners that saw the start see an end.
    Rendering(psEnding, 0);
    throw;
  }
  Rendering(psEnding, 100);
  if (image->PaletteModified)
    image->Changed(this);
  return bitmap.get();
}

// Samples the frame's pixels nearest-neighbour onto AWidth by AHeight: with width 4 and AWidth 8,
// x 5 reads column 5*4/8 = 2. Set bits mark transparent pixels. Null without a control extension
// or when no pixel is transparent; the caller deletes any returned handle.
HBITMAP TGIFSubImage::MakeMask(int AWidth, int AHeight) const {
  if (gce == nullptr)
    return nullptr;
  const uint8_t index = gce->TransparentColorIndex();
  std::vector<uint8_t> bits(static_cast<size_t>(MaskRowBytes(AWidth) * AHeight), 0);
  bool any = false;
  for (int y = 0; y < AHeight; ++y) {
    const uint8_t* row = data.data() + static_cast<size_t>(y * height / AHeight) * width;
    for (int x = 0; x < AWidth; ++x)
      if (row[x * width / AWidth] == index) {
        SetMaskBit(bits, y, AWidth, x);
        any = true;
      }
  }
  return any ? CreateBitmap(AWidth, AHeight, 1, 1, bits.data()) : nullptr;
}

// A big frame gets its real format only once its image is made, so that no
// full-depth device bitmap of that size is made on the way.
std::unique_ptr<TBitmap> TGIFSubImage::NewFrameBitmap() const {
  auto result = std::make_unique<TBitmap>();
  // The product is taken in 64 bits because two 16-bit sides can overflow int; 1000 by 600 gives
  // 600000 and starts as 1 bit.
  if (static_cast<int64_t>(width) * height > 500000)
    result->SetPixelFormat(pf1bit);
  return result;
}

// Copies the palette indices row by row into an 8-bit DIB with the frame's palette, reporting
// progress every 32 rows.
std::unique_ptr<TBitmap> TGIFSubImage::DirectBitmap() {
  std::unique_ptr<TBitmap> result = NewFrameBitmap();
  TDIBWriter writer(result.get(), pf8bit, width, height, GetPalette());
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0)
      Rendering(psRunning, y * 100 / height);
    std::memcpy(writer.GetScanline(y), GetScanline(y), width);
  }
  writer.UpdateBitmap();
  // The flag goes only with a mask made: a failed one is tried again.
  if (maskStale && transparent && mask == nullptr) {
    mask = MakeMask(width, height);
    maskStale = false;
  }
  return result;
}

// Renders through Floyd-Steinberg into the web palette; when a mask is due, transparent pixels are
// marked in it instead of dithered.
std::unique_ptr<TBitmap> TGIFSubImage::DitheredBitmap() {
  std::unique_ptr<TBitmap> result = NewFrameBitmap();
  TDIBWriter writer(result.get(), pf8bit, width, height, GetPalette());
  const bool masking = maskStale && transparent && mask == nullptr && gce != nullptr;
  const int transparentIndex = gce != nullptr ? gce->TransparentColorIndex() : -1;
  uint8_t fill = 0;
  std::vector<uint8_t> bits;
  if (masking) {
    bits.assign(static_cast<size_t>(MaskRowBytes(width) * height), 0);
    const TColor c = ActiveColorMap()->GetColor(transparentIndex);
    // level scales a 0–255 channel by Scale/51 with rounding: 255 with Scale 6 gives (1530+25)/51
    // = 30.
    auto level = [](int Value, int Scale) { return (Scale * Value + 25) / 51; };
    // Hidden under the mask; kept inside the web palette's 216 entries.
    fill = static_cast<uint8_t>(std::min(215, level(c & 0xFF, 36) + level((c >> 8) & 0xFF, 6) +
                                                  level((c >> 16) & 0xFF, 1) + 1));
  }
  TNetscapeColorLookup lookup;
  TFloydSteinbergDitherer engine(width, &lookup);
  const TGIFColorMap* map = ActiveColorMap();
  bool any = false;
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0)
      Rendering(psRunning, y * 100 / height);
    auto* out = static_cast<uint8_t*>(writer.GetScanline(y));
    // Prefilled so pixels under the mask get a defined index.
    if (masking)
      std::memset(out, fill, width);
    const uint8_t* in = GetScanline(y);
    for (int i = 0; i < width; ++i) {
      // The column comes from the ditherer rather than from i, so the order of columns in a row is
      // the ditherer's.
      const int x = engine.Column();
      if (masking && in[x] == transparentIndex) {
        engine.Skip();
        SetMaskBit(bits, y, width, x);
        any = true;
        continue;
      }
      // An index past the active map's entries is dithered as a default colour instead of reading
      // outside the map.
      const TGIFColor& c = map->Count() > in[x] ? map->Data(in[x]) : TGIFColor{};
      uint8_t r, g, b;
      out[x] = static_cast<uint8_t>(engine.Dither(c.Red, c.Green, c.Blue, r, g, b));
    }
    engine.NextLine();
  }
  writer.UpdateBitmap();
  // A mask is made only when some pixel was transparent; otherwise mask stays null.
  if (any)
    mask = CreateBitmap(width, height, 1, 1, bits.data());
  // Only a bitmap and mask made take the flag away; after a failure of
  // either the next bitmap masks again.
  if (masking)
    maskStale = false;
  return result;
}

// ---------------------------------------------------------------------------
// Drawing

TRect TGIFSubImage::ScaleRect(const TRect& Rect) const {
  // Maps the frame's place on the logical screen proportionally onto Rect; image 100 wide, frame
  // at left 50 and 25 wide, Rect 0–200 gives 100–150. The max guards a zero-sized image.
  const int w = std::max(1, image->Width());
  const int h = std::max(1, image->Height());
  return TRect{Rect.Left + MulDiv(left, Rect.Width(), w), Rect.Top + MulDiv(top, Rect.Height(), h),
               Rect.Left + MulDiv(left + width, Rect.Width(), w),
               Rect.Top + MulDiv(top + height, Rect.Height(), h)};
}

void TGIFSubImage::Draw(TCanvas* Canvas, const TRect& Rect, bool DrawTransparent, bool DrawTile) {
  // Tiles are drawn at natural size, so their rectangle is not scaled.
  StretchDraw(Canvas, DrawTile ? Rect : ScaleRect(Rect), DrawTransparent, DrawTile);
}

void TGIFSubImage::StretchDraw(TCanvas* Canvas, const TRect& Rect, bool DrawTransparent,
                               bool DrawTile) {
  // Repeats the frame every logical-screen width and height, offset by the frame's position,
  // clipped to Rect; SaveDC and RestoreDC put the clip region back.
  if (DrawTile) {
    const int stepX = std::max(1, image->Width());
    const int stepY = std::max(1, image->Height());
    HDC dc = Canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    for (int y = Rect.Top; y < Rect.Bottom; y += stepY)
      for (int x = Rect.Left; x < Rect.Right; x += stepX)
        StretchDraw(Canvas, TRect{x + left, y + top, x + left + width, y + top + height},
                    DrawTransparent, false);
    RestoreDC(dc, saved);
    return;
  }
  TBitmap* frameBitmap = GetBitmap();
  const int w = Rect.Width();
  const int h = Rect.Height();
  // Nothing is drawn for an empty frame or a rectangle without area.
  if (frameBitmap == nullptr || w <= 0 || h <= 0)
    return;
  if (!DrawTransparent || !transparent || !HasMask()) {
    Canvas->StretchDraw(Rect, frameBitmap);
    return;
  }
  frameBitmap = GetBitmap(); // HasMask may have rebuilt it
  // MaskBlt does not stretch, so at natural size the frame's mask is used; otherwise the bitmap is
  // stretched into a 24-bit copy and a mask is sampled at the target size.
  if (w == width && h == height) {
    MaskBlt(Canvas->Handle(), Rect.Left, Rect.Top, w, h, frameBitmap->Canvas()->Handle(), 0, 0,
            mask, 0, 0, MaskedCopy);
    return;
  }
  TBitmap scaled;
  scaled.SetPixelFormat(pf24bit);
  scaled.SetSize(w, h);
  scaled.Canvas()->StretchDraw(TRect{0, 0, w, h}, frameBitmap);
  HBITMAP scaledMask = MakeMask(w, h);
  MaskBlt(Canvas->Handle(), Rect.Left, Rect.Top, w, h, scaled.Canvas()->Handle(), 0, 0, scaledMask,
          0, 0, MaskedCopy);
  // The scaled mask belongs to this call and is deleted here.
  if (scaledMask != nullptr)
    DeleteObject(scaledMask);
}

// ---------------------------------------------------------------------------
// Assignment

void TGIFSubImage::AssignTo(TPersistent* Dest) const {
  // A bitmap target gets the rendered frame, rendered first if needed; other targets go to the
  // base class.
  if (auto* target = dynamic_cast<TBitmap*>(Dest)) {
    target->Assign(const_cast<TGIFSubImage*>(this)->GetBitmap());
    return;
  }
  TGIFItem::AssignTo(Dest);
}

// Self-assignment returns before Clear would wipe the source. A picture is unwrapped to its
// graphic and assigned again; a graphic that is not a bitmap is first drawn into a 24-bit bitmap.
void TGIFSubImage::Assign(const TPersistent* Source) {
  if (Source == this)
    return;
  if (Source == nullptr) {
    Clear();
  } else if (const auto* frame = dynamic_cast<const TGIFSubImage*>(Source)) {
    AssignFrame(frame);
  } else if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
    Assign(picture->Graphic());
  } else if (const auto* source = dynamic_cast<const TBitmap*>(Source)) {
    AssignBitmap(const_cast<TBitmap*>(source));
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    TBitmap drawn;
    drawn.SetPixelFormat(pf24bit);
    drawn.SetSize(graphic->Width(), graphic->Height());
    drawn.Canvas()->Draw(0, 0, const_cast<TGraphic*>(graphic));
    AssignBitmap(&drawn);
  } else {
    TGIFItem::Assign(Source);
  }
}

void TGIFSubImage::AssignFrame(const TGIFSubImage* Source) {
  Clear();
  if (Source->Empty())
    return;
  left = Source->left;
  top = Source->top;
  width = Source->width;
  height = Source->height;
  Packed = Source->Packed;
  data = Source->data;
  colorMap->Assign(Source->colorMap.get());
  for (int i = 0; i < Source->extensions->GetCount(); ++i) {
    TGIFExtension* from = Source->extensions->Extensions(i);
    // Each extension is copied as a new object of its own class, owned by this frame, through a
    // save and load round trip.
    std::unique_ptr<TGIFExtension> copy(from->ClassInfo()->Create(this));
    TMemoryStream buffer;
    from->SaveToStream(&buffer);
    buffer.SetPosition(0);
    copy->LoadFromStream(&buffer);
    extensions->Add(copy.release());
  }
  // The bitmap is rendered again only when the source had one.
  if (Source->HasBitmap())
    GetBitmap();
}

void TGIFSubImage::AssignBitmap(TBitmap* Source) {
  Clear();
  DoSetBounds(0, 0, Source->Width(), Source->Height());
  const TPixelFormat format = Source->PixelFormat();
  std::unique_ptr<TBitmap> cached;
  // Bitmaps deeper than 8 bits are reduced to a palette with the image's reduction settings;
  // indexed ones are copied as they are.
  if (format != pf1bit && format != pf4bit && format != pf8bit) {
    cached = ReduceColors(Source, image->ColorReduction, image->DitherMode, image->ReductionBits(),
                          nullptr);
  } else {
    cached = std::make_unique<TBitmap>();
    cached->Assign(Source);
  }
  ReadPixelsFrom(cached.get());
  // The reduced copy becomes the frame's bitmap, so it need not be rendered again.
  bitmap = std::move(cached);
  if (!Source->Transparent())
    return;
  HBITMAP sourceMask = Source->MaskHandle();
  std::vector<bool> marked(data.size(), false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      marked[static_cast<size_t>(y) * width + x] = sourceMask->Raw(x, y) != 0;
  TransparencyFromMask(marked);
}

// Fills the frame's index rows from Source: indexed formats import its palette and unpack indices,
// other formats are read as 24-bit colours and each colour is added to the local map once.
void TGIFSubImage::ReadPixelsFrom(TBitmap* Source) {
  image->Progress(image, psStarting, 0, false, TRect{}, sConverting);
  const TPixelFormat format = Source->PixelFormat();
  const bool indexed = format == pf1bit || format == pf4bit || format == pf8bit;
  if (indexed) {
    if (HPALETTE sourcePalette = Source->GetPalette())
      colorMap->ImportPalette(sourcePalette);
  }
  // Any other format is read as colours, from a copy of its own.
  std::unique_ptr<TBitmap> trueColor;
  if (!indexed) {
    trueColor = std::make_unique<TBitmap>();
    trueColor->Assign(Source);
  }
  TDIBReader rows(indexed ? Source : trueColor.get(), indexed ? format : pf24bit);
  for (int y = 0; y < height; ++y) {
    if (y % 32 == 0)
      image->Progress(image, psRunning, static_cast<uint8_t>(y * 100 / height), false, TRect{},
                      sConverting);
    uint8_t* out = GetScanline(y);
    if (trueColor) {
      const auto* in = static_cast<const uint8_t*>(rows.GetScanline(y));
      for (int x = 0; x < width; ++x, in += 3)
        out[x] = static_cast<uint8_t>(
            colorMap->AddUnique(static_cast<TColor>(in[2] | (in[1] << 8) | (in[0] << 16))));
      continue;
    }
    const auto* in = static_cast<const uint8_t*>(rows.GetScanline(y));
    for (int x = 0; x < width; ++x) {
      if (format == pf8bit)
        out[x] = in[x];
      else if (format == pf4bit)
        out[x] = static_cast<uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
      else
        out[x] = static_cast<uint8_t>((in[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  image->Progress(image, psEnding, 100, false, TRect{}, sConverting);
}

void TGIFSubImage::TransparencyFromMask(const std::vector<bool>& Marked) {
  // A new entry needs room, so a map with 1 to 255 entries is required.
  if (colorMap->Count() < 1 || colorMap->Count() > 255)
    return;
  const int index = colorMap->Add(0x000000);
  bool any = false;
  for (size_t i = 0; i < data.size(); ++i)
    if (Marked[i]) {
      data[i] = static_cast<uint8_t>(index);
      any = true;
    }
  if (!any) {
    // No marked pixel: the added entry is removed again and the frame stays opaque.
    colorMap->Delete(index);
    return;
  }
  auto* control = new TGIFGraphicControlExtension(this);
  extensions->Add(control);
  control->SetTransparentColorIndex(index);
  control->SetTransparent(true);
  // Bitmap and mask are dropped so the next render shows the transparency.
  FreeBitmap();
  FreeMask();
}

// ---------------------------------------------------------------------------
// Crop and merge

void TGIFSubImage::Crop() {
  // Cuts away the fully transparent border: columns first over all rows, then rows over only the
  // kept columns.
  if (Empty() || !transparent || gce == nullptr)
    return;
  const uint8_t index = gce->TransparentColorIndex();
  auto column = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (data[static_cast<size_t>(y) * width + x] != index)
        return false;
    return true;
  };
  auto row = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (data[static_cast<size_t>(y) * width + x] != index)
        return false;
    return true;
  };
  int x0 = 0;
  int x1 = width;
  while (x0 < x1 && column(x0, 0, height))
    ++x0;
  while (x1 > x0 && column(x1 - 1, 0, height))
    --x1;
  int y0 = 0;
  int y1 = height;
  while (y0 < y1 && row(y0, x0, x1))
    ++y0;
  while (y1 > y0 && row(y1 - 1, x0, x1))
    --y1;
  // A frame that is transparent everywhere is cleared.
  if (x0 == x1 || y0 == y1) {
    Clear();
    return;
  }
  if (x0 == 0 && y0 == 0 && x1 == width && y1 == height)
    return;
  std::vector<uint8_t> cut;
  for (int y = y0; y < y1; ++y)
    cut.insert(cut.end(), data.begin() + static_cast<ptrdiff_t>(y) * width + x0,
               data.begin() + static_cast<ptrdiff_t>(y) * width + x1);
  data = std::move(cut);
  // Width 10 with columns 0, 1 and 9 transparent gives x0 2 and x1 9: left grows by 2, width
  // becomes 7.
  left = static_cast<uint16_t>(left + x0);
  top = static_cast<uint16_t>(top + y0);
  width = static_cast<uint16_t>(x1 - x0);
  height = static_cast<uint16_t>(y1 - y0);
  FreeBitmap();
  FreeMask();
}

// Makes transparent each pixel showing the same colour as the previous frame at that screen point,
// so only changes stay.
void TGIFSubImage::Merge(TGIFSubImage* Previous) {
  if (Previous == nullptr || Empty() || Previous->Empty())
    return;
  // A previous frame disposed to background or to the frame before it is not underneath this one,
  // so nothing is merged.
  if (const TGIFGraphicControlExtension* before = Previous->gce)
    if (before->Disposal() == dmBackground || before->Disposal() == dmPrevious)
      return;
  const TRect mine = BoundsRect();
  const TRect theirs = Previous->BoundsRect();
  const TRect overlap{std::max(mine.Left, theirs.Left), std::max(mine.Top, theirs.Top),
                      std::min(mine.Right, theirs.Right), std::min(mine.Bottom, theirs.Bottom)};
  if (overlap.Left >= overlap.Right || overlap.Top >= overlap.Bottom)
    return;
  const bool wasTransparent = transparent && gce != nullptr;
  // An opaque frame needs a free entry in its active map for the new transparent index.
  if (!wasTransparent) {
    const bool local = colorMap->Count() > 0;
    if (local ? colorMap->Count() >= 256
              : image->GlobalColorMap()->Count() == 0 || image->GlobalColorMap()->Count() >= 256)
      return;
  }
  int index = wasTransparent ? gce->TransparentColorIndex() : -1;
  // A local map gets a new entry; a frame using the global map reuses another global-map frame's
  // transparent index before growing the global map.
  auto takeIndex = [&] {
    if (colorMap->Count() > 0)
      return colorMap->Add(0x000000);
    for (int i = 0; i < image->Images()->GetCount(); ++i) {
      const TGIFSubImage* other = image->Images()->SubImages(i);
      if (other != this && other->transparent && other->gce != nullptr &&
          other->colorMap->Count() == 0)
        return static_cast<int>(other->gce->TransparentColorIndex());
    }
    return image->GlobalColorMap()->Add(0x000000);
  };
  const TGIFColorMap* myMap = ActiveColorMap();
  const TGIFColorMap* theirMap = Previous->ActiveColorMap();
  const bool theyAreTransparent = Previous->transparent && Previous->gce != nullptr;
  bool replaced = false;
  // Coordinates run on the logical screen; each frame's own left and top turn them into its pixel
  // offsets.
  for (int y = overlap.Top; y < overlap.Bottom; ++y)
    for (int x = overlap.Left; x < overlap.Right; ++x) {
      uint8_t& pixel = data[static_cast<size_t>(y - top) * width + (x - left)];
      const uint8_t other =
          Previous->data[static_cast<size_t>(y - Previous->top) * Previous->width +
                         (x - Previous->left)];
      // Pixels already transparent here, and the previous frame's transparent pixels, which show
      // nothing, are skipped.
      if (index >= 0 && pixel == index)
        continue;
      if (theyAreTransparent && other == Previous->gce->TransparentColorIndex())
        continue;
      // With one shared map indices are compared; otherwise colours, only for indices inside both
      // maps.
      const bool equal = myMap == theirMap ? pixel == other
                                           : pixel < myMap->Count() && other < theirMap->Count() &&
                                                 myMap->Data(pixel) == theirMap->Data(other);
      if (!equal)
        continue;
      if (index < 0)
        index = takeIndex();
      pixel = static_cast<uint8_t>(index);
      replaced = true;
    }
  if (replaced && !wasTransparent) {
    // An existing control extension is reused; one is added only when the frame has none.
    TGIFGraphicControlExtension* control = gce;
    if (control == nullptr) {
      control = new TGIFGraphicControlExtension(this);
      extensions->Add(control);
    }
    control->SetTransparentColorIndex(index);
    control->SetTransparent(true);
  }
  FreeBitmap();
  FreeMask();
}
