// The source list: scheduler, parking, news of all sources, and the sources
// and news files on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/Htmlnoveltydetector.h"
#include "engine/Newsextractor.h"
#include "engine/Newssource.h"
#include "engine/Newstools.h"
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Messages.h"
#include "tests/support/Privileges.h"
#include "tests/support/TempDir.h"
#include "tests/support/Tracing.h"

namespace {

// Text of every message box shown during a test, in the form "caption: text", as caught by
// RecordBox. SetUp empties it, and tests that check boxes clear it again just before the step they
// examine.
std::vector<std::string> Boxes;

// Installed by SetUp through SetMessageBoxHook in place of a real box. It records the message and
// answers IDOK, so the code under test goes on as if the user had pressed OK.
int RecordBox(const char* text, const char* caption, int) {
  Boxes.push_back(std::string(caption) + ": " + text);
  return IDOK;
}

// Keeps each OnNewsReceived call as "name:count", so a test can check that no report arrived at
// all.
class RecordingUpdater : public NewsUpdater {
public:
  void OnNewsReceived(NewsSource* source, int32_t count) override {
    Reports.push_back(source->name + ":" + std::to_string(count));
  }
  std::vector<std::string> Reports;
};

SourceDefinition Definition(const std::string& name, bool enabled = true) {
  SourceDefinition definition;
  definition.name = name;
  definition.url = "http://127.0.0.1/" + name + ".html";
  definition.enabled = enabled;
  return definition;
}

// Builds one source block as it lies in the sources file: the "----" mark, URL, name, an empty
// line, seven flag lines, the history length and the counter, each ending in CRLF.
// SourcesFileIsWrittenLineByLineWithCrLf shows that the default flags are those of an enabled
// source with novelty detection off. The flag lines follow the order enabled, newsExtraction,
// noveltyDetection, keepChangeTrack, ignoreHtmlTags, ignoreDates, ignoreBigHexaNumbers.
std::string
Block(const std::string& url, const std::string& name,
      const std::string& flags = "true\r\ntrue\r\nfalse\r\ntrue\r\ntrue\r\ntrue\r\ntrue",
      const std::string& history = "3", const std::string& counter = "0") {
  return "----\r\n" + url + "\r\n" + name + "\r\n\r\n" + flags + "\r\n" + history + "\r\n" +
         counter + "\r\n";
}

// Only the second line is checked on load: VersionLineIsChecked... accepts the first line as
// "Source definition version x". The two empty lines that follow belong to the header, and the
// first block starts after them.
const std::string Header = "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n";

std::string NewsItem(const std::string& source, TDateTime received, const std::string& headline,
                     const std::string& date = "01/02/2024", int kind = 0) {
  return source + "\r\n" + FormatDayCount(received) + "\r\n" + headline + "\r\nhttp://h/" +
         headline + "\r\n" + std::to_string(kind) + "\r\n" + date + "\r\n";
}

// Source names in list order, which lets a test compare a whole load result in one check.
std::vector<std::string> Names(const NewsExtractor& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetSourceCount(); ++i)
    names.push_back(list.GetSource(i)->name);
  return names;
}

// One "source/headline/date" string for each item, in the order GetAllNews gathers them. The date
// keeps its own slashes, so an item reads like "a/first/01/02/2024".
std::vector<std::string> Headlines(const NewsExtractor& list) {
  std::vector<NewsData*> items;
  list.GetAllNews(items);
  std::vector<std::string> headlines;
  for (const NewsData* item : items)
    headlines.push_back(item->source->name + "/" + item->headline + "/" + item->dateText);
  return headlines;
}

// nextIndex and maxRequest are static members of NewsExtractor and keep their values from one test
// to the next. SetUp therefore resets them before each test, and it points the novelty detector's
// page cache into this test's temp folder.
class NewsExtractorTest : public testing::Test {
protected:
  void SetUp() override {
    NewsExtractor::nextIndex = 0;
    NewsExtractor::SetMaxRequest(4);
    Boxes.clear();
    SetMessageBoxHook(RecordBox);
    CNoveltyDetector::SetCacheFolder(dir.File("cache/"));
  }
  void TearDown() override { SetMessageBoxHook(nullptr); }

  // Members are destroyed in reverse order: list goes first and updater after it. Because list
  // keeps &updater, updater must be declared before list.
  TTempDir dir;
  RecordingUpdater updater;
  NewsExtractor list{&updater};
};

TEST_F(NewsExtractorTest, SetMaxRequestKeepsTheLimitWithinOneToTen) {
  // Each pair is a requested count and the limit that should result. For example, 0 and -5 both
  // become 1, 25 becomes 10, and 3 is kept as it is.
  for (auto [count, limit] : {std::pair{0, 1}, {-5, 1}, {25, 10}, {10, 10}, {3, 3}}) {
    NewsExtractor::SetMaxRequest(count);
    EXPECT_EQ(NewsExtractor::maxRequest, limit) << count;
  }
}

// With an empty list there is nothing to pick, so the call returns null rather than failing.
TEST_F(NewsExtractorTest, SchedulerGoesRoundSkippingDisabledBusyAndRecentSources) {
  EXPECT_EQ(list.GetNextSource(20), nullptr) << "empty list";
  list.AddSource(Definition("a"));
  list.AddSource(Definition("b", false));
  list.AddSource(Definition("c"));
  std::vector<std::string> order;
  for (int i = 0; i < 4; ++i)
    order.push_back(list.GetNextSource(20)->name);
  // b is disabled and never comes up; the two enabled sources take turns, starting with c when
  // nextIndex is 0.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "c", "a"}));
  EXPECT_EQ(list.GetEnabledCount(), 2);

  // Requested a moment ago: not due; a busy source is skipped as well.
  list.GetSource(0)->lastRequest = Now();
  list.GetSource(2)->busy = true;
  EXPECT_EQ(list.GetNextSource(20), nullptr);
  list.GetSource(2)->busy = false;
  // Once c is no longer busy it is due again and is picked, even though a is still recent.
  EXPECT_EQ(list.GetNextSource(20), list.GetSource(2));
}

TEST_F(NewsExtractorTest, SchedulerStopsAtTheBusyLimitWithoutMoving) {
  for (const char* name : {"a", "b", "c"})
    list.AddSource(Definition(name));
  // With a limit of 2, two busy sources are enough to reach it.
  NewsExtractor::SetMaxRequest(2);
  list.GetSource(0)->busy = true;
  // a is busy and skipped, so b is picked; that pick leaves nextIndex at 1.
  EXPECT_EQ(list.GetNextSource(20), list.GetSource(1));
  list.GetSource(1)->busy = true;
  EXPECT_EQ(list.GetBusyCount(), 2);
  // With the busy limit reached, the scheduler returns null before taking any step, so nextIndex
  // keeps the 1 the earlier pick left there.
  EXPECT_EQ(list.GetNextSource(20), nullptr);
  EXPECT_EQ(NewsExtractor::nextIndex, 1);
}

TEST_F(NewsExtractorTest, NothingDueVisitsEverySourceOnceAndMovesOnePosition) {
  for (const char* name : {"a", "b", "c"})
    list.AddSource(Definition(name));
  for (int i = 0; i < 3; ++i)
    list.GetSource(i)->lastRequest = Now();
  // No source is due. From each start, one full round ends one position further on: for example,
  // start 2 ends at (2 + 1) % 3 = 0.
  for (int start : {0, 1, 2}) {
    NewsExtractor::nextIndex = start;
    EXPECT_EQ(list.GetNextSource(20), nullptr);
    EXPECT_EQ(NewsExtractor::nextIndex, (start + 1) % 3);
  }
}

// A deleted source leaves the list but is not destroyed: the test keeps using the pointer and
// reads its item. It is no longer found by name, its items are left out of GetAllNews, and
// deleting index 5 of a two-source list changes nothing.
TEST_F(NewsExtractorTest, DeletedSourcesAreParkedAndTakePartInNothing) {
  list.AddSource(Definition("a"));
  list.AddSource(Definition("b"));
  NewsSource* parked = list.GetSource(0);
  parked->AddNews(std::make_unique<NewsData>(parked, NewsRecord{"", "old", "", Now(), 0}));
  list.DeleteSource(0);
  list.DeleteSource(5);
  EXPECT_EQ(Names(list), std::vector<std::string>{"b"});
  EXPECT_EQ(parked->GetNews(0)->headline, "old") << "still alive, with its items";
  EXPECT_EQ(list.FindSourceByName("a"), nullptr);
  EXPECT_EQ(list.FindSourceByUrl("http://127.0.0.1/b.html"), list.GetSource(0));
  EXPECT_TRUE(Headlines(list).empty());

  // Once the notifiers are detached, a parked source's late report goes
  // nowhere either.
  list.DetachNotifiers();
  // After DetachNotifiers, a parked source and a listed source each get an HTTP event with code -1
  // and no data. The updater must receive no report from either.
  parked->OnHttpEvent(-1, nullptr, 0, nullptr, 0);
  list.GetSource(0)->OnHttpEvent(-1, nullptr, 0, nullptr, 0);
  EXPECT_TRUE(updater.Reports.empty());
}

TEST_F(NewsExtractorTest, GetAllNewsGathersSourceBySourceAndClearAllNewsEmptiesThem) {
  list.AddSource(Definition("a"));
  list.AddSource(Definition("b"));
  for (auto [index, headline] : {std::pair{1, "b1"}, {0, "a1"}, {1, "b2"}}) {
    NewsSource* source = list.GetSource(index);
    source->AddNews(std::make_unique<NewsData>(source, NewsRecord{"", headline, "", Now(), 0}));
  }
  // items already holds one element. GetAllNews appends after it and returns only the number it
  // added, 3, so the vector ends with 4 entries.
  std::vector<NewsData*> items(1, nullptr);
  EXPECT_EQ(list.GetAllNews(items), 3);
  ASSERT_EQ(items.size(), 4u);
  // Items are grouped source by source in list order, and kept in the order they were added within
  // a source. So a1 comes before b1 and b2 even though b1 was added first.
  EXPECT_EQ(items[1]->headline + items[2]->headline + items[3]->headline, "a1b1b2");
  EXPECT_EQ(list.ClearAllNews(), 0);
  EXPECT_EQ(list.GetSource(0)->GetNewsCount() + list.GetSource(1)->GetNewsCount(), 0);
}

TEST_F(NewsExtractorTest, SourcesFileIsWrittenLineByLineWithCrLf) {
  SourceDefinition definition = Definition("Daily");
  definition.noveltyDetection = true;
  definition.ignoreDates = false;
  definition.historyLength = 7;
  definition.trackerCounter = 12;
  list.AddSource(definition);
  // A definition left at its defaults, apart from the name: its block below shows the default
  // flags, a history length of 3, a counter of 0 and an empty URL line.
  SourceDefinition noUrl;
  noUrl.name = "Blank";
  list.AddSource(noUrl);
  const std::string path = dir.File("s.nsc");
  ASSERT_TRUE(list.SaveSources(path));
  EXPECT_EQ(
      ReadFileBytes(path),
      Header +
          Block("http://127.0.0.1/Daily.html", "Daily",
                "true\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\nfalse\r\ntrue", "7", "12") +
          Block("", "Blank", "false\r\ntrue\r\nfalse\r\ntrue\r\ntrue\r\ntrue\r\ntrue", "3", "0"));
  // The save writes through a ".tmp" file beside the target, and that file must not be left behind
  // after a successful save.
  EXPECT_FALSE(FileExists(path + ".tmp"));
}

TEST_F(NewsExtractorTest, EveryFieldOfASourceSurvivesSaveAndLoad) {
  // Each source flips another flag, so a field read from the wrong line shows.
  const std::string longUrl = "http://127.0.0.1/" + std::string(3000, 'u') + ".html";
  // Sources 0 to 6 each flip one of the seven flags, and source 7 keeps the defaults with a
  // 3000-character URL. historyLength and trackerCounter differ for each source, so a line read
  // into the wrong field shows up.
  for (int i = 0; i < 8; ++i) {
    SourceDefinition definition = Definition("source " + std::to_string(i));
    if (i == 7)
      definition.url = longUrl;
    bool* flags[] = {&definition.enabled,
                     &definition.newsExtraction,
                     &definition.noveltyDetection,
                     &definition.keepChangeTrack,
                     &definition.ignoreHtmlTags,
                     &definition.ignoreDates,
                     &definition.ignoreBigHexaNumbers};
    if (i < 7)
      *flags[i] = !*flags[i];
    definition.historyLength = 10 + i;
    definition.trackerCounter = 100 + i;
    list.AddSource(definition);
  }
  const std::string path = dir.File("s.nsc");
  ASSERT_TRUE(list.SaveSources(path));
  NewsExtractor loaded(nullptr);
  ASSERT_TRUE(loaded.LoadSources(path));
  ASSERT_EQ(loaded.GetSourceCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const NewsSource* a = list.GetSource(i);
    const NewsSource* b = loaded.GetSource(i);
    EXPECT_EQ(b->url, a->url);
    EXPECT_EQ(b->name, a->name);
    EXPECT_EQ(
        (std::vector<bool>{b->enabled, b->newsExtraction, b->noveltyDetection, b->keepChangeTrack,
                           b->ignoreHtmlTags, b->ignoreDates, b->ignoreBigHexaNumbers}),
        (std::vector<bool>{a->enabled, a->newsExtraction, a->noveltyDetection, a->keepChangeTrack,
                           a->ignoreHtmlTags, a->ignoreDates, a->ignoreBigHexaNumbers}))
        << i;
    EXPECT_EQ(b->historyLength, 10 + i);
    // Loading passes the history length on as the page tracker's depth and the stored counter on
    // as its copy counter.
    EXPECT_EQ(b->pageTracker->GetDepth(), 10 + i);
    EXPECT_EQ(b->pageTracker->GetCopyCounter(), 100 + i);
  }
  EXPECT_EQ(loaded.GetSource(7)->url, longUrl);
}

TEST_F(NewsExtractorTest, PageCopyNumberingContinuesFromTheLoadedCounter) {
  // The file stores a counter of 41 for the only source, with novelty detection on.
  const std::string path = dir.Write(
      "s.nsc", Header + Block("http://127.0.0.1/p.html", "P",
                              "true\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue", "3", "41"));
  ASSERT_TRUE(list.LoadSources(path));
  CNoveltyDetector* tracker = list.GetSource(0)->pageTracker.get();
  // The first new page is copied under number 42, one past the loaded counter, and the copy holds
  // the page text byte for byte.
  ASSERT_TRUE(tracker->IsNew("<p>first</p>"));
  const std::string copy = tracker->GetLastCopyPath();
  EXPECT_EQ(copy.substr(copy.size() - 9), "00042.htm");
  EXPECT_EQ(ReadFileBytes(copy), "<p>first</p>");
}

TEST_F(NewsExtractorTest, VersionLineIsCheckedByLengthAndLastTwoCharacters) {
  struct Case {
    std::string line;
    std::string box; // "" when accepted
  };
  // Blanks around the version are trimmed before the check. A six-character version ending in "b"
  // or "c" is accepted, and one ending in "a" is refused as unsupported. Any other length is
  // called incorrect.
  const Case cases[] = {
      {"1.020b", ""},
      {" 1.020b \t", ""},
      {"1.020c", ""},
      {"7.990b", ""},
      {"1.020a", "Error: Unsupported source file version"},
      {"1.02b", "Error: Incorrect source file"},
      {"1.0200b", "Error: Incorrect source file"},
  };
  for (const Case& c : cases) {
    Boxes.clear();
    NewsExtractor loaded(nullptr);
    const std::string path =
        dir.Write("v.nsc", "Source definition version x\r\n" + c.line + "\r\n\r\n\r\n" +
                               Block("http://127.0.0.1/a.html", "A"));
    // A refused version still makes LoadSources return true, but it loads no source and shows
    // exactly one box. A missing file makes it return false and shows no box.
    EXPECT_TRUE(loaded.LoadSources(path)) << c.line;
    EXPECT_EQ(loaded.GetSourceCount(), c.box.empty() ? 1 : 0) << c.line;
    EXPECT_EQ(Boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box})
        << c.line;
  }
  Boxes.clear();
  EXPECT_FALSE(list.LoadSources(dir.File("missing.nsc")));
  EXPECT_TRUE(Boxes.empty()) << "a missing file shows nothing";
}

// Earlier versions stored the link of an anchor with an empty href as one
// double quote: it reads back as the empty link, the source's page itself.
TEST_F(NewsExtractorTest, AQuoteStoredAsALinkReadsBackEmpty) {
  list.AddSource(Definition("alpha"));
  // The item's link line is a lone double quote and its date line is empty. It is followed by an
  // item whose link only ends in a quote, and that link must keep the quote.
  const std::string item = "alpha\r\n" + FormatDayCount(Now()) + "\r\nHeadline\r\n\"\r\n0\r\n\r\n";
  list.LoadNews(dir.Write("n.ndt", item + NewsItem("alpha", Now(), "quoted\"")), nullptr);
  ASSERT_EQ(list.GetSource(0)->GetNewsCount(), 2);
  EXPECT_EQ(list.GetSource(0)->GetNews(0)->link, "");
  // An empty link resolves to the source's own URL.
  EXPECT_EQ(list.GetSource(0)->GetNews(0)->GetAbsoluteLink(), "http://127.0.0.1/alpha.html");
  EXPECT_EQ(list.GetSource(0)->GetNews(1)->link, "http://h/quoted\"");
}

TEST_F(NewsExtractorTest, FieldsAreReadAsWrittenWhateverTheirSpelling) {
  // The URL and name lines have blanks around them, the flag lines are spelled in several ways,
  // the history length is " -7" and the counter is "x".
  const std::string path = dir.Write(
      "s.nsc", Header + Block("  http://127.0.0.1/a.html\t", " Name with blanks ",
                              "True\r\nTRUE\r\n t r u e \r\nyes\r\n\r\nfalse\r\ntrue", " -7", "x"));
  ASSERT_TRUE(list.LoadSources(path));
  ASSERT_EQ(list.GetSourceCount(), 1);
  const NewsSource* source = list.GetSource(0);
  EXPECT_EQ(source->url, "http://127.0.0.1/a.html");
  EXPECT_EQ(source->name, "Name with blanks");
  // The expected flags show what each spelling reads as. "True", "TRUE", "yes" and an empty line
  // read as false, while " t r u e " reads as true.
  EXPECT_EQ((std::vector<bool>{source->enabled, source->newsExtraction, source->noveltyDetection,
                               source->keepChangeTrack, source->ignoreHtmlTags, source->ignoreDates,
                               source->ignoreBigHexaNumbers}),
            (std::vector<bool>{false, false, true, false, false, false, true}));
  // A history length of -7 is raised to 1, and a counter that is not a number reads as 0.
  EXPECT_EQ(source->historyLength, 1);
  EXPECT_EQ(source->pageTracker->GetCopyCounter(), 0);
}

TEST_F(NewsExtractorTest, AnyLineBreakIsReadAndOnlyACompleteBlockCounts) {
  const std::string two =
      Header + Block("http://127.0.0.1/a.html", "A") + Block("http://127.0.0.1/b.html", "B");
  // Rewrites every CRLF-ended line of two with the given line break instead. The loop stops once
  // it has handled the final CRLF, since at then equals the size of two.
  auto withBreaks = [&](const std::string& lineBreak) {
    std::string text;
    for (size_t at = 0, next; at < two.size(); at = next + 2) {
      next = two.find("\r\n", at);
      text += two.substr(at, next - at) + lineBreak;
    }
    return text;
  };
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {two, {"A", "B"}},
      {withBreaks("\n"), {"A", "B"}},
      {withBreaks("\r"), {"A", "B"}},
      {two.substr(0, two.size() - 2), {"A", "B"}}, // no break after the last line
      {two.substr(0, two.size() - 4), {"A"}},      // the last line is missing
  };
  for (const Case& c : cases) {
    NewsExtractor loaded(nullptr);
    ASSERT_TRUE(loaded.LoadSources(dir.Write("s.nsc", c.text)));
    EXPECT_EQ(Names(loaded), c.names) << testing::PrintToString(c.text);
  }
}

TEST_F(NewsExtractorTest, LineBreaksInANameOrUrlDoNotBreakTheBlock) {
  // The name holds a CRLF pair and the URL a single LF. On save, each break character becomes one
  // blank, so the name reads back as "two  lines" with two blanks.
  SourceDefinition definition = Definition("two\r\nlines");
  definition.url = "http://127.0.0.1/a\nb.html";
  definition.historyLength = 9;
  list.AddSource(definition);
  list.AddSource(Definition("next"));
  const std::string path = dir.File("s.nsc");
  ASSERT_TRUE(list.SaveSources(path));
  NewsExtractor loaded(nullptr);
  ASSERT_TRUE(loaded.LoadSources(path));
  EXPECT_EQ(Names(loaded), (std::vector<std::string>{"two  lines", "next"}));
  EXPECT_EQ(loaded.GetSource(0)->url, "http://127.0.0.1/a b.html");
  // A history length read back correctly shows that the lines after the name and URL were not
  // shifted.
  EXPECT_EQ(loaded.GetSource(0)->historyLength, 9);
}

// A failed save says what it left: the old file, or nothing where there was
// none.
TEST_F(NewsExtractorTest, AFailedSaveKeepsTheOldFile) {
  list.AddSource(Definition("a"));
  NewsSource* source = list.GetSource(0);
  source->AddNews(std::make_unique<NewsData>(source, NewsRecord{"", "kept", "", Now(), 0}));
  const std::string sources = dir.Write("s.nsc", "old sources");
  const std::string news = dir.Write("n.ndt", "old news");
  {
    // Every write past the first bytes fails, as on a full disk.
    TFileSizeLimit full(4);
    EXPECT_FALSE(list.SaveSources(sources));
    EXPECT_EQ(list.SaveNews(news), -1);
  }
  EXPECT_EQ(ReadFileBytes(sources), "old sources");
  EXPECT_EQ(ReadFileBytes(news), "old news");
  // A folder that does not exist gives the third box, which says "nothing was written" because
  // there was no file there before.
  EXPECT_FALSE(list.SaveSources(dir.File("no/such/folder/s.nsc")));
  EXPECT_EQ(Boxes, (std::vector<std::string>{"Error: Failed to save the sources file '" + sources +
                                                 "'; the file there before is unchanged.",
                                             "Error: Failed to save the news file '" + news +
                                                 "'; the file there before is unchanged.",
                                             "Error: Failed to save the sources file '" +
                                                 dir.File("no/such/folder/s.nsc") +
                                                 "'; nothing was written."}));

  // Once the limit is lifted, the same path saves normally over the old text.
  EXPECT_TRUE(list.SaveSources(sources));
  EXPECT_EQ(ReadFileBytes(sources).substr(0, Header.size()), Header);
}

// A save whose folder cannot be synced after the rename has replaced the old
// file: its failure box says so instead of claiming the old file was kept.
TEST_F(NewsExtractorTest, ASaveWhoseFolderCannotBeSyncedSaysTheFileWasReplaced) {
  list.AddSource(Definition("a"));
  const std::string sources = dir.Write("s.nsc", "old sources");
  // Syncing the temp dir's folder fails while the lambda runs. The lambda returns 0 only if the
  // save failed and the single box says the file was written but not synced.
  const int result =
      RunWithFailingSync([this](const std::string& path) { return path == dir.Path(); },
                         [&] {
                           const bool saved = list.SaveSources(sources);
                           const std::string expected =
                               "Error: Failed to save the sources file '" + sources +
                               "': it was written but could not be synced to the disk; a "
                               "power cut may still undo it.";
                           return !saved && Boxes == std::vector<std::string>{expected} ? 0 : 1;
                         });
  EXPECT_EQ(result, 0);
  // The new file is in place even though the save reported a failure.
  EXPECT_EQ(ReadFileBytes(sources).substr(0, Header.size()), Header);
}

// A file that was not loaded whole is never overwritten by what was not
// loaded from it: the save sets it aside beside itself, says where, and
// writes the list as it is. Nothing of what the user had is lost.
TEST_F(NewsExtractorTest, FilesNotLoadedWholeAreSetAsideNotOverwritten) {
  const std::string sourcesText = Header + Block("http://127.0.0.1/a.html", "a");
  const std::string newsText = NewsItem("a", Now(), "kept");
  struct Case {
    const char* Name;
    // "unreadable" becomes a link to itself and "pipe" becomes a FIFO; any other value is written
    // to the file as its text.
    std::string SourcesText; // "missing", "unreadable", "pipe" or the file's text
    std::string LoadBox;     // the message of the load ("{}" for the path), "" for none
    bool SourcesAside;
  };
  // "{}" is replaced with the path of the sources file when the expected box is built.
  const std::string notRead = "Error: The sources file '{}' could not be read; the program runs "
                              "without it.";
  const Case cases[] = {
      {"missing sources file", "missing", "", false},
      {"unreadable sources file", "unreadable", notRead, true},
      {"a pipe in the sources file's place", "pipe", notRead, true},
      {"refused version",
       "Source definition version 1.020a\r\n1.020a\r\n\r\n\r\n" +
           Block("http://127.0.0.1/a.html", "a"),
       "Error: Unsupported source file version", true},
      {"incorrect version line",
       "Source definition\r\n\r\n" + Block("http://127.0.0.1/a.html", "a"),
       "Error: Incorrect source file", true},
      // What an editor makes of the file when told to save it in UTF-16.
      {"sources file in UTF-16, little-endian", std::string("\xFF\xFES\0o\0u\0", 8), notRead, true},
      {"sources file in UTF-16, big-endian", std::string("\xFE\xFF\0S\0o\0u", 8), notRead, true},
      {"sources file in UTF-16 without a mark, little-endian", std::string("S\0o\0u\0", 6), notRead,
       true},
      {"sources file in UTF-16 without a mark, big-endian", std::string("\0S\0o\0u", 6), notRead,
       true},
      // The file reads well up to the NUL: none of it is taken.
      {"a NUL in a block",
       Header + Block("http://127.0.0.1/a.html", "a") +
           Block("http://127.0.0.1/b.html", std::string("b\0", 2)),
       notRead, true},
  };
  // In every case no source is loaded. The news item therefore names an unknown source, so the
  // news file is never read whole and is always set aside at the save.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir files;
    const std::string sources = files.File("s.nsc");
    const std::string news = files.Write("n.ndt", newsText);
    if (c.SourcesText == "unreadable")
      ASSERT_EQ(symlink("s.nsc", sources.c_str()), 0); // a link to itself opens as nothing
    else if (c.SourcesText == "pipe")
      ASSERT_EQ(mkfifo(sources.c_str(), 0600), 0); // nobody writes: a read would wait for ever
    else if (c.SourcesText != "missing")
      files.Write("s.nsc", c.SourcesText);
    Boxes.clear();
    NewsExtractor loaded(nullptr);
    loaded.LoadSources(sources);
    loaded.LoadNews(news, nullptr);
    EXPECT_EQ(loaded.GetSourceCount(), 0);
    std::string loadBox = c.LoadBox;
    if (const size_t path = loadBox.find("{}"); path != std::string::npos)
      loadBox.replace(path, 2, sources);
    EXPECT_EQ(Boxes,
              loadBox.empty() ? std::vector<std::string>{} : std::vector<std::string>{loadBox});

    Boxes.clear();
    loaded.AddSource(Definition("added"));
    // Adding a source after the failed load lets the save go ahead. The file that was not read
    // whole is first renamed to ".unread" and a warning says so.
    EXPECT_TRUE(loaded.SaveSources(sources));
    EXPECT_EQ(loaded.SaveNews(news), 0);
    std::vector<std::string> boxes;
    if (c.SourcesAside)
      boxes.push_back("Warning: The sources file '" + sources + "' could not be read whole; it " +
                      "is kept as '" + sources + ".unread'.");
    boxes.push_back("Warning: The news file '" + news + "' could not be read whole; it is kept " +
                    "as '" + news + ".unread'.");
    EXPECT_EQ(Boxes, boxes);
    EXPECT_EQ(ReadFileBytes(news + ".unread"), newsText);
    // The link and the FIFO are renamed as they are and have no text to compare. symlink_status
    // checks that the ".unread" entry exists without following the link.
    if (c.SourcesAside && c.SourcesText != "unreadable" && c.SourcesText != "pipe") {
      EXPECT_EQ(ReadFileBytes(sources + ".unread"), c.SourcesText);
    }
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(sources + ".unread")),
              c.SourcesAside);
    NewsExtractor saved(nullptr);
    ASSERT_TRUE(saved.LoadSources(sources));
    EXPECT_EQ(Names(saved), std::vector<std::string>{"added"});

    // Set aside once: the next save writes over the file it wrote itself.
    Boxes.clear();
    EXPECT_TRUE(loaded.SaveSources(sources));
    EXPECT_EQ(loaded.SaveNews(news), 0);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(FileExists(news + ".unread2"));
  }

  // Whole files are saved over without a word; an earlier file set aside
  // is never replaced by a later one.
  Boxes.clear();
  const std::string sources = dir.Write("s.nsc", sourcesText);
  const std::string news = dir.Write("n.ndt", newsText);
  ASSERT_TRUE(list.LoadSources(sources));
  list.LoadNews(news, nullptr);
  EXPECT_TRUE(list.SaveSources(sources));
  EXPECT_EQ(list.SaveNews(news), 0);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(ReadFileBytes(news), newsText);
  // An existing ".unread" must never be replaced. A later file set aside takes the next free name,
  // ".unread2".
  dir.Write("n.ndt.unread", "earlier");
  const std::string orphan = NewsItem("unknown", Now(), "orphan");
  // orphan names a source the list does not have, so this news file is not read whole either.
  list.LoadNews(dir.Write("n.ndt", orphan), nullptr);
  EXPECT_EQ(list.SaveNews(news), 0);
  EXPECT_EQ(ReadFileBytes(news + ".unread"), "earlier");
  EXPECT_EQ(ReadFileBytes(news + ".unread2"), orphan);

  // A news file that cannot be read, or that holds a NUL byte as no 8-bit
  // text does, is told of at the load and set aside too, not saved over.
  const std::string withNul = NewsItem("a", Now(), std::string("nul\0here", 8));
  // Both kinds of file give an error box at the load and a warning at the save. In the NUL case
  // the headline's NUL makes the whole file unreadable, not just that item.
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link to itself" : "a NUL in a headline");
    TTempDir files;
    const std::string unreadable = files.File("u.ndt");
    if (link)
      ASSERT_EQ(symlink("u.ndt", unreadable.c_str()), 0);
    else
      files.Write("u.ndt", withNul);
    Boxes.clear();
    list.ClearAllNews();
    list.LoadNews(unreadable, nullptr);
    // Nothing from the unreadable file is loaded, and the list's one source has no items left
    // after ClearAllNews.
    EXPECT_EQ(list.GetSource(0)->GetNewsCount(), 0);
    EXPECT_EQ(list.SaveNews(unreadable), 0);
    EXPECT_EQ(Boxes,
              (std::vector<std::string>{"Error: The news file '" + unreadable +
                                            "' could not be read; the program runs without it.",
                                        "Warning: The news file '" + unreadable +
                                            "' could not be read whole; it is kept as '" +
                                            unreadable + ".unread'."}));
    if (link)
      EXPECT_TRUE(std::filesystem::is_symlink(unreadable + ".unread"));
    else
      EXPECT_EQ(ReadFileBytes(unreadable + ".unread"), withNul);
  }
}

// A UTF-8 byte-order mark that an editor put before the first line is no part
// of it: the news file's first item keeps its source, both files count as
// read whole, and the saves write them without the mark.
TEST_F(NewsExtractorTest, AByteOrderMarkIsPassedOver) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string sourcesText = Header + Block("http://127.0.0.1/a.html", "a");
  const std::string newsText = NewsItem("a", Now(), "first") + NewsItem("a", Now(), "second");
  // The mark is written in front of both files. The expected saved text is the same as the input
  // without the mark.
  const std::string sources = dir.Write("s.nsc", mark + sourcesText);
  const std::string news = dir.Write("n.ndt", mark + newsText);
  ASSERT_TRUE(list.LoadSources(sources));
  list.LoadNews(news, nullptr);
  EXPECT_EQ(Names(list), std::vector<std::string>{"a"});
  EXPECT_EQ(Headlines(list),
            (std::vector<std::string>{"a/first/01/02/2024", "a/second/01/02/2024"}));
  EXPECT_TRUE(list.SaveSources(sources));
  EXPECT_EQ(list.SaveNews(news), 0);
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  EXPECT_EQ(ReadFileBytes(sources), sourcesText);
  EXPECT_EQ(ReadFileBytes(news), newsText);
}

// Every block begins with a "----" line: a block with a line missing, or
// with lines too many, costs that block alone, and the file is kept aside at
// the next save since it was not read whole.
TEST_F(NewsExtractorTest, ADamagedBlockCostsOnlyThatBlock) {
  const std::string a = Block("http://127.0.0.1/a.html", "A");
  const std::string b = Block("http://127.0.0.1/b.html", "B");
  const std::string c = Block("http://127.0.0.1/c.html", "C");
  // Removes the first "true" line of B, so its block is one flag line short.
  const std::string bMissingALine =
      b.substr(0, b.find("true\r\n")) + b.substr(b.find("\r\n", b.find("true\r\n")) + 2);
  struct Case {
    const char* Name;
    std::string Text;
    std::vector<std::string> Names;
    bool Whole;
  };
  // A block that is short by a line is dropped, while one with a line too many still loads. In
  // both cases the file counts as not read whole. Cutting the first six bytes of a takes away its
  // "----" line, and A is lost with it.
  const Case cases[] = {
      {"whole", Header + a + b + c, {"A", "B", "C"}, true},
      {"a flag line missing", Header + a + bMissingALine + c, {"A", "C"}, false},
      {"the URL line missing",
       Header + a + "----\r\nB\r\n" + b.substr(b.find("\r\n\r\n") + 2) + c,
       {"A", "C"},
       false},
      {"a line too many",
       Header + a + b.substr(0, b.size() - 2) + "\r\nextra\r\n" + c,
       {"A", "B", "C"},
       false},
      {"stray text between blocks", Header + a + "stray\r\n" + b + c, {"A", "B", "C"}, false},
      {"the first block's mark missing", Header + a.substr(6) + b + c, {"B", "C"}, false},
      {"empty lines between blocks", Header + a + "\r\n\r\n" + b + c, {"A", "B", "C"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TTempDir files;
    const std::string path = files.Write("s.nsc", k.Text);
    NewsExtractor loaded(nullptr);
    ASSERT_TRUE(loaded.LoadSources(path));
    EXPECT_EQ(Names(loaded), k.Names);
    // Each loaded source must carry its own URL, which shows that no line was shifted between
    // blocks.
    for (const std::string& name : k.Names) {
      const std::string file(1, static_cast<char>(std::tolower(name[0])));
      EXPECT_EQ(loaded.FindSourceByName(name)->url, "http://127.0.0.1/" + file + ".html");
    }
    Boxes.clear();
    ASSERT_TRUE(loaded.SaveSources(path));
    // Only a file that was not read whole is set aside at the save, and doing so adds exactly one
    // warning box.
    EXPECT_EQ(FileExists(path + ".unread"), !k.Whole);
    EXPECT_EQ(Boxes.size(), k.Whole ? 0u : 1u);
  }
}

TEST_F(NewsExtractorTest, NewsFileRoundTripKeepsHeadlinesAndCleansDates) {
  list.AddSource(Definition("a"));
  list.AddSource(Definition("b"));
  const TDateTime received = Now() - 0.25;
  NewsSource* a = list.GetSource(0);
  NewsSource* b = list.GetSource(1);
  // The date text is set with blanks around it after the item is made. The save writes headline
  // and date text exactly as stored, blanks included.
  a->AddNews(std::make_unique<NewsData>(
      a, NewsRecord{"01/02/2024", "  spaced headline ", "http://h/1", received, 0}));
  b->AddNews(std::make_unique<NewsData>(b, NewsRecord{"x", "change", "file:///c", received, 1}));
  a->news[0]->dateText = "  01/02/2024  ";
  const std::string path = dir.File("n.ndt");
  EXPECT_EQ(list.SaveNews(path), 0);
  EXPECT_EQ(ReadFileBytes(path),
            "a\r\n" + FormatDayCount(received) +
                "\r\n  spaced headline \r\nhttp://h/1\r\n0\r\n  01/02/2024  \r\n"
                "b\r\n" +
                FormatDayCount(received) + "\r\nchange\r\nfile:///c\r\n1\r\nx\r\n");

  NewsExtractor loaded(nullptr);
  loaded.AddSource(Definition("a"));
  loaded.AddSource(Definition("b"));
  CDataMatcher matcher;
  // With a matcher the load returns 0. The date text comes back trimmed, while the headline keeps
  // its blanks.
  EXPECT_EQ(loaded.LoadNews(path, &matcher), 0);
  ASSERT_EQ(loaded.GetSource(0)->GetNewsCount(), 1);
  const NewsData* item = loaded.GetSource(0)->GetNews(0);
  EXPECT_EQ(item->headline, "  spaced headline ");
  EXPECT_EQ(item->dateText, "01/02/2024");
  EXPECT_EQ(item->link, "http://h/1");
  EXPECT_EQ(item->source, loaded.GetSource(0));
  // The reception time survives the text round trip to within 1e-6 days.
  EXPECT_NEAR(item->received, received, 1e-6);
  EXPECT_EQ(loaded.GetSource(1)->GetNews(0)->kind, 1);

  // Loading again does not de-duplicate.
  loaded.LoadNews(path, &matcher);
  EXPECT_EQ(loaded.GetSource(0)->GetNewsCount(), 2);
}

// A NUL inside a field, which would make the file one that cannot be read,
// is saved as a blank: a source's name, URL, headline, link and date text
// are read back with the rest of them, and the items still find their source
// after a restart.
TEST_F(NewsExtractorTest, FieldsWithANulAreSavedWithABlankInItsPlace) {
  using namespace std::string_literals;
  // The string literals keep the embedded NUL bytes, which a plain C string would cut off.
  SourceDefinition definition = Definition("Be\0ta"s);
  definition.url = "http://127.0.0.1/a\0b.html"s;
  list.AddSource(definition);
  NewsSource* source = list.GetSource(0);
  const TDateTime received = Now() - 0.25;
  source->AddNews(std::make_unique<NewsData>(
      source, NewsRecord{"1\0002"s, "head\0line"s, "http://h/\0x"s, received, 0}));
  const std::string sources = dir.File("s.nsc"), news = dir.File("n.ndt");
  ASSERT_TRUE(list.SaveSources(sources));
  ASSERT_EQ(list.SaveNews(news), 0);

  // Neither saved file may hold a NUL byte. Each NUL in a field is written as a blank instead.
  for (const std::string& file : {sources, news})
    EXPECT_EQ(ReadFileBytes(file).find('\0'), std::string::npos) << file;

  NewsExtractor loaded(nullptr);
  ASSERT_TRUE(loaded.LoadSources(sources));
  ASSERT_EQ(loaded.GetSourceCount(), 1);
  EXPECT_EQ(loaded.GetSource(0)->name, "Be ta");
  EXPECT_EQ(loaded.GetSource(0)->url, "http://127.0.0.1/a b.html");
  CDataMatcher matcher;
  loaded.LoadNews(news, &matcher);
  // The saved item names its source as "Be ta", the same as the saved source name, so the two
  // still match after loading.
  ASSERT_EQ(loaded.GetSource(0)->GetNewsCount(), 1) << "the item lost its source";
  const NewsData* item = loaded.GetSource(0)->GetNews(0);
  EXPECT_EQ(item->headline, "head line");
  EXPECT_EQ(item->link, "http://h/ x");
  // The expected date text is taken from the item as the original list stores it, with its NULs
  // turned into blanks.
  std::string dateText = source->GetNews(0)->dateText;
  std::replace(dateText.begin(), dateText.end(), '\0', ' ');
  EXPECT_EQ(item->dateText, dateText);
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

TEST_F(NewsExtractorTest, LoadingDropsOldItemsAndItemsOfUnknownSources) {
  list.AddSource(Definition("a"));
  const TDateTime now = Now();
  // Ages of 47 and 48.01 hours fall on either side of the 48-hour cut the loader applies. The
  // "gone" item has no source in the list.
  const std::string text = NewsItem("a", now - 47.0 / 24, "fresh") +
                           NewsItem("a", now - 48.01 / 24, "old") +
                           NewsItem("gone", now, "orphan") + NewsItem("a", now, "last");
  CDataMatcher matcher;
  list.LoadNews(dir.Write("n.ndt", text), &matcher);
  EXPECT_EQ(Headlines(list), (std::vector<std::string>{"a/fresh/01/02/2024", "a/last/01/02/2024"}));

  // The last item needs no final line break; a cut item is dropped.
  list.ClearAllNews();
  // Removing the final CRLF keeps both items.
  list.LoadNews(dir.Write("n.ndt", text.substr(0, text.size() - 2)), &matcher);
  EXPECT_EQ(list.GetSource(0)->GetNewsCount(), 2);
  list.ClearAllNews();
  // Cutting 14 bytes removes "\r\n01/02/2024\r\n", so "last" loses its date line and is dropped.
  // That leaves only "fresh".
  list.LoadNews(dir.Write("n.ndt", text.substr(0, text.size() - 14)), &matcher);
  EXPECT_EQ(list.GetSource(0)->GetNewsCount(), 1);
  // A missing news file still returns 0.
  EXPECT_EQ(list.LoadNews(dir.File("missing.ndt"), &matcher), 0);
}

TEST_F(NewsExtractorTest, LongNewsLinesStayWhole) {
  list.AddSource(Definition("a"));
  // 5000 characters, plus the link built from them, must come through as single lines and not push
  // "next" out of place.
  const std::string headline(5000, 'h');
  CDataMatcher matcher;
  list.LoadNews(dir.Write("n.ndt", NewsItem("a", Now(), headline) + NewsItem("a", Now(), "next")),
                &matcher);
  ASSERT_EQ(list.GetSource(0)->GetNewsCount(), 2);
  EXPECT_EQ(list.GetSource(0)->GetNews(0)->headline, headline);
  EXPECT_EQ(list.GetSource(0)->GetNews(1)->headline, "next");
}

// A line longer than any field the program writes (longer than the longest
// page kept, up to a file of one line of gigabytes) is not read into memory
// whole: the reading ends there, the box at the start says that what came
// before the line stays loaded, which it does, and the next save sets the
// file aside. A line of the longest length is still read whole.
TEST_F(NewsExtractorTest, ALineLongerThanAnyFieldMakesTheFileUnreadable) {
  struct Case {
    std::string What;
    std::string Before, After;
  };
  const Case cases[] = {
      {"sources", Header + Block("http://127.0.0.1/a.html", "a"),
       Block("http://127.0.0.1/b.html", "b")},
      {"news", NewsItem("a", Now(), "before"), NewsItem("a", Now(), "after")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir files;
    // A line one byte too long.
    const std::string path =
        files.Write("data", c.Before + std::string(MaxDataLineLength + 1, 'x') + "\r\n" + c.After);
    // The file that is set aside must be the whole original file, checked here by its size.
    const auto size = std::filesystem::file_size(path);
    Boxes.clear();
    NewsExtractor loaded(nullptr);
    if (c.What == "sources") {
      ASSERT_TRUE(loaded.LoadSources(path));
      EXPECT_EQ(Names(loaded), std::vector<std::string>{"a"});
    } else {
      loaded.AddSource(Definition("a"));
      loaded.LoadNews(path, nullptr);
      ASSERT_EQ(loaded.GetSource(0)->GetNewsCount(), 1);
      EXPECT_EQ(loaded.GetSource(0)->GetNews(0)->headline, "before");
    }
    EXPECT_EQ(Boxes, std::vector<std::string>{"Error: The " + c.What + " file '" + path +
                                              "' holds a line too long to be read: what comes "
                                              "before that line is loaded, the rest of the file "
                                              "is not."});
    Boxes.clear();
    // For both files the save succeeds, with true for the sources and 0 for the news, after the
    // file has been set aside.
    EXPECT_TRUE(c.What == "sources" ? loaded.SaveSources(path) : loaded.SaveNews(path) == 0);
    EXPECT_EQ(Boxes, std::vector<std::string>{"Warning: The " + c.What + " file '" + path +
                                              "' could not be read whole; it is kept as '" + path +
                                              ".unread'."});
    EXPECT_EQ(std::filesystem::file_size(path + ".unread"), size);
  }

  // The item's link, "http://h/" and its headline, is the longest line.
  list.AddSource(Definition("a"));
  const std::string headline(MaxDataLineLength - std::string("http://h/").size(), 'h');
  Boxes.clear();
  list.LoadNews(dir.Write("n.ndt", NewsItem("a", Now(), headline)), nullptr);
  ASSERT_EQ(list.GetSource(0)->GetNewsCount(), 1);
  EXPECT_EQ(list.GetSource(0)->GetNews(0)->link.size(), MaxDataLineLength);
  EXPECT_TRUE(Boxes.empty());
}

// Reception times from the first day of 1900 to the last of 9999 are read
// (the last, far ahead, as now); a damaged one (no number, or a day outside
// those years) is old, so the age filter drops its item instead of keeping
// it for ever.
TEST_F(NewsExtractorTest, ReceptionTimesOutsideTheCalendarAreOldLikeNonNumbers) {
  list.AddSource(Definition("a"));
  // 2958465.999988 lies within the last accepted day, so it is read as now and the item is kept.
  std::string text = NewsItem("a", 2958465.999988, "last day");
  // Each of these reception lines reads as old, so the age filter drops its item.
  for (const char* received : {"nan", "inf", "-inf", "1e300", "-1e300", "2958466", "-700000"})
    text += "a\r\n" + std::string(received) + "\r\nnot a time\r\n\r\n0\r\n\r\n";
  CDataMatcher matcher;
  list.LoadNews(dir.Write("n.ndt", text), &matcher);
  EXPECT_EQ(Headlines(list), std::vector<std::string>{"a/last day/01/02/2024"});
  struct Case {
    const char* text;
    TDateTime days;
  };
  // "1.999" gives 0 while "2" gives 2, so 2 is the lowest day count that is accepted. An
  // out-of-range "1e300" also gives 0.
  const Case cases[] = {{"2", 2}, {"1.999", 0}, {"2958465.5", 2958465.5}, {"1e300", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ParseDayCount(c.text), c.days) << c.text;
}

// An item stamped ahead of time by a clock that was set wrong is taken as
// received now once it is more than a day ahead, so that it ages and goes
// like the others; within a day it keeps its time.
TEST_F(NewsExtractorTest, ReceptionTimesFarAheadAreReadAsNow) {
  list.AddSource(Definition("a"));
  const TDateTime written = Now();
  struct {
    const char* Headline;
    // The offset from the written time, in days, and whether that time is expected to survive the
    // load.
    double Ahead; // days
    bool KeepsItsTime;
  } cases[] = {
      {"a year ahead", 365, false},
      {"a day and an hour ahead", 1 + 1.0 / 24, false},
      {"half a day ahead", 0.5, true},
      {"an hour ago", -1.0 / 24, true},
  };
  std::string text;
  for (const auto& c : cases)
    text += NewsItem("a", written + c.Ahead, c.Headline);
  CDataMatcher matcher;
  // before and after bracket the load, so a time replaced by now must lie between them.
  const TDateTime before = Now();
  list.LoadNews(dir.Write("n.ndt", text), &matcher);
  const TDateTime after = Now();
  const NewsSource* source = list.GetSource(0);
  ASSERT_EQ(source->GetNewsCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].Headline);
    const TDateTime received = source->GetNews(i)->received;
    if (cases[i].KeepsItsTime) {
      EXPECT_NEAR(received, written + cases[i].Ahead, 1e-6);
    } else {
      EXPECT_GE(received, before);
      EXPECT_LE(received, after);
      // Now, it is too old two days later.
      EXPECT_TRUE(source->GetNews(i)->IsOlderThan(48, after + 2));
    }
  }
}

// A locale whose decimal separator is a comma, built for the test.
class CommaLocale {
public:
  // Builds a de_DE locale into a private folder and points LOCPATH at it. If localedef fails, or
  // setlocale rejects the name, Active() stays false.
  CommaLocale() {
    const std::string command =
        "localedef -i de_DE -f UTF-8 " + dir_.File("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) > 1) // 1 only warns
      return;
    setenv("LOCPATH", dir_.Path().c_str(), 1);
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  }
  // Puts LC_NUMERIC back to "C" and unsets LOCPATH, so later tests format numbers with a point
  // again.
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
  }
  bool Active() const { return active_; }

private:
  TTempDir dir_;
  bool active_ = false;
};

TEST_F(NewsExtractorTest, ReceptionTimeIsWrittenAndReadInTheCLocale) {
  list.AddSource(Definition("a"));
  NewsSource* source = list.GetSource(0);
  const TDateTime received = 46000.5;
  source->AddNews(std::make_unique<NewsData>(source, NewsRecord{"", "h", "", received, 0}));
  const std::string path = dir.File("n.ndt");
  {
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "cannot build a comma locale";
    char check[16];
    // Confirms that formatting really uses a comma before the file is checked for a point.
    std::snprintf(check, sizeof check, "%.1f", 0.5);
    ASSERT_STREQ(check, "0,5");
    list.SaveNews(path);
    // Even under the comma locale, the reception time is written with a point and six decimals.
    EXPECT_EQ(ReadFileBytes(path), "a\r\n46000.500000\r\nh\r\n\r\n0\r\n\r\n");
    list.ClearAllNews();
    list.LoadNews(path, nullptr);
  }
  ASSERT_EQ(source->GetNewsCount(), 1);
  // An exact match is expected because 46000.5 is read back from "46000.500000" with no loss.
  EXPECT_EQ(source->GetNews(0)->received, received);
  // Leading blanks are skipped, and text that is not a number reads as 0.
  EXPECT_EQ(ParseDayCount(" 37765.543210"), 37765.54321);
  EXPECT_EQ(ParseDayCount("junk"), 0);
}

} // namespace
