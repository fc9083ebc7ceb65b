#pragma once
// The program as a process of its own on a real X server, and what the tests
// that drive it share: shell commands (xdotool, import) and the folder the
// screenshots stay in. The server is the test process's own (XDisplay), so
// every window on it is one the test started.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/support/XServer.h"

namespace program_process {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const fs::path ScreenshotFolder = fs::path(WT_BINARY_DIR) / "screenshots";

// The output of a shell command, "" when it fails.
inline std::string Shell(const std::string& command) {
  TCommandRun run = RunCommandFully(command);
  return run.Status == 0 ? std::move(run.Output) : std::string();
}

// How long a test waits for what a user would see happen soon: a deadline for
// a loaded machine, which only ends a wait that will never end.
constexpr auto Patience = 30s;

// Polls until done holds or the patience runs out; whether it held.
template <class Done> bool WaitUntil(Done done, std::chrono::milliseconds patience = Patience) {
  return PollUntil(done, patience, 100ms);
}

// The visible windows of exactly that name on the display, as xdotool lists
// them.
inline std::string VisibleWindows(const std::string& display, const std::string& name) {
  return Shell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + name +
               "$' 2>/dev/null");
}

// The visible window of exactly that name on the display, 0 when none shows.
inline unsigned long VisibleWindow(const std::string& display, const std::string& name) {
  std::string id;
  WaitUntil([&] { return !(id = VisibleWindows(display, name)).empty(); });
  return id.empty() ? 0 : std::stoul(id);
}

// Whether every window of that name is gone from the screen within the time.
inline bool NoVisibleWindow(const std::string& display, const std::string& name) {
  return WaitUntil([&] { return VisibleWindows(display, name).empty(); });
}

// The window photographed into the screenshot folder; the file's path.
inline fs::path PhotographWindow(const std::string& display, unsigned long window,
                                 const std::string& name) {
  const fs::path file = ScreenshotFolder / name;
  Shell("DISPLAY=" + display + " import -window " + std::to_string(window) + " " + file.string());
  return file;
}

// Whether a window's photograph shows more than one colour: it painted.
inline bool Painted(const fs::path& photo) {
  return Shell("convert " + photo.string() + " -format %k info:") != "1";
}

// The window photographed once it shows what it paints: a box is mapped
// before its text is drawn.
inline fs::path PhotographPainted(const std::string& display, unsigned long window,
                                  const std::string& name) {
  fs::path file;
  WaitUntil([&] { return Painted(file = PhotographWindow(display, window, name)); });
  return file;
}

// A spot of a window, from its top left corner.
struct TSpot {
  int X;
  int Y;
};

// The colour of a pixel of a photograph as RRGGBB.
inline std::string PixelColour(const fs::path& photograph, TSpot spot) {
  return Shell("convert " + photograph.string() + " -format '%[hex:p{" + std::to_string(spot.X) +
               "," + std::to_string(spot.Y) + "}]' info:");
}

// Waits until the window, photographed under that name, shows that colour
// at the spot; whether it did within the patience.
inline bool ShowsColour(const std::string& display, unsigned long window, TSpot spot,
                        const std::string& colour, const std::string& name,
                        std::chrono::milliseconds patience = Patience) {
  return WaitUntil(
      [&] { return PixelColour(PhotographWindow(display, window, name), spot) == colour; },
      patience);
}

// A click at a spot of a window; the pointer comes there first.
inline void ClickAt(const std::string& display, unsigned long window, int x, int y) {
  Shell("DISPLAY=" + display + " xdotool mousemove --window " + std::to_string(window) + " " +
        std::to_string(x) + " " + std::to_string(y) + " click 1");
}

// What a window shows below its title strip, as a digest; the digest of
// nothing once it no longer shows. The skinned windows' title strips scroll
// their text all the time, so they are left out.
inline std::string WindowLook(const std::string& display, unsigned long window) {
  constexpr int TitleStrip = 30;
  // A crop larger than any window keeps all of it below the strip.
  return Shell("DISPLAY=" + display + " import -window " + std::to_string(window) +
               " -crop 100000x100000+0+" + std::to_string(TitleStrip) +
               " ppm:- 2>/dev/null | md5sum");
}

// A click whose answer is a change of the window: it waits until the window
// shows something new; whether it did. The program takes the clicks in their
// order.
inline bool ClickAndWaitForChange(const std::string& display, unsigned long window, int x, int y) {
  const std::string before = WindowLook(display, window);
  ClickAt(display, window, x, y);
  return WaitUntil([&] { return WindowLook(display, window) != before; });
}

// Waits until a window shows the same in two looks one after the other: what
// it was drawing is done.
inline bool WaitUntilSettled(const std::string& display, unsigned long window) {
  std::string last = WindowLook(display, window);
  return WaitUntil([&] {
    const std::string look = WindowLook(display, window);
    return std::exchange(last, look) == look;
  });
}

// Where the first rows of the windows' grids are in their photographs.
inline const std::string MainGridRows = "400x120+12+56";
inline const std::string FullModeGridRows = "500x100+0+42";

// The number of colours the rows of a grid hold in a window's photograph (an
// empty grid is one colour, its items bring more).
inline int GridColours(const fs::path& photograph, const std::string& rows = MainGridRows) {
  const std::string colours =
      Shell("convert " + photograph.string() + " -crop " + rows + " +repage -format %k info:");
  return colours.empty() ? 0 : std::stoi(colours);
}

// The program as a process of its own, started in its folder after prepare
// (when given) has set up the child it runs in; with a wrapper, as the last
// argument of that command (a tracer, say). With an empty display it starts
// as from a console without any: no display and no toolkit platform named.
class TProgram {
public:
  using TPrepare = std::function<bool()>;
  TProgram(const fs::path& exe, const std::string& display, std::vector<std::string> wrapper = {},
           const TPrepare& prepare = nullptr) {
    wrapper.push_back(exe.string());
    std::vector<char*> argv;
    for (std::string& arg : wrapper)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
      if (prepare && !prepare())
        _exit(125);
      if (display.empty()) {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
          unsetenv(name);
      } else {
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("QT_QPA_PLATFORM", "xcb", 1);
      }
      if (chdir(exe.parent_path().c_str()) != 0)
        _exit(126);
      std::freopen((exe.parent_path() / "program.log").c_str(), "a", stderr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TProgram() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Its exit code once it has ended within the time (or before); -1
  // otherwise.
  int Wait(std::chrono::milliseconds timeout) {
    if (ended)
      return exitCode;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode;
      }
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
  }
  bool Alive() const { return !ended && kill(pid, 0) == 0; }
  pid_t Pid() const { return pid; }
  bool Ended() const { return ended; }
  void Signal(int number) const { kill(pid, number); }

private:
  pid_t pid = -1;
  bool ended = false;
  int exitCode = -1;
};

// Asks the window to close, once, as a window manager does.
inline void AskToClose(const std::string& display, unsigned long window) {
  Shell("DISPLAY=" + display + " " + (fs::path(WT_BINARY_DIR) / "tests/app/x11/wm_close").string() +
        " " + std::to_string(window));
}

// Asks the window to close as a window manager does, once: wm_close waits
// until the server has taken the request, so a program that stays up lost
// the close. The program's exit code, -1 when it did not end.
inline int CloseByWindowManager(TProgram& program, const std::string& display,
                                unsigned long window) {
  AskToClose(display, window);
  return program.Wait(Patience);
}

// The X server the test's programs run on: the test process's own; "" when
// Xvfb could not start.
inline std::string XDisplay() {
  return OwnXDisplay();
}

// A copy of the program with its help pages in folder, to start there.
inline void PlaceProgram(const fs::path& folder) {
  fs::copy_file(fs::path(WT_BINARY_DIR) / "app/welkatidor", folder / "welkatidor");
  fs::copy(fs::path(WT_SOURCE_DIR) / "resources/help", folder / "help",
           fs::copy_options::recursive);
  fs::create_directories(ScreenshotFolder);
}
inline void PlaceProgram(const TTempDir& folder) {
  PlaceProgram(fs::path(folder.Path()));
}

// The first-run settings the build places, with more lines after them.
inline void WriteFirstRunSettings(const TTempDir& folder, const std::string& more) {
  std::ifstream in(fs::path(WT_SOURCE_DIR) / "resources/firstrun.INI");
  std::stringstream text;
  text << in.rdbuf();
  folder.Write("welkatidor.INI", text.str() + more);
}

// A sources file of enabled sources, (name, URL) each, that extract news and
// track changes.
inline std::string SourcesFile(const std::vector<std::pair<std::string, std::string>>& sources) {
  std::string text = "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n";
  for (const auto& [name, url] : sources)
    text += "----\r\n" + url + "\r\n" + name +
            "\r\n\r\ntrue\r\ntrue\r\nfalse\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\n3\r\n0\r\n";
  return text;
}

// The same for URLs alone, named "Source 1", "Source 2" and so on.
inline std::string NumberedSourcesFile(const std::vector<std::string>& urls) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& url : urls)
    named.emplace_back("Source " + std::to_string(named.size() + 1), url);
  return SourcesFile(named);
}

// The items of the news file the program saved in folder, counted by
// source.
inline std::map<std::string, int> SavedItems(const TTempDir& folder) {
  std::map<std::string, int> counts;
  std::ifstream in(folder.File("welkatidor.NDT"));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n)
    if (n % 6 == 0) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      ++counts[line];
    }
  return counts;
}

// Those of one source.
inline int SavedItemsOf(const TTempDir& folder, const std::string& source) {
  const std::map<std::string, int> counts = SavedItems(folder);
  const auto it = counts.find(source);
  return it == counts.end() ? 0 : it->second;
}

} // namespace program_process
