// The main window's costs with 100 sources and 10,000 news items in its files:
// building it from its files, one grid refresh (filter, counters, sort, row
// count), painting the grid's visible rows, and, with an X server named by
// WT_X_DISPLAY, the real program from process start to its window on the
// screen. `mainwin_bench --watch SECONDS` then lets the window watch 100 corpus
// pages on a local nginx and prints the longest time its main thread was busy
// at once and the heap after each round of requests. `mainwin_bench --huge
// MIB` gives the window a news file of 16 headlines of MIB mebibytes each (16
// by default; a news file holds up to 64) and prints the costs above with the
// memory they take, and with WT_X_DISPLAY the real program's start and close
// on that file. Each run also times the status line given an address of
// 8 MiB.
#include "app/Umain.h"
#include "bench/x11/PaintWatch.h"
#include "engine/Chttpthread.h"
#include "engine/Newsextractor.h"
#include "engine/Newstools.h"
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Messages.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int SourceCount = 100;
constexpr int ItemCount = 10000;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Mean and worst of runs of fn, in milliseconds, and the mean time the thread
// spent on the processor (the same on a busy machine).
void Time(const char* what, int runs, const std::function<void()>& fn) {
  double total = 0, worst = 0;
  const double cpuStart = ThreadCpuMs();
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    fn();
    const double ms = MsSince(start);
    total += ms;
    worst = std::max(worst, ms);
  }
  std::printf("%-36s mean %7.3f ms, worst %7.3f ms, cpu %7.3f ms (%d runs)\n", what, total / runs,
              worst, (ThreadCpuMs() - cpuStart) / runs, runs);
}

std::string SourcesText(const std::vector<std::string>& urls) {
  std::string text = "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n";
  for (size_t i = 0; i < urls.size(); ++i)
    text += "----\r\n" + urls[i] + "\r\nsource " + std::to_string(i) +
            "\r\n\r\ntrue\r\ntrue\r\ntrue\r\nfalse\r\ntrue\r\ntrue\r\ntrue\r\n3\r\n0\r\n";
  return text;
}

// 10,000 items received over the last 40 hours, spread over the sources.
std::string NewsText() {
  std::string text;
  const double now = Now();
  for (int i = 0; i < ItemCount; ++i) {
    char received[64];
    std::snprintf(received, sizeof received, "%lf", now - (i * 14.0) / 86400.0);
    text += "source " + std::to_string(i % SourceCount) + "\r\n" + received +
            "\r\nHeadline number " + std::to_string((i * 7919) % ItemCount) +
            " about the council and its budget\r\n/news/" + std::to_string(i) + ".html\r\n" +
            std::to_string(i % 10 == 0 ? 1 : 0) + "\r\n" + std::to_string(1 + i % 28) +
            "/11/2026\r\n";
  }
  return text;
}

// The files the window starts from: the sources, the news file write makes,
// the column widths.
using TNewsWriter = std::function<void(const TTempDir&)>;

void WriteFiles(const TTempDir& dir, const std::vector<std::string>& urls,
                const TNewsWriter& writeNews) {
  dir.Write("welkatidor.NSC", SourcesText(urls));
  writeNews(dir);
  dir.Write("welkatidor.INI", "[ColWidth.News]\nDate=86\nSource=84\nHeader=231\n");
}

void WriteManyItems(const TTempDir& dir) {
  dir.Write("welkatidor.NDT", NewsText());
}

constexpr int HugeItemCount = 16;

// HugeItemCount items of headlines of megabytes of words, written a piece at
// a time.
TNewsWriter HugeItems(size_t headlineBytes) {
  return [headlineBytes](const TTempDir& dir) {
    std::FILE* file = std::fopen(dir.File("welkatidor.NDT").c_str(), "wb");
    std::string words;
    while (words.size() < (1 << 16))
      words += "news ";
    for (int i = 0; i < HugeItemCount; ++i) {
      std::fprintf(file, "source %d\r\n%lf\r\n", i % SourceCount, Now() - i / 86400.0);
      for (size_t left = headlineBytes; left > 0; left -= std::min(left, words.size()))
        std::fwrite(words.data(), 1, std::min(left, words.size()), file);
      std::fprintf(file, "\r\n/news/%d.html\r\n0\r\n13/12/2026\r\n", i);
    }
    std::fclose(file);
  };
}

// The process's peak resident memory so far, in MiB.
double PeakMiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  double kib = 0;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1)
      break;
  if (status != nullptr)
    std::fclose(status);
  return kib / 1024;
}

// Boxes are told on standard output: the bench runs unattended.
int PrintBox(const char* text, const char* caption, int) {
  std::printf("  box \"%s\": %s\n", caption, text);
  return IDOK;
}

std::vector<std::string> ClosedPortUrls() {
  std::vector<std::string> urls;
  for (int i = 0; i < SourceCount; ++i)
    urls.push_back("http://127.0.0.1:9/" + std::to_string(i) + ".html");
  return urls;
}

// The status line given a source's address of 8 MiB, as each turn of that
// source gives it, and painted; then given back its short text.
void StatusLineCosts(TfrmMain* form) {
  const AnsiString address = "http://127.0.0.1:9/" + std::string(8 << 20, 'a');
  Time("status line of 8 MiB, set, painted", 5, [&] {
    form->SetStatusMessage(address);
    form->lblMessage->Repaint();
    form->SetStatusMessage("");
  });
}

void WindowCosts(const TNewsWriter& writeNews, int runs) {
  TTempDir dir;
  WriteFiles(dir, ClosedPortUrls(), writeNews);
  const double fileMiB = std::filesystem::file_size(dir.File("welkatidor.NDT")) / 1048576.0;
  const double peakBefore = PeakMiB();
  SetMessageBoxHook(PrintBox);
  TfrmMain* form = nullptr;
  Time("construction from the files", 1, [&] {
    form = new TfrmMain(nullptr, dir.File("welkatidor"));
    form->tmrRequester->SetEnabled(false);
  });
  std::printf("  %zu items received, %zu shown\n", form->AllItems().size(),
              form->ShownItems().size());
  Time("RefreshNewsGrid over every item", runs, [&] { form->RefreshNewsGrid(); });
  // The sort a click on the headline column asks for, and a keyword typed.
  SortKey = 3;
  Time("RefreshNewsGrid, sorted by headline", runs, [&] { form->RefreshNewsGrid(); });
  SortKey = 0;
  form->Filter()->SetKeywords("budget");
  Time("RefreshNewsGrid, a keyword filtering", runs, [&] { form->RefreshNewsGrid(); });
  form->Filter()->SetKeywords("");
  form->RefreshNewsGrid();
  form->Show();
  Application->ProcessMessages();
  Time("painting the grid's visible rows", runs, [&] { form->sgNews->Repaint(); });
  StatusLineCosts(form);
  std::printf("  news file %.1f MiB, peak memory %.1f MiB above the start\n", fileMiB,
              PeakMiB() - peakBefore);
  delete form;
}

// Process start to the grid painted on the X server, and SIGTERM to the
// process's end, the close's saves included.
void StartUp(const char* display, const TNewsWriter& writeNews) {
  TTempDir dir;
  WriteFiles(dir, ClosedPortUrls(), writeNews);
  const std::filesystem::path exe = dir.File("welkatidor");
  std::filesystem::copy_file(std::filesystem::path(WT_BINARY_DIR) / "app/welkatidor", exe);
  TPaintWatch watch(display);
  if (!watch.Ok()) {
    std::fprintf(stderr, "mainwin_bench: cannot open display %s\n", display);
    return;
  }
  std::vector<double> times, closes;
  for (int run = 0; run < 5; ++run) {
    pid_t pid = -1;
    // Right in the source column, beside the short names: aqua once painted.
    times.push_back(watch.MsUntilPainted(
        [&] {
          pid = fork();
          if (pid == 0) {
            setenv("DISPLAY", display, 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            std::freopen("/dev/null", "w", stderr);
            execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
            _exit(127);
          }
        },
        175, 120, 0x00FFFF));
    const auto close = Clock::now();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    closes.push_back(MsSince(close));
  }
  std::sort(times.begin(), times.end());
  std::sort(closes.begin(), closes.end());
  // A start that never painted within the watch's time counts as -1.
  std::printf("%-36s median %7.1f ms, worst %7.1f ms (5 runs)\n",
              "process start to the grid painted on screen", times[2], times[4]);
  std::printf("%-36s median %7.1f ms, worst %7.1f ms (5 runs)\n", "SIGTERM to the process's end",
              closes[2], closes[4]);
}

// The window watching the corpus: the longest single pass of the event loop.
void Watch(int seconds) {
  TNginxOptions options;
  options.DocumentRoot = WT_CORPUS_DIR;
  TNginxServer nginx(options);
  std::vector<AnsiString> pages = FindFiles(WT_CORPUS_DIR, "*.html");
  std::sort(pages.begin(), pages.end());
  std::vector<std::string> urls;
  for (int i = 0; i < SourceCount && i < static_cast<int>(pages.size()); ++i)
    urls.push_back(nginx.Url(ExtractFileName(pages[i])));
  TTempDir dir;
  dir.Write("welkatidor.NSC", SourcesText(urls));
  dir.Write("welkatidor.INI", "[Request]\nTimeOut=0\nMaxRequest=10\n[Misc]\nBip=0\n");
  auto* form = new TfrmMain(nullptr, dir.File("welkatidor"));
  form->Show();
  // The first passes show and paint the window for the first time.
  Application->ProcessMessages();
  Application->ProcessMessages();
  double worst = 0, worstAt = 0;
  int round = 0;
  const auto start = Clock::now();
  while (MsSince(start) < seconds * 1000.0) {
    const auto pass = Clock::now();
    Application->ProcessMessages();
    if (MsSince(pass) > worst) {
      worst = MsSince(pass);
      worstAt = MsSince(start) / 1000;
    }
    if (MsSince(start) >= (round + 1) * 100000.0) {
      ++round;
      std::printf("round %d (%d requests so far): heap in use %.1f KiB, longest pass %.1f ms\n",
                  round, round * 100, mallinfo2().uordblks / 1024.0, worst);
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("watching %d s: the longest event-loop pass took %.1f ms, %.0f s in; %zu items "
              "received\n",
              seconds, worst, worstAt, form->AllItems().size());
  delete form;
  StopAllTransactions();
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--watch") {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Watch(std::atoi(argv[2]));
    return 0;
  }
  TNewsWriter writeNews = WriteManyItems;
  int runs = 50;
  if (argc >= 2 && std::string(argv[1]) == "--huge") {
    runs = 5;
    const size_t mebibytes = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 16;
    std::printf("%d headlines of %zu MiB\n", HugeItemCount, mebibytes);
    writeNews = HugeItems(mebibytes << 20);
  }
  if (const char* display = std::getenv("WT_X_DISPLAY"))
    StartUp(display, writeNews);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  WindowCosts(writeNews, runs);
  return 0;
}
