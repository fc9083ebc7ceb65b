/*
 * Implements labels, push buttons, check boxes, single- and multi-line text editors and combo
 * boxes. Labels, buttons, check boxes and combo boxes paint themselves onto a canvas. The editors
 * put a Qt widget inside the control's window. Text typed into an editor comes back through
 * EditorChanged and SetText to CMTextChanged, which writes the text back to the widget only when
 * the change came from code. A memo keeps its Lines and its Text in step, guarded by a syncing
 * flag, and passes appendedFrom so that an added line is appended rather than the whole text being
 * laid out again. A combo box's pop-up list borrows the box's canvas to call DrawItem, and Pick
 * closes the list and reports the choice.
 */
#include "platform/ui/Stdctrls.h"

#include "platform/gfx/ScreenText.h"
#include "platform/ui/Extctrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowImpl.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>

#include <algorithm>

namespace {

// Height may be negative, so its absolute value is used, clamped to at least one pixel: -11 gives
// 11 px and 0 gives 1 px.
QFont QtFont(const TFont* f) {
  QFont q(AnsiToQString(f->Name()));
  q.setPixelSize(std::max(1, std::abs(f->Height())));
  q.setBold(f->Style().Contains(fsBold));
  q.setItalic(f->Style().Contains(fsItalic));
  q.setUnderline(f->Style().Contains(fsUnderline));
  q.setStrikeOut(f->Style().Contains(fsStrikeOut));
  return q;
}

// ColorToRGB turns the TColor into a COLORREF, whose three channels are then copied into the
// QColor.
QColor QtColor(TColor c) {
  const COLORREF v = ColorToRGB(c);
  return QColor(GetRValue(v), GetGValue(v), GetBValue(v));
}

} // namespace

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  ControlStyle << csSetCaption;
  SetBounds(0, 0, 65, 17);
}

void TLabel::SetAlignment(TAlignment Value) {
  alignment = Value;
  Invalidate();
}
void TLabel::SetLayout(TTextLayout Value) {
  layout = Value;
  Invalidate();
}
// Turning AutoSize off leaves the current size as it is, because AdjustBounds returns at once when
// autoSize is false.
void TLabel::SetAutoSize(bool Value) {
  autoSize = Value;
  AdjustBounds();
}
void TLabel::SetTransparent(bool Value) {
  transparent = Value;
  Invalidate();
}
// Wrapping changes the measured height, so the bounds are recomputed before the repaint.
void TLabel::SetWordWrap(bool Value) {
  wordWrap = Value;
  AdjustBounds();
  Invalidate();
}

// AdjustBounds does nothing while csLoading is set, so the sizing skipped during loading happens
// here, once every property has been read.
void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::CMTextChanged(TMessage& Message) {
  TGraphicControl::CMTextChanged(Message);
  AdjustBounds();
  Invalidate();
}

void TLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
}

// The tables follow the enum order: taLeftJustify, taRightJustify, taCenter map to left, right,
// centre, and tlTop, tlCenter, tlBottom map to top, vcentre, bottom. In Win32 DrawText, vertical
// placement applies only to single-line text, so wrapped text ignores Layout. For example, a
// centred bottom-laid-out label gives DT_CENTER|DT_EXPANDTABS|DT_SINGLELINE|DT_BOTTOM.
unsigned TLabel::TextFlags() const {
  static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static const unsigned vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  unsigned flags = align[alignment] | DT_EXPANDTABS;
  if (wordWrap)
    return flags | DT_WORDBREAK;
  return flags | DT_SINGLELINE | vertical[layout];
}

// A label that sizes itself keeps its left edge (its right edge when right
// aligned); a word-wrapping one keeps its width and takes the height.
void TLabel::AdjustBounds() {
  if (!autoSize || ComponentState().Contains(csLoading))
    return;
  // Measuring happens on a scratch 1x1 bitmap's canvas carrying the label's font, so the label's
  // own canvas is not touched.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas* c = scratch.Canvas();
  c->Font()->Assign(Font());
  // With wrapping, the rectangle keeps the current width, and DT_CALCRECT breaks the lines there
  // and returns the height. Without wrapping, the width starts at 0 and DT_CALCRECT widens the
  // rectangle to fit the text.
  TRect r = Rect(0, 0, wordWrap ? Width() : 0, 0);
  // An empty caption is measured as one space, so the label keeps one line's height instead of
  // collapsing to nothing.
  c->DrawText(Caption().empty() ? AnsiString(" ") : Caption(), r, TextFlags() | DT_CALCRECT);
  const int w = wordWrap ? Width() : r.Width();
  // For example, a right-justified label at Left 100 with Width 65 that now measures 40 moves to
  // Left 125, so its right edge stays at 165.
  const int left = alignment == taRightJustify ? Left() + Width() - w : Left();
  SetBounds(left, Top(), w, r.Height());
}

void TLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!transparent) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  // The text is drawn with a clear brush, so only the glyphs are painted over the fill (or over
  // what lies beneath when transparent).
  c->Brush()->SetStyle(bsClear);
  c->Font()->Assign(Font());
  if (!Enabled())
    c->Font()->SetColor(clGrayText);
  c->DrawText(Caption(), r, TextFlags());
}

WT_PUBLISH(TLabel, TGraphicControl) {
  p.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
  p.Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
  // AutoSize is on by default, so a new label sizes itself to its caption.
  p.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
  p.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
  p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

namespace {
// The registration runs during static initialisation, as the initialiser of this constant. Because
// of &&, the TTextLayout names are registered only if the TAlignment registration returns true.
[[maybe_unused]] const bool textIdents =
    RegisterEnum<TAlignment>({{"taLeftJustify", taLeftJustify},
                              {"taRightJustify", taRightJustify},
                              {"taCenter", taCenter}}) &&
    RegisterEnum<TTextLayout>({{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle << csSetCaption << csClickEvents;
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
  SetTabStop(true);
}

// A non-zero ModalResult is copied to the parent form before the base Click runs the click
// handling. A result of 0 leaves the form untouched.
void TButton::Click() {
  if (modalResult != 0)
    if (TCustomForm* form = GetParentForm())
      form->ModalResult = modalResult;
  TCustomControl::Click();
}

// Only the left button marks the button pressed and takes focus. The pressed look is drawn in
// Paint.
void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    pressed = true;
    if (CanFocus())
      SetFocus();
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The pressed state is cleared only if a left press set it, so a right-button release changes
  // nothing.
  if (Button == mbLeft && pressed) {
    pressed = false;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The base handler runs first, so a key handler can change or cancel the key. A space that
// survives is consumed, so it is not typed further, and then it clicks the button.
void TButton::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == ' ') {
    Key = 0;
    Click();
  }
}

// Enter acts only on a default button and Escape only on a cancel button, and only while the
// button is showing and enabled. Result 1 marks the key as handled, so the base class does not
// pass it on.
void TButton::CMDialogKey(TMessage& Message) {
  const bool enter = Message.WParam == VK_RETURN && isDefault;
  const bool escape = Message.WParam == VK_ESCAPE && isCancel;
  if ((enter || escape) && Showing() && Enabled()) {
    Click();
    Message.Result = 1;
    return;
  }
  TCustomControl::CMDialogKey(Message);
}

void TButton::CMFocusChanged(TMessage& Message) {
  TCustomControl::CMFocusChanged(Message);
  Invalidate();
}

void TButton::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  Invalidate();
}

void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // A dark outer line marks the default or focused button; inside it comes either a flat shadow
  // ring when pressed or a raised bevel.
  if (isDefault || Focused())
    Frame3D(c, r, cl3DDkShadow, cl3DDkShadow, 1);
  if (pressed)
    Frame3D(c, r, clBtnShadow, clBtnShadow, 1);
  else
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  // While pressed, the caption moves one pixel right and down, so the button looks pushed in.
  if (pressed)
    r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused())
    c->DrawFocusRect(Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2));
}

WT_PUBLISH(TButton, TCustomControl) {
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

// ---------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  ControlStyle << csSetCaption;
  SetBounds(0, 0, 97, 17);
  SetColor(clBtnFace);
  SetTabStop(true);
}

// Setting the same value returns early, with no repaint and no event. Every real change made
// outside loading calls the base Click, whether it comes from the user or from code. A Checked
// value read from a layout therefore fires nothing.
void TCheckBox::SetChecked(bool Value) {
  if (Value == checked)
    return;
  checked = Value;
  Invalidate();
  if (!ComponentState().Contains(csLoading))
    TCustomControl::Click();
}

// The user's click is the toggle; the toggle tells.
void TCheckBox::Click() {
  // SetChecked calls the base Click, not this override, so toggling fires the click once and does
  // not recurse.
  SetChecked(!checked);
}

void TCheckBox::SetAlignment(TAlignment Value) {
  alignment = Value;
  Invalidate();
}

// Pressing only takes focus; the check box does not toggle here.
void TCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && CanFocus())
    SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// The base handler runs first so a key handler can veto the key. A remaining space is consumed and
// toggles the box through Click.
void TCheckBox::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == ' ') {
    Key = 0;
    Click();
  }
}

void TCheckBox::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  Invalidate();
}

void TCheckBox::CMFocusChanged(TMessage& Message) {
  TCustomControl::CMFocusChanged(Message);
  Invalidate();
}

void TCheckBox::Paint() {
  constexpr int box = 13;
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // taRightJustify puts the caption to the right of the box, so the box sits at x 0. Otherwise the
  // box sits at the right edge.
  const bool left = alignment == taRightJustify;
  const int bx = left ? 0 : r.Right - box;
  // The 13-pixel box is centred vertically: a 17-pixel-high control puts its top at (17-13)/2 = 2.
  TRect frame = Bounds(bx, (r.Height() - box) / 2, box, box);
  Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
  c->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
  c->FillRect(frame);
  if (checked) {
    c->Pen()->SetColor(Enabled() ? clWindowText : clGrayText);
    // The tick is three copies of one polyline, each one pixel lower, from (1,4) down to (3,6) and
    // up to (8,1) inside the frame, giving a three-pixel-thick mark.
    for (int d = 0; d < 3; ++d) {
      c->MoveTo(frame.Left + 1, frame.Top + 4 + d);
      c->LineTo(frame.Left + 3, frame.Top + 6 + d);
      c->LineTo(frame.Left + 8, frame.Top + 1 + d);
    }
  }
  // The caption rectangle leaves room for the box plus a 4-pixel gap on the box's side.
  TRect text = left ? Rect(box + 4, 0, r.Right, r.Bottom) : Rect(0, 0, r.Right - box - 4, r.Bottom);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->DrawText(Caption(), text, DT_VCENTER | DT_SINGLELINE | (left ? DT_LEFT : DT_RIGHT));
  if (Focused()) {
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(text);
  }
}

WT_PUBLISH(TCheckBox, TCustomControl) {
  p.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  // The default places the box on the left with the caption after it.
  p.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify);
}

// ---------------------------------------------------------------- editors

// The toolkit editor behind a TEdit or TMemo; it lives as long as the
// control's window.
struct TNativeEditor {
  // A multi-line editor relays every textChanged except those raised while setting is true. A line
  // editor listens to textEdited, which Qt emits only for user edits, so it needs no flag. The
  // widget is handed to the control's window through AdoptNative, and the QPointer fields become
  // null if the widget is destroyed.
  explicit TNativeEditor(TEdit* AControl, bool MultiLine) : control(AControl) {
    if (MultiLine) {
      memo = new QPlainTextEdit();
      memo->setFrameShape(QFrame::Box);
      QObject::connect(memo, &QPlainTextEdit::textChanged, [this] {
        if (!setting)
          Changed(memo->toPlainText());
      });
    } else {
      line = new QLineEdit();
      QObject::connect(line, &QLineEdit::textEdited, [this](const QString& s) { Changed(s); });
    }
    control->Impl()->AdoptNative(Widget());
  }

  // Returns whichever widget exists, or nullptr once both are gone; Apply checks for that case.
  QWidget* Widget() const {
    return line ? static_cast<QWidget*>(line.data()) : static_cast<QWidget*>(memo.data());
  }

  // Exceptions from the control's change handling are caught here, so none is thrown through Qt's
  // signal dispatch; HandleEventException deals with them instead.
  void Changed(const QString& s) {
    try {
      control->EditorChanged(QStringToAnsi(s));
    } catch (...) {
      HandleEventException();
    }
  }

  // A memo's document takes only what was added at the end: laying out the
  // whole of a long trace again for every line would take ever longer.
  void SetText(const AnsiString& s, size_t AppendedFrom = AnsiString::npos) {
    // The append path is taken only for a memo and only when AppendedFrom lies within s; the
    // default npos always fails this test. For example, with old text "a\r\nb" (4 bytes) and
    // AppendedFrom 4, only the bytes from offset 4 of the new text are inserted.
    if (memo && AppendedFrom <= s.size()) {
      // setting stops the memo's textChanged relay, so text written by code is not reported back
      // as an edit.
      setting = true;
      QTextCursor cursor(memo->document());
      cursor.movePosition(QTextCursor::End);
      cursor.insertText(Shown(std::string_view(s).substr(AppendedFrom)));
      memo->moveCursor(QTextCursor::End);
      setting = false;
      return;
    }
    const QString q = Shown(s);
    setting = true;
    // Each widget is written only when its text differs, so an unchanged text keeps the cursor,
    // the selection and the signals as they are.
    if (line && line->text() != q)
      line->setText(q);
    if (memo && memo->toPlainText() != q) {
      memo->setPlainText(q);
      // The cursor goes to the end, so the latest text is what comes into view.
      memo->moveCursor(QTextCursor::End);
    }
    setting = false;
  }

  // What the editor is given of a text, which may come from a file or a
  // page: a line editor holds no more than its maximum length (a character of
  // the toolkit's takes at most three of our bytes, and one cut short lies
  // past that length); a memo that is only read shows each line as far as
  // the screen's width shows it. A memo that is edited holds all it gives
  // back.
  QString Shown(std::string_view s) const {
    // For example, a maxLength of 10 converts at most the first 40 bytes; the line editor then
    // keeps no more than 10 characters. A negative maxLength is treated as 0.
    if (line)
      return AnsiToQString(s.substr(0, 4 * static_cast<size_t>(std::max(0, line->maxLength()))));
    if (control->ReadOnly())
      return AnsiToShownLines(s, memo->fontMetrics(), Screen->Width(), std::string_view::npos);
    return AnsiToQString(s);
  }

  // Pushes the control's font, colours, length limit, read-only state, wrap mode and text to the
  // widget. It runs once the widget is made and again whenever one of those properties changes.
  void Apply() {
    QWidget* w = Widget();
    if (w == nullptr)
      return;
    w->setFont(QtFont(control->Font()));
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, QtColor(control->Color()));
    pal.setColor(QPalette::Text, QtColor(control->Font()->Color()));
    // A disabled editor shows it whatever its own colours: grey text on the
    // button face.
    pal.setColor(QPalette::Disabled, QPalette::Base, QtColor(clBtnFace));
    pal.setColor(QPalette::Disabled, QPalette::Text, QtColor(clGrayText));
    w->setPalette(pal);
    if (line) {
      // A MaxLength of 0 means no limit of the control's own, so the widget gets 32767, Qt's
      // default line-editor limit.
      line->setMaxLength(control->MaxLength() > 0 ? control->MaxLength() : 32767);
      line->setReadOnly(control->ReadOnly());
    }
    if (memo) {
      memo->setReadOnly(control->ReadOnly());
      // This branch casts the control to TMemo, so a multi-line editor must belong to a TMemo.
      const bool wrap = static_cast<TMemo*>(control)->WordWrap();
      memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    }
    // The text is applied last, so Shown already sees the new limit and read-only state.
    SetText(control->Text());
  }

  int SelStart() const {
    // With no selection, a line editor reports its cursor position as the start. A memo cursor's
    // selectionStart equals its position in that case.
    if (line)
      return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    return memo ? memo->textCursor().selectionStart() : 0;
  }

  int SelLength() const {
    if (line)
      return static_cast<int>(line->selectedText().size());
    return memo ? memo->textCursor().selectionEnd() - memo->textCursor().selectionStart() : 0;
  }

  // A line editor is given the selection and, for a zero length, an explicit cursor position. A
  // memo clamps both ends to its text. For example, Start 5 with Length -2 on a 10-character text
  // anchors at 5 and ends at 3, a backward selection of 3..5.
  void Select(int Start, int Length) {
    if (line) {
      line->setSelection(Start, Length);
      if (Length == 0)
        line->setCursorPosition(Start);
    }
    if (memo) {
      QTextCursor cursor = memo->textCursor();
      const int end = static_cast<int>(memo->toPlainText().size());
      cursor.setPosition(std::clamp(Start, 0, end));
      cursor.setPosition(std::clamp(Start + Length, 0, end), QTextCursor::KeepAnchor);
      memo->setTextCursor(cursor);
    }
  }

  // Back pointer to the control that owns this editor through its unique_ptr.
  TEdit* control;
  QPointer<QLineEdit> line;
  QPointer<QPlainTextEdit> memo;
  // True only while code writes text into the memo, so the memo's change relay stays silent.
  bool setting = false;
};

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 121, 21);
  SetColor(clWindow);
  SetTabStop(true);
  SetCursor(crIBeam);
}

// Defined here rather than in the header because unique_ptr needs the complete TNativeEditor to
// delete it.
TEdit::~TEdit() = default;

// The editor is made only after the base class has handled WM_CREATE. A later WM_CREATE replaces
// the editor, and make_unique's assignment deletes the old one.
void TEdit::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  if (Message.Msg != WM_CREATE)
    return;
  editor = std::make_unique<TNativeEditor>(this, MultiLine());
  editor->Apply();
}

// HandleNeeded creates the window if there is none yet, and its WM_CREATE makes the editor, so the
// selection methods always have an editor to call.
TNativeEditor* TEdit::Editor() {
  HandleNeeded();
  return editor.get();
}

void TEdit::SetMaxLength(int Value) {
  // Negative values become 0, the no-limit value.
  maxLength = std::max(0, Value);
  if (editor)
    editor->Apply();
}

void TEdit::SetReadOnly(bool Value) {
  readOnly = Value;
  if (editor)
    editor->Apply();
}

int TEdit::SelStart() {
  return Editor()->SelStart();
}
void TEdit::SetSelStart(int Value) {
  Editor()->Select(Value, 0);
}
int TEdit::SelLength() {
  return Editor()->SelLength();
}
void TEdit::SetSelLength(int Value) {
  TNativeEditor* e = Editor();
  // Keeps the current start and changes only the length.
  e->Select(e->SelStart(), Value);
}
void TEdit::SelectAll() {
  Editor()->Select(0, static_cast<int>(Text().size()));
}

void TEdit::Change() {
  if (OnChange)
    OnChange(this);
}

// fromEditor stops CMTextChanged from writing the same text back into the widget the user is
// typing in. It is cleared before any exception is rethrown.
void TEdit::EditorChanged(const AnsiString& Value) {
  fromEditor = true;
  try {
    SetText(Value);
  } catch (...) {
    fromEditor = false;
    throw;
  }
  fromEditor = false;
}

void TEdit::CMTextChanged(TMessage& Message) {
  TWinControl::CMTextChanged(Message);
  // appendedFrom is npos except during a memo's one-line append. OnChange fires for changes from
  // both the user and code.
  if (editor && !fromEditor)
    editor->SetText(Text(), appendedFrom);
  Change();
}

void TEdit::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  if (editor)
    editor->Apply();
}

void TEdit::CMColorChanged(TMessage& Message) {
  TWinControl::CMColorChanged(Message);
  if (editor)
    editor->Apply();
}

void TEdit::WMGetDlgCode(TMessage& Message) {
  // Asking for arrows and characters keeps the dialog from using them for navigation. A
  // single-line edit does not ask for Enter or Tab.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

WT_PUBLISH(TEdit, TWinControl) {
  p.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  p.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
  p.Event("OnChange", &TEdit::OnChange);
}

namespace {

// A memo's lines, which tell whether a change only added one line at the end.
class TMemoLines : public TStringList {
public:
  // Adding to a sorted list may insert anywhere, so only an unsorted Add counts as an append. The
  // flag is held for the whole base call because LinesChanged reads it from the change
  // notification raised inside that call.
  int AddObject(const AnsiString& s, TObject* object) override {
    const TAppending scope(appending, !Sorted());
    return TStringList::AddObject(s, object);
  }
  void InsertObject(int index, const AnsiString& s, TObject* object) override {
    // Inserting at index Count also adds after the last line.
    const TAppending scope(appending, index == GetCount());
    TStringList::InsertObject(index, s, object);
  }
  // True while the change told is the one line added at the end.
  bool Appending() const { return appending && UpdateCount() == 0; }

private:
  // Set for one addition, cleared however it ends.
  struct TAppending {
    // Sets the flag for the length of one call; the destructor clears it even when the call
    // throws.
    TAppending(bool& AFlag, bool Value) : flag(AFlag) { flag = Value; }
    ~TAppending() { flag = false; }
    TAppending(const TAppending&) = delete;
    TAppending& operator=(const TAppending&) = delete;
    bool& flag;
  };

  bool appending = false;
};

} // namespace

// The OnChange lambda captures this, so the destructor unhooks it.
TMemo::TMemo(TComponent* AOwner) : TEdit(AOwner), lines(std::make_unique<TMemoLines>()) {
  lines->OnChange = [this](TObject* Sender) { LinesChanged(Sender); };
  SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() {
  // Cleared in the body, before the lines member is destroyed, so no change raised afterwards
  // calls back into a memo that is being destroyed.
  lines->OnChange = nullptr;
}

void TMemo::SetWordWrap(bool Value) {
  wordWrap = Value;
  if (editor && editor->memo)
    editor->memo->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Lines and Text are one: a change of either is carried to the other.
void TMemo::LinesChanged(TObject*) {
  // syncing blocks re-entry: SetText below reaches CMTextChanged, which would otherwise rebuild
  // Lines from Text. The fast path needs textIsLines, which means Text is exactly the join of the
  // lines, so only the new line is missing. For example, with lines {"a","b"} and text "a\r\nb",
  // adding "c" sets appendedFrom to 4 and the text to "a\r\nb\r\nc". The very first line gets no
  // separator.
  if (syncing)
    return;
  syncing = true;
  AnsiString text;
  if (textIsLines && static_cast<const TMemoLines*>(lines.get())->Appending()) {
    // A trace grows a line at a time: only the line is joined and shown.
    text = Text();
    appendedFrom = text.size();
    if (lines->Count() > 1)
      text += "\r\n";
    text += lines->Strings(lines->Count() - 1);
  } else {
    // A full rebuild joins the lines with CR LF and adds no break after the last one.
    for (int i = 0; i < lines->Count(); ++i) {
      if (i > 0)
        text += "\r\n";
      text += lines->Strings(i);
    }
  }
  try {
    SetText(text);
  } catch (...) {
    appendedFrom = AnsiString::npos;
    syncing = false;
    throw;
  }
  appendedFrom = AnsiString::npos;
  // Text now equals the joined lines, so the next single append may take the fast path.
  textIsLines = true;
  syncing = false;
}

void TMemo::CMTextChanged(TMessage& Message) {
  if (!syncing) {
    syncing = true;
    // Text set directly may differ from the joined form, for example "a\nb" or a trailing break.
    // The next append must therefore rebuild the whole text.
    textIsLines = false;
    AnsiString text = Text();
    // Carriage returns are dropped and the text is split on LF. For example, "a\r\nb\r\n" gives
    // {"a","b"}, "a\n\nb" gives {"a","","b"}, and an empty text gives no lines.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    // The update bracket batches the change notification, and syncing, still set, keeps that
    // notification from rebuilding Text.
    lines->BeginUpdate();
    lines->Clear();
    // A line break at the very end starts no further line.
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size());
      lines->Add(text.substr(start, end - start));
      start = end + 1;
    }
    lines->EndUpdate();
    syncing = false;
  }
  // Runs for every text change, so the editor is updated and OnChange fires whether or not the
  // lines were rebuilt.
  TEdit::CMTextChanged(Message);
}

void TMemo::WMGetDlgCode(TMessage& Message) {
  // DLGC_WANTALLKEYS also keeps Enter and Tab in the memo instead of leaving them to the dialog.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
}

WT_PUBLISH(TMemo, TEdit) {
  p.Object("Lines", &TMemo::Lines);
  p.Property("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
}

// ---------------------------------------------------------------- TComboBox

// The open list of a combo box: a window of its own below the box.
class TComboDropDown : public TCustomControl {
public:
  // Created with no owner and hidden; the combo box holds it in a unique_ptr and only shows it
  // when opened.
  explicit TComboDropDown(TComboBox* ABox) : TCustomControl(nullptr), box(ABox) {
    SetVisibleFlag(false);
    SetColor(clWindow);
  }

  // Index of the highlighted row, or -1 for none; Enter in the box picks it.
  int Hot = -1;

  // The number of rows is the item count clamped to 1..DropDownCount, so an empty list still opens
  // one row high. The 2 extra pixels are the one-pixel border at top and bottom. top is chosen so
  // that the current item is the last visible row. For example, with 20 items, 8 rows and item 12
  // selected, top is 5 and rows 5..12 show. With no selection, top is 0.
  void Open() {
    const int rows = std::clamp(box->Items()->Count(), 1, box->DropDownCount());
    const TPoint at = box->ClientToScreen(Point(0, box->Height()));
    SetBounds(at.X, at.Y, box->Width(), rows * box->ItemHeight() + 2);
    Hot = box->ItemIndex();
    top = std::clamp(Hot - rows + 1, 0, std::max(0, box->Items()->Count() - rows));
    Show();
    BringToFront();
  }

  // The border's pixel is skipped. For example, with ItemHeight 16 and top 5, Y 20 gives 5 + 19/16
  // = item 6. Y 0 or a row past the last item gives -1.
  int ItemAt(int Y) const {
    const int i = top + (Y - 1) / box->ItemHeight();
    return Y >= 1 && i < box->Items()->Count() ? i : -1;
  }

  TRect ItemRect(int Index) const {
    const int y = 1 + (Index - top) * box->ItemHeight();
    return Rect(1, y, Width() - 1, y + box->ItemHeight());
  }

  // Hot is clamped to the items and top moves only as far as needed to keep Hot visible. For
  // example, with 8 rows, top 0 and Hot moving to 8, top becomes 1. Pressing Down with no
  // highlight gives item 0.
  void MoveHot(int Delta) {
    const int count = box->Items()->Count();
    if (count == 0)
      return;
    Hot = std::clamp(Hot + Delta, 0, count - 1);
    const int rows = (Height() - 2) / box->ItemHeight();
    top = std::clamp(top, Hot - rows + 1, Hot);
    Invalidate();
  }

protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    // A topmost pop-up that never activates, so the combo box keeps the focus and receives the
    // keys that drive this list.
    Params.ExStyle |= WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  }

  void Paint() override {
    TCanvas* c = Canvas();
    TRect frame = ClientRect();
    Frame3D(c, frame, cl3DDkShadow, cl3DDkShadow, 1);
    c->Brush()->SetColor(Color());
    c->FillRect(frame);
    // The box's canvas draws here while its items are painted.
    TCanvas* target = box->Canvas();
    target->Lock();
    target->SetHandle(c->Handle());
    target->Font()->Assign(box->Font());
    try {
      for (int i = top; i < box->Items()->Count() && ItemRect(i).Top < Height() - 1; ++i) {
        TOwnerDrawState state;
        if (i == Hot)
          state << odSelected << odFocused;
        box->DrawItem(i, ItemRect(i), state);
      }
    } catch (...) {
      target->SetHandle(nullptr);
      target->Unlock();
      throw;
    }
    target->SetHandle(nullptr);
    target->Unlock();
  }

  // Moving over a row highlights it; moving outside the rows leaves the highlight unchanged.
  void MouseMove(TShiftState Shift, int X, int Y) override {
    const int i = ItemAt(Y);
    if (i >= 0 && i != Hot) {
      Hot = i;
      Invalidate();
    }
    TCustomControl::MouseMove(Shift, X, Y);
  }

  // The base handler runs first; Pick then hides this window.
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    const int i = ItemAt(Y);
    if (Button == mbLeft && i >= 0)
      box->Pick(i);
  }

private:
  // Not owned: the combo box owns this list, not the other way round.
  TComboBox* box;
  int top = 0;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TCustomControl(AOwner), items(std::make_unique<TStringList>()) {
  items->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  SetTabStop(true);
}

TComboBox::~TComboBox() {
  items->OnChange = nullptr;
  // The list window, whose methods use the box and its items, is destroyed explicitly in the body,
  // before any of the box's members.
  dropDown.reset();
}

// Outside loading, out-of-range values become -1, meaning no selection: with 3 items, 5 gives -1.
void TComboBox::SetItemIndex(int Value) {
  // A layout may name the index before the items: it is checked once loaded.
  if (ComponentState().Contains(csLoading)) {
    itemIndex = Value;
    return;
  }
  if (Value < -1 || Value >= items->Count())
    Value = -1;
  itemIndex = Value;
  Invalidate();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  style = Value;
  Invalidate();
}

void TComboBox::SetItemHeight(int Value) {
  // The owner-draw styles size the box to one item plus 6 pixels for its frames; the height is at
  // least 1.
  itemHeight = std::max(1, Value);
  if (style == csOwnerDrawFixed || style == csOwnerDrawVariable)
    SetHeight(itemHeight + 6);
  Invalidate();
}

void TComboBox::Loaded() {
  TCustomControl::Loaded();
  // Reapplies the index stored during loading, now that the items exist, so an out-of-range value
  // becomes -1.
  SetItemIndex(itemIndex);
}

bool TComboBox::DroppedDown() const {
  return dropDown != nullptr && dropDown->Visible();
}

void TComboBox::SetDroppedDown(bool Value) {
  // Closing while no list exists returns here because DroppedDown is false, so the Hide below
  // never touches a null list.
  if (Value == DroppedDown())
    return;
  if (!Value) {
    dropDown->Hide();
    return;
  }
  // The list window is made on the first opening and only hidden afterwards, so it is reused.
  if (!dropDown)
    dropDown = std::make_unique<TComboDropDown>(this);
  dropDown->Open();
}

void TComboBox::ItemsChanged(TObject*) {
  // An index left past the end after the items shrink becomes -1.
  if (itemIndex >= items->Count())
    itemIndex = -1;
  Invalidate();
  if (DroppedDown())
    dropDown->Invalidate();
}

// The list closes first, then focus returns. OnChange fires only when the index really changes,
// but Click always fires, so picking the current item again still clicks.
void TComboBox::Pick(int Index) {
  SetDroppedDown(false);
  // A click in the list may have drawn the focus away: it comes back.
  if (CanFocus())
    SetFocus();
  const bool changed = Index != itemIndex;
  SetItemIndex(Index);
  if (changed && OnChange)
    OnChange(this);
  Click();
}

// Paints both the box face and the list rows. The selection colours are set first, so an
// OnDrawItem handler starts with them. With an owner-draw style and a handler, the handler does
// all the drawing. Otherwise the row is filled and, for a valid index, its text is drawn 2 pixels
// in.
void TComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  const bool owner = style == csOwnerDrawFixed || style == csOwnerDrawVariable;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
  c->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
  if (owner && OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  c->FillRect(Rect);
  if (Index >= 0 && Index < items->Count())
    c->TextOut(Rect.Left + 2, Rect.Top, items->Strings(Index));
}

void TComboBox::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(c, r, cl3DDkShadow, clBtnFace, 1);
  // The arrow button is at most 16 pixels wide, or less on a narrower box.
  const int button = std::min(r.Width(), 16);
  TRect arrow = Rect(r.Right - button, r.Top, r.Right, r.Bottom);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(arrow);
  Frame3D(c, arrow, clBtnHighlight, clBtnShadow, 1);
  const int cx = (arrow.Left + arrow.Right) / 2, cy = (arrow.Top + arrow.Bottom) / 2;
  c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
  // Four lines shrinking by one pixel per side, each one pixel lower, form a downward triangle.
  // LineTo leaves out its end pixel, so the top line is 7 pixels wide and the last is 1.
  for (int i = 0; i < 4; ++i) {
    c->MoveTo(cx - 3 + i, cy - 1 + i);
    c->LineTo(cx + 4 - i, cy - 1 + i);
  }
  const TRect face = Rect(r.Left, r.Top, arrow.Left, r.Bottom);
  c->Brush()->SetColor(Color());
  c->FillRect(face);
  const TRect item = Rect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1);
  // odComboBoxEdit marks drawing in the box face rather than in the list. The face shows the
  // selection highlight only while focused and closed.
  TOwnerDrawState state{odComboBoxEdit};
  if (Focused() && !DroppedDown())
    state << odSelected << odFocused;
  if (itemIndex >= 0)
    DrawItem(itemIndex, item, state);
  else if (Focused())
    c->DrawFocusRect(item);
}

// A left press anywhere on the box toggles the list, not only a press on the arrow.
void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus())
      SetFocus();
    SetDroppedDown(!DroppedDown());
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// The base handler runs first. While the list is open, the arrows move the highlight, Enter picks,
// Escape closes, and any other key is left unconsumed. While closed, an arrow picks the next item
// at once, clamped to the ends: index -1 with Down gives 0, and index 0 with Up picks 0 again,
// with no OnChange but still a Click.
void TComboBox::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const int step = Key == VK_DOWN ? 1 : Key == VK_UP ? -1 : 0;
  if (DroppedDown()) {
    if (step != 0)
      dropDown->MoveHot(step);
    else if (Key == VK_RETURN && dropDown->Hot >= 0)
      Pick(dropDown->Hot);
    else if (Key == VK_ESCAPE)
      SetDroppedDown(false);
    else
      return;
    Key = 0;
    return;
  }
  if (step == 0 || items->Count() == 0)
    return;
  Pick(std::clamp(itemIndex + step, 0, items->Count() - 1));
  Key = 0;
}

void TComboBox::WMGetDlgCode(TMessage& Message) {
  // Only the arrow keys are requested from the dialog.
  Message.Result = DLGC_WANTARROWS;
}

// Another window of this or another program took the keys: the list goes.
void TComboBox::WMKillFocus(TMessage& Message) {
  TCustomControl::WMKillFocus(Message);
  SetDroppedDown(false);
  Invalidate();
}

void TComboBox::CMFocusChanged(TMessage& Message) {
  TCustomControl::CMFocusChanged(Message);
  // LParam holds the control that now has focus; the list stays open only when that control is
  // this box.
  if (reinterpret_cast<TWinControl*>(Message.LParam) != this)
    SetDroppedDown(false);
  Invalidate();
}

WT_PUBLISH(TComboBox, TCustomControl) {
  p.Object("Items", &TComboBox::Items);
  p.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
  p.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
  // No default is given, so ItemHeight is always written out.
  p.Property("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
  p.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  p.Event("OnChange", &TComboBox::OnChange);
  p.Event("OnDrawItem", &TComboBox::OnDrawItem);
}

namespace {
// Registers the style names at static initialisation, as with the label's enums.
[[maybe_unused]] const bool comboIdents =
    RegisterEnum<TComboBoxStyle>({{"csDropDown", csDropDown},
                                  {"csSimple", csSimple},
                                  {"csDropDownList", csDropDownList},
                                  {"csOwnerDrawFixed", csOwnerDrawFixed},
                                  {"csOwnerDrawVariable", csOwnerDrawVariable}});
}
