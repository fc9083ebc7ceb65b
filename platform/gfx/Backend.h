#pragma once
// The backend bridge, for platform/ui only: the one application object, the
// display it opens, its drawing threads and messages, the screen, and the way
// a window's pixels and shape reach the toolkit. No toolkit type appears
// here: a window surface is an ordinary 32-bit bitmap (HBITMAP from
// CreateBitmap(w, h, 1, 32, nullptr)) that platform/ui paints into through a
// memory context (CreateCompatibleDC, SelectObject, TCanvas's SetHandle) and
// shows from GfxBitmapPixels, which it wraps in a QImage of its own (see
// TGfxPixels).
#include "platform/gfx/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Creates the process's QApplication when none exists yet (with an empty
// argument list); platform/ui's TApplication calls the same function, so both
// share one application object whichever comes first.
void GfxEnsureBackend();
// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
// Without one, GfxEnsureBackend runs the toolkit offscreen unless
// QT_QPA_PLATFORM asks otherwise: bitmaps still draw, windows show nowhere.
bool GfxDisplayNamed();
// Told why the windows could not be seen; it ends the process.
using TGfxNoDisplay = void (*)(const char* Problem);
// Starts the toolkit on DISPLAY's X server, whatever platform the toolkit
// would pick by itself, or tells NoDisplay why it cannot, before anything
// else of the toolkit has run: no DISPLAY, a QT_QPA_PLATFORM whose choices
// leave X out (the toolkit would draw where no window is ever seen, or serve
// its windows to the network), an X server or screen that cannot be opened or
// that does not answer within a few seconds, or a platform the toolkit cannot
// start (which it would answer with an abort).
void GfxOpenDisplay(TGfxNoDisplay NoDisplay);

// The toolkit's warnings are watched for a thread the system refused: one
// refused while GfxStartDrawingThreads runs makes it answer false, one refused
// later calls OnRefused (the toolkit would wait for that thread for ever),
// on whichever thread the refusal comes.
void GfxWatchForThreadRefusal(void (*OnRefused)());
// Starts the toolkit's drawing threads now and for good, so that no drawing
// ever waits for a thread the system refuses; false when it refuses one.
bool GfxStartDrawingThreads();

// Told, on the main thread, of a window that another client destroyed, by
// its X window id.
using TGfxWindowDestroyed = void (*)(uintptr_t Window);
// Watches the X events for windows that another client destroys (a window
// manager's or a tool's close that destroys instead of asking); nothing off
// X.
void GfxWatchForDestroyedWindows(TGfxWindowDestroyed OnDestroyed);

// Screen size from the backend's primary screen (1024 x 768 without one).
int GfxScreenWidth();
int GfxScreenHeight();
// The screen's pixels in (X, Y, Width, Height) as a 32-bit bitmap; parts off
// the screen are black. Null for an empty rectangle.
std::unique_ptr<TBitmapObject> GfxGrabScreen(int X, int Y, int Width, int Height);

// Where a bitmap's pixels are, for showing a window surface: a 32-bit bitmap's
// rows are what QImage::Format_RGB32 reads (blue, green, red, unused), a
// 24-bit one's what QImage::Format_BGR888 reads. Valid until the bitmap is
// deleted.
struct TGfxPixels {
  const uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  int BitCount = 0;
};
TGfxPixels GfxBitmapPixels(HBITMAP Bitmap);

// The rectangles of a region, for a window's shape.
std::vector<RECT> GfxRegionRects(HRGN Region);

// GetDC and ReleaseDC with a window handle go to platform/ui through these.
using TWindowDCProvider = HDC (*)(void* Window);
using TWindowDCRelease = int (*)(void* Window, HDC DC);
void GfxSetWindowDCProvider(TWindowDCProvider Provider, TWindowDCRelease Release);

// A font description as this layer draws it, for the toolkit's own widgets:
// the family to ask for (Windows-1252 bytes) and the pixel size of the em.
struct TGfxFontSpec {
  std::string Family;
  int PixelSize = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};
TGfxFontSpec GfxFontSpec(const LOGFONT& Font);
