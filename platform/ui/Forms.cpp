#include "platform/ui/Forms.h"

#include "platform/gfx/Backend.h"
#include "platform/gfx/ScreenText.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Kernel.h"
#include "platform/rtl/Messages.h"
#include "platform/ui/Layout.h"
#include "platform/ui/WindowImpl.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <utility>

TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// ---------------------------------------------------------------- TSizeConstraints

void TSizeConstraints::Assign(const TPersistent* Source) {
  auto* other = dynamic_cast<const TSizeConstraints*>(Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  MinWidth = other->MinWidth;
  MinHeight = other->MinHeight;
  MaxWidth = other->MaxWidth;
  MaxHeight = other->MaxHeight;
}

void TSizeConstraints::Apply(int& Width, int& Height) const {
  if (MaxWidth > 0)
    Width = std::min(Width, MaxWidth);
  if (MaxHeight > 0)
    Height = std::min(Height, MaxHeight);
  Width = std::max(Width, MinWidth);
  Height = std::max(Height, MinHeight);
}

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), canvas(std::make_unique<TCanvas>()) {
  InstallWindowDCProvider();
  SetVisibleFlag(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 320, 240);
  Screen->forms.push_back(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  if (OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      HandleEventException();
    }
  }
  std::erase(Screen->forms, this);
  if (Application->MainForm() == this)
    Application->SetMainForm(nullptr);
}

void TCustomForm::AfterConstruction() {
  if (OnCreate)
    OnCreate(this);
}

void TCustomForm::CreateParams(TCreateParams& P) {
  P.Style = WS_POPUP;
  if (borderStyle != bsNone)
    P.Style |= WS_CAPTION;
  if (borderStyle == bsSizeable || borderStyle == bsSizeToolWin)
    P.Style |= WS_THICKFRAME;
  if (formStyle == fsStayOnTop)
    P.ExStyle |= WS_EX_TOPMOST;
  if (borderStyle == bsToolWindow || borderStyle == bsSizeToolWin)
    P.ExStyle |= WS_EX_TOOLWINDOW;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (borderStyle == Value)
    return;
  borderStyle = Value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (formStyle == Value)
    return;
  formStyle = Value;
  RecreateWnd();
}

TWindowState TCustomForm::WindowState() const {
  return HandleAllocated() && Impl()->IsMinimized() ? wsMinimized : wsNormal;
}

void TCustomForm::SetWindowState(TWindowState Value) {
  if (Value == wsMinimized) {
    HandleNeeded();
    Impl()->Minimize();
    return;
  }
  if (HandleAllocated())
    Impl()->Restore();
}

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  constraints.Apply(AWidth, AHeight);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (activeControl == Control)
    return;
  TWinControl* old = activeControl;
  activeControl = Control;
  if (old != nullptr)
    old->Perform(CM_EXIT, 0, 0);
  if (Control != nullptr)
    Control->Perform(CM_ENTER, 0, 0);
  TMessage m{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control), 0};
  Broadcast(m);
}

void TCustomForm::DefocusControl(TWinControl* Control) {
  for (TWinControl* c = activeControl; c != nullptr; c = c->Parent())
    if (c == Control) {
      activeControl = nullptr;
      return;
    }
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control != nullptr && !Control->CanFocus())
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetActiveControl(Control);
  if (Control != nullptr) {
    Control->HandleNeeded();
    Control->Impl()->SetFocus();
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  if (HandleAllocated())
    Impl()->Activate();
}

void TCustomForm::SetVisible(bool Value) {
  if (Value == Visible())
    return;
  if (Value && !shownOnce) {
    shownOnce = true;
    ApplyPosition();
  }
  TWinControl::SetVisible(Value);
}

void TCustomForm::CMVisibleChanged(TMessage& m) {
  TWinControl::CMVisibleChanged(m);
  if (Visible())
    DoShow();
  else
    DoHide();
}

bool TCustomForm::Showing() const {
  return Visible() && HandleAllocated();
}

void TCustomForm::ApplyPosition() {
  if (position != poScreenCenter && position != poDesktopCenter && position != poMainFormCenter &&
      position != poOwnerFormCenter)
    return;
  TRect area = Rect(0, 0, Screen->Width(), Screen->Height());
  TCustomForm* main = Application->MainForm();
  if ((position == poMainFormCenter || position == poOwnerFormCenter) && main != nullptr &&
      main != this)
    area = main->BoundsRect();
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2,
            Width(), Height());
}

void TCustomForm::DoShow() {
  if (OnShow)
    OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide)
    OnHide(this);
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal)
    throw EInvalidOperation("Cannot make a visible window modal");
  SetCaptureControl(nullptr);
  Application->CancelHint();
  modal = true;
  ModalResult = mrNone;
  HandleNeeded();
  static_cast<QWidget*>(Impl()->Native())->setWindowModality(Qt::ApplicationModal);
  struct TRestore {
    TCustomForm* form;
    ~TRestore() {
      form->modal = false;
      if (form->HandleAllocated())
        static_cast<QWidget*>(form->Impl()->Native())->setWindowModality(Qt::NonModal);
    }
  } restore{this};
  Show();
  TCloseAction action = caNone;
  while (action == caNone) {
    Application->HandleMessage();
    if (Application->Terminated())
      ModalResult = mrCancel;
    if (ModalResult == mrNone)
      continue;
    // A close asked while modal: OnCloseQuery or OnClose may still refuse
    // it, unless the program is ending.
    action = CloseQuery() ? caHide : caNone;
    if (action != caNone)
      DoClose(action);
    if (action == caNone && Application->Terminated())
      action = caHide;
    if (action == caNone)
      ModalResult = mrNone;
  }
  const TModalResult result = ModalResult;
  if (action == caFree)
    Release();
  else
    Hide();
  return result;
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery)
    OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose)
    OnClose(this, Action);
}

void TCustomForm::Close() {
  if (modal) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery())
    return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone)
    return;
  if (Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
  case caHide:
    Hide();
    break;
  case caMinimize:
    SetWindowState(wsMinimized);
    break;
  case caFree:
    Release();
    break;
  case caNone:
    break;
  }
}

void TCustomForm::CloseFromOutside() {
  Close();
}

void TCustomForm::Release() {
  Hide();
  QTimer::singleShot(0, qApp, [this] {
    for (TCustomForm* f : Screen->forms)
      if (f == this) {
        delete this;
        return;
      }
  });
}

void TCustomForm::Activated() {
  if (!active) {
    active = true;
    if (OnActivate)
      OnActivate(this);
  }
}

void TCustomForm::WndProc(TMessage& m) {
  switch (m.Msg) {
  case WM_CLOSE:
    Close();
    return;
  case WM_ACTIVATE:
    TWinControl::WndProc(m);
    if (m.WParam != WA_INACTIVE) {
      Activated();
    } else if (active) {
      active = false;
      if (OnDeactivate)
        OnDeactivate(this);
    }
    return;
  default:
    TWinControl::WndProc(m);
  }
}

void TCustomForm::PaintWindow(HDC DC) {
  const TCanvasPaintScope scope(canvas.get(), DC, Font());
  Paint();
}

void TCustomForm::Paint() {
  if (OnPaint)
    OnPaint(this);
}

void TCustomForm::CMDialogKey(TMessage& m) {
  if (m.WParam == VK_TAB) {
    SelectNext(activeControl, m.LParam == 0, true);
    m.Result = 1;
    return;
  }
  TWinControl::CMDialogKey(m);
}

// ---------------------------------------------------------------- THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisibleFlag(false);
  SetColor(clInfoBk);
  Canvas()->Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& P) {
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

namespace {

constexpr char HintEllipsis[] = "\x85";

// The longest start of Line that fits MaxWidth with the ellipsis after it.
AnsiString CutHintLine(TCanvas* Canvas, const AnsiString& Line, int MaxWidth) {
  // No character is narrower than a pixel: what lies beyond MaxWidth
  // characters cannot show and is never measured.
  size_t low = 0, high = std::min(Line.size(), static_cast<size_t>(std::max(0, MaxWidth)));
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (Canvas->TextWidth(Line.substr(0, mid) + HintEllipsis) <= MaxWidth)
      low = mid;
    else
      high = mid - 1;
  }
  return Line.substr(0, low) + HintEllipsis;
}

} // namespace

AnsiString BoundHintText(TCanvas* Canvas, const AnsiString& Text, int MaxWidth, int MaxHeight) {
  const int lineHeight = std::max(1, Canvas->TextHeight("Wg"));
  AnsiString bounded;
  int height = 0;
  for (size_t start = 0; start <= Text.size();) {
    size_t end = Text.find('\n', start);
    const bool last = end == AnsiString::npos;
    if (last)
      end = Text.size();
    AnsiString line = Text.substr(start, end - start);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr)
      line.pop_back();
    height += lineHeight;
    const bool room = last || height + lineHeight <= MaxHeight;
    if (!room || Canvas->TextWidth(line.substr(0, static_cast<size_t>(std::max(0, MaxWidth)) + 1)) >
                     MaxWidth)
      line = CutHintLine(Canvas, line, MaxWidth);
    bounded += line;
    if (!room || last)
      break;
    bounded += cr ? "\r\n" : "\n";
    start = end + 1;
  }
  return bounded;
}

namespace {

// The hint as the plain window shows it, its margins inside the screen.
AnsiString ScreenBoundHint(TFont* Font, const AnsiString& AHint) {
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Font);
  return BoundHintText(measure.Canvas(), AHint, Screen->Width() - 6, Screen->Height() - 2);
}

} // namespace

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void*) {
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Font());
  TRect r = Rect(0, 0, MaxWidth, 0);
  measure.Canvas()->DrawText(ScreenBoundHint(Font(), AHint), r,
                             DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const AnsiString& AHint) {
  SetCaption(ScreenBoundHint(Font(), AHint));
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  SetVisible(true);
  HandleNeeded();
  Impl()->Raise();
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  SetVisible(false);
}

bool THintWindow::IsShown() const {
  return Visible() && HandleAllocated() && Impl()->IsShown();
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
  r.Left += 2;
  r.Top += 1;
  Canvas()->Brush()->SetStyle(bsClear);
  Canvas()->DrawText(Caption(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
}

// ---------------------------------------------------------------- TApplication

struct TApplication::TTimers {
  QTimer pause;
  QTimer hide;
};

namespace {

// A hint gives way to what the user does next: a key, a mouse button, or a
// menu that opens over it.
class THintCancelFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      Application->CancelHint();
      break;
    case QEvent::Show:
      if (qobject_cast<QMenu*>(watched) != nullptr)
        Application->CancelHint();
      break;
    default:
      break;
    }
    return false;
  }
};

int signalPipe[2] = {-1, -1};
bool closingFromOutside = false;

// The button nobody's click stands for: the one that changes nothing.
QMessageBox::StandardButton UnwatchedButton(int Flags) {
  switch (Flags & 0x0F) {
  case MB_OKCANCEL:
    return QMessageBox::Cancel;
  case MB_YESNO:
    return QMessageBox::No;
  default:
    return QMessageBox::Ok;
  }
}

int AnswerOf(int Button) {
  switch (Button) {
  case QMessageBox::Cancel:
    return IDCANCEL;
  case QMessageBox::Yes:
    return IDYES;
  case QMessageBox::No:
    return IDNO;
  default:
    return IDOK;
  }
}

// A message box listed while its loop runs, so that a close nobody watches
// can end it; its text is what the box was made with.
struct TOpenBox;
std::vector<TOpenBox*> OpenBoxes;

struct TOpenBox {
  TOpenBox(QMessageBox* Box, const char* Text, const char* Caption, int Flags)
      : Box(Box), Text(Text), Caption(Caption), Flags(Flags) {
    OpenBoxes.push_back(this);
  }
  ~TOpenBox() { std::erase(OpenBoxes, this); }
  TOpenBox(const TOpenBox&) = delete;
  TOpenBox& operator=(const TOpenBox&) = delete;

  QMessageBox* Box;
  const char* Text;
  const char* Caption;
  int Flags;
  bool Ended = false;
};

// What the boxes open now say goes to standard error, where the rest of an
// unwatched close reports, each box once; the boxes reported.
std::vector<TOpenBox*> ReportOpenBoxes() {
  std::vector<TOpenBox*> reported;
  for (TOpenBox* open : OpenBoxes)
    if (!std::exchange(open->Ended, true)) {
      WriteMessageToStandardError(open->Text, open->Caption);
      reported.push_back(open);
    }
  return reported;
}

// Every box, dialog and menu open now ends as if nobody had clicked.
void CloseOpenDialogs() {
  for (TOpenBox* open : ReportOpenBoxes())
    open->Box->done(UnwatchedButton(open->Flags));
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible())
      continue;
    if (auto* dialog = qobject_cast<QDialog*>(widget))
      dialog->reject();
    else if (qobject_cast<QMenu*>(widget) != nullptr)
      widget->close();
  }
}

std::atomic<int> InsistingSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted inside a signal handler");

// The interrupted code may be about to read errno, which a write to a full
// pipe would change. A second SIGINT or SIGTERM is someone who will not wait
// for the close under way (held up by a display that does not answer, say):
// the process ends at once, as a kill would end it. A SIGHUP never hurries a
// close: a session that stops sends it right behind its SIGTERM.
void OnSignal(int number) {
  if (number != SIGHUP && InsistingSignals.fetch_add(1) > 0)
    _exit(128 + number);
  const int interrupted = errno;
  const char byte = 1;
  if (signalPipe[1] >= 0) [[maybe_unused]]
    auto n = ::write(signalPipe[1], &byte, 1);
  errno = interrupted;
}

bool IsForm(const TCustomForm* form) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) == form)
      return true;
  return false;
}

// A form's window destroyed by another client (a window manager's or a
// tool's close that destroys instead of asking) goes through the form's close
// path, as the close button does. Only the window a form has now counts: the
// toolkit destroys windows of its own when it makes them anew.
void CloseDestroyedForm(uintptr_t window) {
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    if (!form->HandleAllocated() || !form->Visible() ||
        static_cast<QWidget*>(form->Impl()->Native())->winId() != window)
      continue;
    QTimer::singleShot(0, qApp, [form] {
      if (!IsForm(form))
        return;
      try {
        if (form == Application->MainForm())
          Application->CloseMainFormFromOutside();
        else
          form->Close();
      } catch (...) {
        HandleEventException();
      }
    });
  }
}

// At the end of the process. The toolkit ends it from inside the loop when
// its display goes away, with a code of its own: what the main form saves on
// close is saved on the way out, and the process ends as a close ends it.
// Lost during the start, the display ends the start without writing anything,
// but the box the start has open is told as a close's would be. After a
// normal end of the loop the forms are freed, as the class library does when
// the program finishes.
void FinishApplication() {
  if (Application == nullptr)
    return;
  if (Application->Running())
    Application->EndWithoutDisplay();
  ReportOpenBoxes();
  Application->DestroyComponents();
}

int HookedMessageBox(const char* text, const char* caption, int flags) {
  return ShowMessageBox(text, caption, flags);
}

} // namespace

void HandleEventException() {
  if (Application != nullptr)
    Application->HandleException(nullptr);
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), HintColor(clInfoBk) {
  HintWindowClass = HintWindowClassOf<THintWindow>();
}

TApplication::~TApplication() {
  Destroying();
  DestroyComponents();
}

void TApplication::Initialize() {
  if (initialized)
    return;
  initialized = true;
  GfxEnsureBackend();
  GfxWatchForThreadRefusal([] { Application->EndWithRefusedThread(); });
  // No window could ever paint: the process ends before it takes anything.
  if (!GfxStartDrawingThreads())
    EndWithRefusedThread();
  InstallSynchronizeHook();
  InstallWindowDCProvider();
  SetMessageBoxHook(&HookedMessageBox);
  timers = std::make_unique<TTimers>();
  timers->pause.setSingleShot(true);
  timers->hide.setSingleShot(true);
  QObject::connect(&timers->pause, &QTimer::timeout, [this] {
    try {
      HintTimerExpired();
    } catch (...) {
      HandleEventException();
    }
  });
  QObject::connect(&timers->hide, &QTimer::timeout, [this] { HideHint(); });
  SetMouseMoveObserver([](TControl* c, TPoint p) { Application->HintMouseMessage(c, p); });
  qApp->installEventFilter(new THintCancelFilter(qApp));
  QApplication::setQuitOnLastWindowClosed(false);
  GfxWatchForDestroyedWindows(&CloseDestroyedForm);
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
      char buffer[16];
      [[maybe_unused]] auto n = ::read(signalPipe[0], buffer, sizeof buffer);
      try {
        Application->CloseUnwatched();
      } catch (...) {
        HandleEventException();
      }
    });
    // A closed terminal (SIGHUP) ends the program as a close does.
    for (int number : {SIGINT, SIGTERM, SIGHUP})
      std::signal(number, &OnSignal);
  }
  std::atexit(&FinishApplication);
}

void TApplication::Run() {
  Initialize();
  running = true;
  if (closePending) {
    closePending = false;
    CloseMainFormFromOutside();
  }
  if (mainForm != nullptr && !terminated)
    mainForm->Show();
  while (!terminated) {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  }
  running = false;
}

void TApplication::Terminate() {
  terminated = true;
}

void TApplication::ProcessMessages() {
  Initialize();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  CheckSynchronize();
}

void TApplication::HideAllForms() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    Screen->Forms(i)->Hide();
  if (qApp != nullptr)
    QGuiApplication::sync();
}

void TApplication::HandleMessage() {
  Initialize();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  const bool busy = dispatcher->processEvents(QEventLoop::AllEvents);
  const bool synced = CheckSynchronize();
  if (busy || synced || terminated)
    return;
  Idle();
}

namespace {

void UpdateActions(TControl* Control) {
  Control->InitiateAction();
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < w->ControlCount(); ++i)
      if (w->Controls(i)->Visible())
        UpdateActions(w->Controls(i));
}

} // namespace

// The shown forms' actions update first, so what the user sees next is
// in their state.
void TApplication::Idle() {
  for (TCustomForm* f : Screen->forms)
    if (f->Visible())
      UpdateActions(f);
  bool done = true;
  if (OnIdle)
    OnIdle(this, done);
  if (done && !terminated)
    QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents |
                                                        QEventLoop::AllEvents);
}

void TApplication::Minimize() {
  for (TCustomForm* f : Screen->forms)
    if (f->Visible())
      f->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
  for (TCustomForm* f : Screen->forms)
    if (f->Visible())
      f->SetWindowState(wsNormal);
}

bool TApplication::Active() const {
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& e) {
    if (OnException) {
      OnException(Sender, e);
      return;
    }
    ShowException(e);
  } catch (...) {
    ShowMessageBox("Unknown exception", Title.c_str(), MB_OK | MB_ICONERROR);
  }
}

void TApplication::ShowException(const std::exception& E) {
  // A failed allocation is told in words, not by the name of its type.
  if (dynamic_cast<const std::bad_alloc*>(&E) != nullptr) {
    const TMessageWords words = WordsFor(TToolkitMessage::OutOfMemory);
    ShowMessageBox(words.Text.c_str(), words.Caption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  AnsiString message = E.what();
  if (!message.empty() && message.back() != '.')
    message += '.';
  ShowMessageBox(message.c_str(), Title.empty() ? "Error" : Title.c_str(), MB_OK | MB_ICONERROR);
}

// Making the program's words takes memory, which may be what ran out: the
// English ones, which take next to none, stand in for them then.
TMessageWords TApplication::WordsFor(TToolkitMessage What) const {
  if (ProgramWords != nullptr) {
    try {
      return ProgramWords(What);
    } catch (const std::bad_alloc&) {
    }
  }
  const char* const caption = Title.empty() ? "Error" : Title.c_str();
  if (What == TToolkitMessage::ThreadRefused)
    return {"The system refused a thread that the windows need.", caption};
  return {"Out of memory.", caption};
}

int TApplication::MessageBox(const char* Text, const char* Caption, int Flags) {
  return ShowMessageBox(Text, Caption, Flags);
}

void TApplication::CloseMainFormFromOutside() {
  if (closingFromOutside)
    return;
  closingFromOutside = true;
  try {
    if (mainForm != nullptr)
      mainForm->CloseFromOutside();
    else
      Terminate();
  } catch (...) {
    closingFromOutside = false;
    if (!unwatched)
      throw;
    // Nobody can answer for a close that nobody watches: what cut it short
    // goes to standard error, and the program ends all the same, saying in
    // its code that it failed.
    HandleException(this);
    if (ExitCode == 0)
      ExitCode = 1;
    Terminate();
    return;
  }
  closingFromOutside = false;
}

void TApplication::CloseUnwatched() {
  unwatched = true;
  CloseOpenDialogs();
  // The form being made closes once it is whole: its close path needs all
  // of it.
  if (mainForm == nullptr) {
    closePending = true;
    Terminate();
    return;
  }
  CloseMainFormFromOutside();
}

// The toolkit may no longer be called: its windows and dialogs are left as
// they are, and nothing of the entry routine's end runs after this.
void TApplication::EndWithoutDisplay() {
  unwatched = true;
  ReportOpenBoxes();
  if (!terminated)
    CloseMainFormFromOutside();
  std::fflush(nullptr);
  std::_Exit(ExitCode);
}

// The toolkit would wait for the refused thread for ever, and its pool for
// its lost threads at exit: nothing of the exit's clean-up runs. Off the
// main thread neither the boxes nor the close path may be touched (the main
// thread may be changing the very lists a close saves), and the files stay
// as the last save left them.
void TApplication::EndWithRefusedThread() {
  const TMessageWords words = WordsFor(TToolkitMessage::ThreadRefused);
  WriteMessageToStandardError(words.Text.c_str(), words.Caption.c_str());
  unwatched = true;
  if (IsMainThread()) {
    ReportOpenBoxes();
    if (!terminated)
      CloseMainFormFromOutside();
  }
  std::fflush(nullptr);
  std::_Exit(1);
}

void TApplication::OpenDisplay(void (*NoDisplay)(const char* Problem)) {
  GfxOpenDisplay(NoDisplay);
}

void TApplication::GatherMessages() {
  gathering = true;
}

bool TApplication::HoldMessage(const char* Text, const char* Caption, int Flags) {
  if (!gathering || (Flags & 0x0F) != MB_OK)
    return false;
  gathered.push_back({Text != nullptr ? Text : "", Caption != nullptr ? Caption : "", Flags});
  return true;
}

// The box takes the title and icon of its most severe message: an error's
// before any other's.
void TApplication::ShowGatheredMessages() {
  gathering = false;
  if (gathered.empty())
    return;
  const std::vector<TGathered> held = std::exchange(gathered, {});
  const auto error = std::find_if(held.begin(), held.end(), [](const TGathered& g) {
    return (g.Flags & 0xF0) == MB_ICONERROR;
  });
  const TGathered& lead = error != held.end() ? *error : held.front();
  AnsiString text;
  for (const TGathered& g : held)
    text += (text.empty() ? "" : "\n\n") + g.Text;
  ShowMessageBox(text.c_str(), lead.Caption.c_str(), lead.Flags);
}

TGatheredMessages::TGatheredMessages() {
  Application->GatherMessages();
}

// No exception leaves a destructor: a box that cannot be shown is told as an
// event's exception is.
TGatheredMessages::~TGatheredMessages() {
  try {
    Application->ShowGatheredMessages();
  } catch (...) {
    HandleEventException();
  }
}

// Hints: a pause over a control with a hint shows it; moving to another
// control with a hint soon after shows its hint after the short pause.
void TApplication::SetShowHint(bool Value) {
  if (showHint == Value)
    return;
  showHint = Value;
  // The window is made anew, of the class in force, for the next hint.
  CancelHint();
  delete hintWindow;
  hintWindow = nullptr;
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == hintWindow)
    hintWindow = nullptr;
  if (AComponent == mainForm)
    mainForm = nullptr;
  if (AComponent == hintControl)
    hintControl = nullptr;
}

void TApplication::CancelHint() {
  if (timers)
    timers->pause.stop();
  HideHint();
  hintControl = nullptr;
}

void TApplication::HideHint() {
  if (timers)
    timers->hide.stop();
  if (hintActive && hintWindow != nullptr)
    hintWindow->ReleaseHandle();
  if (hintActive)
    lastHintHidden = GetTickCount();
  hintActive = false;
}

namespace {

// The hint text may come from OnShowHint alone, so a control with ShowHint
// and an empty Hint is a target of its own, as in the class library.
TControl* HintTarget(TControl* c) {
  for (; c != nullptr; c = c->Parent())
    if (c->ShowHint())
      return c;
  return nullptr;
}

} // namespace

void TApplication::StartHintTimer(int Delay) {
  if (!timers)
    return;
  timers->pause.start(std::max(1, Delay));
}

void TApplication::HintMouseMessage(TControl* Control, TPoint ScreenPos) {
  if (!showHint || !timers)
    return;
  TControl* target = HintTarget(Control);
  if (target != nullptr && target == hintControl &&
      hintCursorRect.Contains(target->ScreenToClient(ScreenPos)))
    return;
  const bool recently = hintActive || GetTickCount() - lastHintHidden < 500;
  HideHint();
  timers->pause.stop();
  if (target != hintControl) {
    if (hintControl != nullptr)
      hintControl->RemoveFreeNotification(this);
    hintControl = target;
    if (target != nullptr)
      target->FreeNotification(this);
  }
  if (target == nullptr)
    return;
  // Until the control answers, the hint holds over the whole control.
  hintCursorRect = target->ClientRect();
  StartHintTimer(recently ? HintShortPause : HintPause);
}

void TApplication::ActivateHint(TPoint CursorPos) {
  hintControl = HintTarget(FindDragTarget(CursorPos, false));
  if (hintControl != nullptr)
    HintTimerExpired();
}

void TApplication::HintTimerExpired() {
  HideHint();
  if (hintControl == nullptr || !showHint)
    return;
  if (hintWindow == nullptr && HintWindowClass)
    hintWindow = HintWindowClass(this);
  if (hintWindow == nullptr)
    return;
  const TPoint cursor = Mouse_CursorPos();
  THintInfo info;
  info.HintControl = hintControl;
  info.HintPos = Point(cursor.X, cursor.Y + 20);
  info.HintMaxWidth = Screen->Width();
  info.HintColor = HintColor;
  info.CursorRect = hintControl->ClientRect();
  info.CursorPos = hintControl->ScreenToClient(cursor);
  info.HideTimeout = HintHidePause;
  info.HintStr = hintControl->Hint();
  bool canShow = hintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && OnShowHint)
    OnShowHint(info.HintStr, canShow, info);
  // A refusal holds only inside the rectangle too: a grid may refuse its
  // header and show its rows.
  hintCursorRect = info.CursorRect;
  if (!canShow || info.HintStr.empty() || hintControl == nullptr)
    return;
  hintWindow->SetColor(info.HintColor);
  TRect r = hintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  r = Bounds(info.HintPos.X, info.HintPos.Y, r.Width(), r.Height());
  hintWindow->ActivateHint(r, info.HintStr);
  hintActive = true;
  if (info.ReshowTimeout > 0)
    StartHintTimer(info.ReshowTimeout);
  else if (info.HideTimeout > 0)
    timers->hide.start(info.HideTimeout);
}

// ---------------------------------------------------------------- TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::Width() const {
  GfxEnsureBackend();
  return GfxScreenWidth();
}

int TScreen::Height() const {
  GfxEnsureBackend();
  return GfxScreenHeight();
}

int TScreen::MonitorCount() const {
  GfxEnsureBackend();
  return std::max<int>(1, static_cast<int>(QGuiApplication::screens().size()));
}

TMonitor TScreen::Monitors(int Index) const {
  if (Index < 0 || Index >= MonitorCount())
    throw EInvalidOperation("Monitor index out of bounds (" + std::to_string(Index) + ")");
  const auto screens = QGuiApplication::screens();
  TMonitor m;
  m.MonitorNum = Index;
  if (screens.isEmpty()) {
    m.Primary = true;
    m.BoundsRect = m.WorkareaRect = Rect(0, 0, Width(), Height());
    return m;
  }
  QScreen* s = screens.at(Index);
  const QRect g = s->geometry(), a = s->availableGeometry();
  m.Primary = s == QGuiApplication::primaryScreen();
  m.BoundsRect = Bounds(g.x(), g.y(), g.width(), g.height());
  m.WorkareaRect = Bounds(a.x(), a.y(), a.width(), a.height());
  return m;
}

TMonitor TScreen::MonitorFromPoint(TPoint P) const {
  for (int i = 0; i < MonitorCount(); ++i) {
    TMonitor m = Monitors(i);
    if (m.BoundsRect.Contains(P))
      return m;
  }
  TMonitor none;
  none.MonitorNum = -1;
  return none;
}

TCustomForm* TScreen::ActiveForm() const {
  for (TCustomForm* f : forms)
    if (f->Active())
      return f;
  return nullptr;
}

void TScreen::SetCursor(TCursor Value) {
  if (cursor == Value)
    return;
  cursor = Value;
  GfxEnsureBackend();
  if (Value == crDefault)
    QApplication::restoreOverrideCursor();
  else
    QApplication::setOverrideCursor(
        QCursor(Value == crHourGlass ? Qt::WaitCursor : Qt::ArrowCursor));
}

// ---------------------------------------------------------------- message boxes

namespace {

// The box sizes itself to its text and buttons alone; the window manager
// would cut a longer title short. Room for the title in a bold face, and for
// the manager's icon and buttons beside it.
void MakeRoomForTitle(QMessageBox& Box) {
  constexpr int TitleBarButtons = 160;
  auto* grid = qobject_cast<QGridLayout*>(Box.layout());
  if (grid == nullptr)
    return;
  QFont bold = Box.font();
  bold.setBold(true);
  const int width = QFontMetrics(bold).horizontalAdvance(Box.windowTitle()) + TitleBarButtons;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

int ShowMessageBox(const char* Text, const char* Caption, int Flags) {
  if (Application->Unwatched()) {
    WriteMessageToStandardError(Text, Caption);
    return AnswerOf(UnwatchedButton(Flags));
  }
  if (Application->HoldMessage(Text, Caption, Flags))
    return IDOK;
  GfxEnsureBackend();
  Application->CancelHint();
  QMessageBox box;
  box.setWindowTitle(AnsiToQString(Caption != nullptr ? Caption : ""));
  box.setTextFormat(Qt::PlainText);
  // A text of a file or a page may be megabytes long: the box shows what a
  // screen can, lines cut with an ellipsis.
  const QFontMetrics metrics(box.font());
  box.setText(AnsiToShownLines(Text != nullptr ? Text : "", metrics, Screen->Width(),
                               Screen->Height() / std::max(1, metrics.lineSpacing())));
  switch (Flags & 0xF0) {
  case MB_ICONERROR:
    box.setIcon(QMessageBox::Critical);
    break;
  case MB_ICONQUESTION:
    box.setIcon(QMessageBox::Question);
    break;
  case MB_ICONWARNING:
    box.setIcon(QMessageBox::Warning);
    break;
  case MB_ICONINFORMATION:
    box.setIcon(QMessageBox::Information);
    break;
  default:
    break;
  }
  switch (Flags & 0x0F) {
  case MB_OKCANCEL:
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    break;
  case MB_YESNO:
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    break;
  default:
    box.setStandardButtons(QMessageBox::Ok);
  }
  MakeRoomForTitle(box);
  SetCaptureControl(nullptr);
  TOpenBox open(&box, Text, Caption, Flags);
  return AnswerOf(box.exec());
}

// ---------------------------------------------------------------- published

namespace {

[[maybe_unused]] const bool formIdents =
    RegisterEnum<TFormBorderStyle>({{"bsNone", bsNone},
                                    {"bsSingle", bsSingle},
                                    {"bsSizeable", bsSizeable},
                                    {"bsDialog", bsDialog},
                                    {"bsToolWindow", bsToolWindow},
                                    {"bsSizeToolWin", bsSizeToolWin}}) &&
    RegisterEnum<TFormStyle>({{"fsNormal", fsNormal},
                              {"fsMDIChild", fsMDIChild},
                              {"fsMDIForm", fsMDIForm},
                              {"fsStayOnTop", fsStayOnTop}}) &&
    RegisterEnum<TPosition>({{"poDesigned", poDesigned},
                             {"poDefault", poDefault},
                             {"poDefaultPosOnly", poDefaultPosOnly},
                             {"poDefaultSizeOnly", poDefaultSizeOnly},
                             {"poScreenCenter", poScreenCenter},
                             {"poDesktopCenter", poDesktopCenter},
                             {"poMainFormCenter", poMainFormCenter},
                             {"poOwnerFormCenter", poOwnerFormCenter}}) &&
    RegisterEnum<TWindowState>(
        {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}});

} // namespace

WT_PUBLISH(TSizeConstraints, TPersistent) {
  p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::MinWidth).Default(0);
  p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::MinHeight).Default(0);
  p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::MaxWidth).Default(0);
  p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::MaxHeight).Default(0);
}

WT_PUBLISH(TCustomForm, TWinControl) {
  p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(bsSizeable);
  p.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
      .Default(wsNormal);
  p.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::Scaled).Default(true);
  p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::KeyPreview).Default(false);
  p.Object("Constraints", &TCustomForm::Constraints);
  p.Event("OnCreate", &TCustomForm::OnCreate);
  p.Event("OnDestroy", &TCustomForm::OnDestroy);
  p.Event("OnShow", &TCustomForm::OnShow);
  p.Event("OnHide", &TCustomForm::OnHide);
  p.Event("OnActivate", &TCustomForm::OnActivate);
  p.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Event("OnPaint", &TCustomForm::OnPaint);
  p.Event("OnClose", &TCustomForm::OnClose);
  p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
}

WT_PUBLISH(TForm, TCustomForm) {}

WT_PUBLISH(THintWindow, TCustomControl) {}
