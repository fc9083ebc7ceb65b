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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

bool GfxDisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return true;
  }
  return false;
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

std::string GfxDisplayProblem() {
  if (!GfxDisplayNamed())
    return "neither DISPLAY nor WAYLAND_DISPLAY is set.";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland != nullptr && *wayland != '\0')
    return {};
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (opened)
    return {};
  const char* name = std::getenv("DISPLAY");
  return std::string("the display '") + (name ? name : "") + "' cannot be opened.";
}

namespace {

// The toolkit tells of a thread the system refused only in a warning, and
// then waits for that thread for ever: while the drawing threads start the
// refusal is noted, later the program is told.
QtMessageHandler PreviousMessageHandler = nullptr;
void (*OnLaterThreadRefusal)() = nullptr;
bool StartingDrawingThreads = false;
bool ThreadRefused = false;

void WatchForThreadRefusal(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  if (PreviousMessageHandler != nullptr)
    PreviousMessageHandler(type, context, message);
  if (!message.startsWith("QThread::start: Thread creation error"))
    return;
  ThreadRefused = true;
  if (!StartingDrawingThreads && OnLaterThreadRefusal != nullptr)
    OnLaterThreadRefusal();
}

} // namespace

void GfxWatchForThreadRefusal(void (*OnRefused)()) {
  OnLaterThreadRefusal = OnRefused;
  PreviousMessageHandler = qInstallMessageHandler(&WatchForThreadRefusal);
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
