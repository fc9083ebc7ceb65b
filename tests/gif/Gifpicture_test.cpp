// Frames and the picture class: registration, drawing with transparency,
// assignment to and from bitmaps, crop and merge.
#include "platform/ui/Clipbrd.h"
#include "tests/gif/GifAllocations.h"
#include "tests/gif/GifSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Frame colours: index 0 red, 1 green, 2 blue, 3 white.
const TColor palette4[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};

// An image of one Width x Height frame whose pixel (x, y) is Pixel(x, y).
template <class F> void MakeImage(TGIFImage& Image, int Width, int Height, F Pixel) {
  // The header casts to 16 bits, so the shared screen size in these tests stays within what a GIF
  // header can hold; each test here stays far below 65,535.
  Image.Header()->Width = static_cast<uint16_t>(Width);
  Image.Header()->Height = static_cast<uint16_t>(Height);
  // A single frame is added with its own four-colour table, so pixel values 0 to 3 index palette4
  // directly.
  auto* frame = new TGIFSubImage(&Image);
  Image.Add(frame);
  for (TColor c : palette4)
    frame->ColorMap()->Add(c);
  // The frame is sized before the loop so that each GetScanline row has Width entries to write; at
  // 215 the test shows that changing these bounds afterwards gives fresh data of the new size.
  frame->SetBounds(3, Width);
  frame->SetBounds(4, Height);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      frame->GetScanline(y)[x] = static_cast<uint8_t>(Pixel(x, y));
}

void MakeTransparent(TGIFSubImage* Frame, int Index) {
  // The graphic control goes into the frame's extensions; it names Index as the transparent entry
  // before the transparent flag is switched on.
  auto* control = new TGIFGraphicControlExtension(Frame);
  Frame->Extensions()->Add(control);
  control->SetTransparentColorIndex(Index);
  control->SetTransparent(true);
}

// The canvas is 24-bit and filled with Fill, so any pixel the drawing leaves alone reads back as
// Fill; the tests use 0x808080, which is not in palette4, to show through transparent pixels.
std::unique_ptr<TBitmap> Canvas(int Width, int Height, TColor Fill) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetSize(Width, Height);
  bitmap->Canvas()->Brush()->SetColor(Fill);
  bitmap->Canvas()->FillRect(TRect{0, 0, Width, Height});
  return bitmap;
}

TEST(GifPicture, RegisteredForFilesAndTheClipboard) {
  // Initialization runs twice and finalization runs twice. The throw at the end shows that, after
  // both finalizations, a .gif no longer loads into a TPicture.
  GifimageInitialization();
  GifimageInitialization();
  TTempDir dir;
  const std::string path = dir.File("pic.gif");
  // ImageMagick writes a solid 6x4 file; the path is quoted for the shell.
  RunCommandChecked("convert -size 6x4 xc:blue '" + path + "'");
  TPicture picture;
  picture.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TGIFImage*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 6);
  EXPECT_NE(CF_GIF, 0);
  EXPECT_EQ(GetClipboardFormatName(CF_GIF), "GIF Image");
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_GIF));
  // The stored form names the class, so it comes back as a GIF picture.
  TMemoryStream stored;
  // WriteData and ReadData round-trip the picture through memory; the reread graphic must again be
  // a TGIFImage.
  picture.WriteData(&stored);
  stored.SetPosition(0);
  TPicture again;
  again.ReadData(&stored);
  EXPECT_NE(dynamic_cast<TGIFImage*>(again.Graphic()), nullptr);
  GifimageFinalization();
  GifimageFinalization();
  EXPECT_THROW(picture.LoadFromFile(path), EInvalidGraphic);
}

// The design-time registration plays animations once: new images lose
// goLoop and keep every other default.
TEST(GifPicture, RegisterDropsLoopingFromTheDefaults) {
  const TGIFDrawOptions defaults{goAsync,       goTransparent, goAnimate,   goLoop,
                                 goClearOnLoop, goDither,      goAutoDither};
  // This asserts the global defaults before Register changes them, so the comparison at 86 is
  // against the true starting set.
  ASSERT_TRUE(GIFImageDefaultDrawOptions == defaults);
  EXPECT_TRUE(TGIFImage().DrawOptions() == defaults);
  Register();
  const TGIFDrawOptions registered = GIFImageDefaultDrawOptions;
  const TGIFDrawOptions made = TGIFImage().DrawOptions();
  // The global is restored right after the values are captured, so the tests that follow build
  // images with goLoop again.
  GIFImageDefaultDrawOptions = defaults;
  TGIFDrawOptions once = defaults;
  // As at 181, >> takes an option out of the set and << puts one in.
  once >> goLoop;
  EXPECT_TRUE(registered == once);
  EXPECT_TRUE(made == once);
}

TEST(GifPicture, ClipboardCarriesTheGifStream) {
  GifimageInitialization();
  TGIFImage image;
  // (x + y) % 4 walks all four indices along the diagonals; for example, pixel (2, 1) holds 3,
  // which is white.
  MakeImage(image, 5, 3, [](int x, int y) { return (x + y) % 4; });
  Clipboard()->Assign(&image);
  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(CF_GIF, 0, nullptr);
  ASSERT_EQ(pasted.Images()->GetCount(), 1);
  EXPECT_EQ(FramePixels(*pasted.Images()->SubImages(0)),
            FramePixels(*image.Images()->SubImages(0)));
  TGIFImage fromBitmap;
  // The copy also offers a bitmap form, and the test expects loading it to rebuild the same
  // indices as the GIF form.
  fromBitmap.LoadFromClipboardFormat(CF_DIB, 0, nullptr);
  EXPECT_EQ(FramePixels(*fromBitmap.Images()->SubImages(0)),
            FramePixels(*image.Images()->SubImages(0)));
  EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_TEXT, 0, nullptr), EInvalidGraphic);
  GifimageFinalization();
}

// A copy whose GIF block fails leaves nothing behind: the bitmap block made
// before it goes too.
TEST(GifPicture, AFailedClipboardCopyKeepsNoBlock) {
  GifimageInitialization();
  TGIFImage image;
  MakeImage(image, 120, 80, [](int x, int y) { return (x + y) % 4; });
  image.Bitmap();
  // The handler throws only at the saving stage, so each copy fails while its GIF block is
  // written.
  image.OnProgress = [](TObject*, TProgressStage, uint8_t, bool, const TRect&,
                        const AnsiString& Msg) {
    if (Msg == sSaving)
      throw EInvalidGraphic("refused");
  };
  auto copy = [&] { EXPECT_THROW(Clipboard()->Assign(&image), EInvalidGraphic); };
  copy(); // makes what the clipboard keeps for good
  // The first copy's lasting allocations are already counted here, so any byte left over by the
  // second copy changes the total.
  const size_t before = AllocatedBytes();
  copy();
  EXPECT_EQ(AllocatedBytes(), before);
  GifimageFinalization();
}

// A copy whose bitmap block cannot be had fails as a refused copy does,
// instead of offering a bitmap without data, and keeps nothing.
TEST(GifPicture, ACopyWithoutRoomForItsBitmapBlockFails) {
  GifimageInitialization();
  TGIFImage image;
  MakeImage(image, 400, 300, [](int x, int y) { return (x / 7 + y / 5) % 4; });
  image.Bitmap();
  const size_t before = AllocatedBytes();
  {
    const TAllocationRefusal refusal(100000); // the bitmap block needs 360,000 bytes and more
    try {
      Clipboard()->Assign(&image);
      // This line is reached only when Assign returns without throwing.
      ADD_FAILURE() << "the copy did not fail";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), sFailedPaste);
    }
  }
  // The refusal ended with its scope, so the count is checked under normal allocation.
  EXPECT_EQ(AllocatedBytes(), before);
  GifimageFinalization();
}

TEST(GifPicture, DrawsLikeImageMagickShowsIt) {
  TTempDir dir;
  const std::string path = dir.File("d.gif");
  // A 13x9 plasma reduced to 32 colours gives many distinct pixels to compare.
  RunCommandChecked("convert -size 13x9 plasma:fractal -colors 32 '" + path + "'");
  const std::string expected = MagickPixels(path);
  TGIFImage image;
  image.LoadFromFile(path);
  for (int scale : {1, 3}) {
    auto target = Canvas(13 * scale, 9 * scale, 0);
    target->Canvas()->StretchDraw(TRect{0, 0, 13 * scale, 9 * scale}, &image);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) {
        // MagickPixels gives three bytes per pixel; the first goes to the low byte of the TColor.
        // For example, bytes 0x10 0x20 0x30 give 0x302010.
        const size_t at = static_cast<size_t>(3 * (y * 13 + x));
        const TColor want = static_cast<uint8_t>(expected[at]) |
                            (static_cast<uint8_t>(expected[at + 1]) << 8) |
                            (static_cast<uint8_t>(expected[at + 2]) << 16);
        // Each pixel is sampled at the centre of its scaled block: at scale 3, pixel (2, 1) is
        // read at (7, 4); at scale 1 it is read at (2, 1).
        ASSERT_EQ(target->Canvas()->Pixels(x * scale + scale / 2, y * scale + scale / 2), want)
            << x << "," << y << " scale " << scale;
      }
  }
}

TEST(GifPicture, TransparentPixelsLeaveTheCanvasAlone) {
  TGIFImage image;
  // Columns 0 to 3 hold 3 (white) and are made transparent; columns 4 to 8 hold 1 (green).
  MakeImage(image, 9, 5, [](int x, int) { return x < 4 ? 3 : 1; });
  MakeTransparent(image.Images()->SubImages(0), 3);
  struct Case {
    bool Transparent;
    int Scale;
  } cases[] = {{true, 1}, {true, 2}, {false, 1}};
  for (const Case& c : cases) {
    TGIFDrawOptions options = image.DrawOptions();
    // Each case switches goTransparent on or off before drawing. The third case shows the white of
    // index 3 instead of the grey.
    image.SetDrawOptions(c.Transparent ? options << goTransparent : options >> goTransparent);
    auto target = Canvas(9 * c.Scale, 5 * c.Scale, 0x808080);
    target->Canvas()->StretchDraw(TRect{0, 0, 9 * c.Scale, 5 * c.Scale}, &image);
    EXPECT_EQ(target->Canvas()->Pixels(1 * c.Scale, 2 * c.Scale),
              c.Transparent ? 0x808080 : 0xFFFFFF);
    EXPECT_EQ(target->Canvas()->Pixels(6 * c.Scale, 2 * c.Scale), 0x00FF00);
  }
  // After the draws the frame reports a mask, since index 3 fills four columns.
  EXPECT_TRUE(image.Images()->SubImages(0)->HasMask());
}

TEST(GifFrame, TransparentIndexThatOccursNowhereGivesNoMask) {
  TGIFImage image;
  // Every pixel is 1, so index 3 never occurs. No mask is made, and the whole canvas turns green.
  MakeImage(image, 4, 4, [](int, int) { return 1; });
  MakeTransparent(image.Images()->SubImages(0), 3);
  EXPECT_FALSE(image.Images()->SubImages(0)->HasMask());
  auto target = Canvas(4, 4, 0x808080);
  target->Canvas()->StretchDraw(TRect{0, 0, 4, 4}, &image);
  EXPECT_EQ(target->Canvas()->Pixels(2, 2), 0x00FF00);
}

TEST(GifFrame, BitmapsOfFramesAndPictures) {
  TGIFImage image;
  // Indices change every 10 pixels, which gives diagonal bands in 10x10 blocks.
  MakeImage(image, 1000, 600, [](int x, int y) { return (x / 10 + y / 10) % 4; });
  TBitmap* frameBitmap = image.Images()->SubImages(0)->GetBitmap();
  ASSERT_NE(frameBitmap, nullptr);
  EXPECT_EQ(frameBitmap->PixelFormat(), pf8bit);
  EXPECT_EQ(frameBitmap->Width(), 1000);
  TBitmap copy;
  copy.Assign(&image);
  // (15, 5) lies in block (1, 0), so its index is 1, which is green.
  EXPECT_EQ(copy.Canvas()->Pixels(15, 5), palette4[1]);
  // (999, 599) lies in block (99, 59): 158 % 4 is 2, which is blue.
  EXPECT_EQ(copy.Canvas()->Pixels(999, 599), palette4[(99 + 59) % 4]);

  // Setting only the width gives fresh pixels of the new size.
  TGIFSubImage* frame = image.Images()->SubImages(0);
  frame->SetBounds(3, 20);
  EXPECT_EQ(frame->DataSize(), 20 * 600);
  // The resized frame reads 0 where it held 1, and its cached bitmap is gone.
  EXPECT_EQ(frame->GetPixel(15, 5), 0);
  EXPECT_FALSE(frame->HasBitmap());
}

TEST(GifFrame, DitheredFramesUseTheWebPaletteAndKeepTheirMask) {
  TGIFImage image;
  image.SetDrawOptions(TGIFDrawOptions{goTransparent, goDither});
  ASSERT_TRUE(image.DoDither());
  // Column 0 holds 2 (blue), which becomes transparent below; the other columns hold 0 (red).
  MakeImage(image, 6, 6, [](int x, int) { return x == 0 ? 2 : 0; });
  MakeTransparent(image.Images()->SubImages(0), 2);
  TBitmap* dithered = image.Images()->SubImages(0)->GetBitmap();
  // With a count of 0 and no buffer, GetPaletteEntries returns the palette's size: the 216 web
  // colours.
  EXPECT_EQ(GetPaletteEntries(dithered->GetPalette(), 0, 0, nullptr), 216u);
  auto target = Canvas(6, 6, 0x808080);
  target->Canvas()->StretchDraw(TRect{0, 0, 6, 6}, &image);
  EXPECT_EQ(target->Canvas()->Pixels(0, 3), 0x808080);
  EXPECT_EQ(target->Canvas()->Pixels(3, 3), 0x0000FF); // red is a web colour
}

// A dithered bitmap that cannot be made leaves the mask to the next one:
// the frame still draws transparent.
TEST(GifFrame, AFailedDitheredBitmapKeepsTheMaskToCome) {
  TGIFImage image;
  image.SetDrawOptions(TGIFDrawOptions{goTransparent, goDither});
  // The left 150 columns hold the transparent index 2; the right half holds red.
  MakeImage(image, 300, 300, [](int x, int) { return x < 150 ? 2 : 0; });
  TGIFSubImage* frame = image.Images()->SubImages(0);
  MakeTransparent(frame, 2);
  // The heap runs out while the rows are dithered, before the bitmap takes
  // them.
  std::optional<TAllocationRefusal> refusal;
  bool refused = false;
  image.OnProgress = [&](TObject*, TProgressStage Stage, uint8_t, bool, const TRect&,
                         const AnsiString&) {
    // The refusal is armed only at the first running stage and only once, so it fails the
    // dithering while it runs.
    if (Stage == psRunning && !refused && !refusal)
      refusal.emplace(1 << 16);
    // At the ending stage the refusal is dropped and refused is set, so the draw at 265 can
    // allocate a bitmap again.
    if (Stage == psEnding && refusal) {
      refusal.reset();
      refused = true;
    }
  };
  try {
    frame->GetBitmap();
    ADD_FAILURE() << "the bitmap was made";
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), sDIBCreate);
  }
  ASSERT_TRUE(refused);
  // The mask survives the failed bitmap, and the draw below still leaves the left half grey.
  EXPECT_TRUE(frame->HasMask());
  auto target = Canvas(300, 300, 0x808080);
  target->Canvas()->StretchDraw(TRect{0, 0, 300, 300}, &image);
  EXPECT_EQ(target->Canvas()->Pixels(10, 10), 0x808080);
  EXPECT_EQ(target->Canvas()->Pixels(200, 10), 0x0000FF);
}

TEST(GifFrame, AssignedFromBitmaps) {
  // Web colours pass the default reduction to the web palette unchanged.
  auto source = Canvas(7, 3, 0x336699);
  source->Canvas()->SetPixels(2, 1, 0x000000);
  source->Canvas()->SetPixels(6, 0, 0xFFFFFF);
  TGIFImage image;
  image.Assign(source.get());
  ASSERT_EQ(image.Images()->GetCount(), 1);
  TBitmap back;
  back.Assign(&image);
  for (auto [x, y, color] : {std::tuple{0, 0, 0x336699}, {2, 1, 0}, {6, 0, 0xFFFFFF}})
    EXPECT_EQ(back.Canvas()->Pixels(x, y), color) << x << "," << y;

  // An 8-bit bitmap keeps its palette; a transparent one marks its pixels.
  auto indexed = std::make_unique<TBitmap>();
  // This copies the frame's own 8-bit bitmap, so the palette built by the first assignment is
  // reused.
  indexed->Assign(image.Images()->SubImages(0)->GetBitmap());
  ASSERT_EQ(indexed->PixelFormat(), pf8bit);
  indexed->SetTransparentColor(0x336699);
  indexed->SetTransparent(true);
  TGIFImage masked;
  masked.Assign(indexed.get());
  TGIFSubImage* frame = masked.Images()->SubImages(0);
  ASSERT_NE(frame->GraphicControlExtension(), nullptr);
  EXPECT_TRUE(frame->Transparent());
  const int index = frame->GraphicControlExtension()->TransparentColorIndex();
  // (0, 0) had the transparent colour 0x336699, so it carries the transparent index; the black
  // pixel at (2, 1) does not.
  EXPECT_EQ(frame->GetPixel(0, 0), index);
  EXPECT_NE(frame->GetPixel(2, 1), index);
  EXPECT_EQ(frame->ColorMap()->GetColor(index), 0x000000);
}

TEST(GifFrame, CropRemovesTheTransparentBorder) {
  TGIFImage image;
  // Only row 3, columns 2 to 4, hold index 1; everything else is the transparent index 3.
  MakeImage(image, 8, 6, [](int x, int y) { return x >= 2 && x < 5 && y == 3 ? 1 : 3; });
  TGIFSubImage* frame = image.Images()->SubImages(0);
  MakeTransparent(frame, 3);
  frame->Crop();
  // The bounds shrink to the opaque run: left 2, top 3, right 5 and bottom 4, with right and
  // bottom just past it. Pixel (0, 0) of the cropped frame is the old (2, 3).
  EXPECT_EQ(frame->BoundsRect(), (TRect{2, 3, 5, 4}));
  EXPECT_EQ(frame->GetPixel(0, 0), 1);

  TGIFImage blank;
  MakeImage(blank, 3, 3, [](int, int) { return 3; });
  MakeTransparent(blank.Images()->SubImages(0), 3);
  // A frame that is transparent everywhere crops to nothing and reports Empty.
  blank.Images()->SubImages(0)->Crop();
  EXPECT_TRUE(blank.Images()->SubImages(0)->Empty());
}

TEST(GifFrame, MergeMakesRepeatedPixelsTransparent) {
  TGIFImage image;
  // The first frame alternates 0 and 1 in both rows.
  MakeImage(image, 4, 2, [](int x, int) { return x % 2; });
  auto* second = new TGIFSubImage(&image);
  image.Add(second);
  for (TColor c : palette4)
    second->ColorMap()->Add(c);
  second->SetBounds(3, 4);
  second->SetBounds(4, 2);
  // Row 0 repeats the first frame, and row 1 differs everywhere with index 2.
  for (int x = 0; x < 4; ++x) {
    second->GetScanline(0)[x] = static_cast<uint8_t>(x % 2);
    second->GetScanline(1)[x] = 2;
  }
  second->Merge(image.Images()->SubImages(0));
  ASSERT_TRUE(second->Transparent());
  const int index = second->GraphicControlExtension()->TransparentColorIndex();
  // Merge appends the transparent entry after the four table colours, so its index is 4. Only the
  // repeated row 0 takes it.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(second->ColorMap()->GetColor(index), 0x000000);
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(second->GetPixel(x, 0), index);
    EXPECT_EQ(second->GetPixel(x, 1), 2);
  }
}

TEST(GifPicture, SettingsAndRefusals) {
  TGIFImage image;
  MakeImage(image, 4, 4, [](int, int) { return 0; });
  // Sizes smaller than the 4x4 frame are refused, while a larger width is accepted.
  EXPECT_THROW(image.SetWidth(3), GIFException);
  EXPECT_THROW(image.SetHeight(2), GIFException);
  image.SetWidth(10);
  EXPECT_EQ(image.Width(), 10);
  // Reduction bits 2 and 9 are refused; 3 and 8 are accepted at 349 and 350.
  for (int bits : {2, 9})
    EXPECT_THROW(image.SetReductionBits(bits), GIFException) << bits;
  image.SetReductionBits(3);
  image.SetReductionBits(8);
  EXPECT_EQ(image.ReductionBits(), 8);
  TStringList notAGraphic;
  EXPECT_THROW(image.Add(&notAGraphic), GIFException);
  // A single frame's local table becomes the global one when packed.
  image.Pack();
  EXPECT_EQ(image.GlobalColorMap()->Count(), 4);
  EXPECT_EQ(image.Images()->SubImages(0)->ColorMap()->Count(), 0);
}

TEST(GifPicture, RenderOnLoadBuildsEveryFrame) {
  TGIFImage source;
  MakeImage(source, 3, 3, [](int x, int) { return x; });
  const std::string bytes = SaveToBytes(source);
  // The flag is global: it is on only for this load and reset at once, so the load at 370 stays
  // lazy.
  GIFImageRenderOnLoad = true;
  TGIFImage image;
  LoadFromBytes(image, bytes);
  GIFImageRenderOnLoad = false;
  EXPECT_TRUE(image.Images()->SubImages(0)->HasBitmap());
  TGIFImage lazy;
  LoadFromBytes(lazy, bytes);
  EXPECT_FALSE(lazy.Images()->SubImages(0)->HasBitmap());
}

} // namespace

// Frames without a table of their own code with the image's depth, which
// comes from every frame and is found once per save; each frame keeps its
// pixel. The time of such saves is gif_bench's to print.
TEST(GifPicture, ManyFramesWithoutTablesSaveAndReadBack) {
  TGIFImage image;
  image.Header()->Width = 2;
  image.Header()->Height = 2;
  // The frames get no table of their own, so every frame codes with the global four-colour table.
  for (TColor c : palette4)
    image.GlobalColorMap()->Add(c);
  constexpr int count = 10000;
  for (int i = 0; i < count; ++i) {
    auto* frame = new TGIFSubImage(&image);
    image.Add(frame);
    frame->SetBounds(3, 1);
    frame->SetBounds(4, 1);
    // Each 1x1 frame holds i % 4, so frames cycle through indices 0 to 3.
    frame->GetScanline(0)[0] = static_cast<uint8_t>(i % 4);
  }
  const std::string bytes = SaveToBytes(image);
  TGIFImage again;
  LoadFromBytes(again, bytes);
  ASSERT_EQ(again.Images()->GetCount(), count);
  // The first four frames cover each index; the last frame, 9999, reads 3.
  for (int i : {0, 1, 2, 3, count - 1})
    EXPECT_EQ(again.Images()->SubImages(i)->GetPixel(0, 0), i % 4) << i;
}
