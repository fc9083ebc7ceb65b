// newsprobe, run as the tool it is: each subcommand's output against the
// engine it stands for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Htmlhrefextractor.h"
#include "engine/Htmlnoveltydetector.h"
#include "engine/Htmltools.h"
#include "platform/rtl/Codepage.h"
#include "tests/engine/Newsprobe.h"
#include "tests/support/Compress.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TempDir.h"

namespace {

// Single quotes make the shell hand newsprobe a path as one word even when it holds spaces.
std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// The line without its elapsed time, which varies; "" when that field is missing.
std::string WithoutElapsed(const std::string& line) {
  // The line must be one whole object ending in "}\n", as newsprobe prints it. Everything from the
  // elapsed field to the end is cut and one brace put back. For example,
  // `{"status":0,...,"body_md5":"…","elapsed_ms":12}\n` becomes `{"status":0,...,"body_md5":"…"}`.
  // This works only while elapsed_ms is the last field, which it is in every line compared here.
  const size_t at = line.find(",\"elapsed_ms\":");
  if (at == std::string::npos || line.size() < 2 || line.substr(line.size() - 2) != "}\n")
    return "";
  return line.substr(0, at) + "}";
}

// Builds the opening of the JSON line and leaves it unclosed, so Delivered or the proxy field can
// finish it. The message goes in unescaped, so callers pass it escaped exactly as the output shows
// it, as the \\\" in the proxy-script test does.
std::string Outcome(int status, int errorClass, int errorCode, const std::string& message) {
  return "{\"status\":" + std::to_string(status) +
         ",\"error_class\":" + std::to_string(errorClass) +
         ",\"error_code\":" + std::to_string(errorCode) + ",\"error_message\":\"" + message + "\"";
}

// Closes the object begun by Outcome; together the two halves equal what WithoutElapsed keeps of a
// line.
std::string Delivered(size_t headerLength, size_t bodyLength, const std::string& md5) {
  return ",\"header_length\":" + std::to_string(headerLength) +
         ",\"body_length\":" + std::to_string(bodyLength) + ",\"body_md5\":\"" + md5 + "\"}";
}

// The tail every failed fetch is expected to print: both lengths zero and the fixed digest
// newsprobe gives when no body arrived.
const std::string NothingDelivered = Delivered(0, 0, "d41d8cd98f00b204e9800998ecf8427e");

// Every entry of the corpus directory, sorted because directory_iterator gives no order, so
// failures name pages in a stable order.
std::vector<std::filesystem::path> CorpusPages() {
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(WT_CORPUS_DIR))
    pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  return pages;
}

} // namespace

// The scripted server answers successive connections with these responses in the order they were
// added. The cases below must therefore reach it in the same order: two successes (direct, then
// through --proxy), 404, 299, the redirect, the cut body, then the header that never ends.
TEST(NewsprobeFetch, PrintsTheOutcomeOfEachFailureClassAsOneJsonLine) {
  TScriptedServer server;
  const std::string header = "HTTP/1.0 200 OK\r\nContent-Type: text/html";
  server.Add({.Bytes = header + "\r\n\r\nhello"});
  server.Add({.Bytes = header + "\r\n\r\nhello"});
  server.Add({.Bytes = "HTTP/1.0 404 Not Found\r\n\r\ngone"});
  // A status code in the 2xx range that is not one of the known ones.
  server.Add({.Bytes = "HTTP/1.0 299 Odd\r\n\r\n"});
  server.Add({.Bytes = "HTTP/1.0 302 Found\r\nlocation: https://x/\r\n\r\n"});
  // Content-Length promises 100 bytes but only 5 follow, giving "5 of 100 bytes".
  server.Add({.Bytes = header + "\r\nContent-Length: 100\r\n\r\nhello"});
  // There is no blank line after the header, so the response closes before the header ends.
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n"});
  // A port taken from a server destroyed at the end of this block, so nothing listens there and
  // the connect fails.
  int closedPort;
  {
    TScriptedServer gone;
    closedPort = gone.Port();
  }
  // header.size() leaves out the final "\r\n\r\n", so the expected header_length counts the header
  // without its blank line; the body is the 5 bytes of "hello".
  const std::string hello = Delivered(header.size(), 5, "5d41402abc4b2a76b9719d911017c592");
  struct Case {
    std::string args, expected;
  };
  const Case cases[] = {
      {server.Url("a.html"), Outcome(0, 0, 0, "") + hello},
      {"a.example/x --proxy " + server.HostPort(), Outcome(0, 0, 0, "") + hello},
      {server.Url("404"), Outcome(-2, 11, 404, "Not Found") + NothingDelivered},
      {server.Url("299"), Outcome(-2, 10, 299, "Extension Code") + NothingDelivered},
      {server.Url("302"),
       Outcome(-2, 13, 0, "Redirected to another scheme than http: https://x/") + NothingDelivered},
      {server.Url("cut"),
       Outcome(-1, 14, 0, "Error, body cut short: 5 of 100 bytes.") + NothingDelivered},
      {server.Url("open"), Outcome(-1, 12, 0, "Error, header not found.") + NothingDelivered},
      {"''", Outcome(-1, 2, 0, "Error, url empty.") + NothingDelivered},
      {"http://" + std::string(1018, 'a'),
       Outcome(-1, 3, 0, "Error, url too long.") + NothingDelivered},
      {"ftp://127.0.0.1/x", Outcome(-1, 6, 0, "Error, proto parse failed.") + NothingDelivered},
      {"http://", Outcome(-1, 7, 0, "Error, bad host in URL.") + NothingDelivered},
      // A host with no IDNA form (a label may not begin with a combining mark).
      {"'http://\u0301a.example/'",
       Outcome(-1, 7, 0, "Error, bad host in URL.") + NothingDelivered},
      {"http://127.0.0.1:99999/ --timeout 2000",
       Outcome(-1, 8, 0, "Error, bad port in URL.") + NothingDelivered},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/",
       Outcome(-1, 1, 10061, "Error when connect.") + NothingDelivered},
  };
  // newsprobe exits 0 even when the fetch fails; the failure is reported only in the JSON line.
  for (const auto& c : cases) {
    const TProbeRun run = RunNewsprobe("fetch " + c.args);
    EXPECT_EQ(run.ExitCode, 0) << c.args;
    EXPECT_EQ(WithoutElapsed(run.Out), c.expected) << c.args << "\n" << run.Out;
  }
  // Connection 1 is the proxied case. The scheme-less "a.example/x" went to the proxy as an
  // absolute http URL. The first 32 characters run up to the \r of the request line.
  EXPECT_EQ(server.Request(1).substr(0, 32), "GET http://a.example/x HTTP/1.0\r");
}

// nginx serves the corpus pages and, through an alias location, the proxy script written to a temp
// directory.
TEST(NewsprobeFetch, RealPagesAndProxyScripts) {
  TTempDir dir;
  TScriptedServer proxy;
  proxy.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nproxied"});
  // The script sends only via.example to the scripted proxy; every other host is fetched DIRECT.
  dir.Write("proxy.pac", "function FindProxyForURL(url, host) {\n"
                         "  if (host == 'via.example') return 'PROXY " +
                             proxy.HostPort() + "';\n  return 'DIRECT';\n}\n");
  TNginxOptions options;
  options.DocumentRoot = WT_CORPUS_DIR;
  options.Locations = "location = /proxy.pac { alias " + dir.File("proxy.pac") + "; }";
  TNginxServer nginx(options);

  const std::string page = CorpusPage("001.html");
  // md5sum prints the 32 hex digits first, then the file name.
  const std::string md5 = RunCommand("md5sum " + Quoted(page)).Out.substr(0, 32);
  const std::string line = WithoutElapsed(RunNewsprobe("fetch " + nginx.Url("001.html")).Out);
  // Only the part before header_length is fixed, because the header length depends on what nginx
  // sends.
  EXPECT_EQ(line.substr(0, line.find(",\"header_length\"")), Outcome(0, 0, 0, ""));
  EXPECT_NE(line.find(",\"body_length\":" + std::to_string(std::filesystem::file_size(page)) +
                      ",\"body_md5\":\"" + md5 + "\"}"),
            std::string::npos)
      << line;

  // The script URL is appended to both fetches below.
  const std::string pac = " --pac " + nginx.Url("proxy.pac");
  const std::string viaProxy = RunNewsprobe("fetch http://via.example/a" + pac).Out;
  EXPECT_NE(viaProxy.find("\"status\":0,"), std::string::npos) << viaProxy;
  EXPECT_NE(viaProxy.find("\"proxy\":\"" + proxy.HostPort() + "\""), std::string::npos) << viaProxy;
  // A DIRECT answer still prints the proxy field, empty, right after the digest.
  const std::string direct = RunNewsprobe("fetch " + nginx.Url("001.html") + pac).Out;
  EXPECT_NE(direct.find("\"body_md5\":\"" + md5 + "\",\"proxy\":\"\""), std::string::npos)
      << direct;
  // Only the via.example fetch reaches the proxy; the script download and the direct page both go
  // to nginx.
  EXPECT_EQ(proxy.Connections(), 1);
}

// A command-line word for the shell, whatever it holds.
std::string ShellWord(const std::string& text) {
  // Each single quote becomes '\'' (close the word, an escaped quote, reopen it). For example,
  // it's becomes 'it'\''s'.
  std::string word = "'";
  for (char c : text)
    word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The value of a request's header line, "" when there is none.
std::string RequestField(const TScriptedServer& server, int index, const std::string& name) {
  const std::string request = server.Request(index);
  // Searching for "\r\n" + name + ": " matches only a header line, never the request line, and the
  // name is case-sensitive.
  const size_t at = request.find("\r\n" + name + ": ");
  if (at == std::string::npos)
    return "";
  // Skips the "\r\n" before the name and the ": " after it. For "Host" that is 4 + 4 = 8
  // characters. If no "\r\n" follows, find gives npos and substr runs to the end.
  const size_t start = at + name.size() + 4;
  return request.substr(start, request.find("\r\n", start) - start);
}

// The request target goes as a browser sends a typed URL: every character
// outside the URL's allowed set as the %XX of its UTF-8 bytes (typed in the
// terminal's UTF-8, kept in Windows-1252 or as UTF-8 inside), escapes already
// there as written, the fragment left out; a host with letters outside ASCII
// in its IDNA form, in the request line and the host line.
TEST(NewsprobeFetch, SendsTheRequestTargetAsABrowserDoes) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nhello"});
  // host:port is the Host line expected for every direct request.
  const std::string host = server.HostPort();
  const std::string direct = "http://" + host;
  struct {
    std::string Url, Proxy, RequestLine, HostLine;
  } cases[] = {
      {direct + "/news/fr .html", "", "GET /news/fr%20.html HTTP/1.0", host},
      {direct + "/news/\xC3\xA9t\xC3\xA9.html", "", "GET /news/%C3%A9t%C3%A9.html HTTP/1.0", host},
      {direct + "/q?x=\xE2\x82\xAC", "", "GET /q?x=%E2%82%AC HTTP/1.0", host},
      {direct + "/\xD0\xB6\xD1\x83\xD1\x80.html", "", "GET /%D0%B6%D1%83%D1%80.html HTTP/1.0",
       host},
      {direct + "/a%20b", "", "GET /a%20b HTTP/1.0", host},
      {direct + "/a%2Fb/c%zz", "", "GET /a%2Fb/c%25zz HTTP/1.0", host},
      {direct + "/a\"<>`{}|.html?q=\"'<>`{}|?", "",
       "GET /a%22%3C%3E%60%7B%7D%7C.html?q=%22%27%3C%3E%60%7B%7D%7C? HTTP/1.0", host},
      {direct + "/a b.html#part two", "", "GET /a%20b.html HTTP/1.0", host},
      {direct + "/a\tb.html  ", "", "GET /ab.html HTTP/1.0", host},
      {direct, "", "GET / HTTP/1.0", host},
      {"http://a.example/fr \xC3\xA9.html?x=\xE2\x82\xAC", server.HostPort(),
       "GET http://a.example/fr%20%C3%A9.html?x=%E2%82%AC HTTP/1.0", "a.example"},
      {"http://M\xC3\x9CNCHEN.example:81/%C3%A9 \xC3\xA9", server.HostPort(),
       "GET http://xn--mnchen-3ya.example:81/%C3%A9%20%C3%A9 HTTP/1.0",
       "xn--mnchen-3ya.example:81"},
      {"http://h\xC3\xA9.example", server.HostPort(), "GET http://xn--h-bga.example/ HTTP/1.0",
       "xn--h-bga.example"},
  };
  // index counts connections, so case i is the i-th request the server received.
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    // With --proxy the request line carries the absolute URL and the Host line names the URL's
    // host, not the proxy.
    const std::string proxy = c.Proxy.empty() ? "" : " --proxy " + c.Proxy;
    const TProbeRun run = RunNewsprobe("fetch " + ShellWord(c.Url) + proxy);
    EXPECT_NE(run.Out.find("\"status\":0,"), std::string::npos) << run.Out;
    // This stops the loop if a case made no connection, since every later index would otherwise
    // read the wrong request.
    ASSERT_EQ(server.Connections(), index + 1);
    EXPECT_EQ(server.RequestLine(index), c.RequestLine);
    EXPECT_EQ(RequestField(server, index, "Host"), c.HostLine);
    ++index;
  }

  // A location that names such characters in UTF-8 is requested the same way.
  TScriptedServer moved;
  // The Location holds a raw space and UTF-8 bytes; it is a relative path resolved on the same
  // server, so it is the second connection.
  moved.Add({.Bytes = "HTTP/1.0 302 Found\r\nLocation: /\xC3\xA9t\xC3\xA9 2.html\r\n\r\n"});
  moved.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nhello"});
  const TProbeRun run = RunNewsprobe("fetch " + moved.Url("a.html"));
  EXPECT_NE(run.Out.find("\"status\":0,"), std::string::npos) << run.Out;
  ASSERT_EQ(moved.Connections(), 2);
  EXPECT_EQ(moved.RequestLine(1), "GET /%C3%A9t%C3%A9%202.html HTTP/1.0");
}

// A host with letters outside ASCII is looked up in its IDNA form: here a
// hosts entry of a private mount namespace names it on loopback.
TEST(NewsprobeFetch, LooksUpAnInternationalHostInItsIdnaForm) {
  // unshare -m needs privilege, so it is tried first on true and the test is skipped where it
  // fails.
  if (RunCommand("unshare -m true 2>/dev/null").ExitCode != 0)
    GTEST_SKIP() << "no private mount namespace here (needs root)";
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nhello"});
  TTempDir dir;
  // Only the IDNA name is listed, so the fetch can succeed only if newsprobe looks that name up.
  // The file is bind-mounted over /etc/hosts inside the new namespace alone.
  const std::string hosts = dir.Write("hosts", "127.0.0.1 xn--mnchen-3ya.example\n");
  const std::string port = std::to_string(server.Port());
  const std::string url = "http://m\xC3\xBCnchen.example:" + port + "/a";
  // The whole script is one quoted word for sh -c, and the URL is quoted again inside it.
  const TProbeRun run = RunCommand(
      "unshare -m sh -c " + ShellWord("mount --bind " + hosts + " /etc/hosts && " + WT_BINARY_DIR +
                                      "/tools/newsprobe fetch " + ShellWord(url)));
  EXPECT_NE(run.Out.find("\"status\":0,"), std::string::npos) << run.Out;
  ASSERT_EQ(server.Connections(), 1);
  // The request is direct, so the request line carries only the path.
  EXPECT_EQ(server.RequestLine(0), "GET /a HTTP/1.0");
  EXPECT_EQ(RequestField(server, 0, "Host"), "xn--mnchen-3ya.example:" + port);
}

// The proxy script's answer read as browsers read it: the first usable entry
// decides, DIRECT only where the answer says so, and an answer that names no
// usable proxy fails the request as an unusable script does. A SOCKS proxy is
// never spoken HTTP to.
TEST(NewsprobeFetch, FollowsTheProxyScriptsAnswerAsABrowserDoes) {
  // Three servers keep separate connection counts, so each case shows where its fetch went. The
  // socks server must never be reached.
  TScriptedServer page, proxy, socks;
  page.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\ndirect"});
  proxy.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nproxied"});
  socks.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nsocks"});
  TTempDir dir;
  TNginxOptions options;
  options.DocumentRoot = dir.Path();
  TNginxServer nginx(options);
  // The two endings the failure message may give, compared word for word below.
  const std::string noUsableProxy = "names no usable proxy";
  const std::string onlySocks = "names only SOCKS proxies, which are not spoken here";
  // Port 0, port 65536, a missing port and an [::1] address each make an entry unusable, and such
  // an entry is skipped. Keywords match in any case, and empty entries between semicolons are
  // passed over.
  struct {
    std::string Answer;
    int DirectHits, ProxyHits;
    std::string Problem;
  } cases[] = {
      {"PROXY " + proxy.HostPort(), 0, 1, ""},
      {"proxy " + proxy.HostPort() + "; DIRECT", 0, 1, ""},
      {"Proxy 127.0.0.1:0; PROXY " + proxy.HostPort(), 0, 1, ""},
      {"SOCKS " + socks.HostPort() + "; PROXY " + proxy.HostPort(), 0, 1, ""},
      {";;PROXY [::1]:" + std::to_string(proxy.Port()) + ";PROXY " + proxy.HostPort(), 0, 1, ""},
      {"Direct", 1, 0, ""},
      {"PROXY 127.0.0.1:0; direct", 1, 0, ""},
      {"PROXY 127.0.0.1:0", 0, 0, noUsableProxy},
      {"PROXY 127.0.0.1:65536", 0, 0, noUsableProxy},
      {"PROXY 127.0.0.1:", 0, 0, noUsableProxy},
      {";;;;", 0, 0, noUsableProxy},
      {"", 0, 0, noUsableProxy},
      {"PROXY [::1]:" + std::to_string(proxy.Port()), 0, 0, noUsableProxy},
      {"SOCKS " + socks.HostPort(), 0, 0, onlySocks},
      {"SOCKS5 " + socks.HostPort() + "; socks " + socks.HostPort(), 0, 0, onlySocks},
  };
  int script = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    // Each case writes its own script, 0.pac, 1.pac and so on, and the URL of that script appears
    // in the expected message.
    const std::string name = std::to_string(script++) + ".pac";
    dir.Write(name, "function FindProxyForURL(url, host) { return '" + c.Answer + "'; }");
    // The servers live across all cases, so hits are counted as the difference from before this
    // fetch.
    const int directBefore = page.Connections(), proxyBefore = proxy.Connections();
    const std::string line = WithoutElapsed(
        RunNewsprobe("fetch " + page.Url("p.html") + " --pac " + nginx.Url(name)).Out);
    EXPECT_EQ(page.Connections() - directBefore, c.DirectHits);
    EXPECT_EQ(proxy.Connections() - proxyBefore, c.ProxyHits);
    if (c.Problem.empty()) {
      // A DIRECT answer expects an empty proxy field.
      const std::string via = c.ProxyHits ? proxy.HostPort() : "";
      EXPECT_EQ(line.substr(0, line.find(",\"header_length\"")), Outcome(0, 0, 0, "")) << line;
      EXPECT_NE(line.find(",\"proxy\":\"" + via + "\"}"), std::string::npos) << line;
      continue;
    }
    // The answer is quoted in the message with JSON-escaped quotes. The tail is NothingDelivered
    // without its closing brace, followed by an empty proxy field.
    EXPECT_EQ(line, Outcome(-1, 15, 0,
                            "Error, proxy script unusable: the script " + nginx.Url(name) +
                                ": its answer \\\"" + c.Answer + "\\\" " + c.Problem) +
                        NothingDelivered.substr(0, NothingDelivered.size() - 1) +
                        ",\"proxy\":\"\"}");
  }
  // This holds even where a SOCKS entry came before a usable PROXY.
  EXPECT_EQ(socks.Connections(), 0);
}

TEST(NewsprobeText, PrintsTheEngineTextOfEveryCorpusPage) {
  for (const auto& path : CorpusPages()) {
    const TProbeRun run = RunNewsprobe("text " + Quoted(path.string()));
    ASSERT_EQ(run.ExitCode, 0) << path;
    // The expected text is the engine's Windows-1252 text converted to UTF-8, followed by one
    // newline.
    EXPECT_EQ(run.Out, Cp1252ToUtf8(HtmlToText(ReadFileBytes(path.string()))) + "\n") << path;
  }
  // A missing file must give a nonzero exit; its error on stderr is discarded.
  EXPECT_NE(RunNewsprobe("text /nonexistent/page.html 2>/dev/null").ExitCode, 0);
}

TEST(NewsprobeAnchors, PrintsTheAnchorWalkOfEveryCorpusPage) {
  for (const auto& path : CorpusPages()) {
    const std::string html = ReadFileBytes(path.string());
    std::vector<std::pair<int, int>> expected;
    CHtmlHrefExtractor extractor;
    int position = 0;
    int end = 0;
    // This repeats the engine's walk: each search starts where the last one ended, a negative
    // position ends the walk, and a call that found no href adds nothing.
    for (int from = 0;; from = end) {
      position = from;
      const bool found = extractor.ExtractNextHRef(html, position, end);
      if (position < 0)
        break;
      if (found)
        expected.emplace_back(position, end);
    }
    const TProbeRun run =
        RunNewsprobe("anchors " + Quoted(path.string()) + " http://h.example/a/b");
    ASSERT_EQ(run.ExitCode, 0) << path;
    std::vector<std::pair<int, int>> printed;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
      // rfind picks the last position field, so an href or text containing the same words cannot
      // mislead the parse; sscanf must read both numbers.
      const size_t at = line.rfind(",\"position\":");
      int position = -1, end = -1;
      ASSERT_TRUE(line.starts_with("{\"href\":\"") && at != std::string::npos &&
                  std::sscanf(line.c_str() + at, ",\"position\":%d,\"end\":%d}", &position, &end) ==
                      2 &&
                  line.back() == '}')
          << path << ": " << line;
      printed.emplace_back(position, end);
    }
    EXPECT_EQ(printed, expected) << path;
  }
  // "<p>" is 3 characters, so the anchor starts at 3. The anchor itself is 25 characters, so it
  // ends at 28, one past "</a>". The absolute URL comes from ResolveHref, so this test does not
  // fix the resolution rule.
  const std::string page = "<p><a href=\"../c.html\">C</a></p>";
  TTempDir dir;
  EXPECT_EQ(
      RunNewsprobe("anchors " + dir.Write("p.html", page) + " http://h.example/a/b/x.html").Out,
      "{\"href\":\"../c.html\",\"absolute\":\"" +
          ResolveHref("http://h.example/a/b/x.html", "../c.html") +
          "\",\"text\":\"C\",\"position\":3,\"end\":28}\n");
}

TEST(NewsprobeDecodeAndFingerprint, AnswerAsTheEngine) {
  const std::string page = CorpusPage("001.html");
  const std::string html = ReadFileBytes(page);
  TTempDir dir;
  const std::string gz = dir.Write("page.gz", Gzip(html));

  const TProbeRun decoded = RunNewsprobe("decode --coding gzip " + gz);
  EXPECT_EQ(decoded.ExitCode, 0);
  // The two are compared with == and only the sizes are printed, so a mismatch does not dump the
  // whole page.
  EXPECT_TRUE(decoded.Out == html) << decoded.Out.size() << " bytes of " << html.size();
  // Three 0xFF bytes are not a deflate stream, so decode must exit nonzero.
  EXPECT_NE(
      RunNewsprobe("decode --coding deflate " + dir.Write("bad", "\xff\xff\xff") + " 2>/dev/null")
          .ExitCode,
      0);

  struct Case {
    std::string flags;
    bool text, dates, hex;
  };
  // The flag words TEXT, DATES and HEX set the three booleans passed to Fingerprint32. One case
  // passes none of them and the other passes all three.
  const Case cases[] = {{"", false, false, false}, {" --flags TEXT,DATES,HEX", true, true, true}};
  for (const auto& c : cases) {
    const TProbeRun run = RunNewsprobe("fingerprint " + Quoted(page) + c.flags);
    const AnsiString fingerprint = CNoveltyDetector::Fingerprint32(html, c.text, c.dates, c.hex);
    // Requiring 32 characters keeps an empty fingerprint from trivially matching inside the
    // output.
    ASSERT_EQ(fingerprint.size(), 32u);
    EXPECT_NE(run.Out.find("\"fingerprint\":\"" + fingerprint + "\""), std::string::npos)
        << c.flags << ": " << run.Out;
  }
}
