// The wizard's URL test and page scan against real servers on loopback: the
// traces, the candidates with news and their counts, adding the ticked ones,
// aborting without a late completion, an exhausted pool, and the proxy.
#include "tests/app/WizardFixture.h"
#include "tests/engine/NewsPages.h"
#include "tests/support/Compress.h"
#include "tests/support/HandOverWatch.h"
#include "tests/support/MemoryLimit.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TinyproxyServer.h"

#include "engine/Usdkthreadurllauncher.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Kernel.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace {

// Serves the transactions' hand-overs until done(); false after the
// time-out.
template <class Done> bool ServeUntil(Done done, int timeoutMs = 30000) {
  // GetTickCount is unsigned, so the subtraction gives the right elapsed time even across the
  // counter's wraparound.
  for (const DWORD start = GetTickCount(); !done();) {
    if (GetTickCount() - start > static_cast<DWORD>(timeoutMs))
      return false;
    // Window messages are processed, then CheckSynchronize runs the calls that worker threads
    // queued for the main thread, waiting at most 10 ms for one.
    Application->ProcessMessages();
    CheckSynchronize(10);
  }
  return true;
}

// Serves the transactions' hand-overs for at least minMs and until the
// wizard is idle; false after the time-out.
bool Serve(TfrmWizard* wizard, int minMs = 0, int timeoutMs = 10000) {
  // minMs keeps serving after the wizard goes idle. This leaves time for a late reply to arrive,
  // where it would show if it were wrongly taken.
  const DWORD start = GetTickCount();
  return ServeUntil(
      [&] {
        return wizard->Mode() == TfrmWizard::wmIdle &&
               GetTickCount() - start >= static_cast<DWORD>(minMs);
      },
      timeoutMs);
}

// The scan of this page reports 7 links found, 2 ignored and 5 to check. The checks run from
// dated.html as 1/5 to missing.html as 5/5, and the three dated pages become candidates with 8, 5
// and 3 news.
const std::string kIndexPage = "<html><body><h1>Our pages</h1>\n"
                               "<a href=\"dated.html\">News</a>\n"
                               "<a href=\"dated2.html\">News</a>\n"
                               "<a href=\"dated3.html\"></a>\n"
                               "<a href=\"plain.html\">About us</a>\n"
                               "<a href=\"missing.html\">Archive</a>\n"
                               "<a href=\"index.html\">Home</a>\n"
                               "<a href=\"javascript:void(0)\">Menu</a>\n"
                               "<a href=\"registered.html\">Registered</a>\n"
                               "<a href=\"dated.html\">News again</a>\n"
                               "</body></html>\n";
// The plain page has neither links nor dated news: a test of it finds 0 news.
const std::string kPlainPage = "<html><body><p>Who we are and what we do.</p></body></html>\n";
// The scan of this page finds 1 link and ignores 1, leaving nothing to check.
const std::string kUselessPage = "<html><body><a href=\"javascript:go()\">Go</a>\n"
                                 "<a href=\"useless.html\">Here</a>\n"
                                 "<a href=\"registered.html\">Known</a></body></html>\n";

// The fixture serves a temporary folder through nginx, with the pages above written before the
// server starts.
class WizardScanTest : public WizardTest {
protected:
  void SetUp() override {
    WizardTest::SetUp();
    site.Write("index.html", kIndexPage);
    site.Write("dated.html", DatedTablePage("Harbour", 8));
    site.Write("dated2.html", DatedTablePage("Bridge", 5));
    site.Write("dated3.html", DatedTablePage("School", 3));
    site.Write("plain.html", kPlainPage);
    site.Write("registered.html", DatedTablePage("Known", 4));
    site.Write("useless.html", kUselessPage);
    TNginxOptions options;
    options.DocumentRoot = site.Path();
    nginx = std::make_unique<TNginxServer>(options);
    // Registering registered.html as News_1 makes both that address and that name taken before any
    // test or scan.
    AddSource("News_1", nginx->Url("registered.html"));
  }

  // Line builds an expected trace line: string id of the current text table with the value
  // appended.
  std::string Line(int id, const std::string& value = "") const {
    return host.Settings.texts.GetString(id) + value;
  }
  static std::vector<std::string> Lines(TMemo* memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo->Lines()->Count(); ++i)
      lines.push_back(memo->Lines()->Strings(i));
    return lines;
  }
  // The rows below the header of the candidate grid, as tick, name, news count and address. A
  // hidden grid counts as no candidates.
  std::vector<std::vector<std::string>> Candidates() const {
    std::vector<std::vector<std::string>> rows;
    if (!wizard->sgUrlToAdd->Visible())
      return rows;
    for (int row = 1; row < wizard->sgUrlToAdd->RowCount(); ++row)
      rows.push_back({wizard->sgUrlToAdd->Cells(0, row), wizard->sgUrlToAdd->Cells(1, row),
                      wizard->sgUrlToAdd->Cells(2, row), wizard->sgUrlToAdd->Cells(3, row)});
    return rows;
  }
  // Scan opens the import panel, enters the address, connects and serves until the wizard is idle.
  // A time-out fails the test.
  void Scan(const std::string& url) {
    wizard->ibtnImportClick(nullptr);
    wizard->edtUrlToScan->SetText(url);
    wizard->btnUrlScanConnectClick(nullptr);
    ASSERT_TRUE(Serve(wizard));
  }
  // TestUrl does not wait, so callers can check the wizard while the request is still running.
  void TestUrl(const std::string& url) {
    wizard->ibtnAddUrlClick(nullptr);
    wizard->edtUrl->SetText(url);
    wizard->btnTestUrlClick(nullptr);
  }
  // The scan's trace up to its counts of the links found, of those ignored
  // (invalid or taken) and of those left to check.
  void ExpectLinkCounts(const std::string& base, int found, int ignored) {
    const std::vector<std::string> trace = Lines(wizard->meUrlScanTrace);
    const std::vector<std::string> head{Line(58),
                                        "\"" + base + "\"",
                                        Line(52, "0"),
                                        Line(49),
                                        Line(55, std::to_string(found)),
                                        Line(56, std::to_string(ignored)),
                                        Line(57, std::to_string(found - ignored))};
    ASSERT_GT(trace.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + head.size()), head);
  }
  // A whole URL test: its trace after the two lines that name the URL.
  void ExpectTestTrace(const std::string& url, const std::vector<std::string>& tail) {
    TestUrl(url);
    ASSERT_TRUE(Serve(wizard));
    std::vector<std::string> expected{Line(58), "\"" + url + "\""};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Lines(wizard->meUrlTrace), expected);
    // Finishing restores the add page's buttons, so the next call starts from the same state.
    wizard->btnTestFinishedClick(nullptr);
  }

  TTempDir site;
  std::unique_ptr<TNginxServer> nginx;
};

// The address is given with spaces around it, and the trace must name it without them.
TEST_F(WizardScanTest, UrlTestTracesTheResponseAndTheNewsFound) {
  const std::string url = nginx->Url("dated.html");
  TestUrl(" " + url + " ");
  // While the test runs, the buttons that would start another test or leave the page are disabled.
  EXPECT_EQ(wizard->Mode(), TfrmWizard::wmUrlTest);
  EXPECT_TRUE(wizard->meUrlTrace->Visible());
  EXPECT_TRUE(wizard->btnAbortTest->Visible());
  EXPECT_FALSE(wizard->btnTestUrl->Enabled());
  EXPECT_FALSE(wizard->btnSourceAccept->Enabled());
  EXPECT_FALSE(wizard->btnSourceCancel->Enabled());
  ASSERT_TRUE(Serve(wizard));
  EXPECT_EQ(Lines(wizard->meUrlTrace),
            (std::vector<std::string>{Line(58), "\"" + url + "\"", Line(52, "0"), Line(51),
                                      Line(53, "8")}));
  EXPECT_FALSE(wizard->btnAbortTest->Visible());
  EXPECT_TRUE(wizard->btnTestFinished->Visible());

  wizard->btnTestFinishedClick(nullptr);
  EXPECT_FALSE(wizard->meUrlTrace->Visible());
  EXPECT_FALSE(wizard->btnTestFinished->Visible());
  EXPECT_TRUE(wizard->btnTestUrl->Enabled());
  EXPECT_TRUE(wizard->btnSourceAccept->Enabled());
  EXPECT_TRUE(wizard->btnSourceCancel->Enabled());
}

// A proxy script that cannot be downloaded fails the test with the reason in
// the trace: the page is never fetched past the proxy the user asked for.
TEST_F(WizardScanTest, UrlTestTracesAProxyScriptThatCannotBeUsed) {
  // The proxy configuration points at a script nginx cannot find. The trace must give the download
  // error before the request's own lines.
  CreateProxyConfig();
  const std::string script = nginx->Url("missing.pac");
  ProxyConfig->SetProxySettings(false, true, script.c_str(), false, "", "");
  const std::string url = nginx->Url("plain.html");
  TestUrl(url);
  ASSERT_TRUE(Serve(wizard));
  EXPECT_EQ(Lines(wizard->meUrlTrace),
            (std::vector<std::string>{Line(58), "\"" + url + "\"",
                                      "Error, proxy script unusable: the script " + script +
                                          ": the download failed: Not Found",
                                      Line(52, "-1"), Line(61)}));
  wizard->btnTestFinishedClick(nullptr);
  DeleteProxyConfig();
}

TEST_F(WizardScanTest, UrlTestReportsPagesWithoutNewsAndFailures) {
  struct TCase {
    const char* Page;
    std::vector<std::string> Tail;
  };
  const TCase cases[] = {
      {"plain.html", {Line(52, "0"), Line(51), Line(53, "0"), Line(69)}},
      {"missing.html", {Line(52, "-2"), Line(61)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    ExpectTestTrace(nginx->Url(c.Page), c.Tail);
  }
}

// Pages that come gzip-encoded: the test reads the page the worker
// inflated, here of two members as zcat reads them; a body that is not whole
// is a failed request, never half a page or compressed bytes read as text.
TEST_F(WizardScanTest, UrlTestReadsGzipPagesAndFailsDamagedOnes) {
  const std::string page = DatedTablePage("Zipped", 8);
  // Two gzip members, the first quarter of the page and then the rest, concatenated into one body.
  const std::string whole =
      Gzip(page.substr(0, page.size() / 4)) + Gzip(page.substr(page.size() / 4));
  struct TCase {
    const char* Page;
    std::string Body;
    std::vector<std::string> Tail;
  };
  const TCase cases[] = {
      {"zipped.html", whole, {Line(52, "0"), Line(51), Line(53, "8")}},
      {"cut.html", whole.substr(0, whole.size() - 40), {Line(52, "-1"), Line(61)}},
      {"trailed.html", whole + "trailing bytes", {Line(52, "-1"), Line(61)}},
  };
  TNginxOptions options;
  options.DocumentRoot = site.Path();
  for (const TCase& c : cases) {
    const std::string stored = site.Write(std::string(c.Page) + ".gz", c.Body);
    // Each page gets an exact nginx location that sends its stored .gz file as text/html with a
    // gzip Content-Encoding header.
    options.Locations += std::string("location = /") + c.Page +
                         " { default_type text/html; add_header Content-Encoding gzip; alias " +
                         stored + "; }\n";
  }
  // A second server is started with these locations, since the fixture's server was started
  // without them.
  TNginxServer zipped(options);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    ExpectTestTrace(zipped.Url(c.Page), c.Tail);
  }
}

TEST_F(WizardScanTest, EmptyAndInvalidUrlsAreRefusedBeforeAnyFetch) {
  struct TCase {
    const char* Url;
    int Message;
  };
  // A blank address gives text 71, while the ftp scheme and the quote give 75. Each box is
  // captioned with text 72.
  const TCase cases[] = {{"  ", 71}, {"ftp://127.0.0.1/a.html", 75}, {"http://h/it's", 75}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Url);
    // Recorded boxes are cleared for each case, so the count below covers only this case's test
    // and scan.
    RecordedBoxes().clear();
    TestUrl(c.Url);
    wizard->ibtnImportClick(nullptr);
    wizard->edtUrlToScan->SetText(c.Url);
    wizard->btnUrlScanConnectClick(nullptr);
    EXPECT_EQ(wizard->Mode(), TfrmWizard::wmIdle);
    // Two boxes are expected, one from the URL test and one from the scan, both with the same
    // text.
    ASSERT_EQ(RecordedBoxes().size(), 2u);
    for (const TRecordedBox& box : RecordedBoxes()) {
      EXPECT_EQ(box.Text, Line(c.Message));
      EXPECT_EQ(box.Caption, Line(72));
    }
    EXPECT_EQ(wizard->meUrlTrace->Lines()->Count(), 0);
    EXPECT_EQ(wizard->meUrlScanTrace->Lines()->Count(), 0);
  }
}

TEST_F(WizardScanTest, ScanListsExactlyTheLinkedPagesWithNews) {
  const std::string base = nginx->Url("index.html");
  wizard->ibtnImportClick(nullptr);
  // The import panel opens with the scheme already typed, and no scan result waiting to be
  // confirmed.
  EXPECT_EQ(wizard->edtUrlToScan->Text(), "http://");
  EXPECT_TRUE(wizard->btnUrlScanCancel->Visible());
  EXPECT_FALSE(wizard->btnUrlScanOk->Visible());
  Scan(base);

  // The first link keeps its text, and the second becomes News_2 because News_1 is registered. The
  // empty link text gives the default name. The blank tick column means none is ticked.
  EXPECT_EQ(Candidates(), (std::vector<std::vector<std::string>>{
                              {" ", "News", "8", nginx->Url("dated.html")},
                              {" ", "News_2", "5", nginx->Url("dated2.html")},
                              {" ", "Source name", "3", nginx->Url("dated3.html")}}));
  const std::vector<std::string> trace = Lines(wizard->meUrlScanTrace);
  // The head of the trace: the address, the fetch, then the counts 7 found, 2 ignored and 5 to
  // check.
  const std::vector<std::string> head{Line(58),      "\"" + base + "\"", Line(52, "0"), Line(49),
                                      Line(55, "7"), Line(56, "2"),      Line(57, "5"), Line(50)};
  ASSERT_GT(trace.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + head.size()), head);
  EXPECT_EQ(trace[head.size()], Line(60, " [1/5] : \"" + nginx->Url("dated.html") + "\""));
  EXPECT_NE(std::find(trace.begin(), trace.end(),
                      Line(54, " [5/5] : \"" + nginx->Url("missing.html") + "\"")),
            trace.end());
  // Of the five checks, three end with text 63 and one with text 61.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), Line(63)), 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), Line(61)), 1);
  EXPECT_EQ(trace.back(), Line(68));

  // The end of the scan, then the acknowledgement.
  EXPECT_FALSE(wizard->btnUrlScanAbort->Visible());
  // When the scan ends, Connect stays disabled and OK is shown but disabled until the result is
  // acknowledged.
  EXPECT_FALSE(wizard->btnUrlScanConnect->Enabled());
  EXPECT_TRUE(wizard->btnUrlScanAck->Visible());
  EXPECT_TRUE(wizard->btnUrlScanOk->Visible());
  EXPECT_FALSE(wizard->btnUrlScanOk->Enabled());
  wizard->btnUrlScanAckClick(nullptr);
  EXPECT_FALSE(wizard->meUrlScanTrace->Visible());
  EXPECT_TRUE(wizard->btnUrlScanConnect->Enabled());
  EXPECT_TRUE(wizard->btnUrlScanOk->Enabled());
  EXPECT_TRUE(wizard->btnUrlScanCancel->Visible());
}

// The names a scan gives its candidates: the link's text, or "Source name"
// without one, numbered with the smallest number free among the scan's names
// (compared without case) and the registered sources' (compared exactly).
// Registered here besides "News_1": "Known", "Known_1" and "Exact".
TEST_F(WizardScanTest, CandidatesAreNamedByTheirTextWithTheSmallestFreeNumber) {
  // These three sources join News_1, so names can collide with registered ones as well as with
  // earlier candidates.
  AddSource("Known", nginx->Url("known.html"));
  AddSource("Known_1", nginx->Url("known1.html"));
  AddSource("Exact", nginx->Url("exact.html"));
  // Worked example: the third "News" finds News taken by a candidate, News_1 by a source and
  // News_2 by a candidate, so it becomes News_3.
  const std::vector<std::pair<std::string, std::string>> links = {
      {"News", "News"},
      {"News", "News_2"}, // News_1 is registered
      {"News", "News_3"},
      {"news", "news_1"}, // taken by a candidate without case, not by a source
      {"News_3", "News_3_1"},
      {"news_2", "news_2_1"},
      {"Read_1", "Read_1"},
      {"Read", "Read"},
      {"Read", "Read_2"},
      {"read_2", "read_2_1"},
      {"Known", "Known_2"},
      {"Exact", "Exact_1"},
      {"exact", "exact"}, // registered names are compared exactly
      {"", "Source name"},
      {"", "Source name_1"},
      {"Source name", "Source name_2"},
      {"   ", "Source name_3"}, // blank text: numbered from the default name
      {"", "Source name_4"},
  };
  // Each link has its own query, so each is a separate candidate, while all of them serve the
  // dated page and have news.
  std::string page = "<html><body>\n";
  std::vector<std::string> expected;
  for (size_t i = 0; i < links.size(); ++i) {
    page += "<a href=\"dated.html?link=" + std::to_string(i) + "\">" + links[i].first + "</a>\n";
    expected.push_back(links[i].second);
  }
  site.Write("names.html", page + "</body></html>\n");
  Scan(nginx->Url("names.html"));
  std::vector<std::string> names;
  for (const std::vector<std::string>& row : Candidates())
    names.push_back(row[1]);
  EXPECT_EQ(names, expected);
}

TEST_F(WizardScanTest, APageWithoutUsableLinksEndsWithNothingToCheck) {
  const std::string base = nginx->Url("useless.html");
  Scan(base);
  const std::vector<std::string> trace = Lines(wizard->meUrlScanTrace);
  EXPECT_EQ(trace, (std::vector<std::string>{Line(58), "\"" + base + "\"", Line(52, "0"), Line(49),
                                             Line(55, "1"), Line(56, "1"), Line(57, "0"), Line(62),
                                             Line(68)}));
  wizard->btnUrlScanAckClick(nullptr);
  EXPECT_FALSE(wizard->btnUrlScanCancel->Visible());
}

// A page names an address in its Windows-1252 letters or in its encoded
// bytes: both are the one page the request asks for, so a source registered
// in one spelling and a candidate met in the other are the same address.
TEST_F(WizardScanTest, AnAddressIsKnownInEitherSpelling) {
  // The file name on disk is in encoded bytes, while the source registered below names the same
  // page in single-byte letters.
  site.Write("\xC3\xA9t\xC3\xA9.html", DatedTablePage("Summer", 4));
  site.Write("hiver.html", DatedTablePage("Winter", 4));
  AddSource("Summer", nginx->Url("\xE9t\xE9.html"));
  AddSource("Winter", nginx->Url("hiver.html?a=%C3%A9"));
  site.Write("spellings.html", "<html><body>\n"
                               "<a href=\"%C3%A9t%C3%A9.html\">Summer again</a>\n"
                               "<a href=\"hiver.html?a=\xE9\">Winter again</a>\n"
                               "<a href=\"dated.html\">Harbour</a>\n"
                               "<a href=\"dated%20.html\">Harbour spaced</a>\n"
                               "<a href=\"dated .html\">Harbour spaced again</a>\n"
                               "<a href=\"spellings.html\">Here</a>\n"
                               "</body></html>\n");
  const std::string base = nginx->Url("spellings.html");
  Scan(base);
  // Five links are found and three are ignored. The three include the two pages registered in
  // their other spelling, which are taken.
  ExpectLinkCounts(base, 5, 3);
}

// Links compare in one normal form, resolve as a browser resolves them, and
// only http links are fetched: a fragment, a spelling of the scheme, host or
// escapes makes no second candidate, a protocol-relative or "./" link names
// the page it names in a browser, and mailto:, tel: and data: are no pages.
TEST_F(WizardScanTest, LinksCompareInOneFormAndOnlyPagesAreFetched) {
  site.Write("\xC3\xA9t\xC3\xA9.html", DatedTablePage("Summer", 4));
  AddSource("Summer", nginx->Url("%C3%A9t%C3%A9.html"));
  // With the server's authority written out, links can name the same pages absolutely,
  // protocol-relative or with the scheme in capitals.
  const std::string authority = "127.0.0.1:" + std::to_string(nginx->Port()) + "/";
  const std::pair<std::string, std::string> links[] = {
      {"dated.html", "Harbour"},
      {"dated.html#top", "Harbour again"},
      {"mailto:news@example.com", "Write"},
      {"tel:+1-555-0100", "Call"},
      {"data:text/html,dated.html", "Data"},
      {"//" + authority + "dated2.html", "Bridge"},
      {"HTTP://" + authority + "dated2.html", "Bridge again"},
      {"./dated3.html", "School"},
      {"dated3.html#x", "School again"},
      {"#top", "Top"},
      {"?", "Here"},
      {"%c3%a9t%c3%a9.html", "Summer again"},
  };
  std::string page = "<html><body>\n";
  for (const auto& [href, text] : links)
    page += "<a href=\"" + href + "\">" + text + "</a>\n";
  site.Write("forms.html", page + "</body></html>\n");
  const std::string base = nginx->Url("forms.html");
  Scan(base);
  // Twelve links give seven found and four ignored, and the three pages with news are the only
  // candidates.
  ExpectLinkCounts(base, 7, 4);
  EXPECT_EQ(Candidates(), (std::vector<std::vector<std::string>>{
                              {" ", "Harbour", "8", nginx->Url("dated.html")},
                              {" ", "Bridge", "5", nginx->Url("dated2.html")},
                              {" ", "School", "3", nginx->Url("dated3.html")}}));
}

// The links of the scanned page are resolved against the address that was
// fetched, even when the edit box was changed while the page was on its way.
TEST_F(WizardScanTest, LinksAreResolvedAgainstTheFetchedPage) {
  site.Write("sub/links.html", "<html><body><a href=\"only.html\">Only here</a>\n"
                               "<a href=\"links.html\">Itself</a></body></html>\n");
  site.Write("sub/only.html", DatedTablePage("Ferry", 6));
  const std::string base = nginx->Url("sub/links.html");
  // The edit box is changed right after connecting, once to another page and once to text that is
  // no address.
  for (const std::string& changed : {nginx->Url("index.html"), std::string("not an address")}) {
    SCOPED_TRACE(changed);
    wizard->ibtnImportClick(nullptr);
    wizard->edtUrlToScan->SetText(base);
    wizard->btnUrlScanConnectClick(nullptr);
    wizard->edtUrlToScan->SetText(changed);
    ASSERT_TRUE(Serve(wizard));
    // Links are resolved against sub/links.html, so only.html is found in sub/. The link to the
    // page itself is not counted.
    ExpectLinkCounts(base, 1, 0);
    EXPECT_EQ(Candidates(), (std::vector<std::vector<std::string>>{
                                {" ", "Only here", "6", nginx->Url("sub/only.html")}}));
    wizard->btnUrlScanAckClick(nullptr);
  }
}

// A second scan replaces the first scan's candidates. A tick set on the first grid must not make
// OK add anything.
TEST_F(WizardScanTest, ASecondScanForgetsTheCandidatesOfTheFirst) {
  Scan(nginx->Url("index.html"));
  wizard->btnUrlScanAckClick(nullptr);
  wizard->sgUrlToAdd->SetCells(0, 1, "X");
  Scan(nginx->Url("useless.html"));
  EXPECT_FALSE(wizard->sgUrlToAdd->Visible());
  wizard->btnUrlScanAckClick(nullptr);
  wizard->btnUrlScanOkClick(nullptr);
  // Only the fixture's News_1 remains.
  EXPECT_EQ(host.Sources.GetSourceCount(), 1);
  EXPECT_TRUE(wizard->pnlDEF->Visible());
}

TEST_F(WizardScanTest, TickedCandidatesBecomeSourcesAtTheEnd) {
  // The history slider's value becomes the historyLength of every source added from the scan.
  wizard->sliderHistoLength->SetValue(20);
  Scan(nginx->Url("index.html"));
  wizard->btnUrlScanAckClick(nullptr);
  // Rows 1 and 3 are ticked, News and the default-named candidate, while row 2 is skipped.
  wizard->sgUrlToAdd->SetCells(0, 1, "X");
  wizard->sgUrlToAdd->SetCells(0, 3, "X");
  wizard->btnUrlScanOkClick(nullptr);
  ASSERT_EQ(host.Sources.GetSourceCount(), 3);
  const NewsSource* first = host.Sources.GetSource(1);
  const NewsSource* second = host.Sources.GetSource(2);
  EXPECT_EQ(first->name, "News");
  EXPECT_EQ(first->GetUrl(), nginx->Url("dated.html"));
  EXPECT_EQ(second->name, "Source name");
  EXPECT_EQ(second->GetUrl(), nginx->Url("dated3.html"));
  for (const NewsSource* added : {first, second}) {
    EXPECT_TRUE(added->enabled);
    EXPECT_TRUE(added->newsExtraction);
    EXPECT_FALSE(added->noveltyDetection);
    EXPECT_FALSE(added->keepChangeTrack);
    EXPECT_FALSE(added->ignoreHtmlTags);
    EXPECT_FALSE(added->ignoreDates);
    EXPECT_FALSE(added->ignoreBigHexaNumbers);
    EXPECT_EQ(added->historyLength, 20);
  }
  // Four rows are the header plus News_1 and the two added sources.
  EXPECT_EQ(wizard->sgSources->RowCount(), 4);
  EXPECT_FALSE(wizard->sgUrlToAdd->Visible());
  EXPECT_TRUE(wizard->pnlDEF->Visible());
}

TEST_F(WizardScanTest, AConflictAddsNoneAndKeepsTheScanPageOnTheRow) {
  struct TCase {
    const char* Description;
    const char* Row2Name; // the second candidate's name, edited
    const char* Text;
    const char* Caption;
    int SelectedRow;
  };
  // In each case the second candidate's edited name conflicts. Nothing is added, the import panel
  // stays, and the name cell of row 2 is selected for correction.
  const TCase cases[] = {
      {"a registered name", "News_1", "Name : 'News_1' already used ...", "Source name error", 2},
      {"a name twice in the batch", "News", "Name : 'News' already used ...", "Source name error",
       2},
      {"an empty name", " \r\n ", "Empty name", "Source name error", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Description);
    Scan(nginx->Url("index.html"));
    wizard->btnUrlScanAckClick(nullptr);
    RecordedBoxes().clear();
    wizard->sgUrlToAdd->SetCells(0, 1, "X");
    wizard->sgUrlToAdd->SetCells(0, 2, "X");
    wizard->sgUrlToAdd->SetCells(1, 2, c.Row2Name);
    wizard->btnUrlScanOkClick(nullptr);
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].Text, c.Text);
    EXPECT_EQ(RecordedBoxes()[0].Caption, c.Caption);
    EXPECT_EQ(host.Sources.GetSourceCount(), 1);
    EXPECT_TRUE(wizard->pnlIMP->Visible());
    EXPECT_EQ(wizard->sgUrlToAdd->Row(), c.SelectedRow);
    EXPECT_EQ(wizard->sgUrlToAdd->Col(), 1);
  }
}

TEST_F(WizardScanTest, ANameEditedOnSeveralLinesBecomesOneLine) {
  Scan(nginx->Url("index.html"));
  wizard->btnUrlScanAckClick(nullptr);
  wizard->sgUrlToAdd->SetCells(0, 1, "X");
  // The ends are trimmed, and the line break's two characters become two spaces between the words.
  wizard->sgUrlToAdd->SetCells(1, 1, " Harbour\r\nnews ");
  wizard->btnUrlScanOkClick(nullptr);
  ASSERT_EQ(host.Sources.GetSourceCount(), 2);
  EXPECT_EQ(host.Sources.GetSource(1)->name, "Harbour  news");
}

TEST_F(WizardScanTest, AUrlRegisteredMeanwhileStopsTheAddition) {
  Scan(nginx->Url("index.html"));
  wizard->btnUrlScanAckClick(nullptr);
  // dated3's address is registered after the scan but before OK, so the address check at OK has to
  // catch it.
  AddSource("Harbour", nginx->Url("dated3.html"));
  wizard->sgUrlToAdd->SetCells(0, 1, "X");
  wizard->sgUrlToAdd->SetCells(0, 3, "X");
  RecordedBoxes().clear();
  wizard->btnUrlScanOkClick(nullptr);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Url : '" + nginx->Url("dated3.html") + "' already used ...");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Url error");
  // The count is News_1 plus the source just registered: neither ticked candidate was added.
  EXPECT_EQ(host.Sources.GetSourceCount(), 2);
}

// The first reply is held for 400 ms, and the test is aborted while it waits. The second server
// holds its reply for 1000 ms, so the first reply lands during the second test and must not appear
// in its trace.
TEST_F(WizardScanTest, AnAbortedTestNeverReportsIntoTheNextOne) {
  TScriptedServer slow;
  slow.Add(
      {.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + DatedTablePage("Late", 6),
       .DelayMs = 400});
  TestUrl(slow.Url("late.html"));
  // The abort waits for the connection, so it happens while the request is under way.
  ASSERT_TRUE(slow.WaitForConnections(1));
  wizard->btnAbortTestClick(nullptr);
  EXPECT_EQ(wizard->Mode(), TfrmWizard::wmIdle);
  EXPECT_FALSE(wizard->meUrlTrace->Visible());
  EXPECT_TRUE(wizard->btnTestUrl->Enabled());

  TScriptedServer slower;
  slower.Add({.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + kPlainPage,
              .DelayMs = 1000});
  const std::string url = slower.Url("plain.html");
  TestUrl(url);
  // Serving for at least 1500 ms outlasts both delays.
  ASSERT_TRUE(Serve(wizard, 1500));
  // Only the plain page's lines appear; the late page's six news would show in text 53 otherwise.
  EXPECT_EQ(Lines(wizard->meUrlTrace),
            (std::vector<std::string>{Line(58), "\"" + url + "\"", Line(52, "0"), Line(51),
                                      Line(53, "0"), Line(69)}));
}

TEST_F(WizardScanTest, AnAbortedScanNeverReportsIntoTheNextOne) {
  TScriptedServer slow;
  slow.Add(
      {.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + kIndexPage, .DelayMs = 400});
  wizard->ibtnImportClick(nullptr);
  wizard->edtUrlToScan->SetText(slow.Url("index.html"));
  wizard->btnUrlScanConnectClick(nullptr);
  ASSERT_TRUE(slow.WaitForConnections(1));
  wizard->btnUrlScanAbortClick(nullptr);
  EXPECT_EQ(wizard->Mode(), TfrmWizard::wmIdle);
  const std::vector<std::string> aborted = Lines(wizard->meUrlScanTrace);
  // Four lines: the two naming the address, then text 59 and text 68.
  ASSERT_EQ(aborted.size(), 4u);
  EXPECT_EQ(aborted[2], Line(59));
  EXPECT_EQ(aborted[3], Line(68));
  EXPECT_TRUE(wizard->btnUrlScanAck->Visible());
  // Idle after the abort: the late completion writes nothing.
  ASSERT_TRUE(Serve(wizard, 800));
  EXPECT_EQ(Lines(wizard->meUrlScanTrace), aborted);

  TScriptedServer slower;
  slower.Add({.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + kPlainPage,
              .DelayMs = 1000});
  TScriptedServer first;
  first.Add(
      {.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + kIndexPage, .DelayMs = 400});
  // A scan of an index with links is started and aborted. A scan of a linkless page follows at
  // once, while the first reply is still on its way.
  wizard->edtUrlToScan->SetText(first.Url("index.html"));
  wizard->btnUrlScanAckClick(nullptr);
  wizard->btnUrlScanConnectClick(nullptr);
  ASSERT_TRUE(first.WaitForConnections(1));
  wizard->btnUrlScanAbortClick(nullptr);
  const std::string base = slower.Url("index.html");
  wizard->edtUrlToScan->SetText(base);
  wizard->btnUrlScanAckClick(nullptr);
  wizard->btnUrlScanConnectClick(nullptr);
  // The second scan's page has no links: only its own lines appear.
  ASSERT_TRUE(Serve(wizard, 1500));
  const std::vector<std::string> trace = Lines(wizard->meUrlScanTrace);
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[1], "\"" + base + "\"");
  // Text 49 appears once, so only the last scan's page was read. The aborted index with its links
  // would add another.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), Line(49)), 1);
  EXPECT_EQ(trace[trace.size() - 2], Line(62));
  EXPECT_FALSE(wizard->sgUrlToAdd->Visible());
}

TEST_F(WizardScanTest, AnExhaustedPoolShowsInTheTraceAndGoesBackToIdle) {
  // Transactions are acquired until none is left, draining the pool.
  std::vector<CHTTPTransaction*> held;
  for (CHTTPTransaction* t = AcquireTransaction(); t != nullptr; t = AcquireTransaction())
    held.push_back(t);
  ASSERT_EQ(held.size(), static_cast<size_t>(TransactionPoolSize));
  const std::string url = nginx->Url("dated.html");
  // With the pool empty, the test fails at once without fetching: the wizard stays idle and the
  // trace ends with text 61.
  TestUrl(url);
  EXPECT_EQ(wizard->Mode(), TfrmWizard::wmIdle);
  EXPECT_EQ(Lines(wizard->meUrlTrace),
            (std::vector<std::string>{Line(58), "\"" + url + "\"", Line(61)}));
  EXPECT_TRUE(wizard->btnTestFinished->Visible());
  EXPECT_FALSE(wizard->btnAbortTest->Visible());

  wizard->ibtnImportClick(nullptr);
  wizard->edtUrlToScan->SetText(url);
  wizard->btnUrlScanConnectClick(nullptr);
  EXPECT_EQ(wizard->Mode(), TfrmWizard::wmIdle);
  EXPECT_EQ(Lines(wizard->meUrlScanTrace),
            (std::vector<std::string>{Line(58), "\"" + url + "\"", Line(61), Line(68)}));
  EXPECT_TRUE(wizard->btnUrlScanAck->Visible());
  // The held transactions are deleted at the end of the test.
  for (CHTTPTransaction* t : held)
    delete t;
}

// A page the memory left cannot hold, whether the URL test, the scan or one
// of the scan's checks fetched it, fails as a failed request does: the trace
// says why in the program's language, the wizard is idle again with its
// buttons as after any failed test, and a scan goes on with its next link.
// The worker hands the page over whole; the memory runs short as the wizard
// takes it in.
TEST_F(WizardScanTest, APageTooLargeForTheMemoryLeftFailsAsARequestDoes) {
  // The case needs an allocation failure that throws. Without that, the test is skipped.
  if (!FailedAllocationsThrow)
    GTEST_SKIP() << "a sanitizer's allocator ends the process when the memory runs out";
  // Far below the page, far above what the rest of the hand-over asks for
  // (the next check's thread among it).
  constexpr size_t Headroom = 16u << 20;
  const std::string english = "Error, out of memory: the page is too large for the memory left.";
  const std::string french = "Erreur, m\351moire insuffisante : la page est trop grande pour la "
                             "m\351moire restante.";
  enum TKind { UrlTest, Scan, Check };
  struct TCase {
    const char* Name;
    TKind Kind;
    int32_t Language;
    std::string Reason;
  };
  const TCase cases[] = {
      {"URL test", UrlTest, 0, english},
      {"scan", Scan, 1000, french},
      {"check of a scanned link", Check, 0, english},
  };
  const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  const std::string dated = nginx->Url("dated.html");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    host.Settings.SetLanguage(c.Language);
    TScriptedServer server;
    // For a check, the first reply is an index linking the huge page, then the fixture's dated
    // page.
    if (c.Kind == Check)
      server.Add({.Bytes = ok + "<html><body><a href=\"huge.html\">Huge</a>\n<a href=\"" + dated +
                           "\">Harbour</a></body></html>\n"});
    // The page waits until the test watches for its hand-over.
    std::atomic<bool> askedFor{false};
    std::atomic<bool> go{false};
    // The huge reply carries 24 MiB of space filling, more than the 16 MiB headroom the memory
    // will be held to.
    server.Add({.Bytes = ok + DatedTablePage("Huge", 8),
                .FillLength = 24u << 20,
                .FillByte = ' ',
                .BeforeReply = [&] {
                  askedFor = true;
                  PollUntil([&] { return go.load(); });
                }});
    const std::string huge = server.Url("huge.html");
    const std::string first = c.Kind == Check ? server.Url("index.html") : huge;
    TMemo* memo = c.Kind == UrlTest ? wizard->meUrlTrace : wizard->meUrlScanTrace;
    if (c.Kind == UrlTest) {
      TestUrl(first);
    } else {
      wizard->ibtnImportClick(nullptr);
      wizard->edtUrlToScan->SetText(first);
      wizard->btnUrlScanConnectClick(nullptr);
    }
    // The test waits here until the server holds the request.
    ASSERT_TRUE(ServeUntil([&] { return askedFor.load(); })) << "the page was never asked for";
    std::optional<TMemoryLimit> limit;
    {
      // The watch is created before go is set, so it cannot miss the hand-over. The limit is only
      // prepared inside its scope.
      const THandOverWatch handOver;
      go = true;
      ASSERT_TRUE(handOver.Wait()) << "the page was never handed over";
      limit.emplace(Headroom);
    }
    // The limit is applied only after the hand-over, so the worker reads the page whole and only
    // the wizard's taking it in runs short.
    ASSERT_TRUE(limit->Set()) << "the memory could not be limited";
    const int before = memo->Lines()->Count();
    // A new trace line shows the wizard has dealt with the page.
    const bool handled = ServeUntil([&] { return memo->Lines()->Count() > before; });
    // The limit is lifted before any assertion, so the checks and the cases after it have memory
    // again.
    limit.reset();
    ASSERT_TRUE(handled) << "the hand-over never ended";
    ASSERT_TRUE(Serve(wizard)) << "the wizard never went back to idle";
    const std::vector<std::string> trace = Lines(memo);
    switch (c.Kind) {
    case UrlTest:
      EXPECT_EQ(trace, (std::vector<std::string>{Line(58), "\"" + huge + "\"", c.Reason}));
      EXPECT_FALSE(wizard->btnAbortTest->Visible());
      EXPECT_TRUE(wizard->btnTestFinished->Visible());
      wizard->btnTestFinishedClick(nullptr);
      EXPECT_TRUE(wizard->btnTestUrl->Enabled());
      EXPECT_TRUE(wizard->btnSourceAccept->Enabled());
      EXPECT_TRUE(wizard->btnSourceCancel->Enabled());
      // The next test takes its page as any does.
      ExpectTestTrace(dated, {Line(52, "0"), Line(51), Line(53, "8")});
      break;
    case Scan:
      EXPECT_EQ(trace,
                (std::vector<std::string>{Line(58), "\"" + huge + "\"", c.Reason, Line(68)}));
      EXPECT_FALSE(wizard->btnUrlScanAbort->Visible());
      EXPECT_TRUE(wizard->btnUrlScanAck->Visible());
      EXPECT_EQ(Candidates(), std::vector<std::vector<std::string>>{});
      break;
    case Check: {
      // The huge page is check 1/2 and fails with the reason, then the scan goes on to check 2/2.
      const std::vector<std::string> step{Line(60, " [1/2] : \"" + huge + "\""), c.Reason,
                                          Line(54, " [2/2] : \"" + dated + "\"")};
      EXPECT_NE(std::search(trace.begin(), trace.end(), step.begin(), step.end()), trace.end())
          << testing::PrintToString(trace);
      EXPECT_EQ(trace.back(), Line(68));
      EXPECT_EQ(Candidates(),
                (std::vector<std::vector<std::string>>{{" ", "Harbour", "8", dated}}));
      break;
    }
    }
    // Scans end waiting for acknowledgement, so it is given here before the next case.
    if (c.Kind != UrlTest)
      wizard->btnUrlScanAckClick(nullptr);
  }
  // English is set back for the tests that follow.
  host.Settings.SetLanguage(0);
}

TEST_F(WizardScanTest, TheProxyOfTheOptionsCarriesTheTest) {
  TTinyproxyServer proxy;
  // The proxy configuration is created before the options are confirmed and deleted after the
  // test, as in the proxy script test.
  CreateProxyConfig();
  wizard->ibtnOptionsClick(nullptr);
  wizard->cbxEnableProxy->SetChecked(true);
  wizard->cbxEnableProxyClick(nullptr);
  wizard->edtProxyHost->SetText("127.0.0.1");
  wizard->edtProxyPort->SetText(std::to_string(proxy.Port()));
  wizard->btnOptionsOKClick(nullptr);
  const std::string url = nginx->Url("dated2.html");
  TestUrl(url);
  ASSERT_TRUE(Serve(wizard));
  DeleteProxyConfig();
  // The page came through the proxy: text 53 gives dated2's five news, and the proxy's log names
  // the page.
  EXPECT_EQ(Lines(wizard->meUrlTrace).back(), Line(53, "5"));
  EXPECT_NE(proxy.Log().find("dated2.html"), std::string::npos) << proxy.Log();
}

} // namespace

// Enter is pressed four times: to start the scan, while the index is fetched, during verification
// and after the end before acknowledging. Only the first may start anything.
TEST_F(WizardScanTest, EnterStartsAScanOnlyWhenTheWizardIsIdleAndConnectIsEnabled) {
  // Slow replies keep the scan in each of its phases while Enter is pressed.
  TScriptedServer site;
  const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  site.Add({.Bytes = ok + "<html><body><a href=\"seven.html\">Cricket</a>\n"
                          "<a href=\"twelve.html\">Rugby</a></body></html>\n",
            .DelayMs = 300});
  site.Add({.Bytes = ok + DatedTablePage("Cricket", 7), .DelayMs = 300});
  site.Add({.Bytes = ok + DatedTablePage("Rugby", 12), .DelayMs = 300});
  // The key handler is called directly with a carriage return, as the edit box would call it.
  const auto pressEnter = [this] {
    char key = '\r';
    wizard->edtUrlToScanKeyPress(wizard->edtUrlToScan, key);
  };
  wizard->ibtnImportClick(nullptr);
  wizard->edtUrlToScan->SetText(site.Url("index.html"));
  pressEnter();
  ASSERT_EQ(wizard->Mode(), TfrmWizard::wmScan);
  ASSERT_TRUE(site.WaitForConnections(1));
  pressEnter(); // while the index is fetched
  // The test serves until the scan reaches verification, for at most 5 s.
  for (DWORD start = GetTickCount();
       wizard->Mode() != TfrmWizard::wmVerify && GetTickCount() - start < 5000;) {
    Application->ProcessMessages();
    CheckSynchronize(10);
  }
  ASSERT_EQ(wizard->Mode(), TfrmWizard::wmVerify);
  pressEnter(); // while the first candidate is verified
  ASSERT_TRUE(Serve(wizard, 1000));
  pressEnter(); // after the end, before the acknowledgement
  ASSERT_TRUE(Serve(wizard, 1000));

  // Three connections are the index and its two links. The later presses of Enter fetched nothing.
  EXPECT_EQ(site.Connections(), 3);
  EXPECT_EQ(site.Request(0).rfind("GET /index.html ", 0), 0u);
  EXPECT_EQ(Candidates(),
            (std::vector<std::vector<std::string>>{{" ", "Cricket", "7", site.Url("seven.html")},
                                                   {" ", "Rugby", "12", site.Url("twelve.html")}}));
  EXPECT_EQ(Lines(wizard->meUrlScanTrace).back(), Line(68));
}
