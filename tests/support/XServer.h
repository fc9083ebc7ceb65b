#pragma once
// X servers of a test process's own. Each test that needs a real X server
// talks to a server that no other test reaches, so that two tests running
// side by side (in one ctest run or in two) never see, photograph or act on
// each other's windows, and a window found by its name is the test's own.
#include <string>
#include <sys/types.h>

// Whether a server starts afresh whenever its last client leaves, as a plain
// Xvfb, a kiosk's or a headless session's server does, refusing connections
// for a moment each time.
enum class TServerReset { Never, WhenLastClientLeaves };

// An Xvfb on a display it picked itself among the free ones. It ends with the
// object, and with the thread that started it, however that ends.
class TXvfb {
public:
  // screen as Xvfb takes it: WIDTHxHEIGHTxDEPTH.
  explicit TXvfb(const std::string& screen = "1280x1024x24",
                 TServerReset reset = TServerReset::Never);
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;

  // ":N" once the server accepts clients; "" when it could not start.
  const std::string& Display() const { return display; }
  pid_t Pid() const { return pid; }

private:
  pid_t pid = -1;
  std::string display;
};

// A window manager (openbox) on a display, as a user's desktop has one: it
// frames, reduces and restores the windows there. It ends with the object,
// and with the thread that started it, however that ends.
class TWindowManager {
public:
  explicit TWindowManager(const std::string& display);
  ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  // Whether it has taken the display over: it has announced itself on the
  // root window.
  bool Running() const { return running; }

private:
  pid_t pid = -1;
  bool running = false;
};

// The display of this process's own Xvfb, started at the first call (made on
// the main thread) and kept for the process's life; "" when it could not
// start.
const std::string& OwnXDisplay();
