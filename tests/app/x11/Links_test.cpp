// Links and addresses in the running program, as browsers take them: an item
// whose anchor has an empty href opens its page, handed to the browser as the
// requests send it; every way a page writes a link opens what a browser
// opens; the wizard's page scan knows a registered source in its encoded
// spelling and asks for each linked page once, at a browser's address; a
// redirect to "//host:port/path" is asked of that host.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/ScriptedServer.h"

#include "platform/net/Url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace program_process;

// The spots clicked: the first row of the main window's grid, the main
// window's properties button, the wizard's import button.
constexpr int kFirstRowX = 170, kFirstRowY = 55, kRowStep = 16;
constexpr int kPropertiesX = 518, kPropertiesY = 15;
constexpr int kImportX = 446, kImportY = 216;

class Links : public TProgramFolderTest {
protected:
  std::string X(const std::string& command) const {
    return Shell("DISPLAY=" + display + " xdotool " + command + " 2>/dev/null");
  }
  // The program on a desktop of the test's own, whose browser records what
  // it is asked to open; the test's own tools stay on the test's search path.
  std::unique_ptr<TProgram> StartOnOwnDesktop() { return StartOnOwnDesktop(Exe()); }
  std::unique_ptr<TProgram> StartOnOwnDesktop(const fs::path& exe) {
    const std::string testPath = std::getenv("PATH");
    desktop = std::make_unique<TFakeDesktop>();
    desktop->Tool("xdg-open", 0);
    const std::string desktopPath = std::getenv("PATH");
    setenv("PATH", testPath.c_str(), 1);
    return std::make_unique<TProgram>(exe, display, std::vector<std::string>{}, [desktopPath] {
      return setenv("PATH", desktopPath.c_str(), 1) == 0;
    });
  }
  // What the browser was asked to open, waited for; nullopt when nothing was.
  std::optional<TFakeDesktop::Args> AwaitOpened() const {
    // The launcher runs on a thread of its own, and a busy machine may be slow
    // to start the browser.
    WaitUntil([&] { return desktop->Recorded("xdg-open").has_value(); });
    return desktop->Recorded("xdg-open");
  }
  // The main window once its grid shows news; 0 when it never does.
  unsigned long MainWithNews(const std::string& photograph) const {
    const unsigned long main = VisibleWindow(display, "Welka Tidor");
    const bool arrived = main != 0 && WaitUntil([&] {
                           return GridColours(PhotographWindow(display, main, photograph)) > 3;
                         });
    return arrived ? main : 0;
  }
  // What the browser was asked to open by a double click on a row of the grid.
  std::optional<TFakeDesktop::Args> OpenRow(unsigned long main, int row) const {
    fs::remove(desktop->dir.File("records/xdg-open"));
    X("mousemove --window " + std::to_string(main) + " " + std::to_string(kFirstRowX) + " " +
      std::to_string(kFirstRowY + row * kRowStep) + " click --repeat 2 --delay 80 1");
    return AwaitOpened();
  }

  // The wizard opened from the main window and its page scan started on
  // url: the wizard's window, 0 when a window did not open.
  unsigned long StartScan(const std::string& url) const {
    const unsigned long main = VisibleWindow(display, "Welka Tidor");
    if (main == 0)
      return 0;
    ClickAt(display, main, kPropertiesX, kPropertiesY);
    const unsigned long wizard = VisibleWindow(display, "Welka Tidor settings");
    if (wizard == 0)
      return 0;
    EXPECT_TRUE(ClickAndWaitForChange(display, wizard, kImportX, kImportY));
    X("key ctrl+a");
    X("type --delay 30 '" + url + "'");
    X("key Return");
    return wizard;
  }

  std::unique_ptr<TFakeDesktop> desktop;
};

// The page's first and last items link with an empty href, so the first row
// is one of them whichever way the grid sorts; the page's address holds
// letters outside ASCII, which the browser gets as the requests send them.
TEST_F(Links, AnEmptyLinkOpensThePageAsTheRequestsSendIt) {
  TTempDir pages;
  pages.Write("dir/\xC3\xA9t\xC3\xA9.html",
              ReadFileBytes(WT_SOURCE_DIR "/tests/data/text/links.html"));
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  TNginxServer nginx(options);
  folder.Write("welkatidor.NSC", SourcesFile({{"Links", nginx.Url("dir/\xE9t\xE9.html")}}));
  WriteFirstRunSettings(folder, "[Main.Window]\nLeft=20\nTop=20\n");

  const std::unique_ptr<TProgram> program = StartOnOwnDesktop();
  const unsigned long main = MainWithNews("links-items-arrived.png");
  ASSERT_NE(main, 0u) << "the news never arrived\n" << ReadFileBytes(folder.File("program.log"));
  const auto opened = OpenRow(main, 0);
  PhotographWindow(display, main, "links-item-opened.png");
  ASSERT_TRUE(opened) << "the browser was never asked to open anything";
  EXPECT_EQ(*opened, (TFakeDesktop::Args{nginx.Url("dir/%C3%A9t%C3%A9.html")}));
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(Patience), 0);
}

// A source typed without "http://", as a user types an address: its items
// arrive, and "goto source homepage" of the first row's menu hands the
// browser the address that was fetched.
TEST_F(Links, TheHomePageOfASourceTypedWithoutItsSchemeOpens) {
  TTempDir pages;
  pages.Write("news/index.html", DatedTablePage("harbour", 6));
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  TNginxServer nginx(options);
  const std::string typed = "127.0.0.1:" + std::to_string(nginx.Port()) + "/news/index.html";
  folder.Write("welkatidor.NSC", SourcesFile({{"Typed", typed}}));
  WriteFirstRunSettings(folder, "[Main.Window]\nLeft=20\nTop=20\n");

  const std::unique_ptr<TProgram> program = StartOnOwnDesktop();
  const unsigned long main = MainWithNews("links-typed-items.png");
  ASSERT_NE(main, 0u) << "the news never arrived\n" << ReadFileBytes(folder.File("program.log"));
  // The item menu is a window of its own, the one that shows after the click.
  const auto shown = [&] {
    std::istringstream ids(X("search --onlyvisible --name ''"));
    return std::set<std::string>(std::istream_iterator<std::string>(ids), {});
  };
  const std::set<std::string> before = shown();
  X("mousemove --window " + std::to_string(main) + " " + std::to_string(kFirstRowX) + " " +
    std::to_string(kFirstRowY) + " click 3");
  unsigned long menu = 0;
  WaitUntil([&] {
    for (const std::string& id : shown())
      if (before.count(id) == 0)
        menu = std::stoul(id);
    return menu != 0;
  });
  ASSERT_NE(menu, 0u) << "the item menu never showed";
  PhotographPainted(display, menu, "links-item-menu.png");
  // Its first entry, "goto source homepage".
  X("mousemove --window " + std::to_string(menu) + " 40 11 click 1");
  const auto opened = AwaitOpened();
  ASSERT_TRUE(opened) << "the browser was never asked to open anything";
  EXPECT_EQ(*opened, (TFakeDesktop::Args{"http://" + typed}));
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(Patience), 0);
}

// The program in a folder whose name holds '#' and '%': F1 hands the browser
// a link that names the help page in that very folder.
TEST_F(Links, HelpOpensThePageOfAFolderWithHashAndPercent) {
  const std::string name = "a#b%41 c";
  const fs::path odd = folder.File(name);
  fs::create_directory(odd);
  PlaceProgram(odd);
  folder.Write(name + "/welkatidor.INI", ReadFileBytes(WT_SOURCE_DIR "/resources/firstrun.INI") +
                                             "[Main.Window]\nLeft=20\nTop=20\n");

  const std::unique_ptr<TProgram> program = StartOnOwnDesktop(odd / "welkatidor");
  const unsigned long main = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(main, 0u) << ReadFileBytes((odd / "program.log").string());
  PhotographPainted(display, main, "links-help-folder.png");
  X("key F1");
  const auto opened = AwaitOpened();
  ASSERT_TRUE(opened) << "the browser was never asked to open anything";
  ASSERT_EQ(opened->size(), 1u);
  AnsiString page;
  ASSERT_TRUE(FileUrlPath(opened->front(), page)) << opened->front();
  EXPECT_EQ(page, (odd / "help/en/tidor/support/version1.020b/help.htm").string());
  EXPECT_TRUE(fs::exists(page.c_str())) << page;
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(Patience), 0);
}

// A registered source, disabled so that only the scan asks for pages, and a
// page that links to it in its encoded spelling before a page that is new:
// the scan asks for the new one alone.
TEST_F(Links, ThePageScanKnowsASourceInItsEncodedSpelling) {
  TScriptedServer site;
  const std::string index = "HTTP/1.0 200 OK\r\n\r\n<html><body>\n"
                            "<a href=\"news/%C3%A9t%C3%A9.html\">Summer</a>\n"
                            "<a href=\"news/hiver.html\">Winter</a>\n"
                            "</body></html>\n";
  site.Add({.Bytes = index});
  for (int i = 0; i < 3; ++i)
    site.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("season", 4)});
  folder.Write("welkatidor.NSC",
               "Source definition version 1.020b\r\n1.020b\r\n\r\n\r\n----\r\n" +
                   site.Url("news/\xE9t\xE9.html") +
                   "\r\nSummer\r\n\r\nfalse\r\ntrue\r\nfalse\r\nfalse\r\nfalse\r\nfalse\r\nfalse"
                   "\r\n3\r\n0\r\n");
  WriteFirstRunSettings(folder, "");

  TProgram program(Exe(), display);
  const unsigned long wizard = StartScan(site.Url("index.html"));
  ASSERT_NE(wizard, 0u) << ReadFileBytes(folder.File("program.log"));
  EXPECT_TRUE(WaitUntil([&] { return site.HasRequestLine("GET /news/hiver.html HTTP/1.0"); }))
      << "the scan never asked for the new page";
  EXPECT_TRUE(WaitUntilSettled(display, wizard));
  PhotographWindow(display, wizard, "links-scan-finished.png");
  const std::vector<std::string> lines = site.RequestLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"GET /index.html HTTP/1.0",
                                             "GET /news/hiver.html HTTP/1.0"}));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
}

// A UTF-8 page's items, one for each way a page writes a link that is not
// plain: letters outside ASCII, single quotes around a value with a blank, a
// "./" path, a protocol-relative address, a query on an address without a
// path and a query with its '&' written as "&amp;". Each row opened hands the
// browser the address a browser would open, every byte outside ASCII encoded.
TEST_F(Links, EveryItemOpensTheAddressABrowserWouldOpen) {
  TTempDir pages;
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  TNginxServer nginx(options);
  const std::string host = "127.0.0.1:" + std::to_string(nginx.Port());
  const struct {
    std::string Anchor;
    std::string Opened;
  } items[] = {
      {"href=\"/news/\xC3\xA9t\xC3\xA9.html\"", nginx.Url("news/%C3%A9t%C3%A9.html")},
      {"href = 'single page.html'", nginx.Url("news/single%20page.html")},
      {"href=\"./dot.html\"", nginx.Url("news/dot.html")},
      {"href=\"//" + host + "/cdn/proto.html\"", nginx.Url("cdn/proto.html")},
      {"href=\"http://" + host + "?q=\xC3\xA9 b\"", nginx.Url("?q=%C3%A9%20b")},
      {"href=\"list.php?a=1&amp;b=2\"", nginx.Url("news/list.php?a=1&b=2")},
  };
  std::string rows;
  for (size_t i = 0; i < std::size(items); ++i)
    rows += "<tr><td>0" + std::to_string(i + 1) + "/03/2024</td><td><a " + items[i].Anchor +
            ">Harbour council approves plan " + std::to_string(i + 1) + "</a></td></tr>\n";
  pages.Write("news/index.html", "<html><head><meta charset=\"utf-8\"><title>News</title></head>"
                                 "<body><h1>News</h1><table>\n" +
                                     rows + "</table></body></html>\n");
  folder.Write("welkatidor.NSC", SourcesFile({{"Links", nginx.Url("news/index.html")}}));
  WriteFirstRunSettings(folder, "[Main.Window]\nLeft=20\nTop=20\n");

  const std::unique_ptr<TProgram> program = StartOnOwnDesktop();
  const unsigned long main = MainWithNews("links-every-item.png");
  ASSERT_NE(main, 0u) << "the news never arrived\n" << ReadFileBytes(folder.File("program.log"));
  // Whichever way the grid sorts, its rows are the items.
  std::set<std::string> opened, expected;
  for (int row = 0; row < static_cast<int>(std::size(items)); ++row) {
    const auto args = OpenRow(main, row);
    ASSERT_TRUE(args) << "row " << row << " opened nothing";
    ASSERT_EQ(args->size(), 1u);
    opened.insert(args->front());
    expected.insert(items[row].Opened);
  }
  EXPECT_EQ(opened, expected);
  program->Signal(SIGTERM);
  EXPECT_EQ(program->Wait(Patience), 0);
}

// A page of links as real pages write them, scanned in the wizard: each page
// is asked for once, at the address a browser would ask, and links of other
// schemes are never asked for as pages.
TEST_F(Links, ThePageScanAsksForTheAddressesABrowserWould) {
  TScriptedServer site, other;
  site.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                     "<a href=\"//" +
                     other.HostPort() +
                     "/elsewhere.html\">Elsewhere</a>\n"
                     "<a href=\"./dot.html\">Dot</a>\n"
                     "<a href='single.html'>Single</a>\n"
                     "<a href=\"page3.html\">Third</a>\n"
                     "<a href=\"page3.html#top\">Third again</a>\n"
                     "<a href=\"mailto:a@b.c\">Mail</a>\n"
                     "<a href=\"javascript:void(0)\">Script</a>\n"
                     "<a href=\"tel:+33123456789\">Phone</a>\n"
                     "<a href=\"data:text/html,news\">Data</a>\n"
                     "<a href=\"%C3%A9.html\">Upper</a>\n"
                     "<a href=\"%c3%a9.html\">Lower</a>\n"
                     "<a href=\"list.php?a=1&amp;b=2\">List</a>\n"
                     "<a href=\"\xC3\xA9t\xC3\xA9.html\">Summer</a>\n"
                     "</body></html>\n"});
  site.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("season", 4)});
  other.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("season", 4)});
  WriteFirstRunSettings(folder, "");

  TProgram program(Exe(), display);
  const unsigned long wizard = StartScan(site.Url("dir/index.html"));
  ASSERT_NE(wizard, 0u) << ReadFileBytes(folder.File("program.log"));
  const std::vector<std::string> expected = {
      "GET /dir/index.html HTTP/1.0",        "GET /dir/dot.html HTTP/1.0",
      "GET /dir/single.html HTTP/1.0",       "GET /dir/page3.html HTTP/1.0",
      "GET /dir/%C3%A9.html HTTP/1.0",       "GET /dir/list.php?a=1&b=2 HTTP/1.0",
      "GET /dir/%C3%A9t%C3%A9.html HTTP/1.0"};
  EXPECT_TRUE(WaitUntil([&] { return site.HasRequestLine(expected.back()); }))
      << "the scan never asked for the last page";
  EXPECT_TRUE(WaitUntilSettled(display, wizard));
  PhotographWindow(display, wizard, "links-scan-addresses.png");
  EXPECT_EQ(site.RequestLines(), expected);
  EXPECT_EQ(other.RequestLines(), (std::vector<std::string>{"GET /elsewhere.html HTTP/1.0"}));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
}

// The first server answers with a redirect to "//127.0.0.1:port/page" on the
// other: the page is asked of the other server, and its items are the
// source's news.
TEST_F(Links, AProtocolRelativeRedirectGoesToItsHost) {
  TScriptedServer first, other;
  for (int i = 0; i < 3; ++i) {
    first.Add({.Bytes = "HTTP/1.0 302 Found\r\nLocation: //" + other.HostPort() + "/page\r\n\r\n"});
    other.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("harbour", 6)});
  }
  folder.Write("welkatidor.NSC", SourcesFile({{"Moved", first.Url("moved.html")}}));
  WriteFirstRunSettings(folder, "");

  TProgram program(Exe(), display);
  const unsigned long main = VisibleWindow(display, "Welka Tidor");
  ASSERT_NE(main, 0u) << ReadFileBytes(folder.File("program.log"));
  EXPECT_TRUE(WaitUntil([&] { return other.HasRequestLine("GET /page HTTP/1.0"); }, 60s))
      << "the redirect's host was never asked";
  EXPECT_TRUE(WaitUntil([&] {
    return GridColours(PhotographWindow(display, main, "links-redirected-items.png")) > 3;
  })) << "the redirected page's news never arrived";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
  for (const std::string& line : first.RequestLines())
    EXPECT_EQ(line, "GET /moved.html HTTP/1.0");
  EXPECT_EQ(SavedItemsOf(folder, "Moved"), 6);
}

} // namespace
