/*
 * Implements the control tree: a base control whose messages all pass through a replaceable
 * WindowProc into per-message handlers; a windowed control that owns child controls, a lazily
 * created native window, tab order and alignment; and controls without a window that draw onto
 * their parent's device context. Setters store a value and send a CM_ notice through Perform.
 * Windowed controls broadcast parent-change notices to their children, and each child copies the
 * parent's font, color, hint flag or 3D flag when its matching Parent flag is set. Mouse capture
 * and the popup-menu hook are file-level state. The file ends by registering published properties
 * and enum names for layout loading.
 */
#include "platform/ui/Controls.h"

#include "platform/gfx/Backend.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Actnlist.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowImpl.h"

#include <algorithm>
#include <utility>

namespace {

// The one control that holds mouse capture, or null. SetCaptureControl changes it, and a control's
// destructor clears it so that no dangling pointer stays behind.
TControl* captureControl = nullptr;
// Set through SetPopupMenuHandler. While it is null, WMContextMenu never shows a PopupMenu and
// passes the request on to the parent.
TPopupMenuHandler popupMenuHandler = nullptr;

// Maps the MK_ bits of a mouse message's WParam to a shift state. For example, MK_SHIFT |
// MK_LBUTTON gives {ssShift, ssLeft}.
TShiftState ShiftFromKeys(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT)
    s << ssShift;
  if (keys & MK_CONTROL)
    s << ssCtrl;
  if (keys & MK_ALT)
    s << ssAlt;
  if (keys & MK_LBUTTON)
    s << ssLeft;
  if (keys & MK_RBUTTON)
    s << ssRight;
  if (keys & MK_MBUTTON)
    s << ssMiddle;
  return s;
}

// The brush exists only for this one fill and is deleted right after it, so the call leaves no
// graphics object behind.
void FillWithColor(HDC DC, const TRect& R, TColor Color) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  FillRect(DC, &r, brush);
  DeleteObject(brush);
}

} // namespace

// Returns the handler it replaced, so that a caller can put it back later.
TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler Handler) {
  return std::exchange(popupMenuHandler, Handler);
}

TControl* GetCaptureControl() {
  return captureControl;
}

// Setting the current holder again is a no-op and sends no notice. The old holder is told after
// the variable has changed, so inside its WM_CAPTURECHANGED handler GetCaptureControl already
// returns the new holder.
void SetCaptureControl(TControl* Control) {
  if (captureControl == Control)
    return;
  TControl* old = captureControl;
  captureControl = Control;
  if (old != nullptr)
    old->Perform(WM_CAPTURECHANGED, 0, 0);
}

// ---------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), color(clWindow) {
  GfxEnsureBackend();
  // By default messages reach the virtual WndProc. Code that replaces WindowProc can intercept a
  // message and still forward it to WndProc.
  WindowProc = [this](TMessage& m) { WndProc(m); };
  font = std::make_unique<TFont>();
  // Any edit of the font through its OnChange clears ParentFont and sends CM_FONTCHANGED.
  font->OnChange = [this](TObject* sender) { FontChanged(sender); };
  ControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
}

// Before leaving its parent, the control drops out of the capture, drag and control registries, so
// that no stale pointer to it remains. Each derived destructor also calls Destroying first.
TControl::~TControl() {
  Destroying();
  if (captureControl == this)
    captureControl = nullptr;
  ForgetDragControl(this);
  ForgetControl(this);
  if (parent != nullptr)
    parent->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const {
  return parent;
}

// Only a windowed control can become a parent; any other component passed here is ignored.
void TControl::SetParentComponent(TComponent* Value) {
  if (auto* p = dynamic_cast<TWinControl*>(Value))
    SetParent(p);
}

// The parent field is never assigned here: RemoveControl and InsertControl set and clear it, and
// they also keep the parent's child and tab lists in step.
void TControl::SetParent(TWinControl* AParent) {
  if (parent == AParent)
    return;
  if (AParent == this)
    throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent != nullptr)
    parent->RemoveControl(this);
  if (AParent != nullptr)
    AParent->InsertControl(this);
}

// Negative sizes clamp to 0, and bounds equal to the current ones do nothing. The parent area is
// invalidated both before and after the change, so the old and the new rectangles repaint. For
// example, moving (10,10,50,20) to (30,10,50,20) sends only WM_MOVE: the size is the same, so
// there is no WM_SIZE and no Resize. Resize is also held back while the component is loading.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (AWidth < 0)
    AWidth = 0;
  if (AHeight < 0)
    AHeight = 0;
  if (ALeft == left && ATop == top && AWidth == width && AHeight == height)
    return;
  InvalidateParentArea();
  const int oldWidth = width, oldHeight = height;
  const bool moved = ALeft != left || ATop != top;
  left = ALeft;
  top = ATop;
  width = AWidth;
  height = AHeight;
  BoundsChanged(oldWidth, oldHeight);
  InvalidateParentArea();
  if (moved)
    Perform(WM_MOVE, 0, MakeLParam(left, top));
  if (oldWidth != width || oldHeight != height) {
    Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
    if (!ComponentState().Contains(csLoading))
      Resize();
  }
}

// An aligned control's new size changes the space left for its siblings, so the parent lays them
// all out again.
void TControl::BoundsChanged(int, int) {
  if (parent != nullptr && align != alNone)
    parent->Realign();
}

// A control without a window of its own is drawn by its parent, so the whole parent is redrawn. A
// hidden control causes no redraw.
void TControl::InvalidateParentArea() {
  if (parent != nullptr && visible)
    parent->Invalidate();
}

TRect TControl::ClientRect() const {
  return Rect(0, 0, width, height);
}
// Adds the difference between the outer and the client size. Here ClientRect equals the full size,
// so the difference is 0. A derived class whose client area is smaller, for example width 100 with
// client width 96, gets width 204 for Value 200.
void TControl::SetClientWidth(int Value) {
  SetWidth(Value + width - ClientWidth());
}
void TControl::SetClientHeight(int Value) {
  SetHeight(Value + height - ClientHeight());
}

// Sums the offsets up the parent chain. For example, a parent origin of (100,50) and a control at
// (10,20) give (110,70). A top-level windowed control overrides this with its window's screen
// origin.
TPoint TControl::ClientOrigin() const {
  if (parent == nullptr)
    return Point(left, top);
  const TPoint p = parent->ClientOrigin();
  return Point(p.X + left, p.Y + top);
}

TPoint TControl::ClientToScreen(TPoint P) const {
  const TPoint o = ClientOrigin();
  return Point(P.X + o.X, P.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint P) const {
  const TPoint o = ClientOrigin();
  return Point(P.X - o.X, P.Y - o.Y);
}

void TControl::SetAlign(TAlign Value) {
  if (align == Value)
    return;
  align = Value;
  if (parent != nullptr)
    parent->Realign();
}

// True only when this control and every ancestor are visible up to a root that is showing. A
// control with no parent is never showing.
bool TControl::Showing() const {
  return visible && parent != nullptr && parent->Showing();
}

// When hiding, the area is invalidated before visible turns false, because InvalidateParentArea
// does nothing for a hidden control. When showing, it is invalidated after visible turns true.
// Either way the parent repaints the right area.
void TControl::SetVisible(bool Value) {
  if (visible == Value)
    return;
  if (!Value)
    InvalidateParentArea();
  visible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  if (Value)
    InvalidateParentArea();
  if (parent != nullptr && align != alNone)
    parent->Realign();
}

void TControl::SetEnabled(bool Value) {
  if (enabled == Value)
    return;
  enabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// Even an unchanged color goes ahead while ParentColor is set, so that assigning a color
// explicitly always detaches the control from its parent's color.
void TControl::SetColor(TColor Value) {
  if (color == Value && !parentColor)
    return;
  color = Value;
  parentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

// Turning ParentColor on copies the parent's color right away. Turning it off keeps the current
// color.
void TControl::SetParentColor(bool Value) {
  if (parentColor == Value)
    return;
  parentColor = Value;
  if (Value && parent != nullptr)
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont* Value) {
  font->Assign(Value);
}

void TControl::FontChanged(TObject*) {
  parentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (parentFont == Value)
    return;
  parentFont = Value;
  if (Value && parent != nullptr)
    Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// An equal text sends no notice and causes no repaint.
void TControl::SetText(const AnsiString& Value) {
  if (text == Value)
    return;
  text = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Sends its notice even when the value is unchanged, and always detaches the flag from the parent.
void TControl::SetShowHint(bool Value) {
  showHint = Value;
  parentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (parentShowHint == Value)
    return;
  parentShowHint = Value;
  if (Value && parent != nullptr)
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// Asks to be notified when the menu is freed.
void TControl::SetPopupMenu(TComponent* Value) {
  popupMenu = Value;
  if (Value != nullptr)
    Value->FreeNotification(this);
}

TBasicAction* TControl::Action() const {
  return actionLink ? actionLink->Action() : nullptr;
}

// Stops watching the old action and drops its link. A non-null action then gets a new link whose
// change callback applies every action property (CheckDefaults false). The first sync passes true,
// so it overwrites only properties that still look like defaults. Passing null clears the action.
void TControl::SetAction(TBasicAction* Value) {
  if (Value == Action())
    return;
  if (actionLink)
    actionLink->Action()->RemoveFreeNotification(this);
  actionLink.reset();
  if (Value == nullptr)
    return;
  actionLink =
      std::make_unique<TActionLink>(Value, [this](TBasicAction* a) { ActionChange(a, false); });
  Value->FreeNotification(this);
  ActionChange(Value, true);
}

void TControl::InitiateAction() {
  if (actionLink)
    actionLink->Update();
}

// With CheckDefaults, the caption is copied only when it is empty or equal to Name, enabled and
// visible only while still true, and the hint only when it is empty. For example, a control named
// Button1 with caption "Button1" takes the action's caption, but one with caption "OK" keeps it.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  if (action == nullptr)
    return;
  if (!CheckDefaults || Caption().empty() || Caption() == Name())
    SetCaption(action->Caption());
  if (!CheckDefaults || Enabled())
    SetEnabled(action->Enabled());
  if (!CheckDefaults || Hint().empty())
    SetHint(action->Hint());
  if (!CheckDefaults || Visible())
    SetVisible(action->Visible());
}

// When the linked action is freed, the link is dropped, so Action() returns null afterwards.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && actionLink && AComponent == actionLink->Action())
    actionLink.reset();
}

void TControl::SetCursor(TCursor Value) {
  if (cursor == Value)
    return;
  cursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::Invalidate() {
  InvalidateParentArea();
}

void TControl::Repaint() {
  if (parent != nullptr && visible)
    parent->Repaint();
}

void TControl::Update() {
  if (parent != nullptr)
    parent->Update();
}

// Controls later in the list are painted later by PaintControls and are hit first by ControlAtPos,
// which walks the list from the end. A windowed control's native window is raised to match.
void TControl::BringToFront() {
  if (parent == nullptr)
    return;
  auto& list = parent->controls;
  std::erase(list, this);
  list.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->impl)
    w->impl->Raise();
  Invalidate();
}

// Moves the control to the start of the list, so it paints first and is hit last; a native window
// is lowered to match.
void TControl::SendToBack() {
  if (parent == nullptr)
    return;
  auto& list = parent->controls;
  std::erase(list, this);
  list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->impl)
    w->impl->Lower();
  Invalidate();
}

// Dispatches synchronously and returns the Result a handler stored, or 0 when no handler sets one.
LRESULT TControl::Perform(unsigned Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  // A copy: a handler may put the procedure it replaced back while it runs.
  const TWndMethod proc = WindowProc;
  if (proc)
    proc(m);
  else
    WndProc(m);
  return m.Result;
}

// Drag messages are handled first. In automatic drag mode a left press starts a drag and goes no
// further, so it produces no MouseDown and no click, except at design time. Messages without a
// case reach DefaultHandler, which ignores them.
void TControl::WndProc(TMessage& m) {
  if (DragMessage(this, m))
    return;
  if (dragMode == dmAutomatic && (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) &&
      !ComponentState().Contains(csDesigning)) {
    BeginDrag(true);
    return;
  }
  switch (m.Msg) {
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MBUTTONDBLCLK:
  case WM_MOUSEMOVE:
    WMMouse(m);
    return;
  case WM_CONTEXTMENU:
    WMContextMenu(m);
    return;
  case CM_MOUSEENTER:
    CMMouseEnter(m);
    return;
  case CM_MOUSELEAVE:
    CMMouseLeave(m);
    return;
  case CM_TEXTCHANGED:
    CMTextChanged(m);
    return;
  case CM_FONTCHANGED:
    CMFontChanged(m);
    return;
  case CM_COLORCHANGED:
    CMColorChanged(m);
    return;
  case CM_ENABLEDCHANGED:
    CMEnabledChanged(m);
    return;
  case CM_VISIBLECHANGED:
    CMVisibleChanged(m);
    return;
  case CM_PARENTFONTCHANGED:
    CMParentFontChanged(m);
    return;
  case CM_PARENTCOLORCHANGED:
    CMParentColorChanged(m);
    return;
  case CM_PARENTSHOWHINTCHANGED:
    CMParentShowHintChanged(m);
    return;
  case CM_HITTEST:
    CMHitTest(m);
    return;
  case CM_BUTTONPRESSED:
    CMButtonPressed(m);
    return;
  case WM_MOVE:
    WMMove(m);
    return;
  case WM_SIZE:
    WMSize(m);
    return;
  case WM_PAINT:
    WMPaint(m);
    return;
  case WM_TIMER:
    WMTimer(m);
    return;
  case WM_NCHITTEST:
    WMNCHitTest(m);
    return;
  default:
    DefaultHandler(m);
  }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::CMMouseEnter(TMessage&) {}
void TControl::CMMouseLeave(TMessage&) {}
// Text, font, color and enabled changes only repaint here; windowed controls extend some of these
// to pass the notice on to their children.
void TControl::CMTextChanged(TMessage&) {
  Invalidate();
}
void TControl::CMFontChanged(TMessage&) {
  Invalidate();
}
void TControl::CMColorChanged(TMessage&) {
  Invalidate();
}
void TControl::CMEnabledChanged(TMessage&) {
  Invalidate();
}
void TControl::CMVisibleChanged(TMessage&) {}
// OnChange is detached during the copy. Otherwise FontChanged would clear ParentFont and send a
// notice of its own. Exactly one CM_FONTCHANGED follows once the handler is back.
void TControl::CMParentFontChanged(TMessage&) {
  if (!parentFont || parent == nullptr)
    return;
  font->OnChange = nullptr;
  font->Assign(parent->Font());
  font->OnChange = [this](TObject* sender) { FontChanged(sender); };
  Perform(CM_FONTCHANGED, 0, 0);
}
// Assigns the field directly, because SetColor would clear ParentColor.
void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor || parent == nullptr)
    return;
  color = parent->Color();
  Perform(CM_COLORCHANGED, 0, 0);
}
// Copies the flag quietly: no notice and no repaint follow.
void TControl::CMParentShowHintChanged(TMessage&) {
  if (parentShowHint && parent != nullptr)
    showHint = parent->ShowHint();
}
// Any nonzero result makes ControlAtPos accept every point inside the bounds. An override that
// answers 0 lets clicks fall through to the controls beneath.
void TControl::CMHitTest(TMessage& m) {
  m.Result = HTCLIENT;
}
void TControl::CMButtonPressed(TMessage&) {}
void TControl::WMMove(TMessage&) {}
void TControl::WMSize(TMessage&) {}
void TControl::WMPaint(TMessage&) {}
void TControl::WMTimer(TMessage&) {}
// PointerWindow climbs past windows that answer HTTRANSPARENT; this base answer keeps the pointer
// on this control.
void TControl::WMNCHitTest(TMessage& m) {
  m.Result = HTCLIENT;
}

// x and y are client coordinates taken from LParam. Only the left button takes capture and sets
// the click and button-down flags. The other buttons only report MouseDown and MouseUp.
void TControl::WMMouse(TMessage& m) {
  const TShiftState shift = ShiftFromKeys(m.WParam);
  const int x = GetXLParam(m.LParam), y = GetYLParam(m.LParam);
  auto down = [&](TMouseButton button, bool dbl) {
    // Without csDoubleClicks the second press of a double click is a press
    // like any other; with it, the double click replaces the second click.
    dbl = dbl && ControlStyle.Contains(csDoubleClicks);
    TShiftState s = shift;
    if (dbl)
      s << ssDouble;
    // A plain left press marks csClicked, so the release can fire Click. A double click fires
    // DblClick instead and leaves csClicked unset, so its release fires no Click.
    if (button == mbLeft) {
      if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(true);
      if (ControlStyle.Contains(csClickEvents)) {
        if (dbl)
          DblClick();
        else
          ControlState << csClicked;
      }
      ControlState << csLButtonDown;
    }
    MouseDown(button, s, x, y);
  };
  // Release clears the left-button flags before running any event, so a handler that runs during
  // the release sees the button as up.
  auto up = [&](TMouseButton button) {
    if (button == mbLeft) {
      if (ControlStyle.Contains(csCaptureMouse))
        SetMouseCapture(false);
      ControlState >> csLButtonDown;
      if (ControlState.Contains(csClicked)) {
        ControlState >> csClicked;
        // A press released outside the control is no click.
        if (ClientRect().Contains(Point(x, y)))
          Click();
      }
    }
    MouseUp(button, shift, x, y);
    // A right release becomes a WM_CONTEXTMENU in screen coordinates, sent after MouseUp has run.
    if (button == mbRight) {
      const TPoint p = ClientToScreen(Point(x, y));
      Perform(WM_CONTEXTMENU, 0, MakeLParam(p.X, p.Y));
    }
  };
  switch (m.Msg) {
  case WM_LBUTTONDOWN:
    return down(mbLeft, false);
  case WM_LBUTTONDBLCLK:
    return down(mbLeft, true);
  case WM_RBUTTONDOWN:
    return down(mbRight, false);
  case WM_RBUTTONDBLCLK:
    return down(mbRight, true);
  case WM_MBUTTONDOWN:
    return down(mbMiddle, false);
  case WM_MBUTTONDBLCLK:
    return down(mbMiddle, true);
  case WM_LBUTTONUP:
    return up(mbLeft);
  case WM_RBUTTONUP:
    return up(mbRight);
  case WM_MBUTTONUP:
    return up(mbMiddle);
  case WM_MOUSEMOVE:
    MouseMove(shift, x, y);
    return;
  }
}

// OnContextPopup first (with (-1, -1) for the keyboard, so that the handler
// places the menu itself), then the control's PopupMenu, then the parent.
void TControl::WMContextMenu(TMessage& m) {
  // A result of 1 means the request was handled. A keyboard request, marked by (-1,-1), reaches
  // OnContextPopup unchanged. A menu for it is placed at the control's top-left corner in screen
  // coordinates. The parent receives the same screen LParam, so it stays valid there. Without a
  // parent the result is 0.
  const TPoint screen = Point(GetXLParam(m.LParam), GetYLParam(m.LParam));
  const bool fromKeyboard = screen.X == -1 && screen.Y == -1;
  m.Result = 1;
  if (DoContextPopup(fromKeyboard ? screen : ScreenToClient(screen)))
    return;
  if (popupMenu != nullptr && popupMenuHandler != nullptr) {
    const TPoint at = fromKeyboard ? ClientToScreen(Point(0, 0)) : screen;
    popupMenuHandler(popupMenu, at.X, at.Y);
    return;
  }
  m.Result = parent != nullptr ? parent->Perform(WM_CONTEXTMENU, m.WParam, m.LParam) : 0;
}

bool TControl::MouseCapture() const {
  return captureControl == this;
}

// Releasing does nothing unless this control holds the capture, so it never takes capture away
// from another control.
void TControl::SetMouseCapture(bool Value) {
  if (Value)
    SetCaptureControl(this);
  else if (captureControl == this)
    SetCaptureControl(nullptr);
}

// Walks up to the root. The result is null unless that root is a form, and a form answers itself.
TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent != nullptr)
    c = c->parent;
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// OnClick takes precedence; the action runs only when no handler is set.
void TControl::Click() {
  if (OnClick)
    OnClick(this);
  else if (actionLink)
    actionLink->Execute();
}

void TControl::DblClick() {
  if (OnDblClick)
    OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown)
    OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove)
    OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp)
    OnMouseUp(this, Button, Shift, X, Y);
}

// Unless the handler sets handled, the popup falls through to PopupMenu and then to the parent.
bool TControl::DoContextPopup(TPoint MousePos) {
  bool handled = false;
  if (OnContextPopup)
    OnContextPopup(this, MousePos, handled);
  return handled;
}

void TControl::Resize() {
  if (OnResize)
    OnResize(this);
}

void TControl::Changed() {
  Invalidate();
}

// While loading, InsertControl skips the parent notices, so they are sent here once all properties
// have been read.
void TControl::Loaded() {
  TComponent::Loaded();
  if (parent != nullptr) {
    if (parentColor)
      Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (parentFont)
      Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (parentShowHint)
      Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

// ---------------------------------------------------------------- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() {
  Destroying();
}

// Locks the canvas and binds the paint DC and the control's font for one paint. The destructor
// unbinds the DC before unlocking, so the canvas never keeps a DC after the paint ends.
TCanvasPaintScope::TCanvasPaintScope(TCanvas* ACanvas, HDC DC, const TFont* Font)
    : canvas(ACanvas) {
  canvas->Lock();
  canvas->SetHandle(DC);
  canvas->Font()->Assign(Font);
}

TCanvasPaintScope::~TCanvasPaintScope() {
  canvas->SetHandle(nullptr);
  canvas->Unlock();
}

void TGraphicControl::Paint() {}

// WParam carries the DC. PaintControls passes it already offset and clipped to this control, so
// Paint draws from (0,0). A message without a DC paints nothing.
void TGraphicControl::WMPaint(TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (dc == nullptr)
    return;
  const TCanvasPaintScope scope(canvas.get(), dc, Font());
  Paint();
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  Destroying();
  // By the time the control part takes itself out of the parent, it is no
  // longer known as a window: the parent's window lists forget it now.
  if (Parent() != nullptr)
    Parent()->ForgetChildWindow(this);
  // The window goes before the children, as the platform's does: whoever
  // replaced WindowProc unhooks itself here.
  Perform(WM_DESTROY, 0, 0);
  // Timers stop before the children go, so no timer message reaches a half-destroyed control.
  KillWindowTimers(this);
  // Children go first: they take themselves out of this list.
  while (!controls.empty())
    delete controls.back();
  // The native window is released only after all children are gone, so their windows go before it.
  // The region is deleted because the control owns it, as SetWindowRgn's deletion of replaced
  // regions shows.
  impl.reset();
  if (windowRgn != nullptr)
    DeleteObject(windowRgn);
}

// Windowed children are also appended to the tab order. A child gets a native window at once when
// either it or this control already has one. Parent notices are skipped while the child is
// loading; Loaded sends them later. CM_PARENTCTL3DCHANGED is handled only by windowed controls;
// any other control passes it to DefaultHandler.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->parent = this;
  controls.push_back(AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    tabList.push_back(w);
    if (w->impl || impl)
      w->HandleNeeded();
  }
  if (!AControl->ComponentState().Contains(csLoading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  }
  if (AControl->align != alNone)
    Realign();
  AControl->Invalidate();
}

// The form moves focus away from the child before the child leaves the tab order.
void TWinControl::ForgetChildWindow(TWinControl* Child) {
  if (TCustomForm* form = GetParentForm())
    form->DefocusControl(Child);
  std::erase(tabList, Child);
}

// A control that is not a child here is ignored. Its area is invalidated while its parent is still
// set. A native window is hidden and detached, not destroyed. The parent field is cleared last.
void TWinControl::RemoveControl(TControl* AControl) {
  if (AControl->parent != this)
    return;
  AControl->InvalidateParentArea();
  std::erase(controls, AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    ForgetChildWindow(w);
    if (w->impl) {
      w->impl->SetShown(false);
      w->impl->SetParentWindow(nullptr);
    }
  }
  AControl->parent = nullptr;
  if (AControl->align != alNone)
    Realign();
}

// Checks the topmost child first. P is in this control's client coordinates, and the hit test gets
// a point local to the child. For example, P (30,40) on a child at (10,10) asks about (20,30).
// Hidden children and windowed children are skipped unless the flags allow them; disabled children
// are skipped the same way.
TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) const {
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    TControl* c = *it;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(c) != nullptr)
      continue;
    if (!c->visible || (!c->enabled && !AllowDisabled))
      continue;
    if (!c->BoundsRect().Contains(P))
      continue;
    const TPoint local = Point(P.X - c->left, P.Y - c->top);
    if (c->Perform(CM_HITTEST, 0, MakeLParam(local.X, local.Y)) != 0)
      return c;
  }
  return nullptr;
}

// Also true for the control itself and for any deeper descendant.
bool TWinControl::ContainsControl(const TControl* Control) const {
  for (const TControl* c = Control; c != nullptr; c = c->parent)
    if (c == this)
      return true;
  return false;
}

// Walks a copy of the list, so handlers may add or remove children. Every child handles the same
// message object, and the walk stops at the first nonzero Result. A child whose WindowProc is
// empty is skipped.
void TWinControl::Broadcast(TMessage& Message) {
  const std::vector<TControl*> list = controls;
  for (TControl* c : list) {
    const TWndMethod proc = c->WindowProc;
    if (proc)
      proc(Message);
    if (Message.Result != 0)
      return;
  }
}

// Passes only the children that Root owns, then defers to the base class.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc,
                              TComponent* Root) const {
  for (TControl* c : controls)
    if (c->Owner() == Root)
      Proc(c);
  TControl::GetChildren(Proc, Root);
}

// Built on first use and cached until RecreateWnd drops it. The const_cast is there because
// CreateParams is a non-const virtual.
const TCreateParams& TWinControl::Params() const {
  if (!params) {
    params = std::make_unique<TCreateParams>();
    const_cast<TWinControl*>(this)->CreateParams(*params);
  }
  return *params;
}

void TWinControl::CreateParams(TCreateParams& P) {
  P.Style = WS_CHILD;
}

namespace {

// Derives the five top-level flags from the style bits. The first flag is true unless all of
// WS_CAPTION's bits are set.
void ApplyTopLevelFlags(TWindowImpl& Impl, const TCreateParams& P) {
  Impl.SetTopLevelFlags((P.Style & WS_CAPTION) != WS_CAPTION, (P.ExStyle & WS_EX_TOPMOST) != 0,
                        (P.ExStyle & WS_EX_TOOLWINDOW) != 0, (P.ExStyle & WS_EX_NOACTIVATE) != 0,
                        (P.Style & WS_THICKFRAME) != 0);
}

} // namespace

// Creates the parent's window first so that this one has something to attach to. A parentless
// control gets the top-level flags and its title. Geometry, enabled state, cursor and region
// follow. Windowed children are then attached or created. WM_CREATE comes after the children have
// windows, and the window is shown last.
void TWinControl::HandleNeeded() {
  if (impl)
    return;
  if (parent != nullptr)
    parent->HandleNeeded();
  impl = std::make_unique<TWindowImpl>(this);
  const TCreateParams& p = Params();
  if (parent != nullptr) {
    impl->SetParentWindow(parent->impl.get());
  } else {
    ApplyTopLevelFlags(*impl, p);
    impl->SetTitle(Text());
  }
  impl->SetGeometry(Left(), Top(), Width(), Height());
  impl->SetEnabled(Enabled());
  impl->SetCursor(Cursor());
  ApplyWindowRgn();
  for (TWinControl* w : tabList)
    if (w->impl)
      w->impl->SetParentWindow(impl.get());
    else
      w->HandleNeeded();
  Perform(WM_CREATE, 0, 0);
  UpdateWindowShown();
}

// Does not rebuild the window: it recomputes the parameters and reapplies them to the window that
// already exists. With no window yet, only the cache is dropped.
void TWinControl::RecreateWnd() {
  params.reset();
  if (!impl)
    return;
  const TCreateParams& p = Params();
  if (parent == nullptr)
    ApplyTopLevelFlags(*impl, p);
  impl->SetGeometry(Left(), Top(), Width(), Height());
  ApplyWindowRgn();
  UpdateWindowShown();
}

// A child window follows Visible alone. A parentless control's window is shown only while
// IsTopLevelWindow also holds.
void TWinControl::UpdateWindowShown() {
  if (!impl)
    return;
  const bool shown = Visible() && (parent != nullptr || IsTopLevelWindow());
  impl->SetShown(shown);
}

// The control takes ownership of Region. The previous region is deleted unless the same handle is
// passed again; null removes the shape.
void TWinControl::SetWindowRgn(HRGN Region, bool Redraw) {
  if (windowRgn != nullptr && windowRgn != Region)
    DeleteObject(windowRgn);
  windowRgn = Region;
  ApplyWindowRgn();
  if (Redraw)
    Invalidate();
}

void TWinControl::ApplyWindowRgn() {
  if (impl)
    impl->SetShape(windowRgn);
}

// -1 when there is no parent or the control is not in the parent's tab list.
int TWinControl::TabOrder() const {
  if (Parent() == nullptr)
    return -1;
  auto& list = Parent()->tabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The position is clamped after the control is removed. For example, with three other entries, 10
// becomes 3 (the end) and -2 becomes 0.
void TWinControl::SetTabOrder(int Value) {
  if (Parent() == nullptr)
    return;
  auto& list = Parent()->tabList;
  std::erase(list, this);
  Value = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + Value, this);
}

// Every control up the chain must be visible and enabled, and the root must be a form.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->Parent())
    if (!c->Visible() || !c->Enabled())
      return false;
  return GetParentForm() != nullptr;
}

// Inside a form, the form decides how focus moves. Otherwise the window is created if needed and
// focused directly.
void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm()) {
    form->FocusControl(this);
    return;
  }
  HandleNeeded();
  impl->SetFocus();
}

bool TWinControl::Focused() const {
  return impl && impl->HasFocus();
}

// Depth-first pre-order. Children of a control without TabStop are still visited. For example, A
// (with children B and C) followed by D gives A, B, C, D.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TWinControl* w : tabList) {
    if (w->tabStop)
      List.push_back(w);
    w->GetTabOrderList(List);
  }
}

// Starts after Current and wraps around, checking each entry at most once, with Current itself
// last. When Current is not in the list, a forward search starts at index 0 and a backward one at
// n-1. Returns null when no entry qualifies.
TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty())
    return nullptr;
  const int n = static_cast<int>(list.size());
  auto it = std::find(list.begin(), list.end(), Current);
  int start = it == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - list.begin());
  int i = start;
  for (int step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* w = list[i];
    if ((!CheckTabStop || w->tabStop) && (!CheckParent || w->Parent() == this) && w->CanFocus())
      return w;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop) {
  if (TWinControl* next = FindNextControl(Current, GoForward, CheckTabStop, false))
    next->SetFocus();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Native geometry is updated first. The base call then realigns the siblings, and a size change
// also lays out this control's own children.
void TWinControl::BoundsChanged(int OldWidth, int OldHeight) {
  if (impl)
    impl->SetGeometry(Left(), Top(), Width(), Height());
  TControl::BoundsChanged(OldWidth, OldHeight);
  if (OldWidth != Width() || OldHeight != Height())
    Realign();
}

void TWinControl::SetVisible(bool Value) {
  if (Visible() == Value)
    return;
  TControl::SetVisible(Value);
}

// Becoming visible forces the native window into being before the shown state is applied to it.
void TWinControl::CMVisibleChanged(TMessage& m) {
  TControl::CMVisibleChanged(m);
  if (Visible())
    HandleNeeded();
  UpdateWindowShown();
}

void TWinControl::SetEnabled(bool Value) {
  TControl::SetEnabled(Value);
}

void TWinControl::CMEnabledChanged(TMessage& m) {
  if (impl)
    impl->SetEnabled(Enabled());
  TControl::CMEnabledChanged(m);
}

// ParentCtl3D is cleared even when the value is unchanged, so an explicit assignment always
// detaches the flag.
void TWinControl::SetCtl3D(bool Value) {
  parentCtl3D = false;
  if (ctl3D == Value)
    return;
  ctl3D = Value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (parentCtl3D == Value)
    return;
  parentCtl3D = Value;
  if (Value)
    Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

// Children with ParentCtl3D set copy the new value. Each of them then repeats this step for its
// own children.
void TWinControl::CMCtl3DChanged(TMessage&) {
  Invalidate();
  TMessage notice{CM_PARENTCTL3DCHANGED, 0, 0, 0};
  Broadcast(notice);
}

// Returns when the value already matches, which ends the cascade down any branch that does not
// change.
void TWinControl::CMParentCtl3DChanged(TMessage&) {
  if (!parentCtl3D || Parent() == nullptr || ctl3D == Parent()->Ctl3D())
    return;
  ctl3D = Parent()->Ctl3D();
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (parentCtl3D)
    Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

// Children with ParentColor set take the new color and pass it on in turn.
void TWinControl::CMColorChanged(TMessage& m) {
  TControl::CMColorChanged(m);
  TMessage notice{CM_PARENTCOLORCHANGED, 0, 0, 0};
  Broadcast(notice);
}

// A top-level window shows its caption in its title bar and task entry.
void TWinControl::CMTextChanged(TMessage& m) {
  TControl::CMTextChanged(m);
  if (impl && parent == nullptr)
    impl->SetTitle(Text());
}

// Children with ParentFont set copy the font and pass the notice on in turn.
void TWinControl::CMFontChanged(TMessage& m) {
  TControl::CMFontChanged(m);
  TMessage notice{CM_PARENTFONTCHANGED, 0, 0, 0};
  Broadcast(notice);
}

// A top-level control counts as showing only while its native window is shown; without a window it
// is not showing.
bool TWinControl::Showing() const {
  if (!Visible())
    return false;
  if (parent == nullptr)
    return impl && impl->IsShown();
  return parent->Showing();
}

TPoint TWinControl::ClientOrigin() const {
  if (parent == nullptr && impl)
    return impl->ScreenOrigin();
  return TControl::ClientOrigin();
}

// A windowed control redraws only its own window; without one nothing is drawn.
void TWinControl::Invalidate() {
  if (impl)
    impl->Invalidate();
}

void TWinControl::Repaint() {
  if (impl)
    impl->PaintNow();
}

void TWinControl::Update() {
  if (impl)
    impl->PaintNow();
}

// Alignment resumes only when the count returns to zero, so nested disabling defers layout to the
// outermost call.
void TWinControl::EnableAlign() {
  if (--alignLevel == 0)
    Realign();
}

// Skipped while alignment is disabled, while loading and while destroying; otherwise the whole
// client rectangle is laid out.
void TWinControl::Realign() {
  if (alignLevel > 0 || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying))
    return;
  TRect r = ClientRect();
  AlignControls(nullptr, r);
}

// alignLevel is raised so that children's SetBounds calls, which ask for a realign, do not
// re-enter. Top, bottom, left and right children each take a strip of R, and alClient fills what
// is left. For example, a 200x100 client with a top child of height 20 and a left child of width
// 50 gives top (0,0,200,20), left (0,20,50,80) and client (50,20,150,80).
void TWinControl::AlignControls(TControl*, TRect& R) {
  ++alignLevel;
  auto place = [&](TAlign which) {
    for (TControl* c : controls) {
      if (c->align != which || !c->Visible())
        continue;
      switch (which) {
      case alTop:
        c->SetBounds(R.Left, R.Top, R.Width(), c->Height());
        R.Top += c->Height();
        break;
      case alBottom:
        c->SetBounds(R.Left, R.Bottom - c->Height(), R.Width(), c->Height());
        R.Bottom -= c->Height();
        break;
      case alLeft:
        c->SetBounds(R.Left, R.Top, c->Width(), R.Height());
        R.Left += c->Width();
        break;
      case alRight:
        c->SetBounds(R.Right - c->Width(), R.Top, c->Width(), R.Height());
        R.Right -= c->Width();
        break;
      case alClient:
        c->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        break;
      case alNone:
        break;
      }
    }
  };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
    place(a);
  --alignLevel;
}

// Drag keys come first. A form with KeyPreview then gets the key before any of its controls. True
// means the key was consumed, which includes a handler setting Key to 0.
bool TWinControl::DoKeyDown(uint16_t& Key, TShiftState Shift) {
  if (DragKey(Key))
    return true;
  TCustomForm* form = GetParentForm();
  if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview &&
      form->DoKeyDown(Key, Shift))
    return true;
  KeyDown(Key, Shift);
  return Key == 0;
}

// Same order without the drag step: a previewing form first, then this control; a zeroed Key
// counts as consumed.
bool TWinControl::DoKeyPress(char& Key) {
  TCustomForm* form = GetParentForm();
  if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview &&
      form->DoKeyPress(Key))
    return true;
  KeyPress(Key);
  return Key == 0;
}

// Same as key press, for key release.
bool TWinControl::DoKeyUp(uint16_t& Key, TShiftState Shift) {
  TCustomForm* form = GetParentForm();
  if (form != nullptr && form != static_cast<TControl*>(this) && form->KeyPreview &&
      form->DoKeyUp(Key, Shift))
    return true;
  KeyUp(Key, Shift);
  return Key == 0;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown)
    OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress)
    OnKeyPress(this, Key);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp)
    OnKeyUp(this, Key, Shift);
}

void TWinControl::DoEnter() {
  if (OnEnter)
    OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit)
    OnExit(this);
}

// Focus, dialog-key and 3D messages are handled here; every other message goes to the base
// dispatcher. WM_SETFOCUS and WM_KILLFOCUS turn into CM_ENTER and CM_EXIT, which run OnEnter and
// OnExit.
void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
  case WM_ERASEBKGND:
    WMEraseBkgnd(m);
    return;
  case WM_GETDLGCODE:
    WMGetDlgCode(m);
    return;
  case WM_SETFOCUS:
    WMSetFocus(m);
    return;
  case WM_KILLFOCUS:
    WMKillFocus(m);
    return;
  case CM_FOCUSCHANGED:
    CMFocusChanged(m);
    return;
  case CM_DIALOGKEY:
    CMDialogKey(m);
    return;
  case CM_DIALOGCHAR:
    CMDialogChar(m);
    return;
  case CM_ENTER:
    DoEnter();
    return;
  case CM_EXIT:
    DoExit();
    return;
  case CM_CTL3DCHANGED:
    CMCtl3DChanged(m);
    return;
  case CM_PARENTCTL3DCHANGED:
    CMParentCtl3DChanged(m);
    return;
  default:
    TControl::WndProc(m);
  }
}

// The control's own drawing comes first, then its windowless children on top.
void TWinControl::WMPaint(TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (dc == nullptr)
    return;
  PaintWindow(dc);
  PaintControls(dc, nullptr);
}

void TWinControl::PaintWindow(HDC) {}

// Paints from First onward. If First is not a child, find returns the end and nothing is painted.
// Windowed children paint in their own windows and are skipped, as are zero-sized ones. Each child
// gets the DC with its origin moved to the child's top-left corner and clipped to its size;
// RestoreDC undoes both afterwards.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  auto it = controls.begin();
  if (First != nullptr)
    it = std::find(controls.begin(), controls.end(), First);
  for (; it != controls.end(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || dynamic_cast<TWinControl*>(c) != nullptr)
      continue;
    const TRect b = c->BoundsRect();
    if (b.Width() <= 0 || b.Height() <= 0)
      continue;
    const int saved = SaveDC(DC);
    POINT old;
    OffsetViewportOrgEx(DC, b.Left, b.Top, &old);
    IntersectClipRect(DC, 0, 0, b.Width(), b.Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, saved);
  }
}

// Result 1 reports the background as erased.
void TWinControl::WMEraseBkgnd(TMessage& m) {
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  if (dc != nullptr)
    FillWithColor(dc, ClientRect(), Color());
  m.Result = 1;
}

// Asks for no DLGC_ keys.
void TWinControl::WMGetDlgCode(TMessage& m) {
  m.Result = 0;
}

void TWinControl::WMSetFocus(TMessage&) {
  Perform(CM_ENTER, 0, 0);
}
void TWinControl::WMKillFocus(TMessage&) {
  Perform(CM_EXIT, 0, 0);
}
// Children get the message until one sets a nonzero Result.
void TWinControl::CMFocusChanged(TMessage& m) {
  Broadcast(m);
}

void TWinControl::CMDialogKey(TMessage& m) {
  Broadcast(m);
}
void TWinControl::CMDialogChar(TMessage& m) {
  Broadcast(m);
}

// ---------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() {
  Destroying();
}

void TCustomControl::Paint() {}

// Binds the paint DC to the canvas only for the length of Paint.
void TCustomControl::PaintWindow(HDC DC) {
  const TCanvasPaintScope scope(canvas.get(), DC, Font());
  Paint();
}

// ---------------------------------------------------------------- free functions

TWinControl* FindVCLWindow(TPoint Pos);

// Climbs from Window while each window answers HTTRANSPARENT. A root window is returned even when
// it is transparent. Window must not be null.
TWinControl* PointerWindow(TWinControl* Window, TPoint ScreenPos) {
  const LPARAM at = MakeLParam(ScreenPos.X, ScreenPos.Y);
  while (Window->Parent() != nullptr && Window->Perform(WM_NCHITTEST, 0, at) == HTTRANSPARENT)
    Window = Window->Parent();
  return Window;
}

// Returns the topmost windowless child under the point, or the window itself when there is none.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  TWinControl* window = FindVCLWindow(Pos);
  if (window == nullptr)
    return nullptr;
  window = PointerWindow(window, Pos);
  TControl* c = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled);
  return c != nullptr ? c : window;
}

// HWND is used as a control pointer here. A null window answers 0.
LRESULT SendMessage(HWND Window, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  return Window != nullptr ? Window->Perform(Msg, WParam, LParam) : 0;
}

// 1 when the region was applied, 0 for a null window.
int SetWindowRgn(HWND Window, HRGN Region, bool Redraw) {
  if (Window == nullptr)
    return 0;
  Window->SetWindowRgn(Region, Redraw);
  return 1;
}

// Always succeeds.
bool GetCursorPos(TPoint* P) {
  *P = Mouse_CursorPos();
  return true;
}

// ---------------------------------------------------------------- published

namespace {

// Runs during static initialization so that layouts can name these enum values.
[[maybe_unused]] const bool dragModeIdents =
    RegisterEnum<TDragMode>({{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}});

[[maybe_unused]] const bool alignIdents = RegisterEnum<TAlign>({{"alNone", alNone},
                                                                {"alTop", alTop},
                                                                {"alBottom", alBottom},
                                                                {"alLeft", alLeft},
                                                                {"alRight", alRight},
                                                                {"alClient", alClient}});

[[maybe_unused]] const bool scrollStyleIdents =
    RegisterEnum<TScrollStyle>({{"ssNone", ssNone},
                                {"ssHorizontal", ssHorizontal},
                                {"ssVertical", ssVertical},
                                {"ssBoth", ssBoth}});

// Used in both directions. When two names share a value, the first listed name is the one written.
const std::pair<const char*, TCursor> cursorIdents[] = {
    {"crDefault", crDefault},     {"crNone", crNone},           {"crArrow", crArrow},
    {"crCross", crCross},         {"crIBeam", crIBeam},         {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},       {"crSizeNWSE", crSizeNWSE},   {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},     {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},       {"crHSplit", crHSplit},       {"crVSplit", crVSplit},
    {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait},     {"crNo", crNo},
    {"crAppStart", crAppStart},   {"crHelp", crHelp},           {"crHandPoint", crHandPoint},
    {"crSizeAll", crSizeAll},
};

// A cursor property, stored by its name where it has one.
TPropInfo CursorProperty(const char* Name, TCursor (TControl::*Get)() const,
                         void (TControl::*Set)(TCursor), const char* Default) {
  // Loading accepts a number, or a name matched without regard to case; anything else throws
  // EPropertyError. Saving writes the name when the value has one, else the number.
  TPropInfo info;
  info.Name = Name;
  info.Kind = pkInteger;
  info.Set = [Set](TObject& o, const TLayoutValue& v, TLoadContext&) {
    auto& c = static_cast<TControl&>(o);
    if (v.Kind == TLayoutValue::vkInteger) {
      (c.*Set)(typinfo_detail::FromLayout<TCursor>(v));
      return;
    }
    if (v.Kind == TLayoutValue::vkIdent)
      for (auto& [name, value] : cursorIdents)
        if (AnsiSameText(name, v.Text)) {
          (c.*Set)(value);
          return;
        }
    throw EPropertyError(v.Describe() + " is not a cursor");
  };
  info.Get = [Get](const TObject& o) -> std::optional<TLayoutValue> {
    const TCursor value = (static_cast<const TControl&>(o).*Get)();
    for (auto& [name, v] : cursorIdents)
      if (v == value)
        return TLayoutValue::Ident(name);
    return TLayoutValue::Int(value);
  };
  info.DefaultValue = [Default] { return TLayoutValue::Ident(Default); };
  return info;
}

} // namespace

// Cursor and DragCursor use CursorProperty so that they load from names or numbers; the other
// entries pair a getter with a setter.
WT_PUBLISH(TControl, TComponent) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft);
  p.Property("Top", &TControl::Top, &TControl::SetTop);
  p.Property("Width", &TControl::Width, &TControl::SetWidth);
  p.Property("Height", &TControl::Height, &TControl::SetHeight);
  p.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth);
  p.Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  p.Color("Color", &TControl::Color, &TControl::SetColor);
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  p.Object("Font", &TControl::Font);
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Property("Text", &TControl::Text, &TControl::SetText);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint);
  p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Default(true);
  p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Property("Action", &TControl::Action, &TControl::SetAction);
  p.Custom(CursorProperty("Cursor", &TControl::Cursor, &TControl::SetCursor, "crDefault"));
  p.Custom(CursorProperty("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, "crDrag"));
  p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Event("OnClick", &TControl::OnClick);
  p.Event("OnDblClick", &TControl::OnDblClick);
  p.Event("OnMouseDown", &TControl::OnMouseDown);
  p.Event("OnMouseMove", &TControl::OnMouseMove);
  p.Event("OnMouseUp", &TControl::OnMouseUp);
  p.Event("OnResize", &TControl::OnResize);
  p.Event("OnContextPopup", &TControl::OnContextPopup);
  p.Event("OnStartDrag", &TControl::OnStartDrag);
  p.Event("OnDragOver", &TControl::OnDragOver);
  p.Event("OnDragDrop", &TControl::OnDragDrop);
  p.Event("OnEndDrag", &TControl::OnEndDrag);
}

WT_PUBLISH(TGraphicControl, TControl) {}

// TabOrder is published through the parent's tab list, so its value depends on the control's
// position among its siblings.
WT_PUBLISH(TWinControl, TControl) {
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
  p.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(true);
  p.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  p.Event("OnEnter", &TWinControl::OnEnter);
  p.Event("OnExit", &TWinControl::OnExit);
  p.Event("OnKeyDown", &TWinControl::OnKeyDown);
  p.Event("OnKeyPress", &TWinControl::OnKeyPress);
  p.Event("OnKeyUp", &TWinControl::OnKeyUp);
}

WT_PUBLISH(TCustomControl, TWinControl) {}
