#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Messages.h"

#include <gtest/gtest.h>

#include "tests/support/Command.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tracing.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Fileutils, PathParts) {
  struct Case {
    const char *path, *dirWithSlash, *dir, *name, *ext, *asIni;
  };
  const Case cases[] = {
      {"/opt/wt/welka.exe", "/opt/wt/", "/opt/wt", "welka.exe", ".exe", "/opt/wt/welka.INI"},
      {"welka", "", "", "welka", "", "welka.INI"},
      {"/a.b/c", "/a.b/", "/a.b", "c", "", "/a.b/c.INI"},
      {"/x", "/", "/", "x", "", "/x.INI"},
      {"d/.hidden", "d/", "d", ".hidden", ".hidden", "d/.INI"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.dirWithSlash) << c.path;
    EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ChangeFileExt(c.path, ".INI"), c.asIni) << c.path;
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a/"), "a");
}

TEST(Fileutils, Masks) {
  struct Case {
    const char *name, *mask;
    bool anyCase, sameCase;
  };
  const Case cases[] = {
      {"page00001.htm", "*.htm", true, true},
      {"page.HTM", "*.htm", true, false},
      {"page.html", "*.htm", false, false},
      {"a.htm", "?.htm", true, true},
      {"ab.htm", "?.htm", false, false},
      {"abc", "a*c", true, true},
      {"ac", "a*c", true, true},
      {"abcd", "a*c", false, false},
      {"x", "*", true, true},
      {"", "*", true, true},
      {"a*b", "a**b", true, true},
      {"abc", "a?", false, false},
      {"h_a-5FB.htm00001.htm", "h_A-5FB.htm?????.htm", true, false},
      {"h_A-5FB.htm00001.htm", "h_A-5FB.htm?????.htm", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.anyCase) << c.name << " ~ " << c.mask;
    EXPECT_EQ(MatchesMask(c.name, c.mask, false), c.sameCase) << c.name << " ~ " << c.mask;
  }
}

TEST(Fileutils, FoldersAndFiles) {
  TTempDir tmp;
  const AnsiString deep = tmp.File("cache/a/b");
  EXPECT_FALSE(CreateDir(deep)) << "a missing parent must make CreateDir fail";
  ASSERT_TRUE(ForceDirectories(deep + "/"));
  EXPECT_TRUE(DirectoryExists(deep));
  EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder counts as made";
  EXPECT_FALSE(FileExists(deep)) << "a folder is not a file";

  tmp.Write("cache/one00001.htm", "x");
  tmp.Write("cache/two00002.HTM", "x");
  tmp.Write("cache/keep.txt", "x");
  // The temporary folder's file system tells names apart by their case.
  EXPECT_EQ(FindFiles(tmp.File("cache"), "*.htm"), (std::vector<AnsiString>{"one00001.htm"}));
  EXPECT_EQ(FindFiles(tmp.File("cache"), "*", true),
            (std::vector<AnsiString>{"a", "keep.txt", "one00001.htm", "two00002.HTM"}));
  EXPECT_TRUE(FindFiles(tmp.File("missing"), "*").empty());

  const AnsiString file = tmp.File("cache/keep.txt");
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(DeleteFile(file)) << "a file already gone counts as deleted";
  EXPECT_FALSE(DeleteFile(deep)) << "a folder is not deleted as a file";
  // A file where a folder should go stops ForceDirectories.
  tmp.Write("blocker", "x");
  EXPECT_FALSE(ForceDirectories(tmp.File("blocker/sub")));
}

// Letter case is matched as the folder itself compares names, asked of each
// folder: on a case-folding file system (an ext4 image made with case folding,
// mounted as a loop device, which takes root and a kernel that folds) only the
// folder that folds matches "HTM" to "htm"; its neighbour does not.
TEST(Fileutils, CaseIsFoldedWhereTheFolderFoldsIt) {
  if (geteuid() != 0)
    GTEST_SKIP() << "mounting a case-folding file system needs root";
  TTempDir tmp;
  const std::string image = tmp.File("casefold.img"), mount = tmp.File("mnt");
  std::filesystem::create_directory(mount);
  const TCommandRun made =
      RunCommandFully("truncate -s 32M '" + image + "' && mkfs.ext4 -q -F -O casefold '" + image +
                      "' 2>&1 && mount -o loop '" + image + "' '" + mount + "' 2>&1");
  if (made.Status != 0)
    GTEST_SKIP() << "no case-folding file system can be mounted here: " << made.Output;
  const std::string folding = mount + "/folding", plain = mount + "/plain";
  const TCommandRun flagged = RunCommandFully("mkdir '" + folding + "' '" + plain +
                                              "' && chattr +F '" + folding + "' 2>&1");
  for (const std::string& folder : {folding, plain})
    std::ofstream(folder + "/two00002.HTM") << "x";
  const std::vector<AnsiString> inFolding = FindFiles(folding, "*.htm");
  const std::vector<AnsiString> inPlain = FindFiles(plain, "*.htm");
  const std::vector<AnsiString> left = FindFiles(folding, "*");
  RunCommandFully("umount '" + mount + "'");
  ASSERT_EQ(flagged.Status, 0) << flagged.Output;
  EXPECT_EQ(inFolding, std::vector<AnsiString>{"two00002.HTM"});
  EXPECT_TRUE(inPlain.empty());
  EXPECT_EQ(left, std::vector<AnsiString>{"two00002.HTM"}) << "the probe left its file";
}

TEST(Fileutils, ExecutablePath) {
  const AnsiString exe = ParamStr(0);
  EXPECT_TRUE(FileExists(exe)) << exe;
  EXPECT_EQ(ExtractFileName(exe), "rtl_tests");
  EXPECT_EQ(ParamStr(1), "");
}

namespace {

struct stat LinkStat(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

bool WriteText(const AnsiString& fileName, const std::string& text) {
  return WriteFileDurably(fileName, [&text](FILE* file) { std::fputs(text.c_str(), file); }) ==
         TSafeWrite::Durable;
}

} // namespace

// A link planted where the old writer put its temporary file ("<name>.tmp")
// leads the save nowhere: the file it points at is left alone and the saved
// file is a plain file of its own.
TEST(Fileutils, ASafeWriteNeverWritesThroughAPlantedLink) {
  TTempDir tmp;
  const std::string victim = tmp.Write("victim.txt", "precious");
  const std::string news = tmp.Write("welkatidor.NDT", "old news");
  ASSERT_EQ(::symlink(victim.c_str(), (news + ".tmp").c_str()), 0);
  ASSERT_TRUE(WriteText(news, "new news"));
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_EQ(ReadFileBytes(news), "new news");
  EXPECT_TRUE(S_ISREG(LinkStat(news).st_mode));
  // Only what was there before and the new file: no temporary left behind.
  EXPECT_EQ(FindFiles(tmp.Path(), "*"),
            (std::vector<AnsiString>{"victim.txt", "welkatidor.NDT", "welkatidor.NDT.tmp"}));
}

// The new file takes over the old one's permissions; a data file that is a
// link stays that link and the file it leads to is replaced; a link that
// leads nowhere is replaced itself, and nothing is made where it pointed.
TEST(Fileutils, ASafeWriteKeepsModesAndLinks) {
  TTempDir tmp;
  const mode_t savedMask = ::umask(022);
  const std::string privateFile = tmp.Write("private.NDT", "old");
  ASSERT_EQ(::chmod(privateFile.c_str(), 0600), 0);
  const std::string shared = tmp.Write("shared.NDT", "old");
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  const std::string fresh = tmp.File("fresh.NDT");
  const std::string target = tmp.Write("elsewhere/real.NDT", "old");
  const std::string linked = tmp.File("linked.NDT");
  ASSERT_EQ(::symlink(target.c_str(), linked.c_str()), 0);
  const std::string dangling = tmp.File("dangling.NDT");
  const std::string nowhere = tmp.File("nowhere.NDT");
  ASSERT_EQ(::symlink(nowhere.c_str(), dangling.c_str()), 0);

  struct Case {
    std::string path;
    mode_t mode;
  };
  const Case cases[] = {{privateFile, 0600}, {shared, 0664}, {fresh, 0644}, {target, 0644}};
  for (const std::string& path : {privateFile, shared, fresh, linked, dangling})
    ASSERT_TRUE(WriteText(path, "new")) << path;
  ::umask(savedMask);
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFileBytes(c.path), "new") << c.path;
    EXPECT_EQ(LinkStat(c.path).st_mode & 07777, c.mode) << c.path;
  }
  EXPECT_TRUE(S_ISLNK(LinkStat(linked).st_mode));
  EXPECT_TRUE(S_ISREG(LinkStat(dangling).st_mode));
  EXPECT_EQ(ReadFileBytes(dangling), "new");
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  EXPECT_EQ(FindFiles(tmp.File("elsewhere"), "*"), (std::vector<AnsiString>{"real.NDT"}));
}

// A write that fails half-way, as on a full disk, leaves the old file and no
// temporary one.
TEST(Fileutils, AFailedSafeWriteLeavesTheOldFileAlone) {
  TTempDir tmp;
  const std::string news = tmp.Write("welkatidor.NDT", "old news");
  {
    TFileSizeLimit full(4);
    EXPECT_FALSE(WriteText(news, std::string(100000, 'x')));
  }
  EXPECT_EQ(ReadFileBytes(news), "old news");
  EXPECT_EQ(FindFiles(tmp.Path(), "*"), (std::vector<AnsiString>{"welkatidor.NDT"}));
  EXPECT_FALSE(WriteText(tmp.File("no/such/folder/x.NDT"), "x"));
}

// A write cut short by an exception, after some of its bytes went out,
// leaves the old file (or nothing where there was none) and no temporary: a
// write that ran out of memory says so, any other exception goes on to the
// caller.
TEST(Fileutils, AWriteCutShortByAnExceptionLeavesNoTemporary) {
  TTempDir tmp;
  struct Case {
    const char* What;
    bool There;
    bool NoMemory; // else a failure of the writer's own
  };
  const Case cases[] = {
      {"no memory, old file there", true, true},
      {"no memory, no file yet", false, true},
      {"the writer's failure, old file there", true, false},
      {"the writer's failure, no file yet", false, false},
  };
  const std::string news = tmp.File("welkatidor.NDT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(news);
    if (c.There)
      tmp.Write("welkatidor.NDT", "old news");
    const auto write = [&c](FILE* file) {
      std::fputs(std::string(100000, 'x').c_str(), file);
      if (c.NoMemory)
        throw std::bad_alloc();
      throw std::runtime_error("the writer failed");
    };
    if (c.NoMemory)
      EXPECT_EQ(WriteFileDurably(news, write), TSafeWrite::NoMemory);
    else
      EXPECT_THROW(WriteFileDurably(news, write), std::runtime_error);
    EXPECT_EQ(FindFiles(tmp.Path(), "*"),
              c.There ? std::vector<AnsiString>{"welkatidor.NDT"} : std::vector<AnsiString>{});
    if (c.There) {
      EXPECT_EQ(ReadFileBytes(news), "old news");
    }
  }
}

// Only what a cut-short save of the file itself leaves goes: its name, ".tmp"
// and 16 lowercase hexadecimal digits, as a regular file. Other files that
// look alike, and the temporaries of other files, stay.
TEST(Fileutils, LeftoverTemporariesGoByTheirExactName) {
  TTempDir tmp;
  struct Case {
    const char* name;
    bool removed;
  };
  const Case cases[] = {
      {"welkatidor.NDT", false},
      {"welkatidor.NDT.tmp0123456789abcdef", true},
      {"welkatidor.NDT.tmpfedcba9876543210", true},
      {"welkatidor.NDT.mine", false},
      {"welkatidor.NDT.tmp0123456789ABCDEF", false},
      {"welkatidor.NDT.tmp0123456789abcde", false},
      {"welkatidor.NDT.tmp0123456789abcdef0", false},
      {"welkatidor.NDT.tmp0123456789abcdeg", false},
      {"welkatidor.ndt.tmp0123456789abcdef", false},
      {"welkatidor.NSC.tmp0123456789abcdef", false},
      {"xwelkatidor.NDT.tmp0123456789abcdef", false},
      {"welkatidor.NDT.unread", false},
  };
  for (const auto& c : cases)
    tmp.Write(c.name, "x");
  std::filesystem::create_directory(tmp.File("welkatidor.NDT.tmp00000000aaaaaaaa"));
  DeleteLeftoverTemporaries(tmp.File("welkatidor.NDT"));
  for (const auto& c : cases)
    EXPECT_EQ(FileExists(tmp.File(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(DirectoryExists(tmp.File("welkatidor.NDT.tmp00000000aaaaaaaa")));

  // A save killed before its rename leaves a temporary of that pattern.
  const pid_t child = fork();
  if (child == 0) {
    WriteFileDurably(tmp.File("welkatidor.INI"), [](FILE*) { raise(SIGKILL); });
    _exit(1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto left = [&] { return FindFiles(tmp.Path(), "welkatidor.INI.tmp*"); };
  ASSERT_EQ(left().size(), 1u);
  DeleteLeftoverTemporaries(tmp.File("welkatidor.INI"));
  EXPECT_TRUE(left().empty());
}

namespace {

int NoticeBoxes = 0;

int CountNotice(const char*, const char*, int) {
  ++NoticeBoxes;
  return IDOK;
}

} // namespace

// A sync that fails is a failed write, and the outcome says what it left: a
// failing sync of the temporary file keeps the old file and leaves no
// temporary; a failing sync of the folder after the rename leaves the new
// file in place, not yet sure to be on the disk. A file system that offers
// no folder sync (EINVAL, ENOTSUP) is no failure: the file is written. The
// write shows no box: telling the user is its caller's.
TEST(Fileutils, ASafeWriteWhoseSyncFailsSaysWhatItLeft) {
  TTempDir tmp;
  const std::string target = tmp.File("welkatidor.NDT");
  const auto folder = [&](const std::string& path) { return path == tmp.Path(); };
  struct Case {
    const char* failing;
    std::function<bool(const std::string&)> fails;
    int error;
    TSafeWrite outcome;
    const char* left;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) { return false; }, EIO, TSafeWrite::Durable, "new"},
      {"the temporary file",
       [&](const std::string& path) { return path.starts_with(target + ".tmp"); }, EIO,
       TSafeWrite::OldKept, "old"},
      {"the folder", folder, EIO, TSafeWrite::Unsynced, "new"},
      {"the folder, with no folder sync", folder, EINVAL, TSafeWrite::NoFolderSync, "new"},
      {"the folder, with no sync at all", folder, ENOTSUP, TSafeWrite::NoFolderSync, "new"},
  };
  for (const Case& c : cases) {
    tmp.Write("welkatidor.NDT", "old");
    const int result = RunWithFailingCalls(
        [&c](long call, const std::string& path) {
          return (call == SYS_fsync || call == SYS_fdatasync) && c.fails(path) ? c.error : 0;
        },
        [&] {
          SetMessageBoxHook(CountNotice);
          const TSafeWrite outcome =
              WriteFileDurably(target, [](FILE* file) { std::fputs("new", file); });
          return static_cast<int>(outcome) + 10 * NoticeBoxes;
        });
    EXPECT_EQ(result % 10, static_cast<int>(c.outcome)) << c.failing;
    EXPECT_EQ(result / 10, 0) << c.failing << ": the write showed a box";
    EXPECT_EQ(ReadFileBytes(target), c.left) << c.failing;
    EXPECT_EQ(FindFiles(tmp.Path(), "*"), std::vector<AnsiString>{"welkatidor.NDT"}) << c.failing;
  }
}

// Only a regular file (or a link to one) opens for reading; what else is
// there is refused at once, also a pipe nobody writes, which a plain open
// would wait on for ever.
TEST(Fileutils, OnlyARegularFileOpensForReading) {
  TTempDir dir;
  dir.Write("file", "text");
  ASSERT_EQ(symlink("file", dir.File("link").c_str()), 0);
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  struct Case {
    const char* Name;
    int Errno; // 0 when it opens
  };
  for (const Case& c : {Case{"file", 0}, Case{"link", 0}, Case{"missing", ENOENT},
                        Case{"folder", EINVAL}, Case{"pipe", EINVAL}}) {
    SCOPED_TRACE(c.Name);
    FILE* file = OpenRegularFileStream(dir.File(c.Name));
    if (c.Errno != 0) {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(errno, c.Errno);
      continue;
    }
    ASSERT_NE(file, nullptr);
    char text[8] = "";
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "text");
    std::fclose(file);
  }
}
