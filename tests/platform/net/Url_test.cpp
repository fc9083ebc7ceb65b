#include "platform/net/Url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct TCrackCase {
  std::string Text;
  TUrlFault Fault;
  const char* Absolute; // UrlAbsolute when the address is usable
};

// Each row: the text, the fault, and the absolute form the request names.
const TCrackCase CrackCases[] = {
    // One scheme end: a later "://" belongs to the path, as in a browser.
    {"http://127.0.0.2://127.0.0.1:8080/x", ufNone, "http://127.0.0.2//127.0.0.1:8080/x"},
    {"http://127.0.0.1:8080:8081/x", ufPort, nullptr},
    {"http://h:1:2/", ufPort, nullptr},
    {"http://[0:1:0:1:0:1:0:1]/", ufIpv6Host, nullptr},
    {"http://[::1]:8080/", ufIpv6Host, nullptr},
    // A port before a query or a fragment; an empty port is the default.
    {"http://h:8080?q=1", ufNone, "http://h:8080/?q=1"},
    {"http://h:8080#f", ufNone, "http://h:8080/"},
    {"http://h:/x", ufNone, "http://h/x"},
    {"http://h:80/x", ufNone, "http://h/x"},
    {"http://h:65535/", ufNone, "http://h:65535/"},
    {"http://h:65536/", ufPort, nullptr},
    {"http://h:-1/", ufPort, nullptr},
    {"http://h:8o/", ufPort, nullptr},
    // Port 0 is no default port but one nothing is fetched from.
    {"http://h:0/x", ufPort, nullptr},
    {"http://h:000/x", ufPort, nullptr},
    {"h:0/x", ufPort, nullptr},
    {"http://h:080/x", ufNone, "http://h/x"},
    // A numeric host is read as browsers read it and written in dotted
    // decimal; a number they refuse is no host, and no name to look up.
    {"http://127.0.0.1./x", ufNone, "http://127.0.0.1/x"},
    {"http://0x7f.0.0.1:8080/", ufNone, "http://127.0.0.1:8080/"},
    {"http://0X7F.0.0.1/", ufNone, "http://127.0.0.1/"},
    {"http://0177.0.0.01/", ufNone, "http://127.0.0.1/"},
    {"http://2130706433/", ufNone, "http://127.0.0.1/"},
    {"http://0x7f000001/", ufNone, "http://127.0.0.1/"},
    {"http://127.1/", ufNone, "http://127.0.0.1/"},
    {"http://10.0x10203/", ufNone, "http://10.1.2.3/"},
    {"http://192.168.0x1.010./a", ufNone, "http://192.168.1.8/a"},
    {"http://4294967295/", ufNone, "http://255.255.255.255/"},
    {"http://0x/", ufNone, "http://0.0.0.0/"},
    {"127.0.0.1.:8080/x", ufNone, "http://127.0.0.1:8080/x"},
    {"http://127.0.0.256/", ufHost, nullptr},
    {"http://127.0.0.08/", ufHost, nullptr},
    {"http://127.0.0..1/", ufHost, nullptr},
    {"http://0x100.0.0.1/", ufHost, nullptr},
    {"http://4294967296/", ufHost, nullptr},
    {"http://1.2.3.4.5/", ufHost, nullptr},
    {"http://127.0.0.1../", ufNone, "http://127.0.0.1../"},
    {"http://news.1/", ufHost, nullptr},
    {"http://news.0x1f/", ufHost, nullptr},
    {"http://" + std::string(40, '9') + "/", ufHost, nullptr},
    // Names with digits are names.
    {"http://1.2.3.a/", ufNone, "http://1.2.3.a/"},
    {"http://0x7f.example/", ufNone, "http://0x7f.example/"},
    {"http://news.0a/", ufNone, "http://news.0a/"},
    {"http://1a.2.3.4/", ufHost, nullptr},
    // A host is a name or an IPv4 address, never a carrier of other bytes.
    {"http://127.0.0.1#@evil.example:8080/x", ufNone, "http://127.0.0.1/"},
    {"http://127.0.0.1 evil.example:8080/", ufHost, nullptr},
    {"http://127.0.0.1%20evil.example/", ufHost, nullptr},
    {"http://h\x01x/", ufHost, nullptr},
    {"http://h\0x/"s, ufHost, nullptr},
    {"http://h_x/", ufHost, nullptr},
    {"http:///x", ufNone, "http://x/"},
    {"http://", ufHost, nullptr},
    {"http://:8080/", ufHost, nullptr},
    // Userinfo never reaches a written form.
    {"http://a@h/", ufNone, "http://h/"},
    {"http://user:pw@h:8080/p", ufNone, "http://h:8080/p"},
    {"http://a@b@h/", ufNone, "http://h/"},
    // Scheme and host compared in lower case; the host in its IDNA form.
    {"HTTP://Example.COM/Path", ufNone, "http://example.com/Path"},
    {"http://b\xFC"
     "cher.example/",
     ufNone, "http://xn--bcher-kva.example/"},
    // Blanks around and line breaks inside, as a browser drops them.
    {"  \thttp://h/a\n/b\r\n  ", ufNone, "http://h/a/b"},
    {" \x01 ", ufEmpty, nullptr},
    {"", ufEmpty, nullptr},
    // A text without a scheme is http; a name and digits are host and port.
    {"h/path", ufNone, "http://h/path"},
    {"localhost:8080", ufNone, "http://localhost:8080/"},
    {"localhost:8080/x?y", ufNone, "http://localhost:8080/x?y"},
    {"127.0.0.1:8080/x", ufNone, "http://127.0.0.1:8080/x"},
    {"www.example.com:80abc/x", ufPort, nullptr},
    {"mailto:a@b.c", ufScheme, nullptr},
    {"javascript:alert(1)", ufScheme, nullptr},
    {"tel:+1-555-0100", ufScheme, nullptr},
    {"data:text/html,x", ufScheme, nullptr},
    {"ftp://h/x", ufNone, "ftp://h/x"},
    {"file:///etc/passwd", ufHost, nullptr},
    {"ftp:///h/x", ufHost, nullptr},
    {"ftp://h:21/x", ufNone, "ftp://h/x"},
    {"https://h:443/x", ufNone, "https://h/x"},
    // Browsers' leniency with http: backslashes are slashes, slashes may be
    // missing or doubled after the scheme.
    {"http:\\\\h\\a\\b?c\\d", ufNone, "http://h/a/b?c%5Cd"},
    {"http:h/x", ufNone, "http://h/x"},
    {"http:/h/x", ufNone, "http://h/x"},
    // Dot segments removed before a request.
    {"http://h/a/./b/../c", ufNone, "http://h/a/c"},
    {"http://h/../../x", ufNone, "http://h/x"},
    {"http://h/a/..", ufNone, "http://h/"},
    {"http://h/.//x/./", ufNone, "http://h//x/"},
    {"http://h//a/../b", ufNone, "http://h//b"},
    // Escaped dots make dot segments too, as in browsers; other escapes and
    // the query keep theirs.
    {"http://h/a/b/%2e%2e/c", ufNone, "http://h/a/c"},
    {"http://h/a/b/%2E%2e/c", ufNone, "http://h/a/c"},
    {"http://h/a/b/.%2e/c", ufNone, "http://h/a/c"},
    {"http://h/a/b/%2E./c", ufNone, "http://h/a/c"},
    {"http://h/a/%2e/b/%2E", ufNone, "http://h/a/b/"},
    {"http://h/a/b/%2e%2e", ufNone, "http://h/a/"},
    {"http:\\\\h\\a\\b\\%2e%2e\\c", ufNone, "http://h/a/c"},
    {"http://h/a/%2e%2e%2e/%2ex/%252e/b", ufNone, "http://h/a/%2e%2e%2e/%2ex/%252e/b"},
    {"http://h/a?x=/%2e%2e/b#/%2e%2e/", ufNone, "http://h/a?x=/%2e%2e/b"},
    {"http://h", ufNone, "http://h/"},
    {"http://h?", ufNone, "http://h/?"},
    // Bytes the parser refuses, escaped; escapes already there as written.
    {"http://h/a b\"<>`{}|^[]", ufNone, "http://h/a%20b%22%3C%3E%60%7B%7D%7C%5E%5B%5D"},
    {"http://h/%c3%a9/%zz/%", ufNone, "http://h/%c3%a9/%25zz/%25"},
    {"http://h/a?b c'd\"e?f", ufNone, "http://h/a?b%20c%27d%22e?f"},
    {"http://h/p'q", ufNone, "http://h/p'q"},
    {"http://h/\xE9t\xE9", ufNone, "http://h/%C3%A9t%C3%A9"},
    {"http://h/\xD0\xB4", ufNone, "http://h/%D0%B4"},
    {"http://h/a\0b"s, ufNone, "http://h/a%00b"},
};

TEST(UrlCrack, ReadsAnAddressAsABrowserDoes) {
  for (const TCrackCase& c : CrackCases) {
    SCOPED_TRACE(c.Text);
    TUrlParts url;
    EXPECT_EQ(CrackUrl(c.Text, url), c.Fault);
    if (c.Absolute) {
      EXPECT_EQ(UrlAbsolute(url), c.Absolute);
    }
  }
}

TEST(UrlCrack, GivesEachPartOnce) {
  TUrlParts url;
  ASSERT_EQ(CrackUrl("HTTP://User@WWW.Example.com:8080/a/b.html?x=1&y#frag", url), ufNone);
  EXPECT_EQ(url.Scheme, "http");
  EXPECT_EQ(url.Host, "www.example.com");
  EXPECT_EQ(url.Port, 8080);
  EXPECT_EQ(url.Path, "/a/b.html");
  EXPECT_EQ(url.Query, "x=1&y");
  EXPECT_TRUE(url.HasQuery);
  EXPECT_EQ(url.Fragment, "frag");
  EXPECT_TRUE(url.HasFragment);

  ASSERT_EQ(CrackUrl("mailto:a@b.c", url), ufScheme);
  EXPECT_EQ(url.Scheme, "mailto");
}

// Each written form of one address, for a default and another port.
TEST(UrlForms, WriteEachPlaceItsForm) {
  TUrlParts url;
  ASSERT_EQ(CrackUrl("http://H.example:8080/a%c3%a9/b?q=%e2#f#g", url), ufNone);
  EXPECT_EQ(UrlTarget(url), "/a%c3%a9/b?q=%e2");
  EXPECT_EQ(UrlHostPort(url), "h.example:8080");
  EXPECT_EQ(UrlAbsolute(url), "http://h.example:8080/a%c3%a9/b?q=%e2");
  EXPECT_EQ(UrlForBrowser(url), "http://h.example:8080/a%c3%a9/b?q=%e2#f%23g");
  EXPECT_EQ(UrlNormal(url), "http://h.example:8080/a%C3%A9/b?q=%E2");
  EXPECT_EQ(UrlConnectPort(url), 8080);

  ASSERT_EQ(CrackUrl("http://h.example:80", url), ufNone);
  EXPECT_EQ(UrlTarget(url), "/");
  EXPECT_EQ(UrlHostPort(url), "h.example");
  EXPECT_EQ(UrlNormal(url), "http://h.example/");
  EXPECT_EQ(UrlConnectPort(url), 80);
}

// No byte at or below 0x20 or at or above 0x7F reaches the browser raw,
// wherever it was written.
TEST(UrlForms, BrowserGetsEveryByteEncoded) {
  const std::pair<std::string, const char*> cases[] = {
      {"http://example.com?q=a b\"<x>", "http://example.com/?q=a%20b%22%3Cx%3E"},
      {"http://example.com#a b\x7F", "http://example.com/#a%20b%7F"},
      {"http://h/a\0b#c\0d"s, "http://h/a%00b#c%00d"},
      {"http://h/#f#g", "http://h/#f%23g"},
      {"http://h/\xE9?\xE9#\xE9", "http://h/%C3%A9?%C3%A9#%C3%A9"},
  };
  for (const auto& [text, browser] : cases) {
    SCOPED_TRACE(text);
    TUrlParts url;
    ASSERT_EQ(CrackUrl(text, url), ufNone);
    EXPECT_EQ(UrlForBrowser(url), browser);
  }
  const TUrlParts handMade{"http", "h", 0, "/a b\n\xE9", "", false, "", false};
  EXPECT_EQ(UrlForBrowser(handMade), "http://h/a%20b%0A%E9");
}

// Spellings of one address share its normal form; other addresses do not.
TEST(UrlForms, NormalFormIsOneForEachAddress) {
  const std::pair<const char*, const char*> same[] = {
      {"HTTP://H.Example:80/a%c3%a9", "http://h.example/a%C3%A9"},
      {"http://h.example/a/./b/../c#top", "http://h.example/a/c"},
      {"http://h.example", "http://h.example/"},
      {"http://h.example/p?", "http://h.example/p"},
      {"h.example/\xE9", "http://h.example/%C3%A9"},
  };
  const std::pair<const char*, const char*> apart[] = {
      {"http://h.example/A", "http://h.example/a"},
      {"http://h.example:8080/", "http://h.example/"},
      {"https://h.example/", "http://h.example/"},
      {"http://h.example/p?q", "http://h.example/p"},
  };
  auto normal = [](const char* text) {
    TUrlParts url;
    EXPECT_EQ(CrackUrl(text, url), ufNone) << text;
    return UrlNormal(url);
  };
  for (const auto& [one, other] : same)
    EXPECT_EQ(normal(one), normal(other)) << one << " / " << other;
  for (const auto& [one, other] : apart)
    EXPECT_NE(normal(one), normal(other)) << one << " / " << other;
}

struct TCombineCase {
  const char* Base;
  std::string Reference;
  const char* Resolved; // UrlForBrowser, or null when refused
};

// RFC 3986 section 5.4, its normal and abnormal examples.
const TCombineCase RfcCases[] = {
    // "g:h" names the scheme g without a host: no address to fetch.
    {"http://a/b/c/d;p?q", "g:h", nullptr},
    {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
    {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
    {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
    {"http://a/b/c/d;p?q", "/g", "http://a/g"},
    {"http://a/b/c/d;p?q", "//g", "http://g/"},
    {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
    {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
    {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
    {"http://a/b/c/d;p?q", "g#s", "http://a/b/c/g#s"},
    {"http://a/b/c/d;p?q", "g?y#s", "http://a/b/c/g?y#s"},
    {"http://a/b/c/d;p?q", ";x", "http://a/b/c/;x"},
    {"http://a/b/c/d;p?q", "g;x", "http://a/b/c/g;x"},
    {"http://a/b/c/d;p?q", "g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
    {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
    {"http://a/b/c/d;p?q", "./", "http://a/b/c/"},
    {"http://a/b/c/d;p?q", "..", "http://a/b/"},
    {"http://a/b/c/d;p?q", "../", "http://a/b/"},
    {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
    {"http://a/b/c/d;p?q", "../..", "http://a/"},
    {"http://a/b/c/d;p?q", "../../", "http://a/"},
    {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "../../../../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
    {"http://a/b/c/d;p?q", "/../g", "http://a/g"},
    {"http://a/b/c/d;p?q", "g.", "http://a/b/c/g."},
    {"http://a/b/c/d;p?q", ".g", "http://a/b/c/.g"},
    {"http://a/b/c/d;p?q", "g..", "http://a/b/c/g.."},
    {"http://a/b/c/d;p?q", "..g", "http://a/b/c/..g"},
    {"http://a/b/c/d;p?q", "./../g", "http://a/b/g"},
    {"http://a/b/c/d;p?q", "./g/.", "http://a/b/c/g/"},
    {"http://a/b/c/d;p?q", "g/./h", "http://a/b/c/g/h"},
    {"http://a/b/c/d;p?q", "g/../h", "http://a/b/c/h"},
    {"http://a/b/c/d;p?q", "g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
    {"http://a/b/c/d;p?q", "g?y/./x", "http://a/b/c/g?y/./x"},
    {"http://a/b/c/d;p?q", "g?y/../x", "http://a/b/c/g?y/../x"},
    {"http://a/b/c/d;p?q", "g#s/./x", "http://a/b/c/g#s/./x"},
    {"http://a/b/c/d;p?q", "g#s/../x", "http://a/b/c/g#s/../x"},
    // A browser reads "http:g" on an http page as the relative "g".
    {"http://a/b/c/d;p?q", "http:g", "http://a/b/c/g"},
};

// Links as real pages write them: protocol-relative, dot-led, with blanks,
// backslashes and letters outside ASCII, of other schemes.
const TCombineCase PageCases[] = {
    {"http://site/news/index.html", "//cdn.example/b.html", "http://cdn.example/b.html"},
    {"http://site:8080/news/", "//cdn.example:81/b.html", "http://cdn.example:81/b.html"},
    {"http://site/news/index.html", "./a.html", "http://site/news/a.html"},
    {"http://site/dir/sub/loc?x", "?q", "http://site/dir/sub/loc?q"},
    {"http://site/dir/sub/loc?x", ".a/b", "http://site/dir/sub/.a/b"},
    {"http://site/dir/sub/loc?x", "?", "http://site/dir/sub/loc?"},
    {"http://site/dir/sub/loc?x#old", "#top", "http://site/dir/sub/loc?x#top"},
    {"http://site/dir/sub/loc?x", "", "http://site/dir/sub/loc?x"},
    {"http://site", "a.html", "http://site/a.html"},
    {"http://site", "/a.html", "http://site/a.html"},
    {"http://site/a/b.html", "../x.html", "http://site/x.html"},
    {"http://site/a/b/c.html", "../../../../x.html", "http://site/x.html"},
    {"http://site///a.", "./b/../../t", "http://site//t"},
    {"http://site/a/", "https://other/x", "https://other/x"},
    {"http://site/a/", "HTTP://Other/X", "http://other/X"},
    {"http://site/a/", " \n/x.html\t ", "http://site/x.html"},
    {"http://site/a/", "\\x\\y.html", "http://site/x/y.html"},
    {"http://site/a/", "b c.html?d e#f g", "http://site/a/b%20c.html?d%20e#f%20g"},
    {"http://site/a/", "/news/\xE9t\xE9.html", "http://site/news/%C3%A9t%C3%A9.html"},
    {"http://site/a/", "/news/%C3%A9t%C3%A9.html", "http://site/news/%C3%A9t%C3%A9.html"},
    {"http://site/a/", "x:y/z", nullptr},
    {"http://site/a/", "1:y/z", "http://site/a/1:y/z"},
    {"http://site/a/", "mailto:a@b.c", nullptr},
    {"http://site/a/", "javascript:void(0)", nullptr},
    {"http://site/a/", "//[::1]/x", nullptr},
    {"http://site/a/", "//bad host/x", nullptr},
    {"http://site/a/", "//h.example:0/x", nullptr},
    {"http://site/a/", "//0x7f.1:81/x", "http://127.0.0.1:81/x"},
    {"http://site/a/", "//127.0.0.256/x", nullptr},
    {"http://site/a/b/c.html", "%2e%2e/x.html", "http://site/a/x.html"},
    {"http://site/a/b/", "./%2E%2E/%2e/x", "http://site/a/x"},
    {"http://site/a/b/", "/%2e%2e/%2e%2e/x", "http://site/x"},
};

void ExpectCombined(const TCombineCase& c) {
  SCOPED_TRACE(c.Base + " + "s + c.Reference);
  TUrlParts base;
  ASSERT_EQ(CrackUrl(c.Base, base), ufNone);
  TUrlParts url;
  const bool combined = CombineUrl(base, c.Reference, url);
  EXPECT_EQ(combined, c.Resolved != nullptr);
  if (combined && c.Resolved) {
    EXPECT_EQ(UrlForBrowser(url), c.Resolved);
  }
}

TEST(UrlCombine, ResolvesTheExamplesOfTheStandard) {
  for (const TCombineCase& c : RfcCases)
    ExpectCombined(c);
}

TEST(UrlCombine, ResolvesPageLinksAsBrowsersDo) {
  for (const TCombineCase& c : PageCases)
    ExpectCombined(c);
}

TEST(UrlCombine, TellsWhyAReferenceIsRefused) {
  TUrlParts base;
  ASSERT_EQ(CrackUrl("http://site/a/", base), ufNone);
  const std::pair<const char*, TUrlFault> cases[] = {
      {"mailto:a@b.c", ufScheme}, {"//[::1]/", ufIpv6Host},  {"//h:99999/", ufPort},
      {"//h:0/", ufPort},         {"//127.0.0.08/", ufHost}, {"http://a b/", ufHost},
  };
  for (const auto& [reference, expected] : cases) {
    SCOPED_TRACE(reference);
    TUrlParts url;
    TUrlFault fault = ufNone;
    EXPECT_FALSE(CombineUrl(base, reference, url, &fault));
    EXPECT_EQ(fault, expected);
  }
}

TEST(UrlHostName, IdnaFormOfInternalText) {
  const std::pair<std::string, const char*> cases[] = {
      {"Example.COM", "example.com"},
      {"b\xFC"
       "cher.example",
       "xn--bcher-kva.example"},
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.example", "xn--e1afmkfd.example"},
      {"127.0.0.1", "127.0.0.1"},
      {"127.0.0.1.", "127.0.0.1"},
      {"0x7F.1", "127.0.0.1"},
      {"127.0.0.256", nullptr},
      {"a b", nullptr},
      {"a_b", nullptr},
      {"\xAD", nullptr},
      {"", nullptr},
  };
  for (const auto& [host, expected] : cases) {
    SCOPED_TRACE(host);
    AnsiString name = "left over";
    EXPECT_EQ(AsciiHostName(host, name), expected != nullptr);
    EXPECT_EQ(name, expected ? expected : "");
  }
}

} // namespace

// A port is digits alone naming 1 to 65535: nothing around them, no sign, no
// number that would wrap round to another port, and never port 0.
TEST(UrlPort, OnlyDigitsOfAUsablePortArePorts) {
  const std::pair<std::string, int> cases[] = {
      {"1", 1},
      {"8080", 8080},
      {"65535", 65535},
      {"08080", 8080},
      {"0", 0},
      {"00000", 0},
      {"65536", 0},
      {"131152", 0},
      {std::string(30, '9'), 0},
      {"", 0},
      {"-1", 0},
      {"+80", 0},
      {" 80", 0},
      {"80 ", 0},
      {"80abc", 0},
      {"3128; DIRECT", 0},
      {"8o", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    int port = -7;
    EXPECT_EQ(ReadPortText(text, port), expected != 0);
    EXPECT_EQ(port, expected != 0 ? expected : -7);
  }
}

// The scheme a text begins with, as the address reader tells a scheme from a
// host and its port; and the address the browser is given for a web address,
// typed with or without its scheme, as the requests fetch it.
TEST(UrlWeb, SchemesAndWebAddressesAreReadAsTheRequestsReadThem) {
  struct Case {
    std::string Text;
    const char* Scheme;
    const char* Browser;
  };
  const Case cases[] = {
      {"HTTP://Example.org/a b.html#t", "http", "http://example.org/a%20b.html#t"},
      {"https://h:443/x", "https", "https://h/x"},
      {"127.0.0.1:8080/news/index.html", "", "http://127.0.0.1:8080/news/index.html"},
      {"localhost:8080", "", "http://localhost:8080/"},
      {"news.example/\xE9t\xE9.html", "", "http://news.example/%C3%A9t%C3%A9.html"},
      {"http:h/x", "http", "http://h/x"},
      {"ftp://h/x", "ftp", ""},
      {"mailto:a@b.c", "mailto", ""},
      {"javascript:alert(1)", "javascript", ""},
      {"File:///tmp/a.htm", "file", ""},
      {"http://h:99999/", "http", ""},
      {"http://bad host/", "http", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(UrlScheme(c.Text), c.Scheme);
    EXPECT_EQ(WebUrlForBrowser(c.Text), c.Browser);
  }
  for (const char* scheme : {"http", "https"})
    EXPECT_TRUE(IsWebScheme(scheme)) << scheme;
  for (const char* scheme : {"", "ftp", "file", "HTTP", "httpx"})
    EXPECT_FALSE(IsWebScheme(scheme)) << scheme;
}

// What a file link names: its escapes decoded, only the local host, and no
// escape that is broken or makes a zero byte.
TEST(FileUrl, PathsOfFileLinks) {
  struct Case {
    std::string url;
    bool isFile;
    std::string path;
  };
  const Case cases[] = {
      {"file:///tmp/a%20b/%2e%2E/c.htm", true, "/tmp/a b/../c.htm"},
      {"FILE://localhost/x%25y", true, "/x%y"},
      {"file://LocalHost/x", true, "/x"},
      {"file:///opt/a#b?c", true, "/opt/a#b?c"},
      {"file://example.org/x", false, ""},
      {"file://", false, ""},
      {"file:/x", false, ""},
      {"http://h/x", false, ""},
      {"file:///x%2", false, ""},
      {"file:///x%zz", false, ""},
      {"file:///x%00y", false, ""},
      {std::string("file:///x\0/../y", 15), false, ""},
  };
  for (const Case& c : cases) {
    AnsiString path = "left over";
    const bool isFile = FileUrlPath(c.url, path);
    EXPECT_EQ(isFile, c.isFile) << c.url;
    EXPECT_EQ(isFile ? path : AnsiString(), c.path) << c.url;
  }
  EXPECT_EQ(FileUrlOf("/opt/welka tidor/cache/a#b%c\"d.htm"),
            "file:///opt/welka%20tidor/cache/a%23b%25c%22d.htm");
}

// A folder's '#', '?' and '%' are parts of its name: the link of a path in it
// reads back to that very path.
TEST(FileUrl, LinkOfAPathReadsBackToIt) {
  for (const char* path :
       {"/opt/a#b/help.htm", "/opt/100%/x?y.htm", "/opt/%41%/\xE9t\xE9 d.htm", "/"}) {
    SCOPED_TRACE(path);
    AnsiString back;
    ASSERT_TRUE(FileUrlPath(FileUrlOf(path), back));
    EXPECT_EQ(back, path);
  }
}
