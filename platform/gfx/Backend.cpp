#include "platform/gfx/Backend.h"

#include "platform/gfx/Translations.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <system_error>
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

namespace {

// The application object lives for the rest of the process, as the
// platform's own would; its arguments must outlive it too. A platform given
// here goes before any the environment names.
void StartToolkit(const std::string& Platform) {
  static std::string platform = Platform;
  static char name[] = "welkatidor";
  static char option[] = "-platform";
  static char* argv[] = {name, option, platform.data(), nullptr};
  static int argc = platform.empty() ? 1 : 3;
  new QApplication(argc, argv);
  LoadToolkitTranslations();
}

} // namespace

void GfxEnsureBackend() {
  if (QCoreApplication::instance() != nullptr)
    return;
  // Drawing into bitmaps needs no screen: without a display to talk to, the
  // toolkit runs offscreen instead of giving up.
  if (!GfxDisplayNamed())
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  StartToolkit("");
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

// A server that accepts a connection and then says nothing (a stopped one, a
// stale forwarded socket) would hold the start for ever: one that has not
// answered in this time, the refused connections' retries included, is
// taken for one that never will.
constexpr auto AnswerPatience = std::chrono::seconds(5);

// What the thread that connects leaves for the one that waits; shared, as
// the connecting thread may outlive the wait.
struct TConnecting {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  xcb_connection_t* Connection = nullptr;
};

// ConnectToX within the patience; false when the server has not answered by
// then. Without a thread to spare for the wait, the wait is not bounded.
bool ConnectToXInTime(xcb_connection_t*& Connection) {
  auto connecting = std::make_shared<TConnecting>();
  try {
    std::thread([connecting] {
      xcb_connection_t* connection = ConnectToX();
      const std::lock_guard lock(connecting->Lock);
      connecting->Connection = connection;
      connecting->Finished = true;
      connecting->Done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    Connection = ConnectToX();
    return true;
  }
  std::unique_lock lock(connecting->Lock);
  if (!connecting->Done.wait_for(lock, AnswerPatience, [&] { return connecting->Finished; }))
    return false;
  Connection = connecting->Connection;
  return true;
}

// Whether QT_QPA_PLATFORM leaves X among its choices (separated by ';', each
// a name with its options after ':', the name in any case), or leaves the
// choice to the program.
bool XAllowed() {
  const char* asked = Environment("QT_QPA_PLATFORM");
  if (asked == nullptr)
    return true;
  const std::string choices = asked;
  for (size_t at = 0; at <= choices.size();) {
    const size_t end = std::min(choices.find(';', at), choices.size());
    const std::string choice = choices.substr(at, end - at);
    if (strcasecmp(choice.substr(0, choice.find(':')).c_str(), "xcb") == 0)
      return true;
    at = end + 1;
  }
  return false;
}

// The toolkit tells of a thread the system refused only in a warning, and
// then waits for that thread for ever: while the drawing threads start the
// refusal is noted, later the program is told. A platform it cannot start it
// tells of in a fatal message, after which it aborts: while the display opens
// the program is told instead. Its messages come on whichever thread the
// toolkit was on.
std::atomic<QtMessageHandler> PreviousMessageHandler = nullptr;
std::atomic<TGfxNoDisplay> OpeningDisplay = nullptr;
std::string OpeningProblem;
std::atomic<void (*)()> OnLaterThreadRefusal = nullptr;
std::atomic<bool> StartingDrawingThreads = false;
std::atomic<bool> ThreadRefused = false;

void WatchToolkitMessages(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (TGfxNoDisplay opening = OpeningDisplay.load(); type == QtFatalMsg && opening != nullptr)
    opening(OpeningProblem.c_str());
  if (QtMessageHandler previous = PreviousMessageHandler.load())
    previous(type, context, message);
  if (!message.startsWith("QThread::start: Thread creation error"))
    return;
  ThreadRefused = true;
  void (*onRefused)() = OnLaterThreadRefusal.load();
  if (!StartingDrawingThreads && onRefused != nullptr)
    onRefused();
}

void WatchToolkitMessages() {
  static bool watching = false;
  if (!std::exchange(watching, true))
    PreviousMessageHandler = qInstallMessageHandler(&WatchToolkitMessages);
}

// Every window destroyed on the display is told to the program, which knows
// its own; the toolkit goes on with the event as ever.
class TDestroyedWindowFilter : public QAbstractNativeEventFilter {
public:
  explicit TDestroyedWindowFilter(TGfxWindowDestroyed OnDestroyed) : onDestroyed(OnDestroyed) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t")
      return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY)
      onDestroyed(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
    return false;
  }

private:
  TGfxWindowDestroyed onDestroyed;
};

} // namespace

void GfxOpenDisplay(TGfxNoDisplay NoDisplay) {
  if (!XAllowed()) {
    const std::string problem = std::string("QT_QPA_PLATFORM asks for '") +
                                Environment("QT_QPA_PLATFORM") +
                                "', and this build draws on X only.";
    NoDisplay(problem.c_str());
    return;
  }
  const char* display = Environment("DISPLAY");
  if (display == nullptr) {
    NoDisplay("DISPLAY is not set, and this build draws on X only.");
    return;
  }
  // Held until the toolkit holds a connection of its own, so that the server
  // never finds itself without clients in between.
  xcb_connection_t* probe = nullptr;
  if (!ConnectToXInTime(probe)) {
    NoDisplay((std::string("the display '") + display + "' does not answer.").c_str());
    return;
  }
  if (probe == nullptr) {
    NoDisplay((std::string("the display '") + display + "' cannot be opened.").c_str());
    return;
  }
  WatchToolkitMessages();
  OpeningProblem =
      std::string("the toolkit cannot start its X platform on the display '") + display + "'.";
  OpeningDisplay = NoDisplay;
  // X with no options of the user's: the toolkit's X platform takes none that
  // matter here, and the server drawn on stays the one that answered.
  if (QCoreApplication::instance() == nullptr)
    StartToolkit("xcb");
  OpeningDisplay = nullptr;
  xcb_disconnect(probe);
}

void GfxWatchForThreadRefusal(void (*OnRefused)()) {
  OnLaterThreadRefusal = OnRefused;
  WatchToolkitMessages();
}

void GfxWatchForDestroyedWindows(TGfxWindowDestroyed OnDestroyed) {
  if (QGuiApplication::platformName() == "xcb")
    qApp->installNativeEventFilter(new TDestroyedWindowFilter(OnDestroyed));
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
