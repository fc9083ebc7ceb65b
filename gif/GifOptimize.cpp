// Making files smaller: colour tables sorted by use and merged into one,
// frames cropped and merged, blocks without effect removed.
#include "gif/Gifimage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>

const char* const sOptimizing = "Optimizing...";
// When true, each WriteData call first runs Optimize with cropping, merging, cleanup, colour-table
// sorting and colour reduction, so the stream receives the optimized picture and the picture in
// memory is changed too.
bool GIFImageOptimizeOnStream = false;

namespace {

// Adds one per pixel to its index's count; indices at or beyond the histogram's size are ignored,
// and a count stops at INT_MAX instead of overflowing.
void CountPixels(const TGIFSubImage* Frame, std::vector<int>& Histogram) {
  for (int y = 0; y < Frame->Height(); ++y)
    for (int x = 0; x < Frame->Width(); ++x) {
      const uint8_t pixel = Frame->GetPixel(x, y);
      if (pixel < Histogram.size() && Histogram[pixel] < INT_MAX)
        ++Histogram[pixel];
    }
}

// Rewrites every pixel index that Map covers, and the transparent index with it, so a frame shows
// the same colours after its table is reordered; indices beyond Map stay as they are.
void MapPixels(TGIFSubImage* Frame, const std::vector<int>& Map) {
  uint8_t* pixels = Frame->Data();
  for (size_t i = 0; i < Frame->DataSize(); ++i)
    if (pixels[i] < Map.size())
      pixels[i] = static_cast<uint8_t>(Map[pixels[i]]);
  if (TGIFGraphicControlExtension* gce = Frame->GraphicControlExtension())
    if (gce->TransparentColorIndex() < Map.size())
      gce->SetTransparentColorIndex(Map[gce->TransparentColorIndex()]);
  Frame->FreeBitmap();
  Frame->FreeMask();
}

// Visit(frame, its colour table, its transparent index or -1) for every frame
// with pixels.
template <class TVisit> void ForEachFrameWithPixels(TGIFImageList* Images, TVisit&& Visit) {
  // Empty frames are skipped; the transparent index passed on is -1 unless the frame is
  // transparent and has a graphic control extension.
  for (int i = 0; i < Images->GetCount(); ++i) {
    TGIFSubImage* frame = Images->SubImages(i);
    if (frame->Empty())
      continue;
    const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
    const int transparentIndex =
        frame->Transparent() && gce != nullptr ? gce->TransparentColorIndex() : -1;
    Visit(frame, *frame->ActiveColorMap(), transparentIndex);
  }
}

// Sum of the absolute channel differences: (10,20,30) against (13,18,30) gives 3+2+0 = 5.
int Distance(const TGIFColor& A, const TGIFColor& B) {
  return std::abs(A.Red - B.Red) + std::abs(A.Green - B.Green) + std::abs(A.Blue - B.Blue);
}

} // namespace

// ---------------------------------------------------------------------------
// One colour table

bool TGIFGlobalColorMap::BuildHistogram(std::vector<int>& Histogram) {
  // Counts the pixels of every non-empty frame whose active table is this one; false when none
  // uses it, or there is no image, so Optimize leaves the table untouched.
  TGIFImage* image = header->Image();
  bool used = false;
  for (int i = 0; image != nullptr && i < image->Images()->GetCount(); ++i) {
    const TGIFSubImage* frame = image->Images()->SubImages(i);
    if (frame->ActiveColorMap() != this || frame->Empty())
      continue;
    CountPixels(frame, Histogram);
    used = true;
  }
  return used;
}

void TGIFGlobalColorMap::MapImages(const std::vector<int>& Map) {
  TGIFImage* image = header->Image();
  for (int i = 0; image != nullptr && i < image->Images()->GetCount(); ++i) {
    TGIFSubImage* frame = image->Images()->SubImages(i);
    if (frame->ActiveColorMap() == this && !frame->Empty())
      MapPixels(frame, Map);
  }
}

// A local table serves only its own frame, so it counts that frame alone.
bool TGIFLocalColorMap::BuildHistogram(std::vector<int>& Histogram) {
  if (frame->Empty())
    return false;
  CountPixels(frame, Histogram);
  return true;
}

void TGIFLocalColorMap::MapImages(const std::vector<int>& Map) {
  if (!frame->Empty())
    MapPixels(frame, Map);
}

// A table of zero or one colour has nothing to reorder and is not marked optimized.
bool TGIFColorMap::Optimize() {
  if (count <= 1)
    return false;
  std::vector<int> histogram(static_cast<size_t>(count), 0);
  if (!BuildHistogram(histogram))
    return false;
  IsOptimized = true;
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  // Descending by use; the stable sort keeps equal counts in their old order. Counts {2,5,5} give
  // order {1,2,0}.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return histogram[static_cast<size_t>(a)] > histogram[static_cast<size_t>(b)];
  });
  // Order still 0,1,2,… means the table already runs from most to least used, so no pixel needs
  // rewriting.
  if (std::is_sorted(order.begin(), order.end()))
    return true;
  std::vector<int> map(static_cast<size_t>(count));
  // Inverts order into old index to new index: order {1,2,0} gives map[1]=0, map[2]=1, map[0]=2.
  for (int i = 0; i < count; ++i)
    map[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
  MapImages(map);
  std::vector<TGIFColor> sorted;
  // Unused colours sort after every used one, so dropping them shrinks count without cutting off
  // any index a pixel was mapped to.
  for (int index : order)
    if (histogram[static_cast<size_t>(index)] > 0)
      sorted.push_back(colors[static_cast<size_t>(index)]);
  // Entries beyond the new count keep their old colours but fall outside the table.
  std::copy(sorted.begin(), sorted.end(), colors.begin());
  count = static_cast<int>(sorted.size());
  Changed();
  return true;
}

// ---------------------------------------------------------------------------
// The whole picture

void TGIFImage::OptimizeColorMap() {
  // Painting is stopped and painterLock held for the whole rewrite of pixels, tables and
  // transparent indices.
  PaintStop();
  std::lock_guard<TCriticalSection> guard(painterLock);
  // One distinct colour across all frames' tables and its total use, capped at INT_MAX.
  struct TUse {
    TGIFColor Color;
    int64_t Count;
  };
  std::vector<TUse> uses;
  bool anyTransparent = false;
  // The same colour from different tables, or repeated in one, is merged into one entry by a
  // linear search.
  auto add = [&uses](const TGIFColor& Color, int Count) {
    for (TUse& use : uses)
      if (use.Color == Color) {
        use.Count = std::min<int64_t>(INT_MAX, use.Count + Count);
        return;
      }
    uses.push_back({Color, Count});
  };
  // Transparent pixels are left out of the counts; any other index beyond the frame's table
  // throws.
  auto count = [&](TGIFSubImage* frame, const TGIFColorMap& map, int transparentIndex) {
    std::vector<int> histogram(static_cast<size_t>(map.Count()), 0);
    bool sawTransparent = false;
    for (size_t p = 0; p < frame->DataSize(); ++p) {
      const int pixel = frame->Data()[p];
      if (pixel == transparentIndex) {
        sawTransparent = true;
        continue;
      }
      if (pixel >= map.Count())
        throw GIFException(sInvalidColor);
      if (histogram[static_cast<size_t>(pixel)] < INT_MAX)
        ++histogram[static_cast<size_t>(pixel)];
    }
    // A frame flagged transparent whose transparent index never appears loses the flag, so it
    // needs no slot in the merged table.
    if (transparentIndex >= 0 && !sawTransparent) {
      frame->GraphicControlExtension()->SetTransparent(false);
      frame->GraphicControlExtension()->SetTransparentColorIndex(0);
    }
    anyTransparent |= sawTransparent;
    for (int c = 0; c < map.Count(); ++c)
      if (histogram[static_cast<size_t>(c)] > 0)
        add(map.Data(c), histogram[static_cast<size_t>(c)]);
  };
  ForEachFrameWithPixels(images.get(), count);
  std::stable_sort(uses.begin(), uses.end(),
                   [](const TUse& a, const TUse& b) { return a.Count > b.Count; });
  // At most 256 colours, most used first; 255 when some pixel is transparent, leaving the last
  // slot for the transparent entry.
  const size_t keep = std::min(uses.size(), size_t{anyTransparent ? 255u : 256u});
  std::vector<TGIFColor> table;
  for (size_t i = 0; i < keep; ++i)
    table.push_back(uses[i].Color);
  // Index of the nearest kept colour; a kept colour maps to itself at distance 0, and a tie goes
  // to the lower, more used index.
  auto newIndex = [&table](const TGIFColor& Color) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < table.size(); ++i)
      if (const int d = Distance(table[i], Color); d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(i);
      }
    return best;
  };
  // The transparent entry goes after the kept colours: with 255 kept its index is 255.
  const int transparentIndex = anyTransparent ? static_cast<int>(table.size()) : -1;
  if (anyTransparent)
    table.push_back(TGIFColor{});
  // Each frame is remapped through its own table's colours; its old transparent pixels all go to
  // the one shared transparent index.
  auto remapFrame = [&](TGIFSubImage* frame, const TGIFColorMap& map, int oldTransparent) {
    std::vector<int> remap(static_cast<size_t>(map.Count()));
    for (int c = 0; c < map.Count(); ++c)
      remap[static_cast<size_t>(c)] = newIndex(map.Data(c));
    for (size_t p = 0; p < frame->DataSize(); ++p) {
      uint8_t& pixel = frame->Data()[p];
      pixel = static_cast<uint8_t>(pixel == oldTransparent ? transparentIndex
                                                           : remap[static_cast<size_t>(pixel)]);
    }
    frame->FreeBitmap();
    frame->FreeMask();
  };
  ForEachFrameWithPixels(images.get(), remapFrame);
  // Local tables are emptied so every frame falls back to the global table built next.
  for (int i = 0; i < images->GetCount(); ++i)
    images->SubImages(i)->ColorMap()->Clear();
  GlobalColorMap()->ImportColorMap(table.data(), static_cast<int>(table.size()));
  for (int i = 0; i < images->GetCount(); ++i) {
    TGIFSubImage* frame = images->SubImages(i);
    if (frame->Transparent() && frame->GraphicControlExtension() != nullptr)
      frame->GraphicControlExtension()->SetTransparentColorIndex(transparentIndex);
  }
  GlobalColorMap()->IsOptimized = true;
}

namespace {

bool UsesIndex(TGIFSubImage* Frame, int Index) {
  return std::find(Frame->Data(), Frame->Data() + Frame->DataSize(), Index) !=
         Frame->Data() + Frame->DataSize();
}

TDisposalMethod DisposalOf(const TGIFSubImage* Frame) {
  const TGIFGraphicControlExtension* gce = Frame->GraphicControlExtension();
  return gce != nullptr ? gce->Disposal() : dmNone;
}

bool Covers(const TRect& Outer, const TRect& Inner) {
  return Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Outer.Right >= Inner.Right &&
         Outer.Bottom >= Inner.Bottom;
}

// Whether Extension has no effect left worth keeping in a frame at Index of
// Count frames.
bool Removable(TGIFExtension* Extension, int Index, int Count) {
  // Comments, plain text and unknown application extensions are always dropped.
  if (dynamic_cast<TGIFCommentExtension*>(Extension) != nullptr ||
      dynamic_cast<TGIFTextExtension*>(Extension) != nullptr ||
      dynamic_cast<TGIFUnknownAppExtension*>(Extension) != nullptr)
    return true;
  // A loop extension is kept only on the first frame of an animation of more than one frame.
  if (dynamic_cast<TGIFAppExtNSLoop*>(Extension) != nullptr)
    return !(Index == 0 && Count > 1);
  const auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(Extension);
  if (gce == nullptr)
    return false;
  const bool single = Count == 1;
  // Delay and disposal matter only between frames, so a single frame drops them; two frames with a
  // delay of 10 keep theirs.
  return !gce->Transparent() && !gce->UserInput() && (gce->Delay() == 0 || single) &&
         (gce->Disposal() == dmNone || gce->Disposal() == dmNoDisposal || single);
}

} // namespace

void TGIFImage::Optimize(TGIFOptimizeOptions Options, TColorReduction AColorReduction, TDitherMode,
                         int) {
  if (GetEmpty())
    return;
  // Colour reduction to a given palette is refused here.
  if (Options.Contains(ooReduceColors) && AColorReduction == rmPalette)
    throw GIFException(sInvalidReduction);
  PaintStop();
  std::lock_guard<TCriticalSection> guard(painterLock);
  Progress(this, psStarting, 0, false, TRect{}, sOptimizing);
  try {
    if (Options.Contains(ooColorMap)) {
      if (GlobalColorMap()->Count() > 0)
        GlobalColorMap()->Optimize();
      for (int i = 0; i < images->GetCount(); ++i)
        if (images->SubImages(i)->ColorMap()->Count() > 0)
          images->SubImages(i)->ColorMap()->Optimize();
    }
    Progress(this, psRunning, 20, false, TRect{}, sOptimizing);
    if (Options.Contains(ooCleanup)) {
      for (int i = 0; i < images->GetCount(); ++i) {
        TGIFSubImage* frame = images->SubImages(i);
        TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        // A transparent index no pixel uses has no effect, so the flag is dropped.
        if (frame->Transparent() && gce != nullptr && !frame->Empty() &&
            !UsesIndex(frame, gce->TransparentColorIndex()))
          gce->SetTransparent(false);
      }
      // Only where the next opaque frame hides all of this one does leaving
      // it in place change nothing that the animation shows.
      for (int i = 0; i + 1 < images->GetCount(); ++i) {
        TGIFSubImage* frame = images->SubImages(i);
        TGIFSubImage* next = images->SubImages(i + 1);
        const TDisposalMethod disposal = DisposalOf(frame);
        // Disposal to background or previous is replaced by none when the next frame is opaque and
        // its bounds cover this frame's.
        if ((disposal == dmBackground || disposal == dmPrevious) && !next->Transparent() &&
            Covers(next->BoundsRect(), frame->BoundsRect()))
          frame->GraphicControlExtension()->SetDisposal(dmNone);
      }
    }
    Progress(this, psRunning, 40, false, TRect{}, sOptimizing);
    if (Options.Contains(ooMerge))
      for (int i = images->GetCount() - 1; i >= 1; --i) {
        int before = i - 1;
        while (before > 0 && DisposalOf(images->SubImages(before)) == dmPrevious)
          --before;
        images->SubImages(i)->Merge(images->SubImages(before));
      }
    Progress(this, psRunning, 60, false, TRect{}, sOptimizing);
    // Going backwards, deleting a frame never shifts one still to be visited.
    if (Options.Contains(ooCrop))
      for (int i = images->GetCount() - 1; i >= 0; --i) {
        TGIFSubImage* frame = images->SubImages(i);
        if (frame->Empty() || !frame->Transparent())
          continue;
        const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        // The delay is read before cropping, since a frame cropped to nothing is deleted and its
        // delay added to the frame before it, if transparent, capped at 0xFFFF.
        const int delay = gce != nullptr ? gce->Delay() : 0;
        frame->Crop();
        if (!frame->Empty())
          continue;
        images->Delete(i);
        if (i > 0 && images->SubImages(i - 1)->Transparent())
          if (TGIFGraphicControlExtension* before =
                  images->SubImages(i - 1)->GraphicControlExtension())
            before->SetDelay(static_cast<uint16_t>(std::min(0xFFFF, before->Delay() + delay)));
      }
    Progress(this, psRunning, 80, false, TRect{}, sOptimizing);
    if (Options.Contains(ooCleanup))
      for (int i = images->GetCount() - 1; i >= 0; --i) {
        TGIFSubImage* frame = images->SubImages(i);
        TGIFExtensionList* list = frame->Extensions();
        // Extensions are removed from last to first so the remaining indices stay valid.
        for (int e = list->GetCount() - 1; e >= 0; --e)
          if (Removable(list->Extensions(e), i, images->GetCount()))
            list->Delete(e);
        // A frame left with neither pixels nor extensions is removed.
        if (frame->Empty() && list->GetCount() == 0)
          images->Delete(i);
      }
  } catch (...) {
    // The ending progress is reported before rethrowing, so a listener that saw the start also
    // sees the end.
    Progress(this, psEnding, 0, false, TRect{}, sOptimizing);
    throw;
  }
  FreeBitmap();
  Progress(this, psEnding, 100, false, TRect{}, sOptimizing);
  Changed(this);
}

void TGIFImage::WriteData(TStream* Stream) {
  if (GIFImageOptimizeOnStream)
    Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors}, rmNone, dmNearest, 8);
  TGraphic::WriteData(Stream);
}
