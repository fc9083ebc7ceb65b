// What the program writes, read from its file calls: a close replaces each of
// its three data files by exactly one rename of a temporary file that was
// synced to the disk first, and syncs the folder after it, so that neither a
// kill nor a power cut leaves a file that is neither the old nor the new one;
// page copies on a folder that cannot be synced or a disk that is full; and a
// start removes the temporary files that a killed save left, and only those.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/engine/NewsPages.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Privileges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace program_process;

// One file call of the trace.
struct TCall {
  std::string Name;
  std::vector<std::string> Paths; // the quoted arguments, in order
  long Fd = -1;                   // the first argument when it is a number
  long Result = -1;
};

// The quoted arguments of a call's argument text, as strace writes them.
std::vector<std::string> QuotedArguments(const std::string& args) {
  std::vector<std::string> quoted;
  for (size_t at = args.find('"'); at != std::string::npos; at = args.find('"', at + 1)) {
    size_t end = at + 1;
    while (end < args.size() && args[end] != '"')
      end += args[end] == '\\' ? 2 : 1;
    if (end >= args.size())
      break;
    quoted.push_back(args.substr(at + 1, end - at - 1));
    at = end;
  }
  return quoted;
}

// One line of a trace, name(arguments) = result; false for any other line.
bool ParseCall(const std::string& text, TCall& call) {
  const size_t open = text.find('(');
  const size_t equals = text.rfind(" = ");
  if (open == 0 || open == std::string::npos || equals == std::string::npos || equals <= open)
    return false;
  const size_t close = text.find_last_not_of(' ', equals);
  if (text[close] != ')' ||
      !std::all_of(text.begin(), text.begin() + static_cast<long>(open),
                   [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
    return false;
  const std::string result = text.substr(equals + 3);
  if (result.empty() || !(std::isdigit(static_cast<unsigned char>(result[0])) || result[0] == '-'))
    return false;
  const std::string args = text.substr(open + 1, close - open - 1);
  call = {text.substr(0, open), QuotedArguments(args), -1, std::stol(result)};
  if (!args.empty() && std::isdigit(static_cast<unsigned char>(args[0])))
    call.Fd = std::stol(args);
  return true;
}

// The calls of one thread's trace file, as strace writes them, one a line.
std::vector<TCall> ReadCalls(const fs::path& file) {
  std::vector<TCall> calls;
  std::ifstream in(file);
  TCall call;
  for (std::string text; std::getline(in, text);)
    if (ParseCall(text, call))
      calls.push_back(std::move(call));
  return calls;
}

// Whether name is the one a save of target gives its temporary file: the
// target's, ".tmp" and 16 lowercase hexadecimal digits.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
  const std::string stem = target + ".tmp";
  return name.size() == stem.size() + 16 && name.compare(0, stem.size(), stem) == 0 &&
         std::all_of(name.begin() + static_cast<long>(stem.size()), name.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
         });
}

bool IsRename(const TCall& call) {
  return call.Name == "rename" || call.Name == "renameat" || call.Name == "renameat2";
}

bool IsSync(const TCall& call) {
  return call.Name == "fsync" || call.Name == "fdatasync";
}

// What the trace shows of the saves of one data file.
struct TSaveReport {
  int Renames = 0;
  bool TemporaryNamed = false; // the renamed file is the data file's temporary
  bool SyncedBefore = false;   // it was synced after it was opened, before the rename
  bool FolderSynced = false;   // the folder was opened and synced after the rename
};

TSaveReport ReportSaves(const std::vector<TCall>& calls, const std::string& target) {
  TSaveReport report;
  const std::string folder = fs::path(target).parent_path().string();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!IsRename(calls[i]) || calls[i].Result != 0 || calls[i].Paths.size() != 2 ||
        calls[i].Paths[1] != target)
      continue;
    ++report.Renames;
    const std::string& renamed = calls[i].Paths[0];
    report.TemporaryNamed = IsTemporaryOf(renamed, target);
    // The descriptor each path was last opened on, back from the rename.
    std::map<long, std::string> opened;
    bool synced = false;
    for (size_t j = 0; j < i; ++j) {
      if (calls[j].Name == "openat" && calls[j].Result >= 0 && !calls[j].Paths.empty())
        opened[calls[j].Result] = calls[j].Paths[0];
      if (IsSync(calls[j]) && calls[j].Result == 0 && opened[calls[j].Fd] == renamed)
        synced = true;
      if (calls[j].Name == "openat" && !calls[j].Paths.empty() && calls[j].Paths[0] == renamed)
        synced = false;
    }
    report.SyncedBefore = synced;
    long folderFd = -1;
    for (size_t j = i + 1; j < calls.size() && !IsRename(calls[j]) && !report.FolderSynced; ++j) {
      if (calls[j].Name == "openat" && calls[j].Result >= 0 && !calls[j].Paths.empty() &&
          calls[j].Paths[0] == folder)
        folderFd = calls[j].Result;
      report.FolderSynced = IsSync(calls[j]) && calls[j].Result == 0 && calls[j].Fd == folderFd;
    }
  }
  return report;
}

// The program that the tracer of that pid started.
pid_t TracedProgram(pid_t tracer) {
  const std::string task = std::to_string(tracer);
  std::ifstream in("/proc/" + task + "/task/" + task + "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

// Kills a process that is still there when the scope ends.
class TKillAtEnd {
public:
  explicit TKillAtEnd(pid_t pid) : pid(pid) {}
  ~TKillAtEnd() {
    if (pid > 0)
      kill(pid, SIGKILL);
  }
  TKillAtEnd(const TKillAtEnd&) = delete;
  TKillAtEnd& operator=(const TKillAtEnd&) = delete;

private:
  pid_t pid;
};

class Saving : public TProgramFolderTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TProgramFolderTest::SetUp());
    WriteFirstRunSettings(folder, "");
  }

  std::string DataFile(const char* extension) const {
    return (fs::canonical(folder.Path()) / ("welkatidor." + std::string(extension))).string();
  }
};

TEST_F(Saving, ACloseSyncsEachDataFileBeforeAndAfterItsOneRename) {
  THarbourSite site;
  TNginxServer& nginx = site.nginx;
  folder.Write("welkatidor.NSC", NumberedSourcesFile({nginx.Url("harbour.html")}));
  TTempDir traces;
  {
    // One trace file per thread, so that no call is split by another's. A
    // leak check at the end would stop the threads through the tracing that
    // the tracer holds: a sanitizer build makes none here.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    TProgram program(
        Exe(), display,
        {"strace", "-ff", "-qq", "-s", "4096", "-o", traces.File("trace"), "-e",
         "trace=openat,fsync,fdatasync,rename,renameat,renameat2", "-E",
         "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"});
    const unsigned long window = VisibleWindow(display, "Welka Tidor");
    ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
    // A tracer that is killed lets its tracee run on: the program goes too.
    const TKillAtEnd traced(TracedProgram(program.Pid()));
    // The page went out, then its items showed: the close has news to save.
    ASSERT_TRUE(WaitUntil([&] {
      return nginx.AccessLog().find("harbour.html") != std::string::npos;
    })) << "the page was never fetched";
    ASSERT_TRUE(WaitUntil([&] {
      return GridColours(PhotographWindow(display, window, "saving.png")) > 3;
    })) << "the page's items never showed";
    ASSERT_EQ(CloseByWindowManager(program, display, window), 0)
        << ReadFileBytes(folder.File("program.log"));
  }
  // Every save runs on the main thread: the one thread whose trace renames.
  std::vector<TCall> calls;
  int renamingThreads = 0;
  for (const auto& trace : fs::directory_iterator(traces.Path())) {
    std::vector<TCall> thread = ReadCalls(trace.path());
    if (!std::any_of(thread.begin(), thread.end(), IsRename))
      continue;
    ++renamingThreads;
    calls = std::move(thread);
  }
  ASSERT_EQ(renamingThreads, 1) << "the renames are not all on one thread";
  for (const char* extension : {"INI", "NSC", "NDT"}) {
    const TSaveReport report = ReportSaves(calls, DataFile(extension));
    EXPECT_EQ(report.Renames, 1) << extension;
    EXPECT_TRUE(report.TemporaryNamed) << extension;
    EXPECT_TRUE(report.SyncedBefore) << extension << ": the temporary file was not synced";
    EXPECT_TRUE(report.FolderSynced) << extension << ": the folder was not synced after";
  }
  const std::string news = ReadFileBytes(DataFile("NDT"));
  EXPECT_NE(news.find("Source 1"), std::string::npos) << "no news saved: " << news;
}

// A folder whose sync fails keeps every page copy all the same, and one box
// of the run says so: on a file system that offers no folder sync (EINVAL,
// as on some network and user-space mounts) a warning, and a save there is
// still a save; on a disk whose sync of the copies' folder fails (EIO) an
// error. Each new state of a tracked page keeps a copy under a number of its
// own, the news file links each page-change item to its own copy, and the
// close shows no box.
TEST_F(Saving, AFolderThatCannotBeSyncedKeepsEveryPageCopy) {
  TTempDir pages;
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  TNginxServer nginx(options);
  const fs::path cache = folder.File("cache");
  const std::string tracer =
      (fs::path(WT_BINARY_DIR) / "tests/app/x11/failing_folder_sync").string();
  struct Case {
    std::vector<std::string> Wrapper;
    const char* Title;
  };
  const Case cases[] = {{{tracer}, "Warning"}, {{tracer, "--eio", cache.string()}, "Error"}};
  const auto copies = [&] {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(cache, error))
      names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Wrapper.size() > 1 ? "EIO" : "EINVAL");
    fs::remove_all(cache);
    fs::remove(folder.File("welkatidor.NDT"));
    fs::remove(folder.File("program.log"));
    pages.Write("page.html", DatedTablePage("harbour", 3));
    WriteFirstRunSettings(folder, "[Request]\r\nTimeOut=1\r\n");
    // One source that tracks its page's changes and keeps copies of them.
    folder.Write("welkatidor.NSC",
                 "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n----\r\n" +
                     nginx.Url("page.html") +
                     "\r\nTracked\r\n\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\n"
                     "true\r\ntrue\r\ntrue\r\n3\r\n0\r\n");
    TProgram program(Exe(), display, c.Wrapper);
    const unsigned long window = VisibleWindow(display, "Welka Tidor");
    ASSERT_NE(window, 0u) << ReadFileBytes(folder.File("program.log"));
    const unsigned long notice = VisibleWindow(display, c.Title);
    ASSERT_NE(notice, 0u) << "no box tells that the folder cannot be synced";
    PhotographPainted(display, notice,
                      std::string("folder-without-sync-") +
                          (c.Wrapper.size() > 1 ? "eio" : "einval") + ".png");
    AskToClose(display, notice);
    ASSERT_TRUE(NoVisibleWindow(display, c.Title));
    ASSERT_TRUE(WaitUntil([&] { return copies().size() == 1; })) << copies().size();
    pages.Write("page.html", DatedTablePage("harbour", 5));
    ASSERT_TRUE(WaitUntil([&] { return copies().size() == 2; })) << "no copy of the changed page";
    ASSERT_EQ(CloseByWindowManager(program, display, window), 0)
        << "the close did not end (a box?) " << ReadFileBytes(folder.File("program.log"));
    const std::vector<std::string> kept = copies();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(ReadFileBytes(kept[0]), ReadFileBytes(kept[1])) << "a copy was written over";
    std::set<std::string> linked;
    std::istringstream news(ReadFileBytes(folder.File("welkatidor.NDT")));
    for (std::string line; std::getline(news, line);)
      if (line.starts_with("file://"))
        linked.insert(line.substr(7, line.find_last_not_of('\r') - 6));
    EXPECT_EQ(linked, std::set<std::string>(kept.begin(), kept.end()))
        << "the page-change items do not link their copies";
    EXPECT_NE(ReadFileBytes(folder.File("welkatidor.NSC")).find("\r\n2\r\n"), std::string::npos)
        << "the copy counter is not saved";
  }
}

// The links of the page-change items of a news file, in its order; "" for an
// item without one.
std::vector<std::string> PageChangeLinks(const std::string& newsFile) {
  std::vector<std::string> lines;
  std::istringstream news(ReadFileBytes(newsFile));
  for (std::string line; std::getline(news, line);)
    lines.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
  std::vector<std::string> links;
  for (size_t item = 0; item + 6 <= lines.size(); item += 6)
    if (lines[item + 4] == "1")
      links.push_back(lines[item + 3]);
  return links;
}

// On a disk that fills up, a page copy that no longer fits is told of once for
// its folder and the run, in the program's language, and leaves nothing in the
// folder, not even a part of itself; each change is listed all the same, the
// ones without a copy without a link, and once a copy fits again it is kept
// and linked under the next number.
TEST_F(Saving, PageCopiesOnAFullDiskAreToldOfOnceAndLeaveNothingBehind) {
  TTempDir pages;
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  TNginxServer nginx(options);
  const std::string cache = folder.File("cache");
  // Four pages of the disk's memory: the small pages fit in one each, the
  // large ones in none of what is left.
  constexpr unsigned long DiskSize = 4 * 4096;
  const std::string small = DatedTablePage("harbour", 3), smallAgain = DatedTablePage("harbour", 5);
  const std::string large = DatedTablePage("harbour", 200), larger = DatedTablePage("harbour", 250);
  ASSERT_LT(smallAgain.size(), 4096u);
  ASSERT_GT(large.size(), DiskSize);
  // Whether nginx has answered with the page of that size.
  const auto served = [&](const std::string& page) {
    return nginx.AccessLog().find("\" 200 " + std::to_string(page.size()) + " ") !=
           std::string::npos;
  };
  struct Case {
    const char* Language;
    const char* Title;
    bool Whole; // on to the end, or up to the box
  };
  for (const Case& c : {Case{"0", "Error", true}, Case{"1000", "Erreur", false}}) {
    SCOPED_TRACE(c.Title);
    fs::remove_all(cache);
    fs::create_directory(cache);
    fs::remove(folder.File("welkatidor.NDT"));
    pages.Write("page.html", small);
    WriteFirstRunSettings(
        folder, "[Request]\r\nTimeOut=1\r\n[Misc]\r\nLanguage=" + std::string(c.Language) + "\r\n");
    folder.Write("welkatidor.NSC",
                 "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n----\r\n" +
                     nginx.Url("page.html") +
                     "\r\nTracked\r\n\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\n"
                     "true\r\ntrue\r\ntrue\r\n3\r\n0\r\n");
    TProgram program(Exe(), display, {}, [&] { return MountSmallDisk(cache, DiskSize); });
    const unsigned long window = VisibleWindow(display, "Welka Tidor");
    ASSERT_NE(window, 0u) << "exit code " << program.Wait(0ms) << " (125: no disk mounted) "
                          << ReadFileBytes(folder.File("program.log"));
    // The folder as the program sees it, on its disk.
    const fs::path disk = "/proc/" + std::to_string(program.Pid()) + "/root" + cache;
    const auto copies = [&] {
      std::vector<std::string> names;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(disk, error))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    ASSERT_TRUE(WaitUntil([&] { return copies().size() == 1; })) << copies().size();
    const std::string firstCopy = copies()[0];

    pages.Write("page.html", large);
    const unsigned long box = VisibleWindow(display, c.Title);
    ASSERT_NE(box, 0u) << "no box tells that the copy could not be written";
    PhotographPainted(display, box, std::string("copy-not-written-") + c.Language + ".png");
    AskToClose(display, box);
    ASSERT_TRUE(NoVisibleWindow(display, c.Title));
    if (!c.Whole) {
      EXPECT_EQ(CloseByWindowManager(program, display, window), 0);
      continue;
    }
    pages.Write("page.html", larger);
    ASSERT_TRUE(WaitUntil([&] { return served(larger); })) << nginx.AccessLog();
    pages.Write("page.html", smallAgain);
    ASSERT_TRUE(WaitUntil([&] { return copies().size() == 2; })) << "no copy once one fits";
    EXPECT_TRUE(VisibleWindows(display, c.Title).empty()) << "a second box for the folder";
    const std::vector<std::string> kept = copies();
    EXPECT_EQ(kept[0], firstCopy);
    EXPECT_EQ(ReadFileBytes((disk / kept[0]).string()), small);
    EXPECT_EQ(ReadFileBytes((disk / kept[1]).string()), smallAgain);
    ASSERT_EQ(CloseByWindowManager(program, display, window), 0)
        << "the close did not end (a box?) " << ReadFileBytes(folder.File("program.log"));
    const std::string link = "file://" + cache + "/";
    EXPECT_EQ(PageChangeLinks(folder.File("welkatidor.NDT")),
              (std::vector<std::string>{link + kept[0], "", "", link + kept[1]}));
    EXPECT_NE(ReadFileBytes(folder.File("welkatidor.NSC")).find("\r\n2\r\n"), std::string::npos)
        << "the copy counter is not saved";
  }
}

// A start removes what saves killed before their rename left beside the three
// data files, by the exact name such a save gives them, and nothing else.
TEST_F(Saving, AStartRemovesTheLeftoverTemporariesOfItsFilesOnly) {
  struct Case {
    const char* Name;
    bool Removed;
  };
  const Case cases[] = {
      {"welkatidor.INI.tmp0123456789abcdef", true},
      {"welkatidor.NSC.tmp89abcdef01234567", true},
      {"welkatidor.NDT.tmpfedcba9876543210", true},
      {"welkatidor.NDT.mine", false},
      {"welkatidor.NDT.tmp0123", false},
      {"welkatidor.NDT.tmp0123456789ABCDEF", false},
      {"welkatidor.NDT.unread", false},
      {"other.NDT.tmp0123456789abcdef", false},
  };
  for (const Case& c : cases)
    folder.Write(c.Name, "left");
  TProgram program(Exe(), display);
  ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << ReadFileBytes(folder.File("program.log"));
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(folder.File(c.Name)), !c.Removed) << c.Name;
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
}

} // namespace
