#include "platform/gfx/Backend.h"

#include "platform/gfx/Translations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

namespace {

// A variable's value, null when it is unset or empty.
const char* Environment(const char* Name) {
  const char* value = std::getenv(Name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

bool GfxDisplayNamed() {
  return Environment("DISPLAY") != nullptr || Environment("WAYLAND_DISPLAY") != nullptr;
}

void GfxEnsureBackend() {
  if (QCoreApplication::instance() != nullptr)
    return;
  // The application object lives for the rest of the process, as the
  // platform's own would; its arguments must outlive it too.
  // Drawing into bitmaps needs no screen: without a display to talk to, the
  // toolkit runs offscreen instead of giving up.
  if (!GfxDisplayNamed())
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "welkatidor";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  LoadToolkitTranslations();
}

int GfxScreenWidth() {
  GfxEnsureBackend();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().width() : 1024;
}

int GfxScreenHeight() {
  GfxEnsureBackend();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry().height() : 768;
}

std::unique_ptr<TBitmapObject> GfxGrabScreen(int X, int Y, int Width, int Height) {
  if (Width <= 0 || Height <= 0)
    return nullptr;
  GfxEnsureBackend();
  auto shot = std::make_unique<TBitmapObject>(Width, Height, 32);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr)
    return shot;
  const QImage image =
      screen->grabWindow(0, X, Y, Width, Height).toImage().convertToFormat(QImage::Format_RGB32);
  const int w = std::min(Width, image.width()), h = std::min(Height, image.height());
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      shot->SetRaw(x, y, RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
  }
  return shot;
}

TGfxPixels GfxBitmapPixels(HBITMAP Bitmap) {
  if (Bitmap == nullptr)
    return {};
  TGfxPixels pixels;
  pixels.Bits = Bitmap->Row(0);
  pixels.Width = Bitmap->Width;
  pixels.Height = Bitmap->Height;
  pixels.Stride = Bitmap->BottomUp ? -Bitmap->Stride : Bitmap->Stride;
  pixels.BitCount = Bitmap->BitCount;
  return pixels;
}

namespace {

// An X server started without -noreset starts afresh whenever its last client
// leaves (another program, or a probe of ours), and refuses connections while
// it does: a refused connection is tried again for this long.
constexpr int ConnectAttempts = 40;
constexpr auto ConnectPause = std::chrono::milliseconds(50);

// A connection to DISPLAY's server, null when none can be had or the server
// lacks the screen DISPLAY names.
xcb_connection_t* ConnectToX() {
  for (int attempt = 1;; ++attempt) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(connection);
    if (error == 0 && screen < xcb_setup_roots_length(xcb_get_setup(connection)))
      return connection;
    xcb_disconnect(connection);
    // A name that does not parse or a screen the server lacks stays so.
    if (error != XCB_CONN_ERROR || attempt == ConnectAttempts)
      return nullptr;
    std::this_thread::sleep_for(ConnectPause);
  }
}

std::string CannotOpen(const char* Display) {
  return std::string("the display '") + Display + "' cannot be opened.";
}

// Why the toolkit gave up on the platform it chose: one asked for by name, or
// the display it was to open.
std::string PlatformProblem() {
  if (const char* platform = Environment("QT_QPA_PLATFORM"))
    return std::string("the windowing platform '") + platform + "' cannot be started.";
  const char* wayland = Environment("WAYLAND_DISPLAY");
  return CannotOpen(wayland != nullptr ? wayland : Environment("DISPLAY"));
}

// The toolkit tells of a thread the system refused only in a warning, and
// then waits for that thread for ever: while the drawing threads start the
// refusal is noted, later the program is told. A platform it cannot start it
// tells of in a fatal message, after which it aborts: while the display opens
// the program is told instead.
QtMessageHandler PreviousMessageHandler = nullptr;
TGfxNoDisplay OpeningDisplay = nullptr;
void (*OnLaterThreadRefusal)() = nullptr;
bool StartingDrawingThreads = false;
bool ThreadRefused = false;

void WatchToolkitMessages(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type == QtFatalMsg && OpeningDisplay != nullptr)
    OpeningDisplay(PlatformProblem().c_str());
  if (PreviousMessageHandler != nullptr)
    PreviousMessageHandler(type, context, message);
  if (!message.startsWith("QThread::start: Thread creation error"))
    return;
  ThreadRefused = true;
  if (!StartingDrawingThreads && OnLaterThreadRefusal != nullptr)
    OnLaterThreadRefusal();
}

void WatchToolkitMessages() {
  static bool watching = false;
  if (!std::exchange(watching, true))
    PreviousMessageHandler = qInstallMessageHandler(&WatchToolkitMessages);
}

} // namespace

void GfxOpenDisplay(TGfxNoDisplay NoDisplay) {
  if (!GfxDisplayNamed()) {
    NoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set.");
    return;
  }
  // Held until the toolkit holds a connection of its own, so that the server
  // never finds itself without clients in between.
  xcb_connection_t* probe = nullptr;
  if (const char* display = Environment("DISPLAY")) {
    probe = ConnectToX();
    if (probe == nullptr && Environment("WAYLAND_DISPLAY") == nullptr) {
      NoDisplay(CannotOpen(display).c_str());
      return;
    }
  }
  WatchToolkitMessages();
  OpeningDisplay = NoDisplay;
  GfxEnsureBackend();
  OpeningDisplay = nullptr;
  if (probe != nullptr)
    xcb_disconnect(probe);
}

void GfxWatchForThreadRefusal(void (*OnRefused)()) {
  OnLaterThreadRefusal = OnRefused;
  WatchToolkitMessages();
}

// The toolkit draws large images with its pool of threads and waits for
// their parts. The pool's threads are made now, once, and kept, so that no
// drawing ever asks for a new one.
bool GfxStartDrawingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int count = std::clamp(QThread::idealThreadCount(), 1, 4);
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(count);
  // A refused thread's task stays with the pool: the semaphores outlive us.
  auto started = std::make_shared<QSemaphore>();
  auto release = std::make_shared<QSemaphore>();
  StartingDrawingThreads = true;
  // The tasks hold their threads until all are up, so each has one of its
  // own.
  for (int i = 0; i < count; ++i)
    pool->start([started, release] {
      started->release();
      release->acquire();
    });
  StartingDrawingThreads = false;
  const bool all = !ThreadRefused && started->tryAcquire(count, 30000);
  release->release(count);
  return all;
}
