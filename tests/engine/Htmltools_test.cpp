#include "engine/Htmltools.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/Htmlhrefextractor.h"
#include "engine/Miscstr.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ResolveHref, FollowsTheRules) {
  struct Case {
    const char* base;
    const char* href;
    const char* result;
  };
  const Case cases[] = {
      {"http://h.com/a/b.html", "http://x.org/y", "http://x.org/y"},
      {"http://h.com/a/b.html", "../x.html", "http://h.com/x.html"},
      {"http://h.com/a/b/c.html", "../../x.html", "http://h.com/x.html"},
      {"http://h.com/a/b.html", "../../../x.html", "http://h.com/x.html"},
      {"http://h.com/a/", "../x.html", "http://h.com/x.html"},
      {"http://h.com", "../x.html", "http://h.com/x.html"},
      // A page in the root directory: going up stays at the host.
      {"http://h.com/b.html", "../x.html", "http://h.com/x.html"},
      {"http://h.com/a/b.html", "./x.html", "http://h.com/a/x.html"},
      {"http://h.com/a/", "./x.html", "http://h.com/a/x.html"},
      {"http://h.com/a/b.html", "/x.html", "http://h.com/x.html"},
      {"http://h.com", "/x.html", "http://h.com/x.html"},
      {"http://h.com/", "/x.html", "http://h.com/x.html"},
      {"https://h.com/a/b.html", "/x.html", "https://h.com/x.html"},
      {"https://h.com", "/x.html", "https://h.com/x.html"},
      {"http://a.b/c", "/x.html", "http://a.b/x.html"},
      {"http://h.com/a/b.html", "x.html", "http://h.com/a/x.html"},
      {"http://h.com/a/", "x.html", "http://h.com/a/x.html"},
      {"http://h.com", "x.html", "http://h.com/x.html"},
      {"https://h.com", "x.html", "https://h.com/x.html"},
      {"http://h.com/a/", "b/./c/./d.html", "http://h.com/a/b/c/d.html"},
      // References without a path stay on the page.
      {"http://h.com/a/b.html", "", "http://h.com/a/b.html"},
      {"http://h.com/index", "", "http://h.com/index"},
      {"http://h.com/a/", "", "http://h.com/a/"},
      {"http://h.com", "", "http://h.com/"},
      {"http://h.com/a/b.html?p=1#top", "", "http://h.com/a/b.html?p=1"},
      {"http://h.com/a/b.html?p=1#top", "?", "http://h.com/a/b.html?"},
      {"http://h.com/a/b.html", "?", "http://h.com/a/b.html?"},
      {"http://h.com/a/b.html?p=1#top", "#end", "http://h.com/a/b.html?p=1#end"},
      {"http://h.com/a/b.html#top", "?p=2", "http://h.com/a/b.html?p=2"},
      {"http://h.com/a/b.html?p=1", "?p=2#x", "http://h.com/a/b.html?p=2#x"},
      // Protocol-relative links, dot segments, the browser's encoding.
      {"http://h.com/a/b.html", "//cdn.example/c.html", "http://cdn.example/c.html"},
      {"http://h.com/dir/sub/loc?x", ".a/b", "http://h.com/dir/sub/.a/b"},
      {"http://h.com/a/", "b c/\xE9.html", "http://h.com/a/b%20c/%C3%A9.html"},
      // Links that name no page the program can fetch stay as written.
      {"http://h.com/a/", "mailto:a@b.c", "mailto:a@b.c"},
      {"http://h.com/a/", " javascript:go()", "javascript:go()"},
      {"http://h.com/a/", "file:///etc/passwd", "file:///etc/passwd"},
      {"http://h.com/a/", "http://bad host/", "http://bad host/"},
      // Character references are read as a browser reads the attribute.
      {"http://h.com/a/", "l.php?a=1&amp;b=2", "http://h.com/a/l.php?a=1&b=2"},
      {"http://h.com/a/", "l.php?a=1&#38;b=2", "http://h.com/a/l.php?a=1&b=2"},
      {"http://h.com/a/", "l.php?a=1&#x26;b=2", "http://h.com/a/l.php?a=1&b=2"},
      {"http://h.com/a/", "s?q=&quot;x&quot;", "http://h.com/a/s?q=%22x%22"},
      {"http://h.com/a/", "caf&eacute;.html", "http://h.com/a/caf%C3%A9.html"},
      {"http://h.com/a/", "&#x4E2D;.html", "http://h.com/a/%E4%B8%AD.html"},
      // What does not decode stays: an address must not lose bytes.
      {"http://h.com/a/", "?a=1&copy=2&amp;b", "http://h.com/a/?a=1&copy=2&b"},
      {"http://h.com/a/", "?a=&bogus;&amp;b", "http://h.com/a/?a=&bogus;&b"},
      {"http://h.com/a/", " mailto:a@b.c?s=x&amp;b=y", "mailto:a@b.c?s=x&b=y"},
      // Every complete numeric reference is its character, as a browser reads
      // it: none leaves a '#' that would begin a fragment.
      {"http://h.com/a/", "?a=&#65;&amp;b", "http://h.com/a/?a=A&b"},
      {"http://h.test/", "http://h.test/?a=981&#038;cm=1", "http://h.test/?a=981&cm=1"},
      {"http://h.test/k", "/k?&#x6D;&#x61;=1", "http://h.test/k?ma=1"},
      {"http://h.com/a/", "l.php?a=1&#0000000038;b=2", "http://h.com/a/l.php?a=1&b=2"},
      {"http://h.com/a/", "&#263;&#8211;&#0;.html", "http://h.com/a/%C4%87%E2%80%93%EF%BF%BD.html"},
      // Another scheme means what its own program reads in it.
      {"http://h.com/a/", "whatsapp://send?text=a%20b&amp;c", "whatsapp://send?text=a%20b&c"},
      {"http://h.com/a/", "FTP://H.com/x", "FTP://H.com/x"},
      {"http://h.com/a/", "HTTPS://X.org/a b", "https://x.org/a%20b"},
      // Port 0 is no port to fetch from; a numeric host is written as an
      // address; escaped dots are dot segments.
      {"http://h.com/a/", "//h.example:0/x", "//h.example:0/x"},
      {"http://h.com/a/", "//0x7f.0.0.1/x", "http://127.0.0.1/x"},
      {"http://h.com/a/", "http://127.0.0.08/x", "http://127.0.0.08/x"},
      {"http://h.com/a/b/", "%2e%2e/c", "http://h.com/a/c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveHref(c.base, c.href), c.result) << c.base << " + " << c.href;
}

// The links of real pages, written as some sites write them: every '&' as
// "&#038;", or every letter and digit as a numeric reference of either kind.
// A browser opens the same address from each spelling, and so must the
// items and the page scan.
TEST(ResolveHref, CorpusLinksReadTheSameInNumericReferences) {
  const AnsiString base = "http://h.example/a/b.html";
  auto spelt = [](const AnsiString& address, auto&& spell) {
    AnsiString written;
    for (const char c : address)
      written += spell(c);
    return written;
  };
  auto ampersands = [](char c) { return c == '&' ? AnsiString("&#038;") : AnsiString(1, c); };
  auto alphanumerics = [](char c) {
    char reference[16];
    std::snprintf(reference, sizeof reference, c % 2 ? "&#x%02X;" : "&#000%d;", c);
    return std::isalnum(static_cast<unsigned char>(c)) ? AnsiString(reference) : AnsiString(1, c);
  };
  int links = 0, withAmpersands = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WT_CORPUS_DIR)) {
    CHtmlHrefExtractor extractor;
    extractor.ForEachHRef(ReadFileBytes(entry.path().string()), [&](int, int) {
      const AnsiString opened = ResolveHref(base, extractor.href);
      const AnsiString address = HrefAddress(extractor.href);
      ++links;
      withAmpersands += address.find('&') != AnsiString::npos ? 1 : 0;
      EXPECT_EQ(ResolveHref(base, spelt(address, ampersands)), opened)
          << entry.path() << ": " << extractor.href;
      EXPECT_EQ(ResolveHref(base, spelt(address, alphanumerics)), opened)
          << entry.path() << ": " << extractor.href;
    });
  }
  // The corpus holds some 22000 links, 1000 of them with an '&'.
  EXPECT_GT(links, 20000);
  EXPECT_GT(withAmpersands, 900);
}

TEST(HtmlToText, CleansFragments) {
  const std::pair<const char*, const char*> cases[] = {
      {"<b>Big</b> news", "Big news"},
      {"  <p> </p>\t<br/>\r\n ", ""},
      {"<a href=\"x\">caf&eacute; &amp;lt; caf\xC3\xA9</a>", "caf\xE9 &lt; caf\xE9"},
      {"line\none\tcol", "line one col"},
      {"&nbsp;x&nbsp;", "\xA0x\xA0"},
      {"\xC2\xA0x\xC2\xA0", "x"},
      {"a < b", "a"},
      {"a > b", "a > b"},
      {"", ""},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(HtmlToText(in), out) << in;
  EXPECT_EQ(RemoveWhiteSpace(" a\tb\r\nc "), "abc");
}

TEST(HtmlToText, NoTagSurvivesOnCorpusPages) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WT_CORPUS_DIR)) {
    std::string html = ReadFileBytes(entry.path().string());
    // With the entities that decode to '<' gone, every '<' of the text would
    // have come from markup.
    for (const char* entity : {"&lt;", "&#60;"})
      html = ReplaceAll(html, entity, "");
    const std::string text = HtmlToText(html);
    ++pages;
    const size_t at = text.find('<');
    EXPECT_EQ(at, std::string::npos) << entry.path() << ": " << text.substr(at, 40);
    EXPECT_FALSE(text.empty()) << entry.path();
  }
  EXPECT_GT(pages, 100);
}

TEST(HtmlMarkup, StripTagsAndMaskQuotedBrackets) {
  struct Case {
    const char* in;
    const char* out;
    int result;
  };
  const Case strip[] = {
      {"a<b>c</b>d", "acd", 2}, {"a<b", "a", 1}, {"<>", "", 1}, {"x > y", "x > y", 0}, {"", "", 0}};
  for (const auto& c : strip) {
    std::string text = c.in;
    EXPECT_EQ(StripTags(text.data()), c.result) << c.in;
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
  const Case mask[] = {
      {"<a title=\"x>y\" href=\"z\">t</a>", "<a title=\"x}y\" href=\"z\">t</a>", 1},
      {"<a title=\"<b>\">", "<a title=\"{b}\">", 2},
      {"text \"a>b\" <i>", "text \"a>b\" <i>", 0},
      {"<a title='x>y'>", "<a title='x}y'>", 1},
      {"<a title = \t'<y>' href=\"'>\">", "<a title = \t'{y}' href=\"'}\">", 3},
      // An apostrophe opens a value only where one begins.
      {"<p title=don't>x>y</p>", "<p title=don't>x>y</p>", 0},
      {"<p it's>a>b", "<p it's>a>b", 0},
      {"<a title=\"x\ny>z\">", "<a title=\"x\ny>z\">", 0},
      {"<a title='x\ny>z'>", "<a title='x\ny>z'>", 0},
      {"'<b>' <a t='\"'>", "'<b>' <a t='\"'>", 0},
      {"", "", 0},
  };
  for (const auto& c : mask) {
    std::string text = c.in;
    EXPECT_EQ(MaskQuotedBrackets(text.data()), c.result) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

} // namespace
