// The GIF picture: a graphic of the picture framework made of frames, with
// its palette, its composite bitmap, the clipboard formats and the
// registration.
#include "gif/Gifimage.h"
#include "platform/ui/Clipbrd.h"

#include <algorithm>
#include <cstring>

namespace {
// The progress text that Assign reports while it copies frames.
const char* const sCopying = "Copying...";
} // namespace

TGIFImage::TGIFImage()
    : images(std::make_unique<TGIFImageList>(this)), header(std::make_unique<TGIFHeader>(this)) {
  // Clear runs only once both the frame list and the header exist, since it empties them both and
  // drops any palette.
  Clear();
}

TGIFImage::~TGIFImage() {
  // Whoever listened must not hear from a picture half destroyed.
  OnChange = nullptr;
  OnProgress = nullptr;
  // PaintStop stops every registered painter and, on the main thread, waits until they have left
  // the list; any painter still listed afterwards is detached under the lock so it no longer
  // reaches this image.
  PaintStop();
  {
    std::lock_guard<TCriticalSection> guard(painterLock);
    for (TGIFPainter* painter : painters)
      painter->DetachImage();
    painters.clear();
  }
  Clear();
  if (palette != nullptr)
    DeleteObject(palette);
}

void TGIFImage::Clear() {
  PaintStop();
  FreeBitmap();
  images->Clear();
  header->Clear();
  SetPalette(nullptr);
}

void TGIFImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  // The flag turns away a Draw that arrives while frames are still being drawn, such as one
  // reached from calls served during a pump; an empty image draws nothing.
  if (drawing || GetEmpty())
    return;
  drawing = true;
  try {
    DrawFrames(Canvas, Rect);
  } catch (...) {
    drawing = false;
    throw;
  }
  drawing = false;
}

// Maps compositeArea back into Rect at Rect's scale; e.g. compositeRect {0,0,200,100},
// compositeArea {50,0,200,100} and Rect {10,10,410,210} give shown.Left = 10 + MulDiv(50,400,200)
// = 110 and shown.Right = 10 + MulDiv(200,400,200) = 410. The max(1) keeps an empty composite
// rectangle from dividing by zero.
void TGIFImage::ShowBitmap(TCanvas* Canvas, const TRect& Rect) {
  const int w = std::max(1, compositeRect.Width());
  const int h = std::max(1, compositeRect.Height());
  const TRect shown{Rect.Left + MulDiv(compositeArea.Left - compositeRect.Left, Rect.Width(), w),
                    Rect.Top + MulDiv(compositeArea.Top - compositeRect.Top, Rect.Height(), h),
                    Rect.Left + MulDiv(compositeArea.Right - compositeRect.Left, Rect.Width(), w),
                    Rect.Top + MulDiv(compositeArea.Bottom - compositeRect.Top, Rect.Height(), h)};
  Canvas->StretchDraw(shown, bitmap.get());
}

bool TGIFImage::CompositeServes(const TRect& Rect) const {
  // Either the composite was made for this very rectangle, or it holds the whole of its rectangle
  // untiled and can simply be stretched to any other.
  return Rect == compositeRect || (!drawOptions.Contains(goTile) && compositeArea == compositeRect);
}

// The composite covers only the part of Rect on the canvas's surface, at
// Rect's scale or the image's, whichever is smaller; tiles are never scaled.
TRect TGIFImage::MakeComposite(TCanvas* Canvas, const TRect& Rect) {
  compositeRect = Rect;
  compositeArea = VisiblePart(Canvas, Rect);
  const int visibleWidth = std::max(1, compositeArea.Width());
  const int visibleHeight = std::max(1, compositeArea.Height());
  const bool tile = drawOptions.Contains(goTile);
  // Shrinks only when Rect is larger than the image; e.g. Visible 301, Target 600, Natural 200
  // gives (60200 + 599) / 600 = 101, the rounded-up 100.33; int64_t keeps Visible * Natural from
  // overflowing.
  auto scaled = [tile](int Visible, int Target, int Natural) {
    if (tile || Target <= Natural)
      return Visible;
    return std::max(1, static_cast<int>((int64_t{Visible} * Natural + Target - 1) / Target));
  };
  const int w = scaled(visibleWidth, Rect.Width(), Width());
  const int h = scaled(visibleHeight, Rect.Height(), Height());
  bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(w, h);
  // The composite starts from what the canvas already shows under the visible area.
  bitmap->Canvas()->CopyRect(TRect{0, 0, w, h}, Canvas, compositeArea);
  // Rect in the composite's coordinates, which may reach past its edges; e.g. Rect
  // {-100,0,300,200} with area {0,0,300,200} and no scaling gives Left = -100, so the painter's
  // visible part lands at the bitmap's origin.
  return TRect{MulDiv(Rect.Left - compositeArea.Left, w, visibleWidth),
               MulDiv(Rect.Top - compositeArea.Top, h, visibleHeight),
               MulDiv(Rect.Right - compositeArea.Left, w, visibleWidth),
               MulDiv(Rect.Bottom - compositeArea.Top, h, visibleHeight)};
}

void TGIFImage::DrawFrames(TCanvas* Canvas, const TRect& Rect) {
  // A single frame, or no animation, is drawn from the first frame at once, with no painter and no
  // composite.
  if (images->GetCount() == 1 || !drawOptions.Contains(goAnimate)) {
    images->SubImages(0)->Draw(Canvas, Rect, drawOptions.Contains(goTransparent),
                               drawOptions.Contains(goTile));
    return;
  }
  const bool direct = drawOptions.Contains(goDirectDraw);
  if (bitmap && !direct && CompositeServes(Rect)) {
    ShowBitmap(Canvas, Rect);
    return;
  }
  {
    std::lock_guard<TCriticalSection> guard(painterLock);
    // The current painter already paints this canvas and rectangle: it keeps doing so itself.
    if (currentPainter != nullptr && currentPainter->Canvas() == Canvas &&
        currentPainter->Rect() == Rect)
      return;
  }
  // The old painter must be gone and its composite freed before a new one is made for another
  // rectangle.
  StopDraw();
  // Nothing of the rectangle is shown: nothing to paint.
  if (const TRect visible = VisiblePart(Canvas, Rect);
      visible.Width() <= 0 || visible.Height() <= 0)
    return;
  TCanvas* target = Canvas;
  TRect area = Rect;
  if (!direct) {
    area = MakeComposite(Canvas, Rect);
    target = bitmap->Canvas();
  }
  // A synchronous painter has already painted by the time this returns null, so its composite is
  // shown straight away.
  TGIFPainter* painter = InternalPaint(&currentPainter, target, area, drawOptions);
  if (painter == nullptr) {
    if (!direct && bitmap)
      ShowBitmap(Canvas, Rect);
    return;
  }
  painter->Start();
  // A direct painter draws on Canvas from its own thread; nothing here waits for it.
  if (direct)
    return;
  // Waits until the first picture is in the composite, the painter has ended, or another has taken
  // its place; off the main thread PumpUntil returns at once.
  PumpUntil([&] {
    std::lock_guard<TCriticalSection> guard(painterLock);
    return currentPainter != painter || painter->Painted() || painter->Terminated();
  });
  // Checked again, since the pump runs other calls and the composite may be gone.
  if (bitmap)
    ShowBitmap(Canvas, Rect);
}

// ---------------------------------------------------------------------------
// Painters

TGIFPainter* TGIFImage::InternalPaint(TGIFPainter** Painter, TCanvas* Canvas, const TRect& Rect,
                                      TGIFDrawOptions Options) {
  // Nothing to paint: callers take null to mean that no painter is left running.
  if (GetEmpty() || Rect.Width() <= 0 || Rect.Height() <= 0)
    return nullptr;
  if (images->GetCount() == 1)
    Options = Options >> goAsync >> goAnimate;
  auto painter = std::make_unique<TGIFPainter>(Painter, this, Canvas, Rect, Options);
  painter->OnBeginAnimation = OnBeginAnimation;
  painter->OnBeforeFrame = OnBeforeFrame;
  painter->OnAfterFrame = OnAfterFrame;
  painter->OnNextLoop = OnNextLoop;
  painter->OnEndAnimation = OnEndAnimation;
  {
    std::lock_guard<TCriticalSection> guard(painterLock);
    // Listed before it starts, so PaintStop and StopDraw can already stop it.
    painters.push_back(painter.get());
    // Only an asynchronous painter is published in the slot, since a synchronous one finishes
    // before this returns.
    if (painter->Async() && Painter != nullptr)
      *Painter = painter.get();
  }
  if (painter->Async()) {
    painter->Priority = ThreadPriority;
    // Returned not yet started: the caller calls Start.
    return painter.release();
  }
  // Runs on the calling thread; the unique_ptr then deletes the painter at the end of the call.
  painter->Execute();
  return nullptr;
}

void TGIFImage::Paint(TCanvas* Canvas, const TRect& Rect, TGIFDrawOptions Options) {
  // Passing no slot keeps this painter out of currentPainter, so DrawFrames and StopDraw leave it
  // alone; PaintStop still stops it, as it is listed.
  if (TGIFPainter* painter = InternalPaint(nullptr, Canvas, Rect, Options))
    painter->Start();
}

void TGIFImage::RemovePainter(TGIFPainter* Painter) {
  std::lock_guard<TCriticalSection> guard(painterLock);
  // Clearing currentPainter as well lets StopDraw's wait end and keeps DrawFrames from comparing
  // against a painter that is gone.
  std::erase(painters, Painter);
  if (currentPainter == Painter)
    currentPainter = nullptr;
}

int TGIFImage::PainterCount() {
  std::lock_guard<TCriticalSection> guard(painterLock);
  return static_cast<int>(painters.size());
}

void TGIFImage::PaintStart() {
  std::lock_guard<TCriticalSection> guard(painterLock);
  for (TGIFPainter* painter : painters)
    painter->Start();
}

void TGIFImage::PaintResume() {
  PaintStart();
}

void TGIFImage::PaintPause() {
  std::lock_guard<TCriticalSection> guard(painterLock);
  // Only asynchronous painters run on threads of their own that can be suspended.
  for (TGIFPainter* painter : painters)
    if (painter->Async())
      painter->Suspend();
}

void TGIFImage::PaintRestart() {
  std::lock_guard<TCriticalSection> guard(painterLock);
  for (TGIFPainter* painter : painters)
    painter->Restart();
}

void TGIFImage::PumpUntil(const std::function<bool()>& Done) {
  // Only the main thread serves the painters' calls; elsewhere nobody would,
  // and the wait would never end.
  if (!IsMainThread())
    return;
  // CheckSynchronize(0) runs the calls that worker threads have queued for the main thread; when
  // there are none, the thread yields before polling again.
  while (!Done())
    if (!CheckSynchronize(0))
      std::this_thread::yield();
}

void TGIFImage::StopDraw() {
  TGIFPainter* painter = nullptr;
  {
    std::lock_guard<TCriticalSection> guard(painterLock);
    // Stop is called under the lock, but the wait happens outside it, because a painter leaving
    // the list must take painterLock in RemovePainter.
    painter = currentPainter;
    if (painter != nullptr)
      painter->Stop();
  }
  if (painter != nullptr)
    PumpUntil([&] {
      std::lock_guard<TCriticalSection> guard(painterLock);
      return std::find(painters.begin(), painters.end(), painter) == painters.end();
    });
  // Freed only after the painter has stopped drawing into it.
  FreeBitmap();
}

void TGIFImage::PaintStop() {
  {
    std::lock_guard<TCriticalSection> guard(painterLock);
    for (TGIFPainter* painter : painters)
      painter->Stop();
  }
  PumpUntil([&] {
    std::lock_guard<TCriticalSection> guard(painterLock);
    return painters.empty();
  });
  FreeBitmap();
}

void TGIFImage::SetAnimationSpeed(int Value) {
  // For example, 1500 becomes 1000; only the current painter takes the new speed, while painters
  // started by Paint keep theirs.
  Value = std::clamp(Value, 0, 1000);
  if (Value == animationSpeed)
    return;
  animationSpeed = Value;
  std::lock_guard<TCriticalSection> guard(painterLock);
  if (currentPainter != nullptr)
    currentPainter->SetAnimationSpeed(Value);
}

bool TGIFImage::DoDither() const {
  // goDither alone always dithers; together with goAutoDither it dithers only when DoAutoDither is
  // set, which initialisation does for screens of 8 bits or fewer.
  return drawOptions.Contains(goDither) && (!drawOptions.Contains(goAutoDither) || DoAutoDither);
}

void TGIFImage::SetDrawOptions(TGIFDrawOptions Value) {
  if (Value == drawOptions)
    return;
  // The painter and composite were made under the old options, so they are stopped before the
  // options change.
  StopDraw();
  drawOptions = Value;
  Pack();
  Changed(this);
}

void TGIFImage::SetReductionBits(int Value) {
  // Outside 3 to 8 the call throws and reductionBits keeps its value.
  if (Value < 3 || Value > 8)
    throw GIFException(sInvalidBitSize);
  reductionBits = Value;
}

void TGIFImage::Pack() {
  FreeBitmap();
  SetPalette(nullptr);
  for (int i = 0; i < images->GetCount(); ++i) {
    images->SubImages(i)->FreeBitmap();
    images->SubImages(i)->SetPalette(nullptr);
  }
  // Only an image with exactly one frame and no global table moves that frame's table up to become
  // the global one.
  if (GlobalColorMap()->Count() != 0 || images->GetCount() != 1)
    return;
  TGIFSubImage* only = images->SubImages(0);
  GlobalColorMap()->Assign(only->ColorMap());
  only->ColorMap()->Clear();
}

HPALETTE TGIFImage::GetPalette() {
  // A request reached again while the first frame's palette is being made throws instead of
  // recursing.
  if (paletteRequest)
    throw GIFException(sNoColorTable);
  if (bitmap && bitmap->GetPalette() != nullptr)
    return bitmap->GetPalette();
  if (palette != nullptr)
    return palette;
  // Lookup order: the composite's palette, the cached one, the web palette when dithering, then
  // the global table, whose exported palette is cached and later deleted here.
  if (DoDither()) {
    palette = WebPalette();
    return palette;
  }
  if (GlobalColorMap()->Count() > 0) {
    palette = GlobalColorMap()->ExportPalette();
    return palette;
  }
  if (GetEmpty())
    return nullptr;
  paletteRequest = true;
  try {
    // The first frame's palette is returned without being cached in palette.
    HPALETTE first = images->SubImages(0)->GetPalette();
    paletteRequest = false;
    return first;
  } catch (...) {
    paletteRequest = false;
    throw;
  }
}

// Takes ownership of Value and deletes the previous palette; a composite with some other palette
// is dropped, so the next Bitmap rebuilds it, and the change is reported.
void TGIFImage::SetPalette(HPALETTE Value) {
  if (Value == palette)
    return;
  if (palette != nullptr)
    DeleteObject(palette);
  palette = Value;
  if (!bitmap || bitmap->GetPalette() == Value)
    return;
  FreeBitmap();
  PaletteModified = true;
  Changed(this);
}

TBitmap* TGIFImage::Bitmap() {
  // A composite made by drawing may hold only part of the image.
  if (bitmap && (bitmap->Width() != Width() || bitmap->Height() != Height()))
    StopDraw();
  // An empty image gives null; an existing full-size composite is reused.
  if (GetEmpty() || bitmap)
    return bitmap.get();
  auto result = std::make_unique<TBitmap>();
  TGIFSubImage* first = images->SubImages(0);
  // One frame at the origin covering the whole image is copied as it is; otherwise an 8-bit
  // picture in the image's palette is filled and only the first frame is drawn at its place.
  if (images->GetCount() == 1 && first->Left() == 0 && first->Top() == 0 &&
      first->Width() == Width() && first->Height() == Height()) {
    result->Assign(first->GetBitmap());
  } else {
    result->SetPixelFormat(pf8bit);
    result->SetSize(Width(), Height());
    result->SetPalette(GetPalette());
    result->Canvas()->FillRect(TRect{0, 0, Width(), Height()});
    first->Draw(result->Canvas(), TRect{0, 0, Width(), Height()}, false, false);
  }
  // Edits to the returned bitmap are reported as changes of the image.
  result->OnChange = [this](TObject*) { Changed(this); };
  bitmap = std::move(result);
  return bitmap.get();
}

void TGIFImage::AssignTo(TPersistent* Dest) const {
  if (auto* target = dynamic_cast<TBitmap*>(Dest)) {
    // Bitmap may build and cache the composite, hence the const_cast.
    target->Assign(const_cast<TGIFImage*>(this)->Bitmap());
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TGIFImage::Assign(const TPersistent* Source) {
  if (Source == this)
    return;
  const auto* other = dynamic_cast<const TGIFImage*>(Source);
  if (other == nullptr) {
    // Any other graphic becomes the single frame of an emptied image; a null source only empties
    // it.
    Clear();
    if (Source != nullptr)
      Add(const_cast<TPersistent*>(Source));
    return;
  }
  Clear();
  header->Width = other->header->Width;
  header->Height = other->header->Height;
  header->BackgroundColorIndex = other->header->BackgroundColorIndex;
  header->AspectRatio = other->header->AspectRatio;
  GlobalColorMap()->Assign(other->GlobalColorMap());
  drawOptions = other->drawOptions;
  ColorReduction = other->ColorReduction;
  DitherMode = other->DitherMode;
  ThreadPriority = other->ThreadPriority;
  DrawBackgroundColor = other->DrawBackgroundColor;
  const int count = other->images->GetCount();
  Progress(this, psStarting, 0, false, TRect{}, sCopying);
  for (int i = 0; i < count; ++i) {
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(other->images->SubImages(i));
    images->Add(frame.release());
    // For example, three frames report 33, 66 and 100; with no frames the loop, and its division,
    // never runs.
    Progress(this, psRunning, static_cast<uint8_t>((i + 1) * 100 / count), false, TRect{},
             sCopying);
  }
  Progress(this, psEnding, 100, false, TRect{}, sCopying);
  Changed(this);
}

void TGIFImage::Warning(TObject* Sender, TGIFSeverity Severity, const AnsiString& Message) {
  if (WarningHandler)
    WarningHandler(Sender, Severity, Message);
}

void TGIFImage::SetWidth(int Value) {
  for (int i = 0; i < images->GetCount(); ++i) {
    const TGIFSubImage* frame = images->SubImages(i);
    // Every frame must fit; e.g. a frame at Left 10 of width 50 needs a width of at least 60, and
    // anything less throws before anything changes.
    if (Value < frame->Left() + frame->Width())
      throw GIFException(sBadWidth);
  }
  if (Value == header->Width)
    return;
  header->Width = static_cast<uint16_t>(Value);
  FreeBitmap();
  Changed(this);
}

void TGIFImage::SetHeight(int Value) {
  for (int i = 0; i < images->GetCount(); ++i) {
    const TGIFSubImage* frame = images->SubImages(i);
    if (Value < frame->Top() + frame->Height())
      throw GIFException(sBadHeight);
  }
  if (Value == header->Height)
    return;
  header->Height = static_cast<uint16_t>(Value);
  FreeBitmap();
  Changed(this);
}

int TGIFImage::Add(TPersistent* Source) {
  auto* frame = dynamic_cast<TGIFSubImage*>(Source);
  if (frame == nullptr) {
    if (dynamic_cast<TGraphic*>(Source) == nullptr && dynamic_cast<TPicture*>(Source) == nullptr)
      throw GIFException(sUnsupportedClass);
    auto made = std::make_unique<TGIFSubImage>(this);
    made->Assign(Source);
    // Released only after Assign succeeds, so a failed conversion frees the new frame.
    frame = made.release();
  }
  const int index = images->Add(frame);
  FreeBitmap();
  Changed(this);
  return index;
}

TGIFVersion TGIFImage::Version() const {
  TGIFVersion version = gvUnknown;
  // The highest version among the frames; the walk stops once gv89a is reached, and with no frames
  // the result is gvUnknown.
  for (int i = 0; i < images->GetCount() && version != gv89a; ++i)
    version = std::max(version, images->SubImages(i)->GetVersion());
  return version;
}

int TGIFImage::ColorResolution() const {
  int resolution = header->ColorResolution();
  for (int i = 0; i < images->GetCount(); ++i)
    resolution = std::max(resolution, images->SubImages(i)->ColorResolution());
  return resolution;
}

int TGIFImage::BitsPerPixel() const {
  // During a save the depth is computed once, and this returns it to every frame that asks.
  if (savingBitsPerPixel > 0)
    return savingBitsPerPixel;
  int bits = header->BitsPerPixel();
  for (int i = 0; i < images->GetCount(); ++i)
    bits = std::max(bits, images->SubImages(i)->BitsPerPixel());
  return bits;
}

bool TGIFImage::IsTransparent() const {
  for (int i = 0; i < images->GetCount(); ++i) {
    const TGIFGraphicControlExtension* gce = images->SubImages(i)->GraphicControlExtension();
    if (gce != nullptr && gce->Transparent())
      return true;
  }
  return false;
}

namespace {

// A file may give no colour table at all; its pixels then take the colours
// other readers give them: black and white first, black beyond (as drawing
// shows any pixel beyond its table).
void SupplyFallbackColors(TGIFImage* Image) {
  // Only when there is no global table and some frame also lacks its own are two entries added.
  if (Image->GlobalColorMap()->Count() > 0)
    return;
  TGIFImageList* frames = Image->Images();
  for (int i = 0; i < frames->GetCount(); ++i)
    if (frames->SubImages(i)->ColorMap()->Count() == 0) {
      Image->GlobalColorMap()->Add(clBlack);
      Image->GlobalColorMap()->Add(clWhite);
      return;
    }
}

// What was read is written: a table that pixels reach beyond grows by black
// entries, the colour those pixels are drawn in, until it covers them.
void CoverEveryPixel(TGIFImage* Image) {
  TGIFImageList* frames = Image->Images();
  for (int i = 0; i < frames->GetCount(); ++i) {
    TGIFSubImage* frame = frames->SubImages(i);
    if (frame->DataSize() == 0)
      continue;
    // The highest index used; e.g. highest 5 with 4 entries adds black at indices 4 and 5.
    const int highest = *std::max_element(frame->Data(), frame->Data() + frame->DataSize());
    TGIFColorMap* map = frame->ActiveColorMap();
    while (map->Count() <= highest)
      map->Add(clBlack);
  }
}

} // namespace

void TGIFImage::LoadFromStream(TStream* Stream) {
  const int64_t start = Stream->Position();
  Progress(this, psStarting, 0, true, TRect{}, sLoading);
  try {
    Clear();
    header->LoadFromStream(Stream);
    images->LoadFromStream(Stream, this);
    // A stream that lacks its trailer fails here like any other read.
    TGIFTrailer trailer(this);
    trailer.LoadFromStream(Stream);
    SupplyFallbackColors(this);
  } catch (...) {
    // On failure the stream goes back to where it started, and the progress is ended at 0.
    Stream->SetPosition(start);
    Progress(this, psEnding, 0, true, TRect{}, sLoading);
    throw;
  }
  Progress(this, psEnding, 100, true, TRect{}, sLoading);
  Changed(this);
}

void TGIFImage::SaveToStream(TStream* Stream) {
  Progress(this, psStarting, 0, true, TRect{}, sSaving);
  // Every frame without a table of its own codes with the image's depth,
  // which walks all frames: once per save, not once per frame.
  struct TSavingDepth {
    int& Value;
    ~TSavingDepth() { Value = 0; }
  } depth{savingBitsPerPixel};
  try {
    // The tables are grown before the depth is taken, in this order.
    CoverEveryPixel(this);
    savingBitsPerPixel = BitsPerPixel();
    header->SaveToStream(Stream);
    const int count = images->GetCount();
    for (int i = 0; i < count; ++i) {
      // Every frame but the last is written with SaveBeforeFrame; the last one with SaveToStream.
      if (i + 1 < count)
        images->SubImages(i)->SaveBeforeFrame(Stream);
      else
        images->SubImages(i)->SaveToStream(Stream);
      Progress(this, psRunning, static_cast<uint8_t>((i + 1) * 100 / count), false, TRect{},
               sSaving);
    }
    TGIFTrailer(this).SaveToStream(Stream);
  } catch (...) {
    Progress(this, psEnding, 0, true, TRect{}, sSaving);
    throw;
  }
  Progress(this, psEnding, 100, true, TRect{}, sSaving);
}

// ---------------------------------------------------------------------------
// Clipboard

namespace {

// A little-endian field of Size bytes at Offset; 0 where the block is short.
uint32_t Little(const std::string& Bytes, size_t Offset, size_t Size) {
  uint32_t value = 0;
  for (size_t i = 0; i < Size && Offset + i < Bytes.size(); ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(Bytes[Offset + i])) << (8 * i);
  return value;
}

std::string BlockBytes(uintptr_t Data) {
  auto block = reinterpret_cast<HGLOBAL>(Data);
  const auto* bytes = static_cast<const char*>(GlobalLock(block));
  // The whole block is copied, as GlobalSize reports it.
  std::string out(bytes, GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

uintptr_t MakeBlock(const uint8_t* Bytes, size_t Size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, Size);
  // 0 when nothing could be allocated; otherwise the caller owns the block until the clipboard
  // takes it.
  if (block == nullptr)
    return 0;
  std::memcpy(GlobalLock(block), Bytes, Size);
  GlobalUnlock(block);
  return reinterpret_cast<uintptr_t>(block);
}

// The clipboard takes the GIF stream as CF_GIF.
void PutGifOnClipboard(TGIFImage& Image) {
  TMemoryStream gif;
  Image.SaveToStream(&gif);
  const uintptr_t block = MakeBlock(gif.Memory(), static_cast<size_t>(gif.Size()));
  if (block == 0)
    throw GIFException(sFailedPaste);
  try {
    Clipboard()->SetAsHandle(CF_GIF, block);
  } catch (const Exception&) {
    throw GIFException(sFailedPaste);
  }
}

} // namespace

void TGIFImage::LoadFromClipboardFormat(WORD Format, uintptr_t Data, HPALETTE APalette) {
  // Without data, the handle is fetched from the clipboard; any format other than CF_GIF or CF_DIB
  // goes to the base class.
  if (Data == 0)
    Data = Clipboard()->GetAsHandle(Format);
  if (Data == 0 || (Format != CF_GIF && Format != CF_DIB)) {
    TGraphic::LoadFromClipboardFormat(Format, Data, APalette);
    return;
  }
  const std::string bytes = BlockBytes(Data);
  TMemoryStream stream;
  if (Format == CF_DIB) {
    // A device-independent bitmap is a BMP file without its file header.
    const uint32_t header = Little(bytes, 0, 4);
    const uint32_t bits = Little(bytes, 14, 2);
    const uint32_t colors = Little(bytes, 32, 4);
    // The colour count at offset 32, else 2^bits for palettised depths, at 4 bytes each; e.g. an
    // 8-bit DIB with count 0 gives 1024, a 24-bit one gives 0.
    const uint32_t table = (colors != 0 ? colors : bits <= 8 ? 1u << bits : 0) * 4;
    const uint32_t size = static_cast<uint32_t>(bytes.size()) + 14;
    // The pixels follow the file header, info header and table; e.g. 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + header + table;
    // 'B','M', the file size at offset 2, zero reserved words, then the pixel offset at offset 10.
    uint8_t fileHeader[14] = {'B', 'M'};
    std::memcpy(fileHeader + 2, &size, 4);
    std::memcpy(fileHeader + 10, &offset, 4);
    stream.WriteBuffer(fileHeader, 14);
    stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
    TBitmap dib;
    dib.LoadFromStream(&stream);
    // A TBitmap is not a TGIFImage, so Assign empties the image and adds it as the only frame.
    Assign(&dib);
    return;
  }
  stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

void TGIFImage::SaveToClipboardFormat(WORD& Format, uintptr_t& Data, HPALETTE& APalette) {
  // An empty image leaves all three outputs untouched.
  if (GetEmpty())
    return;
  TBitmap* picture = Bitmap();
  const TPixelFormat format = picture->PixelFormat();
  const TPixelFormat dibFormat =
      format == pf1bit || format == pf4bit || format == pf8bit ? format : pf24bit;
  int infoSize = 0;
  int imageSize = 0;
  InternalGetDIBSizes(picture, infoSize, imageSize, dibFormat);
  // Made straight in the block the clipboard takes: no second copy of a
  // large picture, and a block that cannot be had fails the copy.
  HGLOBAL dibBlock =
      GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(infoSize) + static_cast<size_t>(imageSize));
  if (dibBlock == nullptr)
    throw GIFException(sFailedPaste);
  auto* dib = static_cast<uint8_t*>(GlobalLock(dibBlock));
  const bool made = InternalGetDIB(picture, GetPalette(), reinterpret_cast<BITMAPINFO*>(dib),
                                   dib + infoSize, dibFormat);
  GlobalUnlock(dibBlock);
  if (!made) {
    GlobalFree(dibBlock);
    throw GIFException(sDIBCreate);
  }
  try {
    // The GIF stream goes onto the clipboard as CF_GIF, while the DIB is handed back to the
    // caller; if this fails, the DIB block is freed.
    PutGifOnClipboard(*this);
  } catch (...) {
    GlobalFree(dibBlock);
    throw;
  }
  Format = CF_DIB;
  Data = reinterpret_cast<uintptr_t>(dibBlock);
  APalette = GetPalette();
}

// ---------------------------------------------------------------------------
// Registration

namespace {
// Counts nested initialisations: only the first registers and only the last finalisation
// unregisters.
int initialized = 0;
std::unique_ptr<TGraphic> NewGIFImage() {
  return std::make_unique<TGIFImage>();
}
} // namespace

void GifimageInitialization() {
  if (initialized++ != 0)
    return;
  TPicture::RegisterFileFormat("GIF", "GIF Image", "TGIFImage", &NewGIFImage);
  CF_GIF = static_cast<WORD>(RegisterClipboardFormatA("GIF Image"));
  TPicture::RegisterClipboardFormat(CF_GIF, "TGIFImage", &NewGIFImage);
  HDC screen = GetDC(nullptr);
  // A palette device has at most 8 bits per pixel; e.g. 8 × 1 = 8 qualifies, 16 does not.
  PaletteDevice = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) < 9;
  ReleaseDC(nullptr, screen);
  DoAutoDither = PaletteDevice;
}

void Register() {
  // Removes goLoop from the default draw options.
  GIFImageDefaultDrawOptions = GIFImageDefaultDrawOptions >> goLoop;
}

void GifimageFinalization() {
  // Finalisation without a matching initialisation is ignored.
  if (initialized == 0 || --initialized != 0)
    return;
  TGIFExtension::FreeRegistry();
  TGIFApplicationExtension::FreeRegistry();
  TPicture::UnregisterGraphicClass("TGIFImage");
}
