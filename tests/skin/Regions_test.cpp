// Shaped controls: the form cut to a mask and dragged by its skin, its
// stored region, and the windowless shapes.
#include "skin/Epbuttons.h"
#include "skin/Regions.h"

#include "platform/rtl/Streams.h"
#include "platform/ui/Extctrls.h"
#include "platform/ui/Layout.h"
#include "tests/platform/ui/FormFixture.h"
#include "tests/skin/SkinPixels.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 40 x 30 mask: black from (5, 5) to (34, 27) with the top-right corner
// (30..34, 5..9) cut away.
void PaintMask(TBitmap& Mask) {
  // A 40 x 30 bitmap whose black pixels become the shape; the white fill first gives every pixel
  // outside the black area a defined colour.
  Mask.SetSize(40, 30);
  Mask.Canvas()->Brush()->SetColor(clWhite);
  Mask.Canvas()->FillRect(Rect(0, 0, 40, 30));
  Mask.Canvas()->Brush()->SetColor(clBlack);
  // FillRect leaves out the right and bottom edges, so Rect(5, 5, 35, 28) covers columns 5..34 and
  // rows 5..27, the black area the comment above names.
  Mask.Canvas()->FillRect(Rect(5, 5, 35, 28));
  Mask.Canvas()->Brush()->SetColor(clWhite);
  // Columns 30..34 of rows 5..9 go back to white; the tests below rely on (29, 5) staying inside
  // and (30, 5) and (34, 9) falling outside.
  Mask.Canvas()->FillRect(Rect(30, 5, 35, 10));
}

COLORREF Rgb(TColor Color) {
  // ColorToRGB also turns system colours such as clBtnFace into a plain RGB value, so the
  // expectations below can compare them with the pixels read back from the form.
  return static_cast<COLORREF>(ColorToRGB(Color));
}

std::vector<RECT> Rectangles(HRGN Region) {
  // Asked with a size of 0 and no buffer, GetRegionData returns the number of bytes the region's
  // data needs, so the buffer can be sized before the real call.
  const DWORD size = GetRegionData(Region, 0, nullptr);
  std::vector<uint8_t> data(size);
  GetRegionData(Region, size, reinterpret_cast<RGNDATA*>(data.data()));
  // nCount in the header is the number of rectangles; an empty region gives 0 and so an empty
  // vector.
  std::vector<RECT> rects(reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount);
  // The rectangles start right after the 32-byte RGNDATAHEADER (four DWORDs and a RECT), which is
  // why the copy starts 32 bytes in.
  std::memcpy(rects.data(), data.data() + 32, rects.size() * sizeof(RECT));
  return rects;
}

const TLayoutValue* FindProperty(const TLayoutObject& Object, const char* Name) {
  // Returns the first property with that name, or nullptr when the layout did not write it;
  // several tests use the nullptr to show that a default value was left out.
  for (const auto& property : Object.Properties)
    if (property.Name == Name)
      return &property.Value;
  return nullptr;
}

class RegionForm : public FormTest {
protected:
  // The control is owned by the fixture's form and parented to it; parenting it to the form is the
  // step after which the form's border and size follow the control. The name "rgnSkin" lets the
  // tests find the copy after a layout round trip.
  TepRegionForm* MakeShaped() {
    auto* shaped = new TepRegionForm(form);
    shaped->SetName("rgnSkin");
    shaped->SetParent(form);
    return shaped;
  }
};

} // namespace

TEST_F(RegionForm, DroppedOnAFormItFillsItAndTakesItsBorder) {
  // A border is set first so that the bsNone below shows the control removed it.
  form->SetBorderStyle(bsSingle);
  TepRegionForm* shaped = MakeShaped();
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_FALSE(form->Scaled);
  EXPECT_EQ(shaped->Align(), alClient);
  EXPECT_EQ(shaped->BoundsRect(), form->ClientRect());
  EXPECT_TRUE(shaped->Draggable());
  EXPECT_TRUE(shaped->ShowTitle());
  EXPECT_FALSE(shaped->ShowBevel());
  EXPECT_EQ(shaped->TitleHeight(), 17);
  EXPECT_EQ(shaped->Color(), clBtnFace);
  // No mask has been given yet, so there is no region and the window keeps its rectangle.
  EXPECT_EQ(shaped->WindowRegion(), nullptr);

  auto* panel = Make<TPanel>(0, 0, 50, 50);
  auto* other = new TepRegionForm(form);
  try {
    // Only a form can be the parent: parenting to a panel throws, and the message text is checked
    // as it stands.
    other->SetParent(panel);
    ADD_FAILURE() << "a panel was taken as a form";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Drop the RegionForm on a FORM!");
  }
  delete other;

  TComponent plain(nullptr);
  // The owner must be a form as well: a plain component as owner makes the constructor throw
  // EInvalidCast.
  EXPECT_THROW(TepRegionForm{&plain}, EInvalidCast);
}

TEST_F(RegionForm, TheMaskShapesTheFormAndAnEmptyMaskChangesNothing) {
  TepRegionForm* shaped = MakeShaped();
  TBitmap empty;
  shaped->SetMask(&empty);
  EXPECT_EQ(shaped->WindowRegion(), nullptr);
  // An empty bitmap leaves the fixture form's client width at 300.
  EXPECT_EQ(form->ClientWidth(), 300);

  TBitmap mask;
  PaintMask(mask);
  shaped->SetMask(&mask);
  // The form's client area takes the mask's size, 40 x 30.
  EXPECT_EQ(form->ClientWidth(), 40);
  EXPECT_EQ(form->ClientHeight(), 30);
  ASSERT_NE(shaped->WindowRegion(), nullptr);
  // The form's window region is the same handle the control holds, not a copy.
  EXPECT_EQ(form->WindowRgn(), shaped->WindowRegion());
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{5, 5, true},   {34, 27, true},  {29, 5, true},   {30, 5, false}, {34, 10, true},
               {4, 10, false}, {35, 20, false}, {20, 28, false}, {0, 0, false},  {20, 4, false}};
  // The cases sit on both sides of each border: (29, 5) and (30, 5) on either side of the cut
  // corner, (34, 10) the first row under it, and (4, 10), (35, 20), (20, 28) and (20, 4) one pixel
  // past the left, right, bottom and top edges.
  for (const Case& c : cases)
    EXPECT_EQ(PtInRegion(form->WindowRgn(), c.x, c.y) != 0, c.inside) << c.x << "," << c.y;

  // A new mask replaces the shape; the window frees the region it had.
  TBitmap small;
  // In "KW" / "KK" only the top-right pixel is white, so (1, 0) falls outside and (1, 1) inside.
  Paint(small, {"KW", "KK"}, {{'K', clBlack}, {'W', clWhite}});
  shaped->SetMask(&small);
  EXPECT_EQ(form->ClientWidth(), 2);
  // The form's region follows the new shape; it is again the control's own handle.
  EXPECT_EQ(form->WindowRgn(), shaped->WindowRegion());
  EXPECT_FALSE(PtInRegion(form->WindowRgn(), 1, 0));
  EXPECT_TRUE(PtInRegion(shaped->FillRegion(), 1, 1));
}

// A mask without a black pixel is no outline: the window stays (or becomes
// again) the plain rectangle, visible and clickable, and is stored so.
TEST_F(RegionForm, AnAllWhiteMaskMeansNoShape) {
  TepRegionForm* shaped = MakeShaped();
  TBitmap white;
  Paint(white, {"WWWW", "WWWW"}, {{'W', clWhite}});
  shaped->SetMask(&white);
  // The client size still follows the mask even though no region comes of it.
  EXPECT_EQ(form->ClientWidth(), 4);
  EXPECT_EQ(shaped->WindowRegion(), nullptr);
  EXPECT_EQ(form->WindowRgn(), nullptr);

  TBitmap mask;
  PaintMask(mask);
  shaped->SetMask(&mask);
  ASSERT_NE(form->WindowRgn(), nullptr);
  // Going back to an all-white mask after a shaped one takes away both regions and the form's
  // shape.
  shaped->SetMask(&white);
  EXPECT_EQ(shaped->WindowRegion(), nullptr);
  EXPECT_EQ(shaped->FillRegion(), nullptr);
  EXPECT_EQ(form->WindowRgn(), nullptr);
  const TLayoutObject tree = ParseLayout(WriteComponentLayout(form), "white.lay");
  const TLayoutValue* region = FindProperty(tree.Children[0], "Region");
  ASSERT_NE(region, nullptr);
  // With no shape the Region property is written as a count of 0 and nothing after it.
  EXPECT_EQ(region->Bytes, (std::vector<uint8_t>{0, 0, 0, 0}));

  // A stored block of no rectangles reads the same way.
  std::vector<uint8_t> empty(32, 0);
  // The header holds a size of 32, type 1 (RDH_RECTANGLES), 0 rectangles and 0 bytes of
  // rectangles; the bounding box left in the rest of the 32 bytes is all zero.
  const uint32_t header[] = {32, 1, 0, 0};
  std::memcpy(empty.data(), header, sizeof header);
  // A real shape is set first, so that the empty block has a region to take away.
  shaped->SetMask(&mask);
  shaped->NewRegion(static_cast<uint32_t>(empty.size()), empty.data());
  EXPECT_EQ(shaped->WindowRegion(), nullptr);
  EXPECT_EQ(form->WindowRgn(), nullptr);
}

TEST_F(RegionForm, OffsetCopiesFollowTheControlsPlace) {
  TepRegionForm* shaped = MakeShaped();
  shaped->SetAlign(alNone);
  // The control is moved to (10, 20) so that the form's coordinates and the control's own differ.
  shaped->SetBounds(10, 20, 40, 30);
  TBitmap mask;
  PaintMask(mask);
  shaped->SetMask(&mask);
  // CombineRgn with RGN_COPY needs an existing region to copy into; an empty rectangle serves.
  HRGN expected = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(expected, shaped->WindowRegion(), nullptr, RGN_COPY);
  // The window region is in the form's coordinates and the fill region in the control's own:
  // shifted by (-10, -20) the two are equal.
  OffsetRgn(expected, -10, -20);
  EXPECT_TRUE(EqualRgn(expected, shaped->FillRegion()));
  DeleteObject(expected);
}

TEST_F(RegionForm, StoredRegionIsACountAndTheRegionData) {
  TepRegionForm* shaped = MakeShaped();
  {
    // Even a control that was never given a mask writes a Region property.
    const TLayoutObject tree = ParseLayout(WriteComponentLayout(form), "plain.lay");
    ASSERT_EQ(tree.Children.size(), 1u);
    const TLayoutValue* region = FindProperty(tree.Children[0], "Region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->Bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  }

  TBitmap mask;
  PaintMask(mask);
  shaped->SetMask(&mask);
  shaped->SetShowBevel(true);
  shaped->SetTitleHeight(9);
  const AnsiString written = WriteComponentLayout(form);
  const TLayoutObject tree = ParseLayout(written, "shaped.lay");
  const TLayoutValue* region = FindProperty(tree.Children[0], "Region");
  ASSERT_NE(region, nullptr);
  // The platform merges equal rows: rows 5..9 make one rectangle, rows
  // 10..27 another.
  const uint32_t n = 32 + 16 * 2;
  // n is 64: a 32-byte header and two 16-byte RECTs. The stored block is a 4-byte count followed
  // by that many bytes, so 68 in all.
  ASSERT_EQ(region->Bytes.size(), 4 + n);
  uint32_t count = 0;
  std::memcpy(&count, region->Bytes.data(), 4);
  // The count is the number of bytes of region data that follow, not the number of rectangles.
  EXPECT_EQ(count, n);
  for (const char* name : {"Draggable", "ShowTitle", "ShowBevel", "TitleHeight", "Align"})
    EXPECT_NE(FindProperty(tree.Children[0], name), nullptr) << name;

  // A form read from the layout takes its outline from the stored region,
  // not from its mask.
  auto* again = new TForm(nullptr);
  // The layout has the mask as well as the region, so the read-back checks that the outline comes
  // from the stored region.
  ReadComponentLayout(again, written, "shaped.lay");
  auto* copy = dynamic_cast<TepRegionForm*>(again->FindComponent("rgnSkin"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(again->WindowRgn(), nullptr);
  EXPECT_TRUE(EqualRgn(again->WindowRgn(), form->WindowRgn()));
  const std::vector<RECT> rects = Rectangles(again->WindowRgn());
  ASSERT_EQ(rects.size(), 2u);
  // The cut corner takes columns 30..34 of rows 5..9, so the first rectangle ends at column 29
  // (right edge 30); rows 10..27 span the full width 5..34.
  const RECT first{5, 5, 30, 10};
  const RECT second{5, 10, 35, 28};
  EXPECT_TRUE(EqualRect(&rects[0], &first));
  EXPECT_TRUE(EqualRect(&rects[1], &second));
  EXPECT_TRUE(copy->ShowBevel());
  EXPECT_EQ(copy->TitleHeight(), 9);
  // The mask is also stored and read back, 40 pixels wide.
  EXPECT_EQ(copy->Mask()->Width(), 40);
  delete again;
  // Pump handles what the deleted form left in the message queue before the fixture's teardown.
  Pump();
}

TEST_F(RegionForm, DamagedRegionDataIsRefusedAndTheShapeStays) {
  TepRegionForm* shaped = MakeShaped();
  TBitmap mask;
  PaintMask(mask);
  shaped->SetMask(&mask);
  HRGN before = shaped->WindowRegion();

  std::unique_ptr<uint8_t[]> data;
  TMemoryStream good;
  // The written block is a 4-byte count and then the data, so the data length is the stream size
  // less 4.
  WriteRegionData(before, good);
  const uint32_t size = static_cast<uint32_t>(good.Size() - 4);
  std::vector<uint8_t> block(static_cast<size_t>(good.Size()));
  good.SetPosition(0);
  good.ReadBuffer(block.data(), static_cast<int>(block.size()));

  // A count beyond the bytes that follow.
  TMemoryStream cut;
  // Dropping the last 16 bytes, one RECT, leaves a count that promises more than follows, and the
  // reader throws EReadError.
  cut.WriteBuffer(block.data(), static_cast<int>(block.size()) - 16);
  cut.SetPosition(0);
  EXPECT_THROW(ReadRegionData(cut, data), EReadError);

  // A header that does not describe rectangles.
  std::vector<uint8_t> wrong(block.begin() + 4, block.end());
  // wrong starts after the count, so bytes 4..7 are the header's type; 7 replaces the rectangle
  // type 1.
  wrong[4] = 7;
  EXPECT_THROW(shaped->NewRegion(size, wrong.data()), EReadError);
  // The refused data leaves the old region in place, the same handle on the control and on the
  // form.
  EXPECT_EQ(shaped->WindowRegion(), before);
  EXPECT_EQ(form->WindowRgn(), before);

  // Through a layout: the reader names the trouble.
  const AnsiString layout = "object Form: TForm\n"
                            "  object rgnSkin: TepRegionForm\n"
                            "    Region = {FFFFFFFF0000}\n"
                            "  end\n"
                            "end\n";
  auto* other = new TForm(nullptr);
  // The count of this block is far larger than the two bytes that follow it, and reading the
  // layout throws EReadError.
  EXPECT_THROW(ReadComponentLayout(other, layout, "broken.lay"), EReadError);
  // The failed read leaves the new form without a shape.
  EXPECT_EQ(other->WindowRgn(), nullptr);
  delete other;
}

TEST_F(RegionForm, PaintsTitleBandBevelAndOutline) {
  TepRegionForm* shaped = MakeShaped();
  TBitmap mask;
  PaintMask(mask);
  // The title band's region is made with the shape.
  shaped->SetTitleHeight(6);
  shaped->SetMask(&mask);
  shaped->SetShowBevel(true);
  // Pump lets the form paint before its pixels are read.
  Pump();
  // The title band takes the active or the inactive caption colour, depending on whether the
  // application is active when the test runs.
  const COLORREF caption = Rgb(Application->Active() ? clActiveCaption : clInactiveCaption);
  const COLORREF face = Rgb(clBtnFace);
  struct Case {
    int x, y;
    COLORREF color;
  } cases[] = {
      {5, 15, 0},                   // outline, left edge
      {34, 15, 0},                  // outline, right edge
      {20, 27, 0},                  // outline, bottom edge
      {6, 15, Rgb(clBtnHighlight)}, // light edge inside the left
      {33, 15, Rgb(clBtnShadow)},   // dark edge inside the right
      {15, 8, caption},             // title band
      {15, 10, caption},            // its last row: 5 + 6 - 1
      {15, 11, face},               // below it
      {15, 20, face},
      {2, 2, face}, // outside the shape
  };
  // With the mask from PaintMask the outline runs along columns 5 and 34 and row 27, and the bevel
  // lies one pixel inside it; the title band covers rows 5..10.
  for (const Case& c : cases)
    EXPECT_EQ(PixelAt(form, c.x, c.y), c.color) << c.x << "," << c.y;

  // Turning the title off gives the band's pixels back to the face colour.
  shaped->SetShowTitle(false);
  EXPECT_EQ(PixelAt(form, 15, 8), face);
}

TEST_F(RegionForm, APictureIsTheSkinAndTurnsTheDrawnFaceOff) {
  TepRegionForm* shaped = MakeShaped();
  shaped->SetShowBevel(true);
  TPicture picture;
  Paint(*picture.Bitmap(), {"RG", "BR"}, {{'R', clRed}, {'G', clLime}, {'B', clBlue}});
  // Setting a picture turns off the drawn title and the bevel even though the bevel was turned on
  // just before.
  shaped->SetPicture(&picture);
  EXPECT_FALSE(shaped->ShowTitle());
  EXPECT_FALSE(shaped->ShowBevel());
  // The picture is drawn at the form's origin, one bitmap pixel to one screen pixel.
  EXPECT_EQ(PixelAt(form, 0, 0), Rgb(clRed));
  EXPECT_EQ(PixelAt(form, 1, 0), Rgb(clLime));
  EXPECT_EQ(PixelAt(form, 0, 1), Rgb(clBlue));
}

TEST_F(RegionForm, PressingAnywhereDragsTheFormUnlessNotDraggable) {
  TepRegionForm* shaped = MakeShaped();
  int presses = 0;
  shaped->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++presses; };
  // start is the press point in screen terms; the moves below are relative to it.
  const TPoint start = At(shaped, 50, 40);
  SimulateMouseDown(start, mbLeft);
  SimulateMouseMove(Point(start.X + 15, start.Y + 7));
  SimulateMouseMove(Point(start.X + 25, start.Y - 3));
  SimulateMouseUp(Point(start.X + 25, start.Y - 3), mbLeft);
  Pump();
  // Dragging does not swallow the press: OnMouseDown still runs once.
  EXPECT_EQ(presses, 1);
  // The form ends up moved by the pointer's total offset (25, -3) from where it started at (80,
  // 80); the move in between adds nothing, and its size stays 300 x 220.
  EXPECT_EQ(form->Left(), 80 + 25);
  EXPECT_EQ(form->Top(), 80 - 3);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 220);

  // Once released, moving changes nothing.
  SimulateMouseMove(Point(start.X + 40, start.Y + 40));
  Pump();
  EXPECT_EQ(form->Left(), 105);

  // Not draggable: the press still reaches OnMouseDown (presses becomes 2), but the form stays at
  // (105, 77).
  shaped->SetDraggable(false);
  const TPoint p = At(shaped, 50, 40);
  SimulateMouseDown(p, mbLeft);
  SimulateMouseMove(Point(p.X + 15, p.Y + 7));
  SimulateMouseUp(Point(p.X + 15, p.Y + 7), mbLeft);
  Pump();
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(form->Left(), 105);
  EXPECT_EQ(form->Top(), 77);
}

TEST_F(RegionForm, TheFormsWindowProcedureIsHookedUntilEitherGoes) {
  TepRegionForm* shaped = MakeShaped();
  // The skin paints everything: erasing is answered without the form's own.
  EXPECT_EQ(form->Perform(WM_ERASEBKGND, 0, 0), 0);
  int deactivations = 0;
  form->OnDeactivate = [&](TObject*) { ++deactivations; };
  // Activation messages still pass through the hooked procedure to the form's own handling, which
  // runs OnDeactivate.
  form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(deactivations, 1); // passed on to the form
  // A control freed before its form gives the procedure back.
  delete shaped;
  // With the control gone the form still answers activation: OnDeactivate runs a second time.
  form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(deactivations, 2);

  // A form freed with its control: the destruction message unhooks it.
  auto* other = new TForm(nullptr);
  new TepRegionForm(other);
  // This part has no expectation; the test passes if freeing the form together with its control
  // goes through.
  delete other;
}

// ---------------------------------------------------------------- region controls

namespace {

// '.' is yellow, a colour no edge routine paints, so any pixel left untouched shows as '.' in
// Picture.
const TPalette edgeColors = {{'.', clYellow},  {'H', clBtnHighlight}, {'S', clBtnShadow},
                             {'F', clBtnFace}, {'D', cl3DDkShadow},   {'L', cl3DLight},
                             {'K', clBlack},   {'B', clBlue},         {'R', clRed}};

class RegionControls : public FormTest {
protected:
  // The control starts at 1 x 1; SetMask gives it the mask's size. 'R' tests that a colour that is
  // neither black nor white counts as part of the shape.
  template <class T> T* MakeShape(int x, int y, const std::vector<std::string>& rows) {
    auto* c = Make<T>(x, y, 1, 1);
    TBitmap mask;
    Paint(mask, rows, {{'.', clWhite}, {'K', clBlack}, {'R', clRed}});
    c->SetMask(&mask);
    return c;
  }
};

} // namespace

TEST_F(RegionControls, TheShapeIsEveryPixelThatIsNotPureWhite) {
  auto* shape = MakeShape<TepRegionGraphicControl>(10, 10,
                                                   {"..K...", //
                                                    ".KRK..", //
                                                    "..K...", //
                                                    "......"});
  EXPECT_EQ(shape->Width(), 6);
  EXPECT_EQ(shape->Height(), 4);
  std::string inside;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      inside += PtInRegion(shape->Region(), x, y) ? 'K' : '.';
  // The red centre is inside the shape like the black pixels around it.
  EXPECT_EQ(inside, "..K....KKK....K.........");

  auto* white = MakeShape<TepRegionGraphicControl>(0, 0, {"...", "..."});
  RECT box;
  // An all-white mask still gives a region, but an empty one (NULLREGION), unlike the form
  // control, whose region is nullptr in that case.
  EXPECT_EQ(GetRgnBox(white->Region(), &box), NULLREGION);
  auto* black = MakeShape<TepRegionGraphicControl>(0, 0, {"KKK", "KKK"});
  const RECT whole{0, 0, 3, 2};
  // A mask that is all black gives one rectangle, the whole 3 x 2 control.
  EXPECT_EQ(GetRgnBox(black->Region(), &box), SIMPLEREGION);
  EXPECT_TRUE(EqualRect(&box, &whole));

  // An empty mask is only copied.
  TBitmap empty;
  black->SetMask(&empty);
  EXPECT_TRUE(black->Mask()->Empty());
  // After the empty mask the old size and region stay as they were.
  EXPECT_EQ(black->Width(), 3);
  EXPECT_TRUE(PtInRegion(black->Region(), 2, 1));
}

TEST_F(RegionControls, AShapeIsFilledWithItsColourAndStoredWithTheLayout) {
  auto* shape = MakeShape<TepRegionGraphicControl>(10, 10, {".K.", "KKK", ".K."});
  // A new shape's colour is clWhite.
  EXPECT_EQ(shape->Color(), clWhite);
  shape->SetName("shpDot");
  shape->SetColor(clRed);
  Pump();
  // (11, 11) is the shape's centre and (11, 10) its top middle; (10, 10) and (12, 12) are corners
  // outside the plus.
  EXPECT_EQ(PixelAt(form, 11, 11), Rgb(clRed));
  EXPECT_EQ(PixelAt(form, 11, 10), Rgb(clRed));
  EXPECT_NE(PixelAt(form, 10, 10), Rgb(clRed));
  EXPECT_NE(PixelAt(form, 12, 12), Rgb(clRed));

  // Only a colour other than the window colour is stored.
  auto* plain = Make<TepRegionGraphicControl>(60, 10, 5, 5);
  plain->SetName("shpPlain");
  plain->SetColor(clWindow);
  const AnsiString written = WriteComponentLayout(form);
  const TLayoutObject tree = ParseLayout(written, "shape.lay");
  // The children come in creation order: shpDot first, shpPlain second.
  ASSERT_EQ(tree.Children.size(), 2u);
  EXPECT_EQ(FindProperty(tree.Children[1], "Color"), nullptr) << written;
  ASSERT_NE(FindProperty(tree.Children[0], "Color"), nullptr) << written;
  // The colour is written by its name, not as a number.
  EXPECT_EQ(FindProperty(tree.Children[0], "Color")->Text, "clRed");

  auto* again = new TForm(nullptr);
  ReadComponentLayout(again, written, "shape.lay");
  auto* copy = dynamic_cast<TepRegionGraphicControl*>(again->FindComponent("shpDot"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->Region(), nullptr);
  EXPECT_TRUE(EqualRgn(copy->Region(), shape->Region()));
  delete again;

  // A count of 0 reads as no shape: nothing is painted.
  const AnsiString none = "object Form: TForm\n"
                          "  object shpNone: TepRegionGraphicControl\n"
                          "    Color = clRed\n"
                          "    Region = {00000000}\n"
                          "  end\n"
                          "end\n";
  auto* empty = new TForm(nullptr);
  ReadComponentLayout(empty, none, "none.lay");
  auto* blank = dynamic_cast<TepRegionGraphicControl*>(empty->FindComponent("shpNone"));
  ASSERT_NE(blank, nullptr);
  // A count of 0 gives no region at all rather than an empty one.
  EXPECT_EQ(blank->Region(), nullptr);
  // The layout gives no size, so the width stays at 50.
  EXPECT_EQ(blank->Width(), 50);
  delete empty;
}

// Each picture fits the upper copy painted one pixel up and to the left, the lower copy one pixel
// down and to the right, and the face painted last over both; pressed swaps highlight and shadow.
TEST(RegionEdges, OnePixelEdgesOutsideTheShapeThenTheFace) {
  struct Case {
    bool down;
    std::vector<std::string> picture;
  } cases[] = {
      {false, {"HHHH..", "HFFFF.", "HFFFFS", "HFFFFS", ".FFFFS", "..SSSS"}},
      {true, {"SSSS..", "SFFFF.", "SFFFFH", "SFFFFH", ".FFFFH", "..HHHH"}},
  };
  for (const Case& c : cases) {
    TBitmap bitmap;
    Paint(bitmap, std::vector<std::string>(6, "......"), edgeColors);
    // CreateRectRgn(1, 1, 5, 5) covers pixels 1..4, the 'F' square in the pictures.
    HRGN fill = CreateRectRgn(1, 1, 5, 5);
    HRGN upper = CreateRectRgn(1, 1, 5, 5);
    HRGN lower = CreateRectRgn(1, 1, 5, 5);
    DrawRegionEdge(bitmap.Canvas(), fill, upper, lower, c.down, true);
    EXPECT_EQ(Picture(bitmap, edgeColors), c.picture) << c.down;
    // The edge copies are back in place.
    EXPECT_TRUE(EqualRgn(upper, fill));
    EXPECT_TRUE(EqualRgn(lower, fill));
    DeleteObject(fill);
    DeleteObject(upper);
    DeleteObject(lower);
  }
}

// Row 4 shows the two rings: highlight then 3D light on the left, shadow then dark shadow on the
// right, around the face in columns 2..5.
TEST(RegionEdges, TheStandardEdgeIsTwoPixelsWide) {
  TBitmap bitmap;
  Paint(bitmap, std::vector<std::string>(8, "........"), edgeColors);
  HRGN fill = CreateRectRgn(2, 2, 6, 6);
  HRGN upper = CreateRectRgn(2, 2, 6, 6);
  HRGN lower = CreateRectRgn(2, 2, 6, 6);
  DrawRegionEdgeStd(bitmap.Canvas(), fill, upper, lower, false, true);
  const std::vector<std::string> picture = Picture(bitmap, edgeColors);
  EXPECT_EQ(picture[4], "HLFFFFSD");
  EXPECT_EQ(picture[0], "HHHHHH..");
  EXPECT_EQ(picture[7], "..DDDDDD");
  EXPECT_TRUE(EqualRgn(upper, fill));
  EXPECT_TRUE(EqualRgn(lower, fill));
  DeleteObject(fill);
  DeleteObject(upper);
  DeleteObject(lower);
}

TEST(ButtonGlyph, FramesFromTheStripAndAnEmbossedDisabledLook) {
  TButtonGlyph glyph;
  // Before a glyph is set, the transparent colour is clFuchsia.
  EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
  TBitmap strip;
  Paint(strip, {"BBRR", "WBWR"}, {{'B', clBlue}, {'R', clRed}, {'W', clWhite}});
  glyph.SetGlyph(&strip);
  // The 4 x 2 strip holds two frames, and the transparent colour becomes white, which in this
  // strip is the colour of the bottom-left pixel.
  EXPECT_EQ(glyph.NumGlyphs(), 2);
  EXPECT_EQ(glyph.TransparentColor(), clWhite);
  TBitmap wide;
  wide.SetSize(10, 2);
  glyph.SetGlyph(&wide);
  // A 10 x 2 bitmap counts as one frame.
  EXPECT_EQ(glyph.NumGlyphs(), 1);

  struct Case {
    TButtonState state;
    std::vector<std::string> picture;
  } cases[] = {
      {TButtonState::bsUp, {"BB", ".B"}},
      {TButtonState::bsDisabled, {"RR", ".R"}},
      {TButtonState::bsDown, {"BB", ".B"}}, // no third frame: the first
  };
  glyph.SetGlyph(&strip);
  for (const Case& c : cases) {
    TBitmap target;
    // The target is all yellow, so a transparent glyph pixel shows as '.'.
    Paint(target, {"..", ".."}, edgeColors);
    glyph.Draw(target.Canvas(), Rect(0, 0, 2, 2), Point(0, 0), "", TButtonLayout::blGlyphLeft, 0, 0,
               c.state);
    // Up draws the first frame and disabled the second; the white pixel at (0, 1) is transparent
    // in both.
    EXPECT_EQ(Picture(target, edgeColors), c.picture) << static_cast<int>(c.state);
  }

  // One frame: the disabled look is the shape pressed into the face.
  TBitmap single;
  // A single frame on white: white becomes the transparent colour, and only the blue centre is
  // shape.
  Paint(single, {"...", ".B.", "..."}, {{'B', clBlue}, {'.', clWhite}});
  glyph.SetGlyph(&single);
  EXPECT_EQ(glyph.NumGlyphs(), 1);
  TBitmap target;
  Paint(target, {"...", "...", "..."}, edgeColors);
  glyph.Draw(target.Canvas(), Rect(0, 0, 3, 3), Point(0, 0), "", TButtonLayout::blGlyphLeft, 0, 0,
             TButtonState::bsDisabled);
  // Disabled, the shape is drawn in shadow in its place and in highlight one pixel down and to the
  // right; the other pixels stay untouched.
  EXPECT_EQ(Picture(target, edgeColors), (std::vector<std::string>{"...", ".S.", "..H"}));
}

TEST(ButtonGlyph, CaptionLinesAreCutToTheWidth) {
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  TCanvas* canvas = bitmap.Canvas();
  const int width = canvas->TextWidth("Hello w...");
  // width is exactly that of "Hello w...", so the caption is cut to that.
  EXPECT_EQ(FitCaption(canvas, "Hello world", width), "Hello w...");
  EXPECT_EQ(FitCaption(canvas, "Hello world", 1000), "Hello world");
  // Even a width of 0 keeps the first character before the dots.
  EXPECT_EQ(FitCaption(canvas, "Hello world", 0), "H...");
  // Each line is cut on its own: "Hi" fits and stays, and only the second line is shortened.
  EXPECT_EQ(FitCaption(canvas, "Hi\r\nHello world", width), "Hi\r\nHello w...");
}

TEST_F(RegionControls, APressOutsideTheShapeDoesNothing) {
  auto* button = MakeShape<TepRegionSpeedButton>(20, 20,
                                                 {"..KKKK..", //
                                                  ".KKKKKK.", //
                                                  "KKKKKKKK", //
                                                  "KKKKKKKK", //
                                                  ".KKKKKK.", //
                                                  "..KKKK.."});
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  // (0, 0) is a cut corner of the octagon: the press neither pushes the button down nor clicks it.
  SimulateMouseDown(At(button, 0, 0), mbLeft);
  EXPECT_EQ(button->State(), TButtonState::bsUp);
  SimulateMouseUp(At(button, 0, 0), mbLeft);
  EXPECT_EQ(clicks, 0);

  SimulateMouseDown(At(button, 4, 3), mbLeft);
  EXPECT_EQ(button->State(), TButtonState::bsDown);
  // Dragged out of the shape the button comes up; back in, down again.
  SimulateMouseMove(At(button, 7, 0));
  EXPECT_EQ(button->State(), TButtonState::bsUp);
  SimulateMouseMove(At(button, 5, 4));
  EXPECT_EQ(button->State(), TButtonState::bsDown);
  SimulateMouseUp(At(button, 5, 4), mbLeft);
  EXPECT_EQ(button->State(), TButtonState::bsUp);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->Down()); // outside a group a button never stays down

  // Released outside the shape: no click.
  SimulateMouseDown(At(button, 4, 3), mbLeft);
  // (0, 5) lies outside, in the last row "..KKKK..", so releasing there gives no click.
  SimulateMouseUp(At(button, 0, 5), mbLeft);
  EXPECT_EQ(clicks, 1);
}

// The two kinds of speed button hear each other's group notices but are no
// group together: each keeps its Down and its AllowAllUp, whichever way.
TEST_F(RegionControls, SpeedButtonsOfTheOtherKindAreNoGroupMembers) {
  // A 16 x 10 all-black mask: every pixel of the button is shape.
  const std::vector<std::string> square(10, std::string(16, 'K'));
  for (const bool regionFirst : {true, false}) {
    auto* region = MakeShape<TepRegionSpeedButton>(10, 10, square);
    auto* speed = Make<TepSpeedButton>(40, 10, 25, 25);
    region->SetGroupIndex(1);
    speed->SetGroupIndex(1);
    // AllowAllUp is set the opposite way on the two, so that a value passed from one to the other
    // would show.
    region->SetAllowAllUp(!regionFirst);
    speed->SetAllowAllUp(regionFirst);
    if (regionFirst) {
      speed->SetDown(true);
      region->SetDown(true);
    } else {
      region->SetDown(true);
      speed->SetDown(true);
    }
    EXPECT_TRUE(region->Down()) << regionFirst;
    EXPECT_TRUE(speed->Down()) << regionFirst;
    EXPECT_EQ(region->AllowAllUp(), !regionFirst) << regionFirst;
    EXPECT_EQ(speed->AllowAllUp(), regionFirst) << regionFirst;
    // Both are freed so that the next pass starts without them.
    delete region;
    delete speed;
  }
}

TEST_F(RegionControls, InAGroupClickingOneReleasesTheOther) {
  const std::vector<std::string> square(10, std::string(16, 'K'));
  auto* first = MakeShape<TepRegionSpeedButton>(10, 10, square);
  auto* second = MakeShape<TepRegionSpeedButton>(40, 10, square);
  first->SetGroupIndex(1);
  second->SetGroupIndex(1);
  ClickAt(first, 5, 5);
  EXPECT_TRUE(first->Down());
  // A down button in a group is drawn in the exclusive state.
  EXPECT_EQ(first->State(), TButtonState::bsExclusive);
  // Without AllowAllUp a down button stays down when clicked again.
  ClickAt(first, 5, 5);
  EXPECT_TRUE(first->Down());
  ClickAt(second, 5, 5);
  EXPECT_TRUE(second->Down());
  // Clicking the second button of group 1 releases the first, which goes back to the up state.
  EXPECT_FALSE(first->Down());
  EXPECT_EQ(first->State(), TButtonState::bsUp);

  // The exclusive look: the checkerboard of face and highlight.
  Pump();
  // Two neighbouring pixels of the second, down button differ: the checkerboard alternates from
  // one column to the next.
  const COLORREF a = PixelAt(form, 40 + 8, 10 + 7);
  const COLORREF b = PixelAt(form, 40 + 9, 10 + 7);
  EXPECT_NE(a, b);
  for (COLORREF c : {a, b})
    EXPECT_TRUE(c == Rgb(clBtnFace) || c == Rgb(clBtnHighlight)) << std::hex << c;

  second->SetAllowAllUp(true);
  // Setting AllowAllUp on one button sets it on the other member of the group.
  EXPECT_TRUE(first->AllowAllUp()); // the group shares it
  ClickAt(second, 5, 5);
  // With AllowAllUp the down button comes up when clicked again.
  EXPECT_FALSE(second->Down());
}

TEST_F(RegionControls, AFlatButtonFollowsThePointerWhileEnabled) {
  auto* button =
      MakeShape<TepRegionSpeedButton>(10, 10, std::vector<std::string>(12, std::string(20, 'K')));
  button->SetFlat(true);
  // (100, 100) lies outside the 20 x 12 button.
  SimulateMouseMove(At(button, 100, 100));
  Pump();
  EXPECT_FALSE(button->MouseInControl());
  SimulateMouseMove(At(button, 5, 5));
  Pump();
  EXPECT_TRUE(button->MouseInControl());
  SimulateMouseMove(At(button, 100, 100));
  Pump();
  EXPECT_FALSE(button->MouseInControl());
  // Disabled buttons do not follow the pointer.
  button->SetEnabled(false);
  SimulateMouseMove(At(button, 5, 5));
  Pump();
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(button->State(), TButtonState::bsDisabled);
}

TEST_F(RegionControls, ASpeedButtonReadsBackFromItsLayout) {
  auto* button = MakeShape<TepRegionSpeedButton>(10, 10, {".KK.", "KKKK", ".KK."});
  button->SetName("btnShape");
  TBitmap strip;
  Paint(strip, {"BBRR", "WBWR"}, {{'B', clBlue}, {'R', clRed}, {'W', clWhite}});
  button->SetGlyph(&strip);
  button->SetLayout(TButtonLayout::blGlyphTop);
  button->SetMargin(2);
  button->SetGlyphPosX(3);
  button->SetGroupIndex(2);
  button->SetDown(true);
  button->SetCaption("Go");
  const AnsiString written = WriteComponentLayout(form);
  // The layout is written by its name.
  EXPECT_NE(written.find("Layout = blGlyphTop"), AnsiString::npos) << written;
  EXPECT_EQ(written.find("Spacing"), AnsiString::npos) << written; // the default 4

  auto* again = new TForm(nullptr);
  ReadComponentLayout(again, written, "button.lay");
  auto* copy = dynamic_cast<TepRegionSpeedButton*>(again->FindComponent("btnShape"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Layout(), TButtonLayout::blGlyphTop);
  EXPECT_EQ(copy->Margin(), 2);
  EXPECT_EQ(copy->GlyphPosX(), 3);
  EXPECT_EQ(copy->NumGlyphs(), 2);
  EXPECT_TRUE(copy->Down());
  EXPECT_EQ(copy->Caption(), "Go");
  ASSERT_NE(copy->Region(), nullptr);
  EXPECT_TRUE(EqualRgn(copy->Region(), button->Region()));
  // After reading, the upper and lower edge regions equal the shape again.
  EXPECT_TRUE(EqualRgn(copy->UpperLeftRegion(), button->Region()));
  EXPECT_TRUE(EqualRgn(copy->LowerRightRegion(), button->Region()));
  delete again;

  // The margin stays at 2.
  button->SetMargin(-2); // refused
  EXPECT_EQ(button->Margin(), 2);
}

TEST_F(RegionControls, TheGlyphIsLaidOutFromGlyphPosX) {
  auto* button =
      MakeShape<TepRegionSpeedButton>(10, 10, std::vector<std::string>(20, std::string(40, 'K')));
  TBitmap glyph;
  Paint(glyph, {"BBBB", "BBBB", "BBBB", ".BBB"}, {{'B', clBlue}, {'.', clWhite}});
  button->SetGlyph(&glyph);
  button->SetMargin(0);
  // Margin 0 with GlyphPosX 10 puts the glyph's left column at column 10 of the button.
  button->SetGlyphPosX(10);
  Pump();
  // Glyph rows 8..11 of the button, columns 10..13.
  EXPECT_EQ(PixelAt(form, 10 + 10, 10 + 8), Rgb(clBlue));
  EXPECT_EQ(PixelAt(form, 10 + 13, 10 + 8), Rgb(clBlue));
  EXPECT_EQ(PixelAt(form, 10 + 9, 10 + 8), Rgb(clBtnFace));
  EXPECT_EQ(PixelAt(form, 10 + 14, 10 + 8), Rgb(clBtnFace));
  // The glyph's bottom-left pixel is white, its transparent colour, so the face shows there.
  EXPECT_EQ(PixelAt(form, 10 + 10, 10 + 11), Rgb(clBtnFace)); // transparent corner
  EXPECT_EQ(PixelAt(form, 10 + 11, 10 + 11), Rgb(clBlue));
}

namespace {

// The window's pixels as they were last painted.
void Snapshot(TWinControl* Window, TBitmap& Into) {
  // Repaint first, so the surface holds the window's current look before it is copied.
  Window->Repaint();
  Into.SetSize(Window->Width(), Window->Height());
  HDC dc = CreateCompatibleDC(nullptr);
  // The window's surface is read through a memory DC; the old object is selected back before
  // DeleteDC so that the surface is not left selected in a DC that is freed.
  HGDIOBJ old = SelectObject(dc, Window->Impl()->Surface());
  BitBlt(Into.Canvas()->Handle(), 0, 0, Window->Width(), Window->Height(), dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteDC(dc);
}

} // namespace

TEST_F(RegionControls, DemoSheet) {
  // A shaped form: a rounded outline with title band and bevel.
  auto* shapedForm = new TForm(nullptr);
  shapedForm->Show();
  auto* skin = new TepRegionForm(shapedForm);
  skin->SetParent(shapedForm);
  skin->SetShowBevel(true);
  TBitmap outline;
  outline.SetSize(120, 80);
  outline.Canvas()->Brush()->SetColor(clWhite);
  outline.Canvas()->FillRect(Rect(0, 0, 120, 80));
  outline.Canvas()->Brush()->SetColor(clBlack);
  outline.Canvas()->Pen()->SetColor(clBlack);
  // With a black brush and pen the rounded rectangle is filled black inside, and that becomes the
  // outline.
  outline.Canvas()->RoundRect(0, 0, 120, 80, 40, 40);
  skin->SetMask(&outline);

  // Region controls on the fixture's form: a shape and four buttons.
  form->SetColor(clTeal);
  TBitmap disc;
  disc.SetSize(40, 40);
  disc.Canvas()->Brush()->SetColor(clWhite);
  disc.Canvas()->FillRect(Rect(0, 0, 40, 40));
  disc.Canvas()->Brush()->SetColor(clBlack);
  disc.Canvas()->Ellipse(0, 0, 40, 40);
  auto* shape = Make<TepRegionGraphicControl>(10, 10, 40, 40);
  shape->SetMask(&disc);
  shape->SetColor(clYellow);
  TBitmap glyph;
  Paint(glyph, {"BBBB", "BRRB", "BRRB", "WBBB"}, {{'B', clBlue}, {'R', clRed}, {'W', clWhite}});
  TBitmap pill;
  pill.SetSize(70, 30);
  pill.Canvas()->Brush()->SetColor(clWhite);
  pill.Canvas()->FillRect(Rect(0, 0, 70, 30));
  pill.Canvas()->Brush()->SetColor(clBlack);
  pill.Canvas()->RoundRect(0, 0, 70, 30, 30, 30);
  for (int i = 0; i < 4; ++i) {
    // Two columns 80 apart and two rows 40 apart: i % 2 picks the column and i / 2 the row.
    auto* button = Make<TepRegionSpeedButton>(60 + (i % 2) * 80, 10 + (i / 2) * 40, 70, 30);
    button->SetMask(&pill);
    button->SetGlyph(&glyph);
    button->SetCaption(i == 0 ? "Up" : i == 1 ? "Down" : i == 2 ? "Flat" : "Off");
    // Only the "Down" button is in a group, so that its SetDown(true) can hold; outside a group a
    // button never stays down.
    button->SetGroupIndex(i == 1 ? 1 : 0);
    button->SetDown(i == 1);
    button->SetFlat(i == 2);
    button->SetEnabled(i != 3);
  }
  // A button with no mask, next to the shaped ones.
  auto* plain = Make<TepRegionSpeedButton>(60, 90, 70, 26);
  plain->SetCaption("No shape");
  Pump();

  TBitmap controls, shaped, sheet;
  Snapshot(form, controls);
  Snapshot(shapedForm, shaped);
  // 130 more columns make room for the 120-pixel shaped form drawn 5 pixels to the right of the
  // controls.
  sheet.SetSize(controls.Width() + 130, controls.Height());
  sheet.Canvas()->Brush()->SetColor(clGray);
  sheet.Canvas()->FillRect(Rect(0, 0, sheet.Width(), sheet.Height()));
  sheet.Canvas()->Draw(0, 0, &controls);
  // Only the shape of the shaped form shows on the screen.
  HDC dc = sheet.Canvas()->Handle();
  SelectClipRgn(dc, nullptr);
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  // The clip is the shaped form's region moved to where its snapshot goes, so only the outline's
  // pixels land on the sheet.
  CombineRgn(clip, shapedForm->WindowRgn(), nullptr, RGN_COPY);
  OffsetRgn(clip, controls.Width() + 5, 5);
  SelectClipRgn(dc, clip);
  sheet.Canvas()->Draw(controls.Width() + 5, 5, &shaped);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  // The top-left corner of the shaped form lies outside the rounded outline, so the sheet's gray
  // shows there.
  EXPECT_EQ(sheet.Canvas()->Pixels(controls.Width() + 5, 5), ColorToRGB(clGray));
  // (30, 30) is inside the yellow disc placed at (10, 10) with a size of 40.
  EXPECT_EQ(sheet.Canvas()->Pixels(30, 30), ColorToRGB(clYellow));
  delete shapedForm;

  const std::string bmp = std::string(WT_BINARY_DIR) + "/skin-regions-demo.bmp";
  const std::string png = std::string(WT_BINARY_DIR) + "/skin-regions-demo.png";
  sheet.SaveToFile(bmp.c_str());
  // The BMP is turned into a PNG with ImageMagick's convert; a non-zero result fails the test.
  ASSERT_EQ(std::system(("convert '" + bmp + "' '" + png + "'").c_str()), 0);
}
