#include "engine/Newsdata.h"
#include "engine/Newssource.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Two distinct addresses, so that items can differ by their source pointer alone, as in the
// sameness cases.
NewsSource* const kSource = reinterpret_cast<NewsSource*>(0x1000);
NewsSource* const kOtherSource = reinterpret_cast<NewsSource*>(0x2000);

// The constructor takes date, time and date-time before the three texts and puts the link last, so
// this helper reorders its arguments and defaults the rarely needed ones to empty.
NewsData Found(const AnsiString& text1, const AnsiString& text2, const AnsiString& text3,
               const AnsiString& link = "", const AnsiString& date = "",
               const AnsiString& time = "", const AnsiString& dateTime = "") {
  return NewsData(kSource, date, time, dateTime, text1, text2, text3, link);
}

TEST(NewsData, HeadlinePrefersMediumThenLongThenShort) {
  struct Case {
    const char* text1;
    const char* text2;
    const char* text3;
    const char* headline;
  };
  // A non-empty medium text wins, then the long one, then the short one. Each "\r\n" becomes two
  // spaces and each lone '\r' or '\n' one space, so "two\r\nlines\rhere\n" gives "two  lines here
  // ".
  const Case cases[] = {
      {"short", "medium", "long", "medium"},
      {"short", "", "long", "long"},
      {"short", "", "", "short"},
      {"", "", "", ""},
      {"", "two\r\nlines\rhere\n", "", "two  lines here "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Found(c.text1, c.text2, c.text3).headline, c.headline) << c.text2;
}

TEST(NewsData, LinkLosesEnclosingQuotes) {
  // A link that is a lone quote stays as it is, "\"\"" keeps one quote, and a quote is dropped
  // from either end. Line breaks become spaces as in headlines.
  const std::pair<const char*, const char*> cases[] = {
      {"\"", "\""},           {"'", "'"},         {"\"x\"", "x"}, {"'x.html", "x.html"},
      {"\"\"", "\""},         {"x\"", "x"},       {"'a'", "a"},   {"a\nb", "a b"},
      {"\"a\r\nb\"", "a  b"}, {"plain", "plain"}, {"", ""},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(Found("", "h", "", in).link, out) << in;
}

TEST(NewsData, DateTextIsCleaned) {
  // Without a date-time, date and time are joined by one space, with no space when the date is
  // empty. A date-time wins: its tags and outer spaces go, and &nbsp; becomes the byte 0xA0.
  EXPECT_EQ(Found("", "h", "", "", "12/05", "10:30", "").dateText, "12/05 10:30");
  EXPECT_EQ(Found("", "h", "", "", "12/05", "10:30", " <b>05/12 9h</b>&nbsp;").dateText,
            "05/12 9h\xA0");
  EXPECT_EQ(Found("", "h", "", "", "", "", "").dateText, "");
  EXPECT_EQ(Found("", "h", "", "", "", "10:30", "").dateText, "10:30");
}

// Both constructors draw from one counter, and each new item takes the next number, above zero.
TEST(NewsData, SerialsRiseWithEveryConstruction) {
  NewsData a = Found("", "a", "");
  NewsData b(kSource, NewsRecord{"d", "b", "l", 1.5, 1});
  NewsData c = Found("", "c", "");
  EXPECT_EQ(b.serial, a.serial + 1);
  EXPECT_EQ(c.serial, b.serial + 1);
  EXPECT_GT(a.serial, 0u);
}

// From a record, the headline and link stay exactly as stored, while the date text still loses its
// tags and outer spaces.
TEST(NewsData, RecordIsCopiedAsStored) {
  NewsData item(kSource, NewsRecord{" <i>12/05</i> ", "a\nb", "'x'", 45000.25, 1});
  EXPECT_EQ(item.dateText, "12/05");
  EXPECT_EQ(item.headline, "a\nb");
  EXPECT_EQ(item.link, "'x'");
  EXPECT_EQ(item.received, 45000.25);
  EXPECT_EQ(item.kind, 1);
  EXPECT_EQ(item.source, kSource);
}

TEST(NewsData, SameItemIgnoresLinkAndReceptionTime) {
  const NewsData base(kSource, NewsRecord{"12/05", "Headline", "a.html", 100.0, 0});
  struct Case {
    NewsSource* source;
    NewsRecord record;
    bool same;
  };
  // Only source, headline (with letter case), date text and kind decide sameness; link and
  // reception time do not. The check runs both ways, and null is never the same.
  const Case cases[] = {
      {kSource, {"12/05", "Headline", "b.html", 200.0, 0}, true},
      {kOtherSource, {"12/05", "Headline", "a.html", 100.0, 0}, false},
      {kSource, {"12/05", "headline", "a.html", 100.0, 0}, false},
      {kSource, {"13/05", "Headline", "a.html", 100.0, 0}, false},
      {kSource, {"12/05", "Headline", "a.html", 100.0, 1}, false},
  };
  for (const auto& c : cases) {
    NewsData other(c.source, c.record);
    EXPECT_EQ(base.IsSameAs(&other), c.same) << c.record.headline << " " << c.record.dateText;
    EXPECT_EQ(other.IsSameAs(&base), c.same);
  }
  EXPECT_FALSE(base.IsSameAs(nullptr));
}

TEST(NewsData, FileLinks) {
  // Only a link that starts with the scheme counts. "file:/" is too short and yields an empty
  // path.
  NewsData copy(kSource, NewsRecord{"", "changed", "file:///tmp/cache/x00001.htm", 0, 1});
  EXPECT_TRUE(copy.IsFileLink());
  EXPECT_EQ(copy.GetFilePath(), "/tmp/cache/x00001.htm");
  NewsData web(kSource, NewsRecord{"", "h", "http://x/file://", 0, 0});
  EXPECT_FALSE(web.IsFileLink());
  NewsData shortLink(kSource, NewsRecord{"", "h", "file:/", 0, 0});
  EXPECT_FALSE(shortLink.IsFileLink());
  EXPECT_EQ(shortLink.GetFilePath(), "");
}

// A file link is read as every opener reads it: its escapes decoded, only
// the local host, the scheme in any letter case.
TEST(NewsData, FileLinksAreReadAsOpenersReadThem) {
  struct Case {
    const char* link;
    bool isFile;
    const char* path;
  };
  // Escapes are decoded once, so %2541 gives %41. The host must be empty or localhost, and a bad
  // escape makes the link no file link.
  const Case cases[] = {
      {"file:///tmp/a%23b%2541%20c/cache/x00001.htm", true, "/tmp/a#b%41 c/cache/x00001.htm"},
      {"file://localhost/tmp/x00001.htm", true, "/tmp/x00001.htm"},
      {"FILE:///tmp/x00001.htm", true, "/tmp/x00001.htm"},
      {"file://example.org/tmp/x00001.htm", false, ""},
      {"file:///tmp/x%zz.htm", false, ""},
  };
  for (const Case& c : cases) {
    NewsData item(kSource, NewsRecord{"", "changed", c.link, 0, 1});
    EXPECT_EQ(item.IsFileLink(), c.isFile) << c.link;
    EXPECT_EQ(item.GetFilePath(), c.path) << c.link;
  }
}

// A page copy that is gone leads to the page as its requests fetch it, also
// for a source typed without its scheme.
TEST(NewsData, AGoneCopyLeadsToThePageAsItIsFetched) {
  NewsSource source(nullptr);
  source.SetUrl("news.example/world/today.html");
  TTempDir dir;
  NewsData goneCopy(&source, NewsRecord{"", "h", "file://" + dir.File("gone00001.htm"), 0, 1});
  // The named file was never written, so the link falls back to the source page.
  goneCopy.CheckFileLink();
  EXPECT_EQ(goneCopy.link, "http://news.example/world/today.html");
  EXPECT_EQ(goneCopy.GetAbsoluteLink(), "http://news.example/world/today.html");
}

TEST(NewsData, LinksOfARealSource) {
  NewsSource source(nullptr);
  source.SetUrl("http://news.example/world/today.html");
  source.name = "World";
  TTempDir dir;
  // Write creates the kept copy on disk, while File only names the gone one.
  const std::string kept = dir.Write("kept00001.htm", "<p>copy</p>");
  const std::string gone = dir.File("gone00001.htm");

  NewsData relative(&source, NewsRecord{"", "h", "story.html", 0, 0});
  // A relative link resolves against the directory of the source URL.
  EXPECT_EQ(relative.GetAbsoluteLink(), "http://news.example/world/story.html");
  EXPECT_EQ(relative.GetSourceName(), "World");
  NewsData keptCopy(&source, NewsRecord{"", "h", "file://" + kept, 0, 1});
  NewsData goneCopy(&source, NewsRecord{"", "h", "file://" + gone, 0, 1});
  keptCopy.CheckFileLink();
  goneCopy.CheckFileLink();
  // Links that are not file links are left untouched.
  relative.CheckFileLink();
  EXPECT_EQ(keptCopy.link, "file://" + kept);
  EXPECT_EQ(goneCopy.link, "http://news.example/world/today.html");
  EXPECT_EQ(relative.link, "story.html");
}

TEST(NewsData, OlderThanCountsTheLimitAsOlder) {
  const TDateTime now = 46000.4321; // a fraction that day counts cannot hold exactly
  const double minute = 1.0 / (24 * 60);
  struct Case {
    double ageDays;
    int hours;
    bool older;
  };
  // An age equal to the limit counts as older despite rounding in now - ageDays, while one minute
  // less does not. A future time is never older, even than zero hours.
  const Case cases[] = {
      {2.0, 48, true}, {2.0 - minute, 48, false}, {2.0 + minute, 48, true}, {0.0, 0, true},
      {1.0, 24, true}, {1.0 - minute, 24, false}, {-1.0, 0, false},
  };
  for (const auto& c : cases) {
    NewsData item(kSource, NewsRecord{"", "h", "", now - c.ageDays, 0});
    EXPECT_EQ(item.IsOlderThan(c.hours, now), c.older) << c.ageDays << " days, " << c.hours;
  }
}

} // namespace
