// The requests of the running program, read on the servers that take them: a
// source's address goes out as a browser sends a typed one, its Host header
// names a port other than 80, and a proxy script's answer is followed as a
// browser follows it, never going direct past the user's proxy where the
// answer does not say so, never speaking HTTP to a SOCKS proxy; the script
// is asked with the host alone, for every redirect hop.
#include "tests/app/x11/ProgramFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TinyproxyServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace program_process;

class Requests : public TProgramFolderTest {};

// One run with a source per case. The script answers by the source's path.
// The answers' sources come before the addresses', a second apart: once every
// address has been requested, every answer has been followed.
TEST_F(Requests, GoWhereTheProxyScriptSaysAndAsABrowserWritesThem) {
  TScriptedServer page, proxy, socks, scripts;
  page.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n<html><body>page</body></html>"});
  proxy.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n<html><body>proxied</body></html>"});
  socks.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nsocks"});
  enum TWay { Nowhere, Direct, ByProxy };
  const std::string port = std::to_string(proxy.Port());
  const struct {
    std::string Answer;
    TWay Way;
  } answers[] = {
      {"PROXY 127.0.0.1:0", Nowhere},
      {"PROXY 127.0.0.1:65536", Nowhere},
      {"PROXY 127.0.0.1:", Nowhere},
      {";;;;", Nowhere},
      {"PROXY [::1]:" + port, Nowhere},
      {"SOCKS " + socks.HostPort(), Nowhere},
      {"PROXY " + proxy.HostPort(), ByProxy},
      {"proxy " + proxy.HostPort() + "; DIRECT", ByProxy},
      {"Proxy 127.0.0.1:0; PROXY " + proxy.HostPort(), ByProxy},
      {"SOCKS " + socks.HostPort() + "; PROXY " + proxy.HostPort(), ByProxy},
      {"PROXY [::1]:" + port + "; direct", Direct},
  };
  // Addresses as the sources file keeps them (Windows-1252, a character it
  // lacks as its UTF-8 bytes) and the request line each must give.
  const struct {
    std::string Url;
    TWay Way;
    std::string Line;
  } addresses[] = {
      {page.Url("news/fr .html"), Direct, "GET /news/fr%20.html HTTP/1.0"},
      {page.Url("news/\xE9t\xE9.html"), Direct, "GET /news/%C3%A9t%C3%A9.html HTTP/1.0"},
      {page.Url("q?x=\x80"), Direct, "GET /q?x=%E2%82%AC HTTP/1.0"},
      {page.Url("\xD0\xB6\xD1\x83\xD1\x80.html"), Direct, "GET /%D0%B6%D1%83%D1%80.html HTTP/1.0"},
      {page.Url("a%20b%2Fc"), Direct, "GET /a%20b%2Fc HTTP/1.0"},
      {"http://M\xDCNCHEN.example:81/idn/\xE9 x", ByProxy,
       "GET http://xn--mnchen-3ya.example:81/idn/%C3%A9%20x HTTP/1.0"},
  };
  std::string script = "var answers = [";
  std::vector<std::string> urls;
  for (const auto& a : answers) {
    script += "\"" + a.Answer + "\",";
    urls.push_back(page.Url("answer" + std::to_string(urls.size()) + ".html"));
  }
  script += "];\nfunction FindProxyForURL(url, host) {\n"
            "  for (var i = 0; i < answers.length; ++i)\n"
            "    if (url.indexOf('/answer' + i + '.html') >= 0) return answers[i];\n"
            "  return url.indexOf('/idn/') >= 0 ? 'PROXY " +
            proxy.HostPort() + "' : 'DIRECT';\n}\n";
  scripts.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + script});
  for (const auto& a : addresses)
    urls.push_back(a.Url);
  folder.Write("welkatidor.NSC", NumberedSourcesFile(urls));
  WriteFirstRunSettings(folder, "[Request]\nMaxRequest=10\n[Connection]\nUseProxyScript=1\n"
                                "ProxyScript=" +
                                    scripts.Url("proxy.pac") + "\n");

  TProgram program(Exe(), display);
  ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << ReadFileBytes(folder.File("program.log"));
  const auto seen = [&](TWay way, const std::string& line) {
    return (way == Direct ? page : proxy).HasRequestLine(line);
  };
  EXPECT_TRUE(WaitUntil(
      [&] {
        return std::all_of(std::begin(addresses), std::end(addresses),
                           [&](const auto& a) { return seen(a.Way, a.Line); });
      },
      60s))
      << "not every source was requested";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);

  const std::string pageHost = "http://" + page.HostPort();
  for (size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(answers[i].Answer);
    const std::string path = "/answer" + std::to_string(i) + ".html";
    EXPECT_EQ(seen(Direct, "GET " + path + " HTTP/1.0"), answers[i].Way == Direct);
    EXPECT_EQ(seen(ByProxy, "GET " + pageHost + path + " HTTP/1.0"), answers[i].Way == ByProxy);
  }
  EXPECT_EQ(socks.Connections(), 0) << "HTTP was spoken to a SOCKS proxy";
}

// Whether each request a server read came through a proxy: the proxy names
// itself in a Via header, a client never does. A connection the end of the
// program cut before its request came tells nothing.
std::vector<bool> Proxied(const TScriptedServer& server) {
  std::vector<bool> proxied;
  for (int i = 0; i < server.Connections(); ++i)
    if (const std::string request = server.Request(i); !request.empty())
      proxied.push_back(request.find("\r\nVia:") != std::string::npos);
  return proxied;
}

// A source on a port other than 80 names it in the Host header, and a
// server that builds its redirect from that header sends the program back
// to itself, not to port 80.
TEST_F(Requests, TheHostHeaderNamesThePortAndARedirectBuiltFromItIsFollowed) {
  TScriptedServer site;
  site.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("harbour", 6)});
  TTempDir pages;
  pages.Write("harbour.html", DatedTablePage("harbour", 6));
  TNginxOptions options;
  options.DocumentRoot = pages.Path();
  options.Locations = "location = /moved.html { return 302 http://$http_host/harbour.html; }";
  TNginxServer nginx(options);
  folder.Write("welkatidor.NSC", SourcesFile({{"Scripted", site.Url("host.html")},
                                              {"Moved", nginx.Url("moved.html")}}));
  WriteFirstRunSettings(folder, "");

  TProgram program(Exe(), display);
  ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << ReadFileBytes(folder.File("program.log"));
  EXPECT_TRUE(site.WaitForConnections(1));
  EXPECT_TRUE(WaitUntil([&] {
    return nginx.AccessLog().find("GET /harbour.html") != std::string::npos;
  })) << nginx.AccessLog();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
  EXPECT_NE(site.Request(0).find("\r\nHost: " + site.HostPort() + "\r\n"), std::string::npos)
      << site.Request(0);
  EXPECT_EQ(SavedItemsOf(folder, "Moved"), 6);
}

// The proxy script answers DIRECT for the host 127.0.0.1 and a real proxy
// for any other: it is asked with the host alone, without the port, and
// again for each redirect hop, whose own host decides the way.
TEST_F(Requests, TheProxyScriptDecidesEveryHopByItsHostAlone) {
  TTinyproxyServer proxy;
  TScriptedServer direct, proxied, outHop, inHop, leaving, arriving, scripts;
  const std::string page = "HTTP/1.0 200 OK\r\n\r\n" + DatedTablePage("harbour", 6);
  const auto localhost = [](const TScriptedServer& server, const std::string& path) {
    return "http://localhost:" + std::to_string(server.Port()) + "/" + path;
  };
  direct.Add({.Bytes = page});
  proxied.Add({.Bytes = page});
  leaving.Add(
      {.Bytes = "HTTP/1.0 302 Found\r\nLocation: " + localhost(outHop, "out.html") + "\r\n\r\n"});
  outHop.Add({.Bytes = page});
  arriving.Add({.Bytes = "HTTP/1.0 302 Found\r\nLocation: " + inHop.Url("in.html") + "\r\n\r\n"});
  inHop.Add({.Bytes = page});
  scripts.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\nfunction FindProxyForURL(url, host) {\n"
                        "  return host == \"127.0.0.1\" ? \"DIRECT\" : \"PROXY " +
                        proxy.HostPort() + "\";\n}\n"});
  folder.Write(
      "welkatidor.NSC",
      NumberedSourcesFile({direct.Url("direct.html"), localhost(proxied, "proxied.html"),
                           leaving.Url("leaving.html"), localhost(arriving, "arriving.html")}));
  WriteFirstRunSettings(
      folder, "[Connection]\nUseProxyScript=1\nProxyScript=" + scripts.Url("proxy.pac") + "\n");

  TProgram program(Exe(), display);
  ASSERT_NE(VisibleWindow(display, "Welka Tidor"), 0u) << ReadFileBytes(folder.File("program.log"));
  for (const TScriptedServer* server : {&direct, &proxied, &outHop, &inHop})
    EXPECT_TRUE(server->WaitForConnections(1, 60000)) << "a page was never asked for";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(Patience), 0);
  const auto every = [](const TScriptedServer& server, bool way) {
    const std::vector<bool> ways = Proxied(server);
    return !ways.empty() && std::all_of(ways.begin(), ways.end(), [&](bool w) { return w == way; });
  };
  EXPECT_TRUE(every(direct, false)) << direct.Request(0);
  EXPECT_TRUE(every(proxied, true)) << proxied.Request(0);
  EXPECT_TRUE(every(leaving, false)) << leaving.Request(0);
  EXPECT_TRUE(every(outHop, true)) << outHop.Request(0);
  EXPECT_TRUE(every(arriving, true)) << arriving.Request(0);
  EXPECT_TRUE(every(inHop, false)) << inHop.Request(0);
}

} // namespace
