/*
 * Paints and drives a family of skinned buttons: a grouped speed button, a label button, a blurred
 * bevel button, a colour-picking button, a shadowed button, and keyboard-driven buttons with
 * focus-frame and transparent variants; it then publishes their properties and enum names for
 * streaming. Each control keeps its look in a few fields (mouseIn, down, state, and the dragging
 * or keyPressed flags), which the mouse, key and focus handlers update before asking for a repaint
 * through XPaint or Invalidate. Painting happens in each PaintFace on the canvas of OffBmp, and
 * the effects that PaintEffects queues on EfBmp take hold where PaintFace calls PaintEf, so what
 * is drawn before that call goes through the effect. Speed buttons sharing a GroupIndex keep one
 * member down by broadcasting CM_BUTTONPRESSED through their parent.
 */
#include "skin/Epbuttons.h"

#include "platform/gfx/Gdi.h"
#include "skin/Bmputils.h"
#include "skin/Effbmp.h"
#include "skin/Eputils.h"
#include "skin/Grutils.h"

#include <cctype>

namespace {

// Raises each of the three channels by 65 through RGBChange; Dark lowers them by 65. TepEfButton
// uses the pair for the bevels of its face and button colours.
TColor Light(TColor C) {
  return RGBChange(C, 65, 65, 65);
}

TColor Dark(TColor C) {
  return RGBChange(C, -65, -65, -65);
}

// The face effect of the gradient buttons: the gradient when it is on, else
// the parent's image averaged with Color when the middle is transparent.
void AddFaceEffect(TEffectBmp* Bmp, bool Gradient, TColor GradColor, TGradKind Kind,
                   bool MiddleTransparent, TColor Color) {
  // The gradient wins when both are set; with neither, no effect is added and the face keeps what
  // was drawn.
  if (Gradient)
    Bmp->AddGradColor(GradColor, Kind);
  else if (MiddleTransparent)
    Bmp->AddMiddleColor(Color);
}

} // namespace

// ---------------------------------------------------------------- TepSpeedButton

namespace {

// The character after a single '&' in Caption, 0 when none.
char AccelChar(const AnsiString& Caption) {
  // Stops one character before the end, so a trailing '&' has no letter. A doubled "&&" is stepped
  // over as a literal ampersand: "Save && &Quit" gives 'Q', and "A&&B" gives 0.
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&')
      continue;
    if (Caption[i + 1] != '&')
      return Caption[i + 1];
    ++i;
  }
  return 0;
}

// Both sides go through unsigned char first, since toupper is undefined for the negative char
// values that Windows-1252 letters above 127 take.
bool SameLetter(char A, char B) {
  return std::toupper(static_cast<unsigned char>(A)) == std::toupper(static_cast<unsigned char>(B));
}

} // namespace

// A 25 by 25 button that takes its font from its parent until one is set on it.
TepSpeedButton::TepSpeedButton(TComponent* AOwner)
    : TEffectGControl(AOwner), glyph(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 25, 25);
  ControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
  SetParentFont(true);
}

TepSpeedButton::~TepSpeedButton() {
  Destroying();
}

// -1 is kept, being the published default; anything below it is ignored without a change.
void TepSpeedButton::SetMargin(int32_t Value) {
  if (Value < -1)
    return;
  Store(margin, Value);
}

// NumGlyphs splits the glyph bitmap into that many frames of equal width, which PaintFace chooses
// from; values outside 1 to 4 are ignored.
void TepSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  if (Value < 1 || Value > 4)
    return;
  Store(numGlyphs, Value);
}

void TepSpeedButton::SetGlyph(const TBitmap* Value) {
  glyph->Assign(Value);
  XPaint();
}

void TepSpeedButton::SetClickSound(TepWavePlayer* Value) {
  ReferTo(this, clickSound, Value);
}

void TepSpeedButton::SetActiveSound(TepWavePlayer* Value) {
  ReferTo(this, activeSound, Value);
}

// The base handler runs first; after it only a removal matters, and each sound field is handed to
// ForgetRemoved with the removed component.
void TepSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
  TEffectGControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  ForgetRemoved(clickSound, AComponent);
  ForgetRemoved(activeSound, AComponent);
}

// Broadcast at once, so the other group members hear of the new group and copy this button's
// AllowAllUp.
void TepSpeedButton::SetGroupIndex(int32_t Value) {
  groupIndex = Value;
  UpdateExclusive();
}

void TepSpeedButton::SetAllowAllUp(bool Value) {
  allowAllUp = Value;
  UpdateExclusive();
}

// When TakeGroupDown refuses the change nothing is repainted or broadcast; a button that went down
// tells its group so the member that was down before goes up.
void TepSpeedButton::SetDown(bool Value) {
  if (!TakeGroupDown(down, state, Value, groupIndex, allowAllUp))
    return;
  XPaint();
  if (down)
    UpdateExclusive();
}

// Group 0 means no group, and without a parent there is no one to tell.
void TepSpeedButton::UpdateExclusive() {
  if (groupIndex == 0 || Parent() == nullptr)
    return;
  // The pointer is turned into TObject* before it becomes an LPARAM, because CMButtonPressed turns
  // the LPARAM back into a TObject* before its dynamic_cast; both sides must agree on that type.
  TMessage message{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex),
                   reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
  Parent()->Broadcast(message);
}

void TepSpeedButton::CMButtonPressed(TMessage& Message) {
  // Other kinds of buttons use the notice too: only speed buttons of this
  // kind are taken as group members.
  auto* sender = dynamic_cast<TepSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
  if (sender == nullptr || Message.WParam != static_cast<WPARAM>(groupIndex))
    return;
  // The sender itself also receives the broadcast and is left alone here; any other down member
  // goes up. Every member, the sender included, then holds the sender's AllowAllUp.
  if (sender != this && sender->down && down) {
    down = false;
    state = bsUp;
    XPaint();
  }
  allowAllUp = sender->allowAllUp;
}

// All four edges count as inside: on a 25-pixel-wide client, X from 0 to 25 is taken.
bool TepSpeedButton::Inside(int X, int Y) const {
  return X >= 0 && X <= ClientWidth() && Y >= 0 && Y <= ClientHeight();
}

// Only an enabled left press counts. A button that is already down keeps its exclusive look; one
// that is up shows pressed at once. dragging tells MouseMove and MouseUp that a press is under
// way.
void TepSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEffectGControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled())
    return;
  if (!down) {
    state = bsDown;
    mouseIn = true;
    XPaint();
  }
  dragging = true;
}

void TepSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TEffectGControl::MouseMove(Shift, X, Y);
  if (!dragging)
    return;
  // While pressed, the look follows the pointer: inside shows bsDown and outside bsUp, but a down
  // button shows bsExclusive either way. Repainting happens only when the state really changes.
  TepSpeedState next = down ? bsExclusive : bsUp;
  mouseIn = Inside(X, Y);
  if (mouseIn)
    next = down ? bsExclusive : bsDown;
  if (next == state)
    return;
  state = next;
  XPaint();
}

void TepSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEffectGControl::MouseUp(Button, Shift, X, Y);
  if (!dragging)
    return;
  dragging = false;
  const bool inside = Inside(X, Y);
  mouseIn = inside;
  // Without a group it is a plain push button: it always goes back up, and repaints only on a
  // release inside. In a group, a release inside toggles Down through SetDown, which may refuse; a
  // release outside restores the exclusive look of a down button.
  if (groupIndex == 0) {
    state = bsUp;
    if (inside)
      XPaint();
  } else if (inside) {
    SetDown(!down);
  } else {
    if (down)
      state = bsExclusive;
    XPaint();
  }
  // The click fires only on a release over the button, then the hover state of a flat button is
  // brought back in line with the pointer.
  if (inside)
    Click();
  UpdateTracking();
}

void TepSpeedButton::Click() {
  // The click sound plays before the click handlers run.
  PlaySound(clickSound);
  TEffectGControl::Click();
}

void TepSpeedButton::DblClick() {
  // A double click is passed on only while the button is down; otherwise the second press counts
  // as the usual press and release.
  if (down)
    TEffectGControl::DblClick();
}

void TepSpeedButton::WndProc(TMessage& Message) {
  if (Message.Msg != CM_DIALOGCHAR) {
    TEffectGControl::WndProc(Message);
    return;
  }
  // Example: with Caption "&Open", a dialog char 'o' or 'O' clicks an enabled, visible button and
  // sets Result to 1 so the message counts as taken. Any other key, or a caption without an
  // accelerator, goes to the base handler.
  const char key = static_cast<char>(Message.WParam);
  const char accel = AccelChar(Caption());
  if (accel == 0 || !SameLetter(key, accel) || !Enabled() || !Visible()) {
    TEffectGControl::WndProc(Message);
    return;
  }
  Click();
  Message.Result = 1;
}

void TepSpeedButton::CMMouseEnter(TMessage& Message) {
  TEffectGControl::CMMouseEnter(Message);
  if (!Enabled())
    return;
  // Hovering repaints with the active text colour and plays the active sound, but only while
  // enabled.
  mouseIn = true;
  XPaint();
  PlaySound(activeSound);
}

void TepSpeedButton::CMMouseLeave(TMessage& Message) {
  TEffectGControl::CMMouseLeave(Message);
  // During a press MouseMove owns mouseIn, so a leave message neither clears it nor repaints.
  if (!Enabled() || dragging)
    return;
  mouseIn = false;
  XPaint();
}

void TepSpeedButton::UpdateTracking() {
  // Only flat buttons show hover, so others skip this. Unlike Inside, the right and bottom edges
  // count as outside here.
  if (!flat || !Enabled())
    return;
  const TPoint p = ScreenToClient(Mouse_CursorPos());
  const bool over = p.X >= 0 && p.X < Width() && p.Y >= 0 && p.Y < Height();
  // mouseIn is first set to the opposite of over, then the enter or leave handler sets it back to
  // match over and repaints; with dragging already cleared, a leave is not held back.
  mouseIn = !over;
  Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TepSpeedButton::CMEnabledChanged(TMessage& Message) {
  TEffectGControl::CMEnabledChanged(Message);
  // Enabling, font and caption changes all alter the face, so each one repaints.
  XPaint();
}

void TepSpeedButton::CMFontChanged(TMessage& Message) {
  TEffectGControl::CMFontChanged(Message);
  XPaint();
}

void TepSpeedButton::CMTextChanged(TMessage& Message) {
  TEffectGControl::CMTextChanged(Message);
  XPaint();
}

void TepSpeedButton::PaintEffects() {
  // The middle colour applies only when the button is transparent and MiddleTransparent is also
  // set.
  AddFaceEffect(EfBmp(), gradEffect, GradientColor(), gradKind, Transparent() && middleTransparent,
                Color());
}

// The parent's image averaged with a gradient on the button's colour.
void TepSpeedButton::PaintMiddleGradient() {
  TBitmap* off = OffBmp();
  // The work bitmap has the offscreen bitmap's size, so the two images pair pixel for pixel when
  // MiddleBMP mixes them.
  TBitmap work;
  work.SetSize(off->Width(), off->Height());
  work.Canvas()->Brush()->SetColor(Color());
  work.Canvas()->FillRect(Rect(0, 0, work.Width(), work.Height()));
  TEffectBmp gradient(work.Handle());
  gradient.AddGradColor(GradientColor(), gradKind);
  TEffectBmp image(off->Handle());
  image.MiddleBMP(&gradient);
  image.Draw(off->Canvas()->Handle(), 0, 0);
}

// A checker of the button's colour and PatternColor, aligned to the control.
void TepSpeedButton::PaintPattern(const TRect& R) {
  // Alternates by the parity of x + y: (0,0) and (1,1) take PatternColor, while (1,0) takes the
  // button's colour.
  TCanvas* canvas = OffBmp()->Canvas();
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      canvas->SetPixels(x, y, (x + y) % 2 == 0 ? patternColor : Color());
}

void TepSpeedButton::PaintFace() {
  // A transparent gradient button gets the blended parent image; every other button gets whatever
  // effects PaintEffects queued.
  if (Transparent() && middleTransparent && gradEffect)
    PaintMiddleGradient();
  else
    PaintEf();

  // A disabled button is forced to bsDisabled and loses its hover. When it is enabled again it
  // leaves bsDisabled for bsExclusive if it is down in a group, else for bsUp.
  if (!Enabled()) {
    state = bsDisabled;
    mouseIn = false;
  } else if (state == bsDisabled) {
    state = down && groupIndex != 0 ? bsExclusive : bsUp;
  }

  TCanvas* canvas = OffBmp()->Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  const auto shrink = [&r](int N) { r = Rect(r.Left + N, r.Top + N, r.Right - N, r.Bottom - N); };
  // A raised frame uses the inner colour first and a sunken one the swap. A non-flat button always
  // gets a frameWidth frame; a flat one gets a one-pixel frame only while pressed or hovered. Only
  // a sunken frame shrinks r, the area the checker pattern fills.
  if (!flat && Pressed()) {
    Frm3D(canvas, r, outerColor, innerColor, frameWidth);
    shrink(frameWidth);
  } else if (!flat) {
    Frm3D(canvas, r, innerColor, outerColor, frameWidth);
  } else if (Pressed()) {
    Frm3D(canvas, r, outerColor, innerColor, 1);
    shrink(1);
  } else if (mouseIn && state != bsDisabled) {
    Frm3D(canvas, r, innerColor, outerColor, 1);
  }
  // The checker marks a down group member that is not hovered, only on an opaque face without a
  // gradient.
  if (!Transparent() && !gradEffect && state == bsExclusive && !mouseIn)
    PaintPattern(r);

  // One frame's width: a 64-pixel strip with NumGlyphs 4 gives 16. An empty glyph takes no room in
  // the layout.
  const int gw = glyph->Empty() ? 0 : glyph->Width() / numGlyphs;
  const int gh = glyph->Empty() ? 0 : glyph->Height();
  CalcLCoord(layout, Rect(0, 0, Width(), Height()), gw, gh, canvas->TextWidth(Caption()),
             canvas->TextHeight(Caption()), spacing, margin, textX, textY, glyphX, glyphY);
  // When pressed, the text and glyph move one pixel right and down, unless a non-flat button has
  // no frame to sink.
  if (Pressed() && (frameWidth > 0 || flat)) {
    ++textX;
    ++textY;
    ++glyphX;
    ++glyphY;
  }
  if (!glyph->Empty()) {
    // The frames are chosen by rank: pressed with 4 frames gives 3, hovered with at least 3 gives
    // 2, and disabled gives the last one; anything else gives 1. With 2 frames, a disabled button
    // shows frame 2, while a pressed one shows 1.
    int frame = 1;
    if (Pressed() && numGlyphs > 3)
      frame = 3;
    else if (mouseIn && numGlyphs > 2)
      frame = 2;
    else if (state == bsDisabled)
      frame = numGlyphs;
    PaintGlyph(canvas, glyphX, glyphY, glyph.get(), numGlyphs, frame);
  }
  canvas->Brush()->SetStyle(bsClear);
  // The caption takes the active text colour while hovered and the font colour otherwise.
  canvas->Font()->SetColor(mouseIn ? activeTextColor : Font()->Color());
  canvas->TextOut(textX, textY, Caption());
}

// ---------------------------------------------------------------- TepLabelButton

TepLabelButton::TepLabelButton(TComponent* AOwner) : TButtonGControl(AOwner) {
  SetBounds(0, 0, 100, 30);
}

void TepLabelButton::SetEfCaption(bool Value) {
  efCaption = Value;
  XPaint();
}

// Margin and Spacing play no part: the content keeps two pixels from the edges.
void TepLabelButton::PlaceContent(int TextWidth, int TextHeight) {
  const int w = Width(), h = Height();
  const int gw = Glyph()->Empty() ? 0 : Glyph()->Width() / NumGlyphs();
  const int gh = Glyph()->Empty() ? 0 : Glyph()->Height();
  const auto place = [this](int GX, int GY, int TX, int TY) {
    GlyphX = GX;
    GlyphY = GY;
    TextX = TX;
    TextY = TY;
  };
  switch (Layout()) {
  case blGlyphLeft:
    place(2, h / 2 - gh / 2, w - TextWidth - 2, h / 2 - TextHeight / 2);
    break;
  case blGlyphRight:
    place(w - gw - 2, h / 2 - gh / 2, 2, h / 2 - TextHeight / 2);
    break;
  case blGlyphTop:
    place(w / 2 - gw / 2, 2, w / 2 - TextWidth / 2, h - TextHeight - 2);
    break;
  case blGlyphBottom:
    place(w / 2 - gw / 2, h - gh - 2, w / 2 - TextWidth / 2, 2);
    break;
  }
}

void TepLabelButton::PaintFace() {
  TCanvas* canvas = OffBmp()->Canvas();
  canvas->Brush()->SetStyle(bsClear);
  const AnsiString& caption = Caption();
  PlaceContent(canvas->TextWidth(caption), canvas->TextHeight(caption));
  // Only the text moves when pressed; the glyph's place is left as PlaceContent set it.
  if (mouseIn && down) {
    ++TextX;
    ++TextY;
  }
  const TColor fontColor = Font()->Color();
  // With EfCaption, hovering draws the caption twice in the active colour, one pixel up-left and
  // one down-right, then once in the font colour on top, which gives a halo. Without EfCaption,
  // hovering recolours the text itself.
  if (mouseIn && efCaption) {
    canvas->Font()->SetColor(ActiveTextColor());
    canvas->TextOut(TextX - 1, TextY - 1, caption);
    canvas->TextOut(TextX + 1, TextY + 1, caption);
  }
  canvas->Font()->SetColor(mouseIn && !efCaption ? ActiveTextColor() : fontColor);
  canvas->TextOut(TextX, TextY, caption);
  DrawButtonGlyph();
}

// ---------------------------------------------------------------- TepEfButton

TepEfButton::TepEfButton(TComponent* AOwner) : TButtonGControl(AOwner) {
  SetBounds(0, 0, 65, 25);
  SetActiveTextColor(clBlue);
}

// Widths from 0 to 50 are stored and repainted; any other value is ignored.
void TepEfButton::StoreWidth(int& Field, int Value) {
  if (Value < 0 || Value > 50)
    return;
  Field = Value;
  XPaint();
}

void TepEfButton::SetBtnColor(TColor Value) {
  btnColor = Value;
  XPaint();
}

void TepEfButton::SetEfCaption(bool Value) {
  efCaption = Value;
  XPaint();
}

void TepEfButton::WriteCaption(TColor Color) {
  TCanvas* canvas = OffBmp()->Canvas();
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(Color);
  canvas->TextOut(TextX, TextY, Caption());
}

void TepEfButton::PaintFace() {
  TCanvas* canvas = OffBmp()->Canvas();
  const int w = Width(), h = Height(), f = frameWidth, g = btnFrameWidth;
  // ColorToRGB turns system colours such as clBtnFace into real RGB values before Light and Dark
  // shift their channels.
  const TColor c = ColorToRGB(Color()), b = ColorToRGB(btnColor);
  const bool pushed = Pushed();

  const int gw = Glyph()->Empty() ? 0 : Glyph()->Width() / NumGlyphs();
  const int gh = Glyph()->Empty() ? 0 : Glyph()->Height();
  CalcLCoord(Layout(), Rect(0, 0, w, h), gw, gh, canvas->TextWidth(Caption()),
             canvas->TextHeight(Caption()), Spacing(), Margin(), TextX, TextY, GlyphX, GlyphY);
  if (pushed) {
    ++TextX;
    ++TextY;
    ++GlyphX;
    ++GlyphY;
  }

  // Only an opaque button fills its face; a transparent one leaves the underlying image showing.
  if (!Transparent()) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(b);
    canvas->FillRect(Rect(0, 0, w, h));
  }
  // The layers go from the outside in: a bevel of frameWidth in the face colour, a bevel of
  // BtnFrameWidth in the button colour (moved in and one pixel thinner when pushed), then a black
  // ring 2 pixels wide, or 3 when pushed, with one more black line when pushed.
  Frm3D(canvas, Rect(0, 0, w, h), Dark(c), Light(c), f);
  if (pushed)
    Frm3D(canvas, Rect(f + 3, f + 3, w - f, h - f - 1), Light(b), Dark(b), g - 1);
  else
    Frm3D(canvas, Rect(f + 2, f + 2, w - f - 1, h - f - 1), Light(b), Dark(b), g);
  Frm3D(canvas, Rect(f, f, w - f, h - f), clBlack, clBlack, pushed ? 3 : 2);
  if (pushed) {
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(clBlack);
    canvas->Rectangle(f + 1, f + 1, w - f - 1, h - f - 1);
  }
  // Written before the blur, the caption becomes a glow.
  if (efCaption && mouseIn)
    WriteCaption(ActiveTextColor());
  // Everything drawn so far, the glow caption included, goes through the blur that PaintEffects
  // queued.
  PaintEf();

  // The sharp caption is drawn after the blur, on top of any glow.
  WriteCaption(!efCaption && mouseIn ? ActiveTextColor() : Font()->Color());
  // The blur has softened the outer bevel and the black ring, so a one-pixel edge of each is drawn
  // again to keep the outline crisp.
  if (f > 0) {
    Frm3D(canvas, Rect(0, 0, w, h), Dark(c), Light(c), 1);
    Frm3D(canvas, Rect(f, f, w - f, h - f), clBlack, clBlack, 1);
  }
  DrawButtonGlyph();
}

void TepEfButton::PaintEffects() {
  // A one-pixel split blur of the whole face.
  EfBmp()->SplitBlur(1);
}

// ---------------------------------------------------------------- TepColorButton

TepColorButton::TepColorButton(TComponent* AOwner)
    : TEffectGControl(AOwner), glyph(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 86, 30);
}

TepColorButton::~TepColorButton() {
  Destroying();
}

// FreeNotification makes Notification hear when the dialog goes away, so the pointer to it is
// cleared.
void TepColorButton::SetColorDialog(TColorDialog* Value) {
  colorDialog = Value;
  if (Value != nullptr)
    Value->FreeNotification(this);
}

void TepColorButton::SetClickSound(TepWavePlayer* Value) {
  clickSound = Value;
  if (Value != nullptr)
    Value->FreeNotification(this);
}

void TepColorButton::SetActiveSound(TepWavePlayer* Value) {
  activeSound = Value;
  if (Value != nullptr)
    Value->FreeNotification(this);
}

void TepColorButton::Notification(TComponent* AComponent, TOperation Operation) {
  TEffectGControl::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == colorDialog)
    colorDialog = nullptr;
  ForgetRemoved(clickSound, AComponent);
  ForgetRemoved(activeSound, AComponent);
}

void TepColorButton::SetGlyph(const TBitmap* Value) {
  glyph->Assign(Value);
  XPaint();
}

void TepColorButton::SetNumGlyphs(TNumGlyphs Value) {
  if (Value < 1 || Value > 4)
    return;
  Store(numGlyphs, Value);
}

void TepColorButton::SetMargin(int Value) {
  if (Value < -1)
    return;
  Store(margin, Value);
}

void TepColorButton::CMMouseEnter(TMessage& Message) {
  TEffectGControl::CMMouseEnter(Message);
  // The guard keeps repeated enter messages from repainting or replaying the sound; the leave
  // handler below mirrors it.
  if (mouseIn)
    return;
  mouseIn = true;
  XPaint();
  PlaySound(activeSound);
}

void TepColorButton::CMMouseLeave(TMessage& Message) {
  TEffectGControl::CMMouseLeave(Message);
  if (!mouseIn)
    return;
  mouseIn = false;
  XPaint();
}

void TepColorButton::CMTextChanged(TMessage& Message) {
  TEffectGControl::CMTextChanged(Message);
  XPaint();
}

void TepColorButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TEffectGControl::MouseDown(Button, Shift, X, Y);
  // The press counts only with the left button, inside the control, and with a dialog set;
  // otherwise only the base handler runs.
  if (Button != mbLeft || colorDialog == nullptr || X < 0 || X >= Width() || Y < 0 || Y >= Height())
    return;
  down = true;
  mouseIn = true;
  XPaint();
  PlaySound(clickSound);
  // The dialog starts at the current value as RGB and runs while the button shows pressed.
  // OnChange fires only when the dialog is confirmed with a different colour; a cancelled dialog
  // changes nothing.
  colorDialog->SetColor(ColorToRGB(colorValue));
  if (colorDialog->Execute() && colorDialog->Color() != colorValue) {
    colorValue = colorDialog->Color();
    if (OnChange)
      OnChange(this);
  }
  down = false;
  XPaint();
}

void TepColorButton::PlaceContent(int TextWidth, int TextHeight, int GlyphWidth, int GlyphHeight) {
  CalcLCoord(layout, ClientRect(), GlyphWidth, GlyphHeight, TextWidth, TextHeight, spacing, margin,
             textX, textY, glyphX, glyphY);
  // The content moves away from the mark by half the mark plus half the gap, so the whole group
  // stays centred. Mark 10 and offset 2 give sx = 5 + 1 = 6: with mkLeft, text and glyph move 6
  // right and the mark sits 12 pixels left of the leftmost of them, centred vertically.
  const int sx = markWidth / 2 + markOffset / 2, sy = markHeight / 2 + markOffset / 2;
  const int dx = markAlign == mkLeft ? sx : markAlign == mkRight ? -sx : 0;
  const int dy = markAlign == mkTop ? sy : markAlign == mkBottom ? -sy : 0;
  textX += dx;
  glyphX += dx;
  textY += dy;
  glyphY += dy;
  switch (markAlign) {
  case mkLeft:
    markPos = Point(Min(textX, glyphX) - markWidth - markOffset, Height() / 2 - markHeight / 2);
    break;
  case mkRight:
    markPos = Point(Max(glyphX + GlyphWidth, textX + TextWidth) + markOffset,
                    Height() / 2 - markHeight / 2);
    break;
  case mkTop:
    markPos = Point(Width() / 2 - markWidth / 2, Min(textY, glyphY) - markHeight - markOffset);
    break;
  case mkBottom:
    markPos = Point(Width() / 2 - markWidth / 2,
                    Max(glyphY + GlyphHeight, textY + TextHeight) + markOffset);
    break;
  }
  // Pushed, the mark moves one pixel with the text and glyph.
  if (Pushed()) {
    ++textX;
    ++textY;
    ++glyphX;
    ++glyphY;
    markPos = Point(markPos.X + 1, markPos.Y + 1);
  }
}

void TepColorButton::PaintMark() {
  TCanvas* canvas = OffBmp()->Canvas();
  const TRect r = Bounds(markPos.X, markPos.Y, markWidth, markHeight);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(colorValue);
  // A transparent button fills the mark without an outline.
  if (Transparent()) {
    canvas->FillRect(r);
    return;
  }
  // The outline is drawn in the face colour, so it only shows when the chosen colour equals the
  // face. It is then black, or white when both are black.
  const TColor value = ColorToRGB(colorValue), face = ColorToRGB(Color());
  TColor outline = face;
  if (value == face)
    outline = value == ColorToRGB(clBlack) ? clWhite : clBlack;
  canvas->Pen()->SetColor(outline);
  canvas->Rectangle(r);
}

void TepColorButton::PaintFace() {
  TCanvas* canvas = OffBmp()->Canvas();
  const TRect client = ClientRect();
  // With UseFrame, the one-pixel frame is sunk while pushed, raised while hovered, and absent
  // otherwise.
  if (useFrame && Pushed())
    Frm3D(canvas, client, outerColor, innerColor, 1);
  else if (useFrame && mouseIn)
    Frm3D(canvas, client, innerColor, outerColor, 1);
  const int gw = glyph->Empty() ? 0 : glyph->Width() / numGlyphs;
  const int gh = glyph->Empty() ? 0 : glyph->Height();
  const AnsiString& caption = Caption();
  PlaceContent(canvas->TextWidth(caption), canvas->TextHeight(caption), gw, gh);
  PaintMark();

  canvas->Brush()->SetStyle(bsClear);
  if (mouseIn && efCaption) {
    canvas->Font()->SetColor(activeTextColor);
    canvas->TextOut(textX - 1, textY - 1, caption);
    canvas->TextOut(textX + 1, textY + 1, caption);
  }
  canvas->Font()->SetColor(mouseIn && !efCaption ? activeTextColor : Font()->Color());
  canvas->TextOut(textX, textY, caption);

  // Frames are chosen as on the speed button: 3 when pushed with 4 frames, 2 when hovered with at
  // least 3, the last when disabled, else 1.
  int frame = 1;
  if (Pushed() && numGlyphs > 3)
    frame = 3;
  else if (mouseIn && numGlyphs > 2)
    frame = 2;
  else if (!Enabled())
    frame = numGlyphs;
  PaintGlyph(canvas, glyphX, glyphY, glyph.get(), numGlyphs, frame);
}

// ---------------------------------------------------------------- TepShadowBtn

TepShadowBtn::TepShadowBtn(TComponent* AOwner) : TButtonGTControl(AOwner) {
  SetBounds(0, 0, 85, 35);
}

TRect TepShadowBtn::FaceRect(bool IsPushed) const {
  // The face is inset 2 pixels (3 when pushed) and shortened by the shadow offset plus 4, leaving
  // room for the shadow at the right and bottom. At 85 by 35 with offset 3 this gives (2,2,80,30),
  // or (3,3,81,31) when pushed.
  const int d = IsPushed ? 3 : 2;
  return Rect(d, d, Width() - shadowOffset - 4 + d, Height() - shadowOffset - 4 + d);
}

bool TepShadowBtn::IsMouseIn(int X, int Y) {
  // A rectangular button answers for its whole area; the other kinds test against the unpushed
  // face's shape. The region is built and deleted on every test.
  if (btnKind == Epbuttons::TBtnKind::bkRect)
    return X >= 0 && X < Width() && Y >= 0 && Y < Height();
  const TRect r = FaceRect(false);
  HRGN shape = btnKind == Epbuttons::TBtnKind::bkEllipse
                   ? CreateEllipticRgn(r.Left, r.Top, r.Right, r.Bottom)
                   : CreateRoundRectRgn(r.Left, r.Top, r.Right, r.Bottom, 2 * radius, 2 * radius);
  const bool inside = PtInRegion(shape, X, Y);
  DeleteObject(shape);
  return inside;
}

// Halves the brightness of everything under the shadow's shape.
void TepShadowBtn::PaintShadow() {
  TBitmap* off = OffBmp();
  TBitmap mask;
  mask.SetSize(off->Width(), off->Height());
  TCanvas* m = mask.Canvas();
  m->Brush()->SetColor(clWhite);
  m->FillRect(Rect(0, 0, mask.Width(), mask.Height()));
  m->Brush()->SetColor(clBlack);
  m->Pen()->SetColor(clBlack);
  const int o = shadowOffset;
  // The shadow's shape is drawn in black on a white mask, moved down-right by ShadowOffset.
  TRect r = btnKind == Epbuttons::TBtnKind::bkRect ? Rect(o + 2, o + 2, Width() - 2, Height() - 1)
                                                   : Rect(o, o, Width() - 2, Height() - 1);
  // Pushed, the shadow shrinks by one pixel at the right and bottom, and at the left and top only
  // where those are past 5.
  if (Pushed()) {
    r.Left += r.Left > 5 ? 1 : 0;
    r.Top += r.Top > 5 ? 1 : 0;
    --r.Right;
    --r.Bottom;
  }
  switch (btnKind) {
  case Epbuttons::TBtnKind::bkRect:
    m->Rectangle(r);
    break;
  case Epbuttons::TBtnKind::bkEllipse:
    m->Ellipse(r);
    break;
  case Epbuttons::TBtnKind::bkRndRect:
    m->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 2 * radius, 2 * radius);
    break;
  }
  TEffectBmp image(off->Handle());
  const TEffectBmp where(mask.Handle());
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* pixel = image.GetLine(y);
    const uint8_t* black = where.GetLine(y);
    // Steps three bytes per pixel; where the mask is black in all three, each channel of the image
    // is halved, e.g. 200 becomes 100.
    for (int x = 0; x < image.Width() * 3; x += 3)
      if (black[x] == 0 && black[x + 1] == 0 && black[x + 2] == 0)
        for (int i = 0; i < 3; ++i)
          pixel[x + i] >>= 1;
  }
  // With BlurShadow, the blur is limited by the mask.
  if (blurShadow)
    image.MaskSplitBlur(&where, 1);
  image.Draw(off->Canvas()->Handle(), 0, 0);
}

void TepShadowBtn::PaintFace() {
  // The shadow darkens the parent's image first, so the face drawn next covers the part of it that
  // lies under the face.
  PaintShadow();
  TCanvas* canvas = OffBmp()->Canvas();
  const TRect face = FaceRect(Pushed());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(btnColor);
  canvas->Pen()->SetColor(btnColor);
  switch (btnKind) {
  case Epbuttons::TBtnKind::bkRect:
    canvas->FillRect(face);
    break;
  case Epbuttons::TBtnKind::bkEllipse:
    canvas->Ellipse(face);
    break;
  case Epbuttons::TBtnKind::bkRndRect:
    canvas->RoundRect(face.Left, face.Top, face.Right, face.Bottom, 2 * radius, 2 * radius);
    break;
  }
  const int gw = Glyph()->Empty() ? 0 : Glyph()->Width() / NumGlyphs();
  const int gh = Glyph()->Empty() ? 0 : Glyph()->Height();
  // Text and glyph are laid out within the face rectangle, so they move with it when pushed.
  CalcLCoord(Layout(), face, gw, gh, canvas->TextWidth(Caption()), canvas->TextHeight(Caption()),
             Spacing(), Margin(), TextX, TextY, GlyphX, GlyphY);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(mouseIn ? ActiveTextColor() : Font()->Color());
  canvas->TextOut(TextX, TextY, Caption());
  DrawButtonGlyph();
}

// ---------------------------------------------------------------- TepKeyButton

TepKeyButton::TepKeyButton(TComponent* AOwner) : TButtonCControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  // A tab stop, so keyboard focus can reach the button and its Space and Enter handling.
  SetTabStop(true);
}

void TepKeyButton::SetShowFocus(bool Value) {
  showFocus = Value;
  Invalidate();
}

void TepKeyButton::DoClick() {
  if (OnClick)
    OnClick(this);
}

void TepKeyButton::KeyDown(uint16_t& Key, TShiftState Shift) {
  TButtonCControl::KeyDown(Key, Shift);
  // Space shows the press and marks keyPressed; while down, repeated keys are ignored. Enter
  // without shift keys clicks at once, and Key is zeroed so nothing after this handler acts on it.
  if (Key == VK_SPACE && !down) {
    down = true;
    mouseIn = true;
    keyPressed = true;
    Invalidate();
  } else if (Key == VK_RETURN && Shift.Empty() && Focused() && CanFocus()) {
    Key = 0;
    DoClick();
  }
}

void TepKeyButton::KeyUp(uint16_t& Key, TShiftState Shift) {
  TButtonCControl::KeyUp(Key, Shift);
  // Only a release of a Space press started here counts. The hover is then read back from the
  // pointer, the button goes up, and the click fires.
  if (Key != VK_SPACE || !keyPressed)
    return;
  const TPoint p = ScreenToClient(Mouse_CursorPos());
  mouseIn = p.X >= 0 && p.X <= Width() && p.Y >= 0 && p.Y <= Height();
  down = false;
  keyPressed = false;
  Invalidate();
  DoClick();
}

void TepKeyButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The mouse is ignored while Space holds the button, so the two presses never mix. A left click
  // takes focus before the base handling.
  if (keyPressed)
    return;
  if (Button == mbLeft && !Focused() && CanFocus())
    SetFocus();
  TButtonCControl::MouseDown(Button, Shift, X, Y);
}

void TepKeyButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (keyPressed)
    return;
  TButtonCControl::MouseUp(Button, Shift, X, Y);
}

void TepKeyButton::WMSetFocus(TMessage& Message) {
  TButtonCControl::WMSetFocus(Message);
  Invalidate();
}

void TepKeyButton::WMKillFocus(TMessage& Message) {
  TButtonCControl::WMKillFocus(Message);
  // Losing focus mid-press drops a Space press without a click.
  if (keyPressed) {
    keyPressed = false;
    down = false;
  }
  Invalidate();
}

void TepKeyButton::CMDialogChar(TMessage& Message) {
  const char accel = AccelChar(Caption());
  // Unlike the speed button, the accelerator here needs CanFocus rather than Enabled and Visible,
  // and calls OnClick directly without going through a mouse click.
  if (accel == 0 || !SameLetter(static_cast<char>(Message.WParam), accel) || !CanFocus()) {
    TButtonCControl::CMDialogChar(Message);
    return;
  }
  DoClick();
  Message.Result = 1;
}

void TepKeyButton::PaintContent(const TRect& R) {
  TCanvas* canvas = OffBmp()->Canvas();
  const int gw = Glyph()->Empty() ? 0 : Glyph()->Width() / NumGlyphs();
  const int gh = Glyph()->Empty() ? 0 : Glyph()->Height();
  const AnsiString& caption = Caption();
  CalcLCoord(Layout(), R, gw, gh, canvas->TextWidth(caption), canvas->TextHeight(caption),
             Spacing(), Margin(), TextX, TextY, GlyphX, GlyphY);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetColor(mouseIn ? ActiveTextColor() : Font()->Color());
  canvas->TextOut(TextX, TextY, caption);
  DrawButtonGlyph();
}

// ---------------------------------------------------------------- TepFocusButton

TepFocusButton::TepFocusButton(TComponent* AOwner) : TepKeyButton(AOwner) {}

// Widths outside 0 to 50 are ignored.
void TepFocusButton::SetFrameWidth(int Value) {
  if (Value < 0 || Value > 50)
    return;
  Store(frameWidth, Value);
}

void TepFocusButton::PaintEffects() {
  AddFaceEffect(EfBmp(), gradEffect, GradientColor(), gradKind, Transparent() && middleTransparent,
                Color());
}

void TepFocusButton::PaintFace() {
  TBitmap* off = OffBmp();
  // Does the same blend of the parent's image with a gradient as
  // TepSpeedButton::PaintMiddleGradient.
  if (Transparent() && middleTransparent && gradEffect) {
    TBitmap work;
    work.SetSize(off->Width(), off->Height());
    work.Canvas()->Brush()->SetColor(Color());
    work.Canvas()->FillRect(Rect(0, 0, work.Width(), work.Height()));
    TEffectBmp gradient(work.Handle());
    gradient.AddGradColor(GradientColor(), gradKind);
    TEffectBmp image(off->Handle());
    image.MiddleBMP(&gradient);
    image.Draw(off->Canvas()->Handle(), 0, 0);
  } else {
    PaintEf();
  }
  TCanvas* canvas = off->Canvas();
  const TRect client = ClientRect();
  // The frame sinks only while the button is both down and hovered.
  if (mouseIn && down)
    Frm3D(canvas, client, outerColor, innerColor, frameWidth);
  else
    Frm3D(canvas, client, innerColor, outerColor, frameWidth);
  // The content and focus frame sit 2 pixels inside the frame: a FrameWidth of 1 insets them by 3.
  const int inset = frameWidth + 2;
  const TRect content =
      Rect(client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset);
  if (ShowFocus() && Focused()) {
    // DrawFocusRect is used on a plain opaque face. Over an image or gradient, an inverted
    // rectangle is drawn instead, and the pen mode is set back to pmCopy so later drawing is not
    // inverted.
    if (!Transparent() && !gradEffect) {
      canvas->DrawFocusRect(content);
    } else {
      canvas->Brush()->SetStyle(bsClear);
      canvas->Pen()->SetMode(pmNot);
      canvas->Rectangle(content);
      canvas->Pen()->SetMode(pmCopy);
    }
  }
  PaintContent(content);
}

// ---------------------------------------------------------------- TepTransparentBtn

TepTransparentBtn::TepTransparentBtn(TComponent* AOwner) : TepKeyButton(AOwner) {}

void TepTransparentBtn::SetFrameRnd(bool Value) {
  frameRnd = Value;
  // The window's shape follows the flag at once.
  UpdateRegion();
  Invalidate();
}

void TepTransparentBtn::SetRadius(int Value) {
  // Radii outside 1 to 255 are ignored.
  if (Value < 1 || Value > 255)
    return;
  radius = Value;
  UpdateRegion();
  Invalidate();
}

void TepTransparentBtn::Resize() {
  TepKeyButton::Resize();
  // The rounded shape is built from the size, so it is rebuilt on every resize.
  UpdateRegion();
}

void TepTransparentBtn::UpdateRegion() {
  // A null region removes the shape; a rounded one covers the whole control with corners of
  // diameter 2 * Radius.
  SetWindowRgn(frameRnd ? CreateRoundRectRgn(0, 0, Width(), Height(), 2 * radius, 2 * radius)
                        : nullptr,
               true);
}

bool TepTransparentBtn::IsMouseIn(int X, int Y) {
  if (!frameRnd)
    return TepKeyButton::IsMouseIn(X, Y);
  // The hit shape is one pixel smaller on each side than the window's shape.
  HRGN shape = CreateRoundRectRgn(1, 1, Width() - 1, Height() - 1, 2 * radius, 2 * radius);
  const bool inside = PtInRegion(shape, X, Y);
  DeleteObject(shape);
  return inside;
}

void TepTransparentBtn::PaintEffects() {
  if (Transparent() && middleTransparent)
    EfBmp()->AddMiddleColor(Color());
}

void TepTransparentBtn::PaintFrame() {
  TCanvas* canvas = OffBmp()->Canvas();
  const TRect r = Rect(0, 0, Width(), Height());
  // The idle outline is FrameColor when enabled and FrameOuterColor when disabled; hovering shows
  // a bevel instead, raised when up and sunk when down.
  const TColor outline = Enabled() ? frameColor : frameOuterColor;
  const TColor raised = down ? frameOuterColor : frameInnerColor;
  const TColor sunk = down ? frameInnerColor : frameOuterColor;
  if (frameRnd) {
    RndRectFrm3D(canvas, r, mouseIn ? raised : outline, mouseIn ? sunk : outline, 2 * radius, 1);
    return;
  }
  canvas->Pen()->SetWidth(1);
  // A square frame with Frame3D bevels while hovered. Without it, hovering draws FrameColor on the
  // edge and the idle outline sits one pixel in.
  if (frame3D)
    Frm3D(canvas, r, mouseIn ? raised : outline, mouseIn ? sunk : outline, 1);
  else if (mouseIn)
    Frm3D(canvas, r, frameColor, frameColor, 1);
  else
    Frm3D(canvas, Rect(1, 1, Width() - 1, Height() - 1), outline, outline, 1);
}

void TepTransparentBtn::PaintFocus() {
  TCanvas* canvas = OffBmp()->Canvas();
  const TRect r = Rect(1, 1, Width() - 1, Height() - 1);
  if (!frameRnd && !Transparent()) {
    canvas->DrawFocusRect(r);
    return;
  }
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetMode(pmNot);
  // The rounded focus outline uses corners 5 smaller than the frame's: Radius 5 gives 2 * 5 - 5 =
  // 5.
  if (frameRnd)
    canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 2 * radius - 5, 2 * radius - 5);
  else
    canvas->Rectangle(r);
  canvas->Pen()->SetMode(pmCopy);
}

void TepTransparentBtn::PaintFace() {
  // The effects come first, then the frame, the focus outline and the content drawn over them.
  PaintEf();
  if (frame)
    PaintFrame();
  if (ShowFocus() && Focused())
    PaintFocus();
  PaintContent(ClientRect());
}

// ---------------------------------------------------------------- published

WT_PUBLISH(TepLabelButton, TButtonGControl) {
  p.Property("Layout", &TepLabelButton::Layout, &TepLabelButton::SetLayout).Default(blGlyphLeft);
  p.Property("EfCaption", &TepLabelButton::EfCaption, &TepLabelButton::SetEfCaption).Default(false);
}

WT_PUBLISH(TepEfButton, TButtonGControl) {
  using B = TepEfButton;
  p.Property("FrameWidth", &B::FrameWidth, &B::SetFrameWidth).Default(2);
  p.Property("BtnFrameWidth", &B::BtnFrameWidth, &B::SetBtnFrameWidth).Default(3);
  p.Color("BtnColor", &B::BtnColor, &B::SetBtnColor).Default(clBtnFace);
  p.Property("EfCaption", &B::EfCaption, &B::SetEfCaption).Default(false);
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
}

namespace {
// A namespace-scope constant, so the names of the button kinds are registered during static
// initialisation, before any form is streamed.
[[maybe_unused]] const bool btnKindIdents =
    RegisterEnum<Epbuttons::TBtnKind>({{"bkRect", Epbuttons::TBtnKind::bkRect},
                                       {"bkEllipse", Epbuttons::TBtnKind::bkEllipse},
                                       {"bkRndRect", Epbuttons::TBtnKind::bkRndRect}});
} // namespace

WT_PUBLISH(TepShadowBtn, TButtonGTControl) {
  using B = TepShadowBtn;
  p.Property("BtnKind", &B::BtnKind, &B::SetBtnKind).Default(Epbuttons::TBtnKind::bkRect);
  p.Color("BtnColor", &B::BtnColor, &B::SetBtnColor).Default(clBlue);
  p.Property("Radius", &B::Radius, &B::SetRadius).Default(10);
  p.Property("ShadowOffset", &B::ShadowOffset, &B::SetShadowOffset).Default(uint8_t{3});
  p.Property("BlurShadow", &B::BlurShadow, &B::SetBlurShadow).Default(false);
}

// The published defaults for Margin (-1) and NumGlyphs (1) lie within the ranges that SetMargin
// and SetNumGlyphs accept.
WT_PUBLISH(TepSpeedButton, TEffectGControl) {
  using B = TepSpeedButton;
  p.Color("ActiveTextColor", &B::ActiveTextColor, &B::SetActiveTextColor).Default(clBlack);
  p.Property("FrameWidth", &B::FrameWidth, &B::SetFrameWidth).Default(uint8_t{0});
  p.Color("PatternColor", &B::PatternColor, &B::SetPatternColor).Default(clWhite);
  p.Color("InnerColor", &B::InnerColor, &B::SetInnerColor).Default(clBtnHighlight);
  p.Color("OuterColor", &B::OuterColor, &B::SetOuterColor).Default(clBtnShadow);
  p.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(int32_t{0});
  p.Property("Down", &B::Down, &B::SetDown).Default(false);
  p.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(int32_t{4});
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(int32_t{-1});
  p.Property("Flat", &B::Flat, &B::SetFlat).Default(false);
  p.Object("Glyph", &B::Glyph);
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(TNumGlyphs{1});
  p.Property("ClickSound", &B::ClickSound, &B::SetClickSound);
  p.Property("ActiveSound", &B::ActiveSound, &B::SetActiveSound);
  p.Property("MiddleTransparent", &B::MiddleTransparent, &B::SetMiddleTransparent).Default(false);
  p.Property("GradEffect", &B::GradEffect, &B::SetGradEffect).Default(false);
  p.Property("GradKind", &B::GradKind, &B::SetGradKind).Default(gdRight);
  p.Color("GradColor", &B::GradColor, &B::SetGradColor).Default(clBlack);
  p.Color("ActiveGradColor", &B::ActiveGradColor, &B::SetActiveGradColor).Default(clBlack);
}

namespace {
// Registers the mark alignment names in the same way as the button kinds above.
[[maybe_unused]] const bool markAlignIdents = RegisterEnum<TMarkAlign>(
    {{"mkLeft", mkLeft}, {"mkTop", mkTop}, {"mkRight", mkRight}, {"mkBottom", mkBottom}});
} // namespace

WT_PUBLISH(TepColorButton, TEffectGControl) {
  using B = TepColorButton;
  p.Color("ColorValue", &B::ColorValue, &B::SetColorValue).Default(clBlack);
  p.Property("ColorDialog", &B::ColorDialog, &B::SetColorDialog);
  p.Event("OnChange", &B::OnChange);
  p.Property("MarkAlign", &B::MarkAlign, &B::SetMarkAlign).Default(mkLeft);
  p.Property("MarkWidth", &B::MarkWidth, &B::SetMarkWidth).Default(10);
  p.Property("MarkHeight", &B::MarkHeight, &B::SetMarkHeight).Default(10);
  p.Property("MarkOffset", &B::MarkOffset, &B::SetMarkOffset).Default(uint8_t{2});
  p.Property("UseFrame", &B::UseFrame, &B::SetUseFrame).Default(true);
  p.Color("InnerColor", &B::InnerColor, &B::SetInnerColor).Default(clBtnHighlight);
  p.Color("OuterColor", &B::OuterColor, &B::SetOuterColor).Default(clBtnShadow);
  p.Object("Glyph", &B::Glyph);
  p.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(TNumGlyphs{1});
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
  p.Property("EfCaption", &B::EfCaption, &B::SetEfCaption).Default(false);
  p.Color("ActiveTextColor", &B::ActiveTextColor, &B::SetActiveTextColor);
  p.Property("ClickSound", &B::ClickSound, &B::SetClickSound);
  p.Property("ActiveSound", &B::ActiveSound, &B::SetActiveSound);
}

WT_PUBLISH(TepFocusButton, TButtonCControl) {
  using B = TepFocusButton;
  p.Property("FrameWidth", &B::FrameWidth, &B::SetFrameWidth).Default(1);
  p.Color("InnerColor", &B::InnerColor, &B::SetInnerColor).Default(clBtnHighlight);
  p.Color("OuterColor", &B::OuterColor, &B::SetOuterColor).Default(clBtnShadow);
  p.Property("GradEffect", &B::GradEffect, &B::SetGradEffect).Default(false);
  p.Property("GradKind", &B::GradKind, &B::SetGradKind).Default(gdRight);
  p.Color("GradColor", &B::GradColor, &B::SetGradColor).Default(clBlack);
  p.Color("ActiveGradColor", &B::ActiveGradColor, &B::SetActiveGradColor).Default(clBlack);
  p.Property("MiddleTransparent", &B::MiddleTransparent, &B::SetMiddleTransparent).Default(false);
  p.Property("ShowFocus", &B::ShowFocus, &B::SetShowFocus).Default(true);
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
}

WT_PUBLISH(TepTransparentBtn, TButtonCControl) {
  using B = TepTransparentBtn;
  p.Property("Frame", &B::Frame, &B::SetFrame).Default(true);
  p.Color("FrameColor", &B::FrameColor, &B::SetFrameColor).Default(clBlack);
  p.Property("Frame3D", &B::Frame3D, &B::SetFrame3D).Default(false);
  p.Color("FrameInnerColor", &B::FrameInnerColor, &B::SetFrameInnerColor).Default(clBtnHighlight);
  p.Color("FrameOuterColor", &B::FrameOuterColor, &B::SetFrameOuterColor).Default(clBtnShadow);
  p.Property("FrameRnd", &B::FrameRnd, &B::SetFrameRnd).Default(false);
  p.Property("Radius", &B::Radius, &B::SetRadius).Default(5);
  p.Property("MiddleTransparent", &B::MiddleTransparent, &B::SetMiddleTransparent).Default(false);
  p.Property("ShowFocus", &B::ShowFocus, &B::SetShowFocus).Default(true);
  p.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  p.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  p.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
}
