/*
 * Exercises CNoveltyDetector, which says whether a page's text differs from the states kept in its
 * history after optional normalisation of markup, dates and hex runs. When copies are on, it also
 * writes each new page to a numbered file in a cache folder shared by all detectors. The fixture
 * points that static folder at a temporary directory before any detector is built. Message boxes
 * are caught through a hook so that warnings about folders and disks can be counted. Failing
 * system calls and file-size limits show how copies behave when the disk refuses them.
 */
#include "engine/Htmlnoveltydetector.h"

#include <algorithm>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Messages.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tracing.h"

namespace {

// Every detector of these tests keeps its copies in a folder of the test's own.
class NoveltyDetector : public testing::Test {
protected:
  // SetCacheFolder is static and applies to every detector built afterwards, so it must run before
  // each test builds its first detector.
  void SetUp() override { CNoveltyDetector::SetCacheFolder(Dir.File("cache")); }
  TTempDir Dir;
};

TEST_F(NoveltyDetector, FingerprintIsTheMd5OfTheNormalisedText) {
  // The expected digest is that of the text after blanks and line ends are normalised, with all
  // three flags off.
  EXPECT_EQ(CNoveltyDetector::Fingerprint32(" \r\na b\tc \n", false, false, false),
            "10211690C43DF51B7D70F4D8932EF838");
}

TEST_F(NoveltyDetector, WhatNormalisationIgnores) {
  struct {
    const char* Name;
    bool Html, Dates, Hex;
    const char* First;
    const char* Second;
    bool SecondIsNew;
  } cases[] = {
      {"blanks and line ends", false, false, false, "<p>News of\tthe day</p>\n",
       "  <p>News  of the\r\nday</p>", false},
      {"a changed word", true, true, true, "<p>News of the day</p>", "<p>News of the night</p>",
       true},
      {"markup", true, false, false, "<b>Tea &amp; cake</b>", "<i class=x>Tea &#38; cake</i>",
       false},
      {"markup kept", false, false, false, "<b>Tea</b>", "<i>Tea</i>", true},
      {"a date", false, true, false, "Updated 12/05/2003 here", "Updated 1-6-2004 here", false},
      {"a date kept", false, false, false, "Updated 12/05/2003", "Updated 13/05/2003", true},
      {"a time", false, true, false, "At 10h45 today", "At 9:07:31 today", false},
      {"a hex run", false, false, true, "<a href=\"?sid=a3f9c\">", "<a href=\"?sid=0B7E2\">",
       false},
      {"a hex run kept", false, false, false, "sid=a3f9c", "sid=0b7e2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The constructor's arguments are the URL, whether copies are kept, and the markup, date and
    // hex flags; each case sets only the flag it tests. Copies are off here, so no files are
    // written.
    CNoveltyDetector detector("http://example.com/", false, c.Html, c.Dates, c.Hex);
    EXPECT_TRUE(detector.IsNew(c.First));
    EXPECT_EQ(detector.IsNew(c.Second), c.SecondIsNew);
  }
}

TEST_F(NoveltyDetector, BlankPagesAreNeverNewAndLeaveNoTrace) {
  CNoveltyDetector detector("http://example.com/", true, false, false, false);
  // Control bytes such as "\x01\x02" count as blank. A blank page adds nothing to the history and
  // gets no copy, so a real page afterwards is still new.
  for (const char* blank : {"", " \r\n\t ", "\x01\x02"}) {
    EXPECT_FALSE(detector.IsNew(blank));
    EXPECT_EQ(detector.GetHistoryCount(), 0);
    EXPECT_EQ(detector.GetCopyCounter(), 0);
  }
  EXPECT_TRUE(detector.IsNew("page"));
}

TEST_F(NoveltyDetector, HistoryKeepsEveryStateUntilTheDepthIsSetAgain) {
  for (int depth : {1, 3, 1024}) {
    SCOPED_TRACE(depth);
    CNoveltyDetector detector("http://example.com/", false, false, false, false);
    detector.SetDepth(depth);
    for (const char* page : {"A", "B", "C", "D"})
      EXPECT_TRUE(detector.IsNew(page)) << page;
    // "A" is not new even at depth 1, because IsNew does not trim the history: all four states
    // stay until SetDepth is called again.
    EXPECT_FALSE(detector.IsNew("A"));
    EXPECT_EQ(detector.GetHistoryCount(), 4);

    // Setting the depth cuts the history down to the most recent states. At depth 1 only "D" is
    // kept, so "A" counts as new again.
    detector.SetDepth(1);
    EXPECT_EQ(detector.GetHistoryCount(), 1);
    EXPECT_FALSE(detector.IsNew("D"));
    EXPECT_TRUE(detector.IsNew("A"));
  }
}

TEST_F(NoveltyDetector, DepthIsClamped) {
  CNoveltyDetector detector("http://example.com/", false, false, false, false);
  // The default depth is 3. Values below 1 become 1 and values above 1024 become 1024: 0 gives 1,
  // -5 gives 1, 5000 gives 1024.
  EXPECT_EQ(detector.GetDepth(), 3);
  for (auto [given, kept] :
       std::vector<std::pair<int, int>>{{0, 1}, {-5, 1}, {5000, 1024}, {7, 7}}) {
    detector.SetDepth(given);
    EXPECT_EQ(detector.GetDepth(), kept) << given;
  }
}

TEST_F(NoveltyDetector, ChangingAFlagClearsTheHistory) {
  CNoveltyDetector detector("http://example.com/", false, true, true, true);
  for (const char* page : {"A", "B", "C", "D", "E"})
    detector.IsNew(page);
  // Passing the same flags trims the five kept states to the depth of 3, and "E" is among those
  // kept. Changing the date flag afterwards clears the whole history, since fingerprints made
  // under other rules no longer compare.
  detector.SetFlags(false, true, true, true);
  EXPECT_EQ(detector.GetHistoryCount(), 3) << "unchanged flags only cut the history to the depth";
  EXPECT_FALSE(detector.IsNew("E"));
  detector.SetFlags(false, true, false, true);
  EXPECT_EQ(detector.GetHistoryCount(), 0);
  EXPECT_TRUE(detector.IsNew("E"));
}

TEST_F(NoveltyDetector, NewPagesAreCopiedToNumberedFiles) {
  // Blanks and line ends around the URL are trimmed before the copy name is built. Characters such
  // as ':', '/' and '.' each become '_'.
  CNoveltyDetector detector(" http://www.example.com/a/b.html \r\n", true, true, false, false);
  const std::string name = "http___www_example_com_a_b_html.htm";
  EXPECT_EQ(detector.GetFileName(), name);
  const std::string folder = Dir.File("cache") + "/";
  EXPECT_EQ(CNoveltyDetector::GetCacheFolder(), folder);

  std::vector<std::string> pages = {" <p>one</p>\r\n", "<p>two</p>", "<p>three</p>"};
  for (const auto& page : pages)
    ASSERT_TRUE(detector.IsNew(page));
  // With the markup flag on, "<b>three</b>" normalises like "<p>three</p>". It is not new, so no
  // copy is made and the counter stays at 3.
  EXPECT_FALSE(detector.IsNew("<b>three</b>"));
  EXPECT_EQ(detector.GetCopyCounter(), 3);
  EXPECT_EQ(detector.GetLastCopyPath(), folder + name + "00003.htm");
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_EQ(ReadFileBytes(folder + name + "0000" + std::to_string(i + 1) + ".htm"), pages[i]);
  EXPECT_EQ(FindFiles(folder, "*").size(), 3u);

  // A restored counter continues the numbering.
  detector.SetCopyCounter(41);
  // After SetCopyCounter(41), the next copy is numbered 42, which gives 00042.htm.
  ASSERT_TRUE(detector.IsNew("<p>four</p>"));
  EXPECT_EQ(ReadFileBytes(folder + name + "00042.htm"), "<p>four</p>");
}

// A copy whose folder cannot be synced is still in place: each new page gets
// a number of its own and is linked by it. One box for the folder says so:
// a warning where the file system syncs no folder at all (EINVAL), an error
// where the disk failed (EIO).
TEST_F(NoveltyDetector, CopiesInAFolderThatCannotBeSyncedKeepTheirNumbers) {
  struct Case {
    int Error;
    const char* Box;
  };
  for (const Case c :
       {Case{EINVAL, "Warning: The folder '{}' cannot be synced to the disk"},
        Case{EIO, "Error: The page copies in the folder '{}' could not be synced"}}) {
    SCOPED_TRACE(c.Error);
    TTempDir dir;
    CNoveltyDetector::SetCacheFolder(dir.File("cache"));
    CNoveltyDetector detector("http://h/p.html", true, false, false, false);
    const std::string folder = dir.File("cache");
    const std::string page = folder + "/" + detector.GetFileName();
    std::string box = c.Box;
    box.replace(box.find("{}"), 2, folder);
    // The first callable picks the calls to fail: only fsync on the cache folder gets the case's
    // error. The second callable's return value becomes the result.
    const int result = RunWithFailingCalls(
        [&](long call, const std::string& path) {
          return call == SYS_fsync && path == folder ? c.Error : 0;
        },
        [&] {
          // The vector is static so that the captureless lambda handed to SetMessageBoxHook can
          // reach it.
          static std::vector<std::string> boxes;
          SetMessageBoxHook([](const char* text, const char* caption, int) {
            boxes.push_back(std::string(caption) + ": " + text);
            return IDOK;
          });
          bool linked = true;
          // Each page must be new, linked under the number the counter reached, and readable with
          // its own text. Any miss keeps linked false for the whole loop.
          for (const char* text : {"one", "two", "three"})
            linked = detector.IsNew(text) &&
                     detector.GetLastCopyPath() ==
                         page + "0000" + std::to_string(detector.GetCopyCounter()) + ".htm" &&
                     ReadFileBytes(detector.GetLastCopyPath()) == text && linked;
          const bool told = boxes.size() == 1 && boxes[0].starts_with(box);
          // The result packs the outcome as copies × 10 plus 1 if exactly one box was shown. Three
          // copies and one box give 31, and -2 means a copy was not linked.
          return linked ? detector.GetCopyCounter() * 10 + (told ? 1 : 0) : -2;
        });
    EXPECT_EQ(result, 31) << "three copies, one box that says so; -2: a copy was not linked";
    EXPECT_EQ(FindFiles(folder, "*").size(), 3u);
  }
}

// Two URLs that differ only in a '_' where the other has another character
// keep copies of their own; a URL without '_' keeps the name its copies
// always had, so that they are still found.
TEST_F(NoveltyDetector, UrlsApartByAnUnderscoreNeverShareACopy) {
  struct {
    const char* Url;
    const char* Name;
  } names[] = {
      {"http://h/page/a-b", "http___h_page_a_b.htm"},
      {"http://h/page/a_b", "http___h_page_a-5Fb.htm"},
      {"http://h/page/a__b_", "http___h_page_a-5F-5Fb-5F.htm"},
      {"http://h/p%20q?x=1&y=2#z", "http___h_p_20q_x_1_y_2_z.htm"},
      {"http://h/a%5Fb", "http___h_a_5Fb.htm"},
  };
  for (const auto& n : names)
    EXPECT_EQ(CNoveltyDetector(n.Url, false, false, false, false).GetFileName(), n.Name) << n.Url;

  CNoveltyDetector dashed("http://h/page/a-b", true, false, false, false);
  CNoveltyDetector underscored("http://h/page/a_b", true, false, false, false);
  ASSERT_TRUE(dashed.IsNew("<p>dashed</p>"));
  ASSERT_TRUE(underscored.IsNew("<p>underscored</p>"));
  EXPECT_NE(dashed.GetLastCopyPath(), underscored.GetLastCopyPath());
  EXPECT_EQ(ReadFileBytes(dashed.GetLastCopyPath()), "<p>dashed</p>");
  EXPECT_EQ(ReadFileBytes(underscored.GetLastCopyPath()), "<p>underscored</p>");
  // Deleting the copies of "a_b" removes only its own file. The copy of "a-b", whose name reads
  // "a_b", stays in place.
  underscored.DeleteCacheFiles();
  EXPECT_EQ(FindFiles(CNoveltyDetector::GetCacheFolder(), "*"),
            std::vector<AnsiString>{"http___h_page_a_b.htm00001.htm"});
}

// A copy is written whole through a temporary file or not at all: on a full
// disk no file, empty or cut, is left in the folder, the last copy path names
// none, and the number goes to the next copy. One box of the run tells of the
// folder, however many copies fail there.
TEST_F(NoveltyDetector, ACopyThatCannotBeWrittenLeavesNoFileAndNoPath) {
  CNoveltyDetector detector("http://h/p.html", true, false, false, false);
  const std::string folder = Dir.File("cache") + "/";
  const std::string first = folder + detector.GetFileName() + "00001.htm";
  static std::vector<std::string> boxes;
  SetMessageBoxHook([](const char* text, const char* caption, int) {
    boxes.push_back(std::string(caption) + ": " + text);
    return IDOK;
  });
  {
    // Every write past the first bytes fails, as on a full disk.
    TFileSizeLimit full(16);
    for (const char* page : {"one", "two"})
      EXPECT_TRUE(detector.IsNew("<p>" + std::string(100000, 'x') + page + "</p>"));
  }
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(FindFiles(folder, "*"), std::vector<AnsiString>{});
  EXPECT_EQ(detector.GetLastCopyPath(), "");
  // The failed copies used up no numbers, so the first copy written after the limit is lifted is
  // 00001.
  EXPECT_EQ(detector.GetCopyCounter(), 0);
  // Two failed copies in the same folder produce only one error box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("Error: A page copy could not be written in the folder '" +
                                   Dir.File("cache") + "'; the disk may be full."))
      << boxes[0];

  ASSERT_TRUE(detector.IsNew("<p>two</p>"));
  EXPECT_EQ(detector.GetLastCopyPath(), first);
  EXPECT_EQ(ReadFileBytes(first), "<p>two</p>");
  EXPECT_EQ(FindFiles(folder, "*").size(), 1u);
}

TEST_F(NoveltyDetector, DeletingCopiesOfOnePageOrOfAll) {
  CNoveltyDetector first("http://one.example/", true, false, false, false);
  CNoveltyDetector second("http://two.example/", true, false, false, false);
  for (const char* page : {"x", "y"}) {
    first.IsNew(page);
    second.IsNew(page);
  }
  const std::string folder = CNoveltyDetector::GetCacheFolder();
  // A file that is not a copy shows that both delete calls touch only copy files.
  Dir.Write("cache/notes.txt", "kept");
  first.DeleteCacheFiles();
  EXPECT_EQ(FindFiles(folder, "*"),
            (std::vector<AnsiString>{"http___two_example_.htm00001.htm",
                                     "http___two_example_.htm00002.htm", "notes.txt"}));
  // DeleteAllCacheFiles returns how many copies it removed: first the two copies of the second
  // page, then 0 on an empty cache.
  EXPECT_EQ(CNoveltyDetector::DeleteAllCacheFiles(), 2);
  EXPECT_EQ(FindFiles(folder, "*"), std::vector<AnsiString>{"notes.txt"});
  EXPECT_EQ(CNoveltyDetector::DeleteAllCacheFiles(), 0);
}

// Copy names are told apart by their letters' case as the cache folder's
// file system tells them: deleting one page's copies keeps those of every
// page whose name differs only in case.
TEST_F(NoveltyDetector, DeletingCopiesKeepsThoseOfNamesApartOnlyByCase) {
  // The four URLs differ only in letter case. Their copy names also carry "-5F" for the
  // underscore.
  const char* const urls[] = {"http://h/A_B", "http://h/a_B", "http://h/a_b", "http://h/A_b"};
  std::vector<std::unique_ptr<CNoveltyDetector>> detectors;
  for (const char* url : urls) {
    detectors.push_back(std::make_unique<CNoveltyDetector>(url, true, false, false, false));
    ASSERT_TRUE(detectors.back()->IsNew("<p>one</p>"));
    ASSERT_TRUE(detectors.back()->IsNew("<p>two</p>"));
  }
  const std::string folder = CNoveltyDetector::GetCacheFolder();
  for (size_t deleted = 0; deleted < detectors.size(); ++deleted) {
    detectors[deleted]->DeleteCacheFiles();
    std::vector<AnsiString> expected;
    for (size_t kept = deleted + 1; kept < detectors.size(); ++kept)
      for (const char* number : {"00001.htm", "00002.htm"})
        expected.push_back(detectors[kept]->GetFileName() + number);
    // FindFiles is compared against a sorted list, so its names are expected in sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FindFiles(folder, "*"), expected) << "after deleting the copies of " << urls[deleted];
  }
}

// The recorder is a plain function that collects each box as "caption|text", for hooks that need a
// function rather than a lambda.
std::vector<std::string> Shown;
int RecordBox(const char* text, const char* caption, int) {
  Shown.push_back(std::string(caption) + "|" + text);
  return IDOK;
}

TEST_F(NoveltyDetector, CacheFolderThatCannotBeMadeTurnsCopiesOff) {
  // A regular file named "file" stands in the path, so the folder "file/cache" cannot be made.
  Dir.Write("file", "in the way");
  CNoveltyDetector::SetCacheFolder(Dir.File("file/cache"));
  Shown.clear();
  SetMessageBoxHook(RecordBox);
  CNoveltyDetector detector("http://example.com/", true, false, false, false);
  // The hook is removed as soon as the constructor has run, so only boxes shown while the detector
  // is built are counted.
  SetMessageBoxHook(nullptr);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "Error|Failed to create/access cache directory : '" + Dir.File("file/cache") +
                          "/'\nCache track disabled ...");
  // Once the folder fails, copies are turned off, but novelty is still detected: the page is new,
  // yet no copy number or path is recorded.
  EXPECT_FALSE(detector.GetKeepCopies());
  EXPECT_TRUE(detector.IsNew("page"));
  EXPECT_EQ(detector.GetCopyCounter(), 0);
  EXPECT_EQ(detector.GetLastCopyPath(), "");
}

} // namespace
