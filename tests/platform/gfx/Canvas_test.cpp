// The canvas: shapes, text, fonts, and a demo drawing of every primitive.
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ScreenText.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the pixels of exactly this colour over a half-open rectangle: Left and Top are included,
// Right and Bottom are not, so TRect{0, 0, 8, 6} covers all 48 pixels of an 8 by 6 bitmap. An
// empty or inverted rectangle counts 0.
int CountColor(TCanvas* c, const TRect& r, TColor color) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      n += c->Pixels(x, y) == color;
  return n;
}

// Colour identifiers, as layouts write them, match blind to case; the two
// greys that share their values with others are known by their own names.
TEST(Colours, IdentifiersMatchBlindToCase) {
  const std::pair<const char*, TColor> known[] = {{"clRed", clRed},         {"CLRED", clRed},
                                                  {"clbtnface", clBtnFace}, {"CLLTGRAY", clLtGray},
                                                  {"clDkGray", clDkGray},   {"clSilver", clSilver}};
  for (const auto& [ident, color] : known) {
    TColor found = clNone;
    EXPECT_TRUE(IdentToColor(ident, found)) << ident;
    EXPECT_EQ(found, color) << ident;
  }
  // Each of these must be refused: the empty string, the bare prefix, a known name with one letter
  // too many, and a name holding a byte above 0x7F.
  for (const char* unknown : {"", "cl", "clRedd", "clR\xC9t"}) {
    TColor found = clNone;
    EXPECT_FALSE(IdentToColor(unknown, found)) << unknown;
  }
}

TEST(Canvas, RectangleFillsInsideThePenFrame) {
  TBitmap b;
  b.SetSize(8, 6);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clRed);
  c->Pen()->SetColor(clBlue);
  // The box spans x 1 to 6 and y 1 to 4. The pen draws its one-pixel ring, and the brush fills the
  // 4 by 2 inside at x 2 to 5, y 2 to 3. Every pixel outside the box stays white.
  c->Rectangle(1, 1, 7, 5);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
      const bool edge = inside && (x == 1 || x == 6 || y == 1 || y == 4);
      const TColor expected = !inside ? clWhite : edge ? clBlue : clRed;
      EXPECT_EQ(c->Pixels(x, y), expected) << x << "," << y;
    }
  // Without a pen the shape loses its right and bottom edges.
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetColor(clLime);
  c->Rectangle(0, 0, 3, 3);
  // With no pen the 3 by 3 box fills only x 0 to 1, y 0 to 1: 2 times 2 gives 4 lime pixels.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 8, 6}, clLime), 4);
}

TEST(Canvas, FillFrameAndFocusRect) {
  TBitmap b;
  b.SetSize(6, 6);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clNavy);
  c->FillRect(TRect{1, 1, 4, 3});
  // FillRect leaves out Right and Bottom, so {1, 1, 4, 3} fills 3 columns by 2 rows, which is 6
  // pixels.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 6, 6}, clNavy), 6);
  c->Brush()->SetColor(clRed);
  c->FrameRect(TRect{0, 0, 6, 6});
  // FrameRect draws a one-pixel border around the 6 by 6 bitmap: 6 + 6 + 4 + 4 = 20 pixels.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 6, 6}, clRed), 20);
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 6, 6});
  c->DrawFocusRect(TRect{0, 0, 6, 6});
  // Over the white fill, the focus frame dots the same 20 border pixels, and half of them, 10,
  // turn black.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 6, 6}, clBlack), 10) << "every other frame pixel";
  c->DrawFocusRect(TRect{0, 0, 6, 6});
  EXPECT_EQ(CountColor(c, TRect{0, 0, 6, 6}, clWhite), 36) << "drawn twice it is gone";
}

TEST(Canvas, HatchAndPatternBrushes) {
  TBitmap b;
  b.SetSize(16, 16);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clBlack);
  c->Brush()->SetStyle(bsCross);
  c->FillRect(TRect{0, 0, 16, 16});
  // A black bsCross hatch puts one full row and one full column in each 8 by 8 cell. They share
  // one pixel, so 8 + 8 - 1 = 15.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 8, 8}, clBlack), 15) << "one row and one column";
  TBitmap pattern;
  pattern.SetSize(8, 8);
  pattern.Canvas()->SetPixels(0, 0, clRed);
  c->Brush()->SetBitmap(&pattern);
  c->FillRect(TRect{0, 0, 16, 16});
  // Only pixel (0, 0) of the pattern is red. Tiled over 16 by 16, it lands at (0,0), (8,0), (0,8)
  // and (8,8). The bitmap brush also replaces the cross hatch set before it.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 16, 16}, clRed), 4) << "the pattern repeats every 8 pixels";
  // Takes the pattern off the brush before the local pattern bitmap goes out of scope.
  c->Brush()->SetBitmap(nullptr);
}

TEST(Canvas, EllipseAndArcStayInTheirBox) {
  TBitmap b;
  b.SetSize(30, 20);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clYellow);
  // The box spans x 2 to 21 and y 3 to 16. The centre (12, 10) is filled, and its corner (2, 3)
  // lies outside the curve.
  c->Ellipse(2, 3, 22, 17);
  EXPECT_EQ(c->Pixels(12, 10), clYellow);
  EXPECT_EQ(c->Pixels(2, 3), clWhite) << "corner outside";
  EXPECT_EQ(c->Pixels(2, 10), clBlack) << "left edge of the outline";
  EXPECT_EQ(c->Pixels(21, 10), clBlack) << "right edge, one in from Right";
  EXPECT_EQ(CountColor(c, TRect{22, 0, 30, 20}, clBlack), 0);
  // The upper half from the right point counter-clockwise to the left one.
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 30, 20});
  // The radial points (20, 10) and (0, 10) lie at the middle height of the 20 by 20 box. Rows 9 to
  // 11, where the arc's ends touch, are checked by neither expectation.
  c->Arc(0, 0, 20, 20, 20, 10, 0, 10);
  EXPECT_GT(CountColor(c, TRect{0, 0, 30, 9}, clBlack), 10);
  EXPECT_EQ(CountColor(c, TRect{0, 12, 30, 20}, clBlack), 0);
}

TEST(Canvas, TextDrawsInsideItsExtentInTheFontColour) {
  TBitmap b;
  b.SetSize(120, 40);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetSize(12);
  c->Font()->SetColor(clRed);
  c->Brush()->SetStyle(bsClear);
  const SIZE extent = c->TextExtent("Hello");
  EXPECT_GT(extent.cx, 20);
  EXPECT_GT(extent.cy, 10);
  c->TextOut(5, 5, "Hello");
  // TextOut leaves the pen position at the end of the text, which is the start x plus the measured
  // width.
  EXPECT_EQ(c->PenPos().X, 5 + extent.cx);
  const int inside = CountColor(c, TRect{5, 5, 5 + extent.cx, 5 + extent.cy}, clRed);
  EXPECT_GT(inside, 20);
  // The red count over the whole bitmap equals the red count inside the extent box, so no ink
  // falls outside the measured extent.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 120, 40}, clRed), inside);
  EXPECT_EQ(CountColor(c, TRect{0, 0, 120, 40}, clWhite) + inside, 120 * 40)
      << "text without anti-aliasing: only two colours";
}

TEST(Font, SizeHeightStyleAndChangeNotice) {
  TFont f;
  EXPECT_EQ(f.Size(), 8);
  // Both heights fit points times 96 / 72, rounded and negated as a character height: 8 gives
  // 10.67, so -11; 12 gives exactly -16.
  EXPECT_EQ(f.Height(), -11);
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  f.SetSize(12);
  EXPECT_EQ(f.Height(), -16);
  f.SetStyle({fsBold, fsUnderline});
  f.SetStyle({fsBold, fsUnderline});
  // The count is 2: one for SetSize, one for the first SetStyle, and none for the repeated
  // identical style.
  EXPECT_EQ(changes, 2) << "setting the same value is no change";
  TFont g;
  g.Assign(&f);
  EXPECT_EQ(g.Height(), -16);
  EXPECT_TRUE(g.Style().Contains(fsUnderline));
  // The bold style shows in the logical font as FW_BOLD weight.
  EXPECT_EQ(f.LogFont().lfWeight, FW_BOLD);
}

// Text reaches the drawing as Windows-1252 where the code page has the
// character, and as the character itself where the system kept its UTF-8
// bytes: 0x80 and the kept bytes of the euro sign draw the same glyph, while
// the two UTF-8 bytes of an e acute, a character the code page has, are two
// characters of their own.
TEST(Text, WindowsBytesAndKeptUtf8DrawAsTheirCharacters) {
  TBitmap b;
  b.SetSize(60, 30);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetSize(14);
  c->Font()->SetColor(clBlack);
  // Clears the 60 by 30 bitmap to white, draws the text at (2, 2), and returns every pixel row by
  // row, so two texts compare as whole images.
  auto shot = [&](const char* text) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 60, 30});
    c->TextOut(2, 2, text);
    std::vector<TColor> pixels;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x)
        pixels.push_back(c->Pixels(x, y));
    return pixels;
  };
  const std::vector<TColor> blank = shot("");
  EXPECT_NE(shot("\x80"), blank);
  EXPECT_EQ(shot("\x80"), shot("\xE2\x82\xAC"));
  EXPECT_EQ(c->TextWidth("\x80"), c->TextWidth("\xE2\x82\xAC"));

  EXPECT_NE(shot("\xE9"), shot("e"));
  EXPECT_EQ(c->TextWidth("\xE9"), c->TextWidth("e")) << "the same advance, with its accent";
  // The UTF-8 pair of an e acute measures as the sum of its two bytes measured alone. This shows
  // they are drawn as two separate characters.
  EXPECT_EQ(c->TextWidth("\xC3\xA9"), c->TextWidth("\xC3") + c->TextWidth("\xA9"));

  // An omega, which the code page lacks, kept as its bytes: one character.
  EXPECT_LT(c->TextWidth("\xCE\xA9"), c->TextWidth("\xCE") + c->TextWidth("\xA9"));
  EXPECT_NE(shot("\xCE\xA9"), blank);
}

TEST(DrawText, CalcRectAlignmentAndPrefix) {
  TBitmap b;
  b.SetSize(200, 80);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  const int h = c->TextHeight("X");
  TRect r{0, 0, 200, 0};
  // With DT_CALCRECT nothing is drawn. The return value and r.Bottom give the height, here three
  // lines of h, and r.Right becomes the widest line, "three".
  EXPECT_EQ(c->DrawText("one\ntwo\nthree", r, DT_CALCRECT), 3 * h);
  EXPECT_EQ(r.Bottom, 3 * h);
  EXPECT_EQ(r.Right, c->TextWidth("three"));
  // One pixel more than "alpha beta" keeps those two words on the first line, so only "gamma"
  // wraps: 2 lines.
  TRect wrap{0, 0, c->TextWidth("alpha beta") + 1, 0};
  c->DrawText("alpha beta gamma", wrap, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(wrap.Bottom, 2 * h);
  TRect single{0, 0, 200, 0};
  c->DrawText("&File", single, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(single.Right, c->TextWidth("File")) << "the prefix mark takes no room";
  TRect raw{0, 0, 200, 0};
  c->DrawText("&File", raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(raw.Right, c->TextWidth("&File"));
  // Right and bottom alignment in a single line.
  c->Brush()->SetStyle(bsClear);
  TRect box{0, 0, 200, 80};
  c->DrawText("Ij", box, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  // The text is right-aligned, so no black may lie left of 200 minus its width, less one pixel of
  // slack. Bottom alignment keeps every row above the last h free of black.
  EXPECT_EQ(CountColor(c, TRect{0, 0, 200 - c->TextWidth("Ij") - 1, 80}, clBlack), 0);
  EXPECT_EQ(CountColor(c, TRect{0, 0, 200, 80 - h}, clBlack), 0);
  EXPECT_GT(CountColor(c, TRect{0, 80 - h, 200, 80}, clBlack), 0);
}

// The names the windows use resolve, through fontconfig, to installed fonts
// with the same metrics: text measures as the layouts expect.
TEST(Font, WindowsNamesResolveToMetricCompatibleFonts) {
  TBitmap b;
  b.SetSize(10, 10);
  TCanvas* c = b.Canvas();
  c->Font()->SetSize(12);
  auto width = [&](const char* family) {
    c->Font()->SetName(family);
    return c->TextWidth("The quick brown fox, 0123456789");
  };
  // The Liberation faces must measure exactly as the Windows names do. DejaVu Sans must differ,
  // which shows the names are not all mapped to one face.
  EXPECT_EQ(width("Arial"), width("Liberation Sans"));
  EXPECT_NE(width("Arial"), width("DejaVu Sans"));
  EXPECT_EQ(width("Times New Roman"), width("Liberation Serif"));
  EXPECT_EQ(width("Courier New"), width("Liberation Mono"));
  TFont byDefault;
  // A font assigned from a fresh TFont, with no name set, must still measure to a usable size.
  c->Font()->Assign(&byDefault);
  EXPECT_GT(c->TextWidth("Default"), 20);
  EXPECT_GT(c->TextHeight("Default"), 8);
}

// Where the ink of what was drawn in black lies.
TRect InkBox(TCanvas* c, const TRect& area) {
  // Starts inverted, Left at area.Right and Right at area.Left - 1, so the first black pixel sets
  // every edge. With no black at all the box stays inverted, Left greater than Right.
  TRect box{area.Right, area.Bottom, area.Left - 1, area.Top - 1};
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x)
      if (c->Pixels(x, y) == clBlack)
        box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                    std::max(box.Bottom, y + 1)};
  return box;
}

TEST(DrawText, CentredTabsAndTheShortcutMark) {
  TBitmap b;
  b.SetSize(120, 40);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Brush()->SetStyle(bsClear);
  TRect box{0, 0, 120, 40};
  c->DrawText("MM", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const TRect ink = InkBox(c, TRect{0, 0, 120, 40});
  // Left + Right near 120 puts the ink's midpoint within 1 pixel of 60. The vertical check allows
  // 3 pixels around 20.
  EXPECT_LE(std::abs(ink.Left + ink.Right - 120), 2) << "centred across";
  EXPECT_LE(std::abs(ink.Top + ink.Bottom - 40), 6) << "centred down";

  TEXTMETRIC tm;
  GetTextMetrics(c->Handle(), &tm);
  TRect tabbed{0, 0, 300, 0}, plain{0, 0, 300, 0};
  c->DrawText("a\tb", tabbed, DT_CALCRECT | DT_EXPANDTABS);
  c->DrawText("a\tb", plain, DT_CALCRECT);
  // The tab is expanded to a stop at 8 average character widths, so "a\tb" reaches at least that
  // far. Without DT_EXPANDTABS the same text measures narrower.
  EXPECT_GE(tabbed.Right, 8 * tm.tmAveCharWidth) << "a tab stop is eight average characters";
  EXPECT_LT(plain.Right, tabbed.Right);

  // "&F" underlines the F; "&&" is one '&' and marks nothing.
  auto inkOf = [&](const char* text, UINT format) {
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(TRect{0, 0, 120, 40});
    c->Brush()->SetStyle(bsClear);
    TRect r{0, 0, 120, 40};
    c->DrawText(text, r, DT_SINGLELINE | format);
    return InkBox(c, TRect{0, 0, 120, 40});
  };
  const TRect marked = inkOf("&File", 0), unmarked = inkOf("File", 0);
  EXPECT_GT(marked.Bottom, unmarked.Bottom) << "the underline lies below the letters";
  EXPECT_EQ(marked.Left, unmarked.Left);
  // "A&&B" with prefixes on must end at the same x as "A&B" drawn with prefixes off.
  EXPECT_EQ(inkOf("A&&B", 0).Right, inkOf("A&B", DT_NOPREFIX).Right);
}

// The desktop, past which no text is ever seen.
QSize Desktop() {
  // The size of the virtual desktop that spans the screens, taken from the primary screen. A
  // running QGuiApplication is needed for this.
  return QGuiApplication::primaryScreen()->virtualSize();
}

// A text of megabytes: a headline, say, repeated.
std::string Megabytes(const std::string& piece) {
  std::string text;
  // Appends whole pieces until the text reaches at least 1 << 20 = 1048576 bytes. The result may
  // overrun that by less than one piece.
  while (text.size() < (1u << 20))
    text += piece;
  return text;
}

// A text of a file or a page may be megabytes long, and only what a screen
// can show of it is measured: a line measures as its start that reaches past
// the desktop, and the lines, given or wrapped, that pass its height are not
// laid out.
TEST(Text, ATextOfMegabytesIsMeasuredAsFarAsTheDesktopShowsIt) {
  TBitmap b;
  b.SetSize(10, 10);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  const int h = c->TextHeight("X");
  const QSize desktop = Desktop();
  const std::string line = Megabytes("Harbour reopens ");
  // The line's first ShowableBytes(desktop width) bytes must already measure wider than the
  // desktop. The whole megabyte line must then measure the same as that start.
  const int lineWidth = c->TextWidth(line.substr(0, ShowableBytes(desktop.width())));
  EXPECT_GT(lineWidth, desktop.width());
  EXPECT_EQ(c->TextWidth(line), lineWidth);
  // This is one line more than fits whole. For example, a height of 1080 with h of 16 gives (67 +
  // 1) times 16 = 1088.
  const int desktopLines = (desktop.height() / h + 1) * h;
  struct TCase {
    const char* Name;
    std::string Text;
    int Width;
    UINT Format;
    int Right; // 0: no wider than Width
    int Bottom;
  };
  // In the second case the "\r\n" breaks are dropped from a single line, so it measures as the
  // same text without them. Right of -1 marks the cases checked only as measuring past the
  // desktop.
  const TCase cases[] = {
      {"one line", line, 0, DT_SINGLELINE, lineWidth, h},
      {"one line with its breaks taken out", Megabytes("Harbour reopens\r\n"), 0, DT_SINGLELINE,
       c->TextWidth(Megabytes("Harbour reopens").substr(0, ShowableBytes(desktop.width()))), h},
      {"lines", Megabytes("Ferry late\n"), 0, 0, c->TextWidth("Ferry late"), desktopLines},
      {"a line with a tab at every stop", Megabytes("a\t"), 0, DT_SINGLELINE | DT_EXPANDTABS, -1,
       h},
      {"words wrapped", Megabytes("word "), 200, DT_WORDBREAK, 0, desktopLines},
      {"one long word and words wrapped", std::string(100000, 'x') + Megabytes(" word"), 200,
       DT_WORDBREAK, -1, desktopLines},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    TRect r{0, 0, t.Width, 0};
    // DT_CALCRECT returns the same height it writes into r.Bottom, which both expectations check.
    EXPECT_EQ(c->DrawText(t.Text, r, DT_CALCRECT | t.Format), t.Bottom);
    EXPECT_EQ(r.Bottom, t.Bottom);
    if (t.Right > 0)
      EXPECT_EQ(r.Right, t.Right);
    else if (t.Right == 0)
      EXPECT_LE(r.Right, t.Width);
    else
      EXPECT_GT(r.Right, desktop.width()) << "what passes the desktop still measures past it";
  }
}

// Drawn, a text of megabytes shows just as its start does, and only the
// lines that reach the drawing area are laid out: DrawText tells their
// height.
TEST(Text, ATextOfMegabytesDrawsAsItsStartDoes) {
  TBitmap b;
  b.SetSize(160, 40);
  TCanvas* c = b.Canvas();
  c->Font()->SetName("Arial");
  c->Font()->SetColor(clBlack);
  const int h = c->TextHeight("X");
  // Paints the 160 by 40 bitmap white, then draws with a clear brush so the text adds only ink. It
  // returns every pixel for comparison.
  const auto shot = [&](const std::function<void()>& draw) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect{0, 0, 160, 40});
    c->Brush()->SetStyle(bsClear);
    draw();
    std::vector<TColor> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x)
        pixels.push_back(c->Pixels(x, y));
    return pixels;
  };
  const std::string line = Megabytes("Harbour reopens, ferry late; ");
  const std::string lines = Megabytes("Harbour reopens\r\nFerry late\n");
  const std::string words = Megabytes("Harbour reopens, ferry late ");
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Draw;
    // A reference into line, lines or words. Those strings are declared before cases and outlive
    // the loop.
    const std::string& Text;
  };
  const TCase cases[] = {
      {"text out", [&](const std::string& t) { c->TextOut(3, 3, t); }, line},
      {"a text rectangle",
       [&](const std::string& t) {
         c->TextRect(TRect{10, 0, 150, 40}, 12, 3, t);
       },
       line},
      {"one line",
       [&](const std::string& t) {
         TRect r{3, 3, 160, 40};
         c->DrawText(t, r, DT_SINGLELINE | DT_NOPREFIX);
       },
       line},
      {"lines",
       [&](const std::string& t) {
         TRect r{3, 3, 160, 40};
         c->DrawText(t, r, 0);
       },
       lines},
      {"words wrapped",
       [&](const std::string& t) {
         TRect r{3, 3, 160, 40};
         c->DrawText(t, r, DT_WORDBREAK);
       },
       words},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    // The first 400 bytes of each text serve as the reference image. They must draw something, and
    // the full text must draw exactly the same pixels.
    const std::vector<TColor> start = shot([&] { t.Draw(t.Text.substr(0, 400)); });
    EXPECT_NE(start, shot([] {})) << "the start draws";
    EXPECT_EQ(shot([&] { t.Draw(t.Text); }), start);
  }
  TRect box{0, 0, 160, 40};
  // One line more than fits whole is counted. With h of 16, 40 / 16 = 2, plus 1, gives 48.
  EXPECT_EQ(c->DrawText(lines, box, 0), (40 / h + 1) * h);
}

// Every primitive once, written as a PNG into the build folder for review.
TEST(Demo, EveryPrimitiveSavedForReview) {
  TBitmap b;
  b.SetSize(420, 380);
  TCanvas* c = b.Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, 420, 380});
  c->Pen()->SetColor(clNavy);
  c->MoveTo(10, 10);
  c->LineTo(100, 40);
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
  for (int i = 0; i < 5; ++i) {
    c->Pen()->SetStyle(styles[i]);
    c->MoveTo(10, 50 + 6 * i);
    c->LineTo(130, 50 + 6 * i);
  }
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(3);
  c->Polyline({{140, 10}, {180, 60}, {220, 10}, {260, 60}});
  c->Pen()->SetWidth(1);
  c->Brush()->SetColor(clYellow);
  c->Rectangle(10, 90, 90, 140);
  c->Brush()->SetColor(clAqua);
  c->Ellipse(100, 90, 180, 140);
  c->Brush()->SetColor(clLime);
  c->RoundRect(190, 90, 270, 140, 20, 20);
  c->Brush()->SetColor(clFuchsia);
  c->Pie(280, 90, 340, 150, 340, 120, 310, 90);
  c->Pen()->SetColor(clRed);
  c->Arc(350, 90, 410, 150, 410, 120, 350, 120);
  c->Brush()->SetColor(clBlack);
  c->Brush()->SetStyle(bsDiagCross);
  c->Rectangle(10, 150, 90, 200);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clRed);
  c->FrameRect(TRect{100, 150, 180, 200});
  c->DrawFocusRect(TRect{190, 150, 270, 200});
  c->Brush()->SetColor(clWhite);
  c->Font()->SetName("Arial");
  c->Font()->SetSize(10);
  c->TextOut(10, 210, "TextOut on a white brush");
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetStyle({fsBold, fsItalic});
  c->Font()->SetColor(clMaroon);
  c->TextOut(10, 230, "Bold italic, clear brush: \xE9t\xE9");
  c->Font()->SetStyle({});
  TRect r{200, 210, 410, 290};
  c->DrawText("&Centred, word-broken text that needs two lines", r, DT_CENTER | DT_WORDBREAK);
  // Region and brushes go straight through the canvas handle. Each created object is deleted once
  // the fill and frame are done.
  HRGN region = CreateRoundRectRgn(300, 160, 410, 200, 16, 16);
  HBRUSH teal = CreateSolidBrush(RGB(0, 128, 128));
  FillRgn(c->Handle(), region, teal);
  HBRUSH black = CreateSolidBrush(0);
  FrameRgn(c->Handle(), region, black, 1, 1);
  DeleteObject(black);
  DeleteObject(teal);
  DeleteObject(region);
  // Bottom row: pattern brush, pen modes, pictures drawn plain, stretched,
  // transparent and copied, and single pixels.
  TBitmap pattern;
  pattern.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pattern.Canvas()->SetPixels(x, y, (x / 2 + y / 2) % 2 ? clNavy : clYellow);
  c->Brush()->SetBitmap(&pattern);
  c->Pen()->SetColor(clBlack);
  c->Rectangle(10, 300, 70, 370);
  c->Brush()->SetBitmap(nullptr);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetWidth(9);
  // Two 9-pixel lines in XOR mode, which change the pixels already present. pmNot then inverts
  // whatever lies under the vertical line.
  c->Pen()->SetMode(pmXor);
  c->Pen()->SetColor(clAqua);
  c->MoveTo(80, 305);
  c->LineTo(130, 365);
  c->MoveTo(130, 305);
  c->LineTo(80, 365);
  c->Pen()->SetMode(pmNot);
  c->MoveTo(105, 300);
  c->LineTo(105, 370);
  // Restores copy mode and a 1-pixel pen before the pictures are drawn.
  c->Pen()->SetMode(pmCopy);
  c->Pen()->SetWidth(1);
  TBitmap glyph;
  glyph.SetSize(16, 16);
  glyph.Canvas()->Brush()->SetColor(clFuchsia);
  glyph.Canvas()->FillRect(TRect{0, 0, 16, 16});
  glyph.Canvas()->Brush()->SetColor(clGreen);
  glyph.Canvas()->Ellipse(1, 1, 15, 15);
  c->Draw(145, 305, &glyph);
  c->StretchDraw(TRect{170, 305, 218, 353}, &glyph);
  glyph.SetTransparent(true);
  c->Draw(225, 305, &glyph);
  // Copies a 24 by 24 part of the stretched glyph into a 48 by 48 box on the same canvas, doubling
  // it.
  c->CopyRect(TRect{250, 305, 298, 353}, c, TRect{170, 305, 194, 329});
  for (int i = 0; i < 40; ++i)
    c->SetPixels(310 + i, 330 + (i % 7), clRed);
  // Glyph pixel (1, 1) lies outside its ellipse and is fuchsia. Drawn transparent at (225, 305),
  // the clBtnFace background shows through there.
  EXPECT_EQ(c->Pixels(226, 306), ColorToRGB(clBtnFace))
      << "the key colour of the transparent glyph";

  const std::string bmp = std::string(WT_BINARY_DIR) + "/gfx-demo.bmp";
  const std::string png = std::string(WT_BINARY_DIR) + "/gfx-demo.png";
  b.SaveToFile(bmp);
  // ASSERT stops the test if the convert command returns nonzero. The PNG is written only through
  // that external command.
  ASSERT_EQ(std::system(("convert '" + bmp + "' '" + png + "'").c_str()), 0);
  TPicture check;
  check.LoadFromFile(bmp);
  EXPECT_EQ(check.Width(), 420);
  // (50, 115) lies inside the yellow rectangle (10, 90, 90, 140), past its pen ring. It checks
  // that the saved BMP reads back with its colours.
  EXPECT_EQ(check.Bitmap()->Canvas()->Pixels(50, 115), clYellow);
}

} // namespace
