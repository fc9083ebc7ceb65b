#include "engine/Chttpthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Newssource.h"
#include "engine/Usdkthreadurllauncher.h"
#include "platform/net/Url.h"
#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Kernel.h"
#include "tests/support/Compress.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TinyproxyServer.h"

using namespace std::string_literals;

namespace {

struct THttpOutcome {
  int Calls = 0;
  int Status = 99;
  bool BodyIsNull = true, HeaderIsNull = true;
  std::string Body, Header;
  // The page the worker inflated from a compressed body.
  bool DecodedIsNull = true;
  std::string Decoded;
  int ErrorClass = 0, ErrorCode = 0;
  std::string ErrorMessage;
  DWORD ElapsedMs = 0;
};

// Records each call; the error record is read while the transaction is alive.
class TRecordingListener : public CHttpCallback {
public:
  TRecordingListener(CHTTPTransaction* transaction, THttpOutcome& outcome)
      : transaction_(transaction), outcome_(outcome) {}
  void OnHttpEvent(int status, const char* body, unsigned bodyLength, const char* header,
                   unsigned headerLength) override {
    EXPECT_TRUE(IsMainThread());
    ++outcome_.Calls;
    outcome_.Status = status;
    outcome_.BodyIsNull = !body;
    outcome_.HeaderIsNull = !header;
    outcome_.Body = body ? std::string(body, bodyLength) : "";
    outcome_.Header = header ? std::string(header, headerLength) : "";
    if (body) {
      EXPECT_EQ(body[bodyLength], '\0');
    }
    outcome_.ErrorClass = transaction_->ErrorClass();
    outcome_.ErrorCode = transaction_->ErrorCode();
    outcome_.ErrorMessage = transaction_->ErrorMessage();
  }
  void OnHttpResponse(const THttpResponse& response) override {
    outcome_.DecodedIsNull = !response.Decoded;
    outcome_.Decoded =
        response.Decoded ? std::string(response.Decoded, response.DecodedLength) : "";
    CHttpCallback::OnHttpResponse(response);
  }

private:
  CHTTPTransaction* transaction_;
  THttpOutcome& outcome_;
};

// One transaction in the order every client uses, its road set by road,
// served until its thread has ended and its pool slot is free again.
THttpOutcome FetchOn(const std::string& url, const std::function<void(CHTTPTransaction&)>& road,
                     int timeOutMs = 20000) {
  THttpOutcome outcome;
  CHTTPTransaction* transaction = AcquireTransaction();
  EXPECT_NE(transaction, nullptr);
  if (!transaction)
    return outcome;
  TRecordingListener listener(transaction, outcome);
  const DWORD start = GetTickCount();
  transaction->SetUrl(url.c_str());
  road(*transaction);
  transaction->SetCallback(&listener);
  transaction->SetTimeOut(timeOutMs);
  transaction->Start();
  while (outcome.Calls == 0 && GetTickCount() - start < 120000)
    CheckSynchronize(10);
  outcome.ElapsedMs = GetTickCount() - start;
  StopAllTransactions();
  return outcome;
}

THttpOutcome Fetch(const std::string& url, const char* proxyHost = "", const char* proxyPort = "",
                   int timeOutMs = 20000) {
  return FetchOn(
      url, [&](CHTTPTransaction& transaction) { transaction.SetProxy(proxyHost, proxyPort); },
      timeOutMs);
}

std::string Ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

// text with each of the names in braces as its spot.
std::string Expand(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& spots) {
  for (const auto& [name, spot] : spots)
    for (size_t at; (at = text.find(name)) != std::string::npos;)
      text.replace(at, name.size(), spot);
  return text;
}

// text with each "{server}" as the server's host and port, each "{port}"
// as its port.
std::string WithServer(const std::string& text, const TScriptedServer& server) {
  return Expand(text, {{"{server}", server.HostPort()}, {"{port}", std::to_string(server.Port())}});
}

std::string RequestFor(const std::string& target, const std::string& host) {
  return "GET " + target +
         " HTTP/1.0\r\n"
         "Accept: image/gif, image/x-bitmap, image/jpeg, image/pjpeg, "
         "application/vnd.ms-powerpoint, application/vnd.ms-excel, application/msword, "
         "application/x-comet, */*\r\n"
         "Accept-Language: en\r\n"
         "Cache-Control: no-cache\r\n"
         "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows NT;)\r\n"
         "Host: " +
         host + "\r\n\r\n";
}

// Fetches path of server, which answers it with the redirect of head (its
// header lines) and then with the page "final": the request the redirect
// led to.
std::string RedirectedRequest(TScriptedServer& server, const std::string& path,
                              const std::string& head) {
  server.Add({.Bytes = head + "\r\n"});
  server.Add({.Bytes = Ok("final")});
  const THttpOutcome outcome = Fetch(server.Url(path));
  EXPECT_EQ(outcome.Calls, 1);
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_EQ(outcome.Body, "final");
  EXPECT_EQ(server.Connections(), 2);
  return server.Request(1);
}

} // namespace

// Each address is read once, as a browser reads it: the request target and
// the Host header (which names a port other than 80) come from that reading.
TEST(HttpTransaction, RequestBytesDirect) {
  struct Case {
    std::string Url, Target;
  };
  const Case cases[] = {
      {"http://{server}", "/"},
      {"http://{server}/a/b.html", "/a/b.html"},
      {"http://{server}/q?x=1&y=2", "/q?x=1&y=2"},
      // Were "bad port": a port followed by a query or a fragment.
      {"http://{server}?q=1", "/?q=1"},
      {"http://{server}#f", "/"},
      {"http://{server}/a.html#top", "/a.html"},
      {"http://user:secret@{server}/x", "/x"},
      {"  HTTP://{server}/a/../b/./c\t.html\r\n  ", "/b/c.html"},
      {"{server}/a b", "/a%20b"},
      // Escaped dots make dot segments, as in browsers.
      {"http://{server}/a/b/%2e%2e/c", "/a/c"},
      {"http://{server}/a/%2E/b/.%2e/%2e./c", "/c"},
      // A numeric host in any spelling browsers read is 127.0.0.1: it is
      // connected to and named so, never looked up by name (was: the name
      // server asked for "127.0.0.1.", "Host: 0x7f.0.0.1:P").
      {"http://127.0.0.1.:{port}/x", "/x"},
      {"http://0x7f.0.0.1:{port}/x", "/x"},
      {"http://0177.0.0.1:{port}/x", "/x"},
      {"http://2130706433:{port}/x", "/x"},
      {"http://127.1:{port}/x", "/x"},
  };
  for (const auto& c : cases) {
    TScriptedServer server;
    server.Add({.Bytes = Ok("x")});
    const std::string url = WithServer(c.Url, server);
    SCOPED_TRACE(url);
    EXPECT_EQ(Fetch(url).Status, 0);
    EXPECT_EQ(server.Request(0), RequestFor(c.Target, server.HostPort()));
  }
}

TEST(HttpTransaction, RequestBytesThroughAProxy) {
  struct Case {
    std::string Url, Target, Host;
  };
  const Case cases[] = {
      {"http://news.example/a.html", "http://news.example/a.html", "news.example"},
      {"news.example/a.html", "http://news.example/a.html", "news.example"},
      {"http://h.example:8080/a/b.html", "http://h.example:8080/a/b.html", "h.example:8080"},
      {"h.example:8080/a", "http://h.example:8080/a", "h.example:8080"},
      // Was "GET HTTP://H.Example" with "Host: H.Example".
      {"HTTP://H.Example", "http://h.example/", "h.example"},
      {"http://h.example:80/a", "http://h.example/a", "h.example"},
      // An empty port is the default one (was "proto parse failed"); a port
      // followed by a query or a fragment is one (was "bad port").
      {"http://h.example:/a", "http://h.example/a", "h.example"},
      {"http://h.example:81?q=1", "http://h.example:81/?q=1", "h.example:81"},
      {"http://h.example:81#f", "http://h.example:81/", "h.example:81"},
      // The host the address names, as a browser reads it, and what follows
      // is its path (was "GET 127.0.0.2://127.0.0.1:81/x", "Host: 127.0.0.1").
      {"http://127.0.0.2://127.0.0.1:81/x", "http://127.0.0.2//127.0.0.1:81/x", "127.0.0.2"},
      // After '#' all is the fragment, which never goes on the wire (was
      // "GET http://127.0.0.1#@evil.example:81/x", the proxy's way to
      // evil.example).
      {"http://127.0.0.1#@evil.example:81/x", "http://127.0.0.1/", "127.0.0.1"},
      // Userinfo never goes on the wire (was "GET http://a@h.example/").
      {"http://a@h.example/", "http://h.example/", "h.example"},
      {"http://user:secret@h.example:81/a", "http://h.example:81/a", "h.example:81"},
      {"http://h.example/a/./b/../c", "http://h.example/a/c", "h.example"},
      {" http://h.example/a\tb\n/c ", "http://h.example/ab/c", "h.example"},
      {"http://M\xDCNCHEN.example/", "http://xn--mnchen-3ya.example/", "xn--mnchen-3ya.example"},
      {"http://h.example/a/b/%2e%2e/c", "http://h.example/a/c", "h.example"},
      // The proxy is given a numeric host in dotted decimal, as it is
      // connected to directly (was "GET http://0x7f.0.0.1:81/x").
      {"http://0x7f.0.0.1:81/x", "http://127.0.0.1:81/x", "127.0.0.1:81"},
      {"http://127.0.0.1./x", "http://127.0.0.1/x", "127.0.0.1"},
      {"2130706433/x", "http://127.0.0.1/x", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Url);
    TScriptedServer proxy;
    proxy.Add({.Bytes = Ok("via proxy")});
    const THttpOutcome outcome = Fetch(c.Url, "127.0.0.1", std::to_string(proxy.Port()).c_str());
    EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
    EXPECT_EQ(outcome.Body, "via proxy");
    EXPECT_EQ(proxy.Request(0), RequestFor(c.Target, c.Host));
  }
}

// What goes onto the proxy's request line is built from the parts the parse
// checked: text after a port's digits fails the request before anything is
// sent, instead of going to the proxy as it stands.
TEST(HttpTransaction, ProxyRequestTargetIsBuiltFromTheCheckedParts) {
  TScriptedServer proxy;
  proxy.Add({.Bytes = Ok("via proxy")});
  const std::string port = std::to_string(proxy.Port());
  for (const std::string url : {"http://example.test:80 junk/pa th", "http://example.test:80x/a"}) {
    SCOPED_TRACE(url);
    const THttpOutcome outcome = Fetch(url, "127.0.0.1", port.c_str());
    EXPECT_EQ(outcome.Status, -1);
    EXPECT_EQ(outcome.ErrorClass, hcBadPort);
    EXPECT_EQ(outcome.ErrorMessage, "Error, bad port in URL.");
  }
  EXPECT_EQ(proxy.Connections(), 0);
  const THttpOutcome outcome =
      Fetch("http://example.test:81/pa th/\xE9t\xE9.html?q=\xE9#top", "127.0.0.1", port.c_str());
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_EQ(proxy.RequestLine(0),
            "GET http://example.test:81/pa%20th/%C3%A9t%C3%A9.html?q=%C3%A9 HTTP/1.0");
}

// The one encoder of addresses: what a request sends, and what the browser
// and the page scan are given.
TEST(HttpTransaction, TheBrowserIsGivenTheFormTheRequestsSend) {
  const struct {
    std::string Url, Encoded;
  } cases[] = {
      {"http://h.test/\xE9t\xE9.html", "http://h.test/%C3%A9t%C3%A9.html"},
      {"http://h.test/%C3%A9t%C3%A9.html", "http://h.test/%C3%A9t%C3%A9.html"},
      {"http://h.test:8080/a b/c.html?x=\x80&y=1",
       "http://h.test:8080/a%20b/c.html?x=%E2%82%AC&y=1"},
      {"http://M\xDCNCHEN.example/", "http://xn--mnchen-3ya.example/"},
      {"HTTPS://h.test/p.html#t\xE9", "https://h.test/p.html#t%C3%A9"},
      {"http://h.test", "http://h.test/"},
      {"http://h.test/q?'\"", "http://h.test/q?%27%22"},
      // No byte at or below a blank or at or above DEL reaches the browser raw.
      {"http://example.com?q=a b\"<x>", "http://example.com/?q=a%20b%22%3Cx%3E"},
      {"http://h.test/a\0b#c\0d#e"s, "http://h.test/a%00b#c%00d%23e"},
      {"http://h.te\nst/", "http://h.test/"},
      {"http://h.test evil.example/", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WebUrlForBrowser(c.Url), c.Encoded) << c.Url;
}

TEST(HttpTransaction, ProxyHostLongerThanAUrlHostIsUsedWhole) {
  // 127.0.0.1 spelt with 71 digits in its last part: cut to 64 characters it
  // would name 127.0.0.0.
  const std::string longProxyHost = "127.0.0." + std::string(70, '0') + "1";
  TScriptedServer proxy;
  proxy.Add({.Bytes = Ok("via proxy")});
  const std::string port = std::to_string(proxy.Port());
  const THttpOutcome outcome =
      Fetch("http://news.example/a.html", longProxyHost.c_str(), port.c_str());
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_EQ(proxy.Request(0), RequestFor("http://news.example/a.html", "news.example"));
}

// A proxy port beyond 65535 is refused, never wrapped round to the port
// 65536 below it, where this proxy listens.
TEST(HttpTransaction, ProxyPortBeyondTheLastIsRefused) {
  TScriptedServer proxy;
  proxy.Add({.Bytes = Ok("via proxy")});
  for (const std::string& port :
       {std::to_string(proxy.Port() + 65536), std::string("-1"), std::string(30, '9')}) {
    SCOPED_TRACE(port);
    const THttpOutcome outcome = Fetch("http://news.example/a.html", "127.0.0.1", port.c_str());
    EXPECT_EQ(outcome.Status, -1);
    EXPECT_EQ(outcome.ErrorClass, hcBadPort);
    EXPECT_EQ(outcome.ErrorMessage, "Error, bad proxy port.");
  }
  EXPECT_EQ(proxy.Connections(), 0);
}

// A proxy port that is no port is refused, never taken for the digits it
// begins with (where this proxy listens) nor for the usual proxy port; blanks
// around a port and an empty one are no fault.
TEST(HttpTransaction, ProxyPortThatIsNoPortIsRefused) {
  TScriptedServer proxy;
  const std::string port = std::to_string(proxy.Port());
  for (const std::string& text : {std::string("0"), port + "abc", port + ";", std::string("abc")}) {
    SCOPED_TRACE(text);
    const THttpOutcome outcome = Fetch("http://news.example/a.html", "127.0.0.1", text.c_str());
    EXPECT_EQ(outcome.ErrorClass, hcBadPort);
    EXPECT_EQ(outcome.ErrorMessage, "Error, bad proxy port.");
  }
  EXPECT_EQ(proxy.Connections(), 0);
  proxy.Add({.Bytes = Ok("via proxy")});
  const THttpOutcome outcome =
      Fetch("http://news.example/a.html", "127.0.0.1", (" " + port + " ").c_str());
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_EQ(outcome.Body, "via proxy");
}

// An address that is not one is refused before anything is sent, with the
// same error directly and through a proxy.
TEST(HttpTransaction, UrlErrors) {
  const std::string longHost(65, 'h');
  const char* const badHost = "Error, bad host in URL.";
  const char* const badPort = "Error, bad port in URL.";
  const char* const badScheme = "Error, proto parse failed.";
  struct Case {
    std::string Url;
    int ErrorClass;
    const char* Message;
  };
  const Case cases[] = {
      {"", 2, "Error, url empty."},
      {" \t\r\n", 2, "Error, url empty."},
      {"http://" + std::string(1018, 'a'), 3, "Error, url too long."},
      {"ftp://127.0.0.1/x", 6, badScheme},
      {"https://127.0.0.1/", 6, badScheme},
      {"mailto:news@example.org", 6, badScheme},
      {"http://", 7, badHost},
      {"http://:81/a", 7, badHost},
      {"http://" + longHost + "/a", 7, badHost},
      {"http://127.0.0.1 evil.example:81/", 7, badHost},
      {"http://127.0.0.1%2Fevil.example/", 7, badHost},
      {"http://127.0.0.1\"evil/", 7, badHost},
      {"http://[0:1:0:1:0:1:0:1]/", 7, "Error, bad host in URL: IPv6 addresses are not supported."},
      {"http://[::1]:81/a", 7, "Error, bad host in URL: IPv6 addresses are not supported."},
      {"http://127.0.0.1:81:82/x", 8, badPort},
      {"http://127.0.0.1:65536/a", 8, badPort},
      {"http://127.0.0.1:-1/a", 8, badPort},
      {"http://127.0.0.1:99999999999999999999/a", 8, badPort},
      {"http://127.0.0.1:8080abc/x", 8, badPort},
      {"http://127.0.0.1:80 junk/x", 8, badPort},
      {"http://127.0.0.1:+80/x", 8, badPort},
      {"http://127.0.0.1: 80/x", 8, badPort},
      {"http://127.0.0.1:80abc", 8, badPort},
      // Port 0 is not the default port (was: requested on port 80).
      {"http://127.0.0.1:0/p0", 8, badPort},
      {"127.0.0.1:00/p0", 8, badPort},
      // Numbers browsers refuse as addresses are no names either (was: sent
      // on to a proxy as they stand).
      {"http://127.0.0.256/", 7, badHost},
      {"http://127.0.0.08/", 7, badHost},
      {"http://127.0.0..1/", 7, badHost},
      {"http://0x100.0.0.1/", 7, badHost},
      {"http://4294967296/", 7, badHost},
      {"http://1.2.3.4.5/", 7, badHost},
  };
  TScriptedServer proxy;
  const std::string proxyPort = std::to_string(proxy.Port());
  for (const char* proxyHost : {"", "127.0.0.1"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Url + (*proxyHost ? " through a proxy" : " directly"));
      const THttpOutcome outcome = Fetch(c.Url, proxyHost, proxyPort.c_str());
      EXPECT_EQ(outcome.Calls, 1);
      EXPECT_EQ(outcome.Status, -1);
      EXPECT_TRUE(outcome.BodyIsNull && outcome.HeaderIsNull);
      EXPECT_EQ(outcome.ErrorClass, c.ErrorClass);
      EXPECT_EQ(outcome.ErrorCode, 0);
      EXPECT_EQ(outcome.ErrorMessage, c.Message);
    }
  }
  EXPECT_EQ(proxy.Connections(), 0);
}

TEST(HttpTransaction, UrlLengthLimitAndUnresolvableHost) {
  TScriptedServer server;
  server.Add({.Bytes = Ok("long")});
  std::string url = server.Url("");
  url += std::string(1024 - url.size(), 'p');
  ASSERT_EQ(url.size(), 1024u);
  EXPECT_EQ(Fetch(url).Status, 0);
  EXPECT_EQ(Fetch(url + "p").ErrorClass, 3);

  // A 64-character label is no valid DNS name, so the look-up fails locally.
  const THttpOutcome outcome = Fetch("http://" + std::string(64, 'n') + "/");
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 7);
  EXPECT_EQ(outcome.ErrorMessage, "Error when resolve host.");
  EXPECT_NE(outcome.ErrorCode, 0);
}

TEST(HttpTransaction, ConnectionRefused) {
  int port;
  {
    TScriptedServer gone;
    port = gone.Port();
  }
  const THttpOutcome outcome = Fetch("http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 1);
  EXPECT_EQ(outcome.ErrorCode, 10061);
  EXPECT_EQ(outcome.ErrorMessage, "Error when connect.");
}

TEST(HttpTransaction, StatusesAndMalformedResponses) {
  struct Case {
    std::string response;
    int status, errorClass, errorCode;
    const char* message;
    std::string body;
  };
  const Case cases[] = {
      {Ok("<p>news</p>"), 0, 0, 0, "", "<p>news</p>"},
      {"HTTP/1.0 200 OK\r\n\r\n", 0, 0, 0, "", ""},
      {Ok(std::string("a\0b\0\0c", 6)), 0, 0, 0, "", "a b  c"},
      // A compressed body is binary and arrives unchanged.
      {"HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + Gzip("news"), 0, 0, 0, "",
       Gzip("news")},
      {"HTTP/1.1 404 Not Found\r\n\r\n<h1>missing</h1>", -2, 11, 404, "Not Found", ""},
      {"HTTP/1.0 500 Oops\r\n\r\n", -2, 11, 500, "Internal Server Error", ""},
      {"HTTP/1.0 299 Odd\r\n\r\nbody", -2, 10, 299, "Extension Code", ""},
      {"HTTP/1.0 204 No Content\r\n\r\n", -2, 10, 204, "No Content", ""},
      {"HTTP/1.0 999 Beyond\r\n\r\n", -2, 10, 999, "Extension Code", ""},
      {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n" + std::string(200, 'x'), -1, 12, 0,
       "Error, header not found.", ""},
      {"HTTP/1.0 099 Low\r\n\r\n" + std::string(100, 'y'), -1, 12, 0, "Error, header not found.",
       ""},
      {"\r\n\r\n" + std::string(100, 'z'), -1, 12, 0, "Error, header not found.", ""},
      {"", -1, 12, 0, "Error, header not found.", ""},
  };
  for (const auto& c : cases) {
    TScriptedServer server;
    server.Add({.Bytes = c.response});
    const THttpOutcome outcome = Fetch(server.Url("page.html"));
    const std::string name = c.response.substr(0, 20);
    EXPECT_EQ(outcome.Calls, 1) << name;
    EXPECT_EQ(outcome.Status, c.status) << name;
    if (c.status != 0) {
      EXPECT_EQ(outcome.ErrorClass, c.errorClass) << name;
      EXPECT_EQ(outcome.ErrorCode, c.errorCode) << name;
      EXPECT_EQ(outcome.ErrorMessage, c.message) << name;
      EXPECT_TRUE(outcome.BodyIsNull && outcome.HeaderIsNull) << name;
      continue;
    }
    EXPECT_EQ(outcome.Body, c.body) << name;
    EXPECT_EQ(outcome.Header, c.response.substr(0, c.response.find("\r\n\r\n"))) << name;
  }
}

TEST(HttpTransaction, RedirectsAreFollowedOnTheSameTransaction) {
  struct Case {
    std::string path, location, target;
  };
  const Case cases[] = {
      {"a/b.html", "ABSOLUTE", "/final.html"},
      {"a/b.html", "z.html", "/a/z.html"},
      {"a/b.html", "/z.html", "/z.html"},
      {"a/b/c.html", "../z.html", "/a/z.html"},
      {"a/b/c/d.html", "../../z.html", "/a/z.html"},
      {"a/b/c.html", "./z.html", "/a/b/z.html"},
      {"a/b/c.html", "./../z.html", "/a/z.html"},
      {"b.html", "z.html", "/z.html"},
      {"", "sub/z.html", "/sub/z.html"},
  };
  for (const int code : {301, 302}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.location);
      TScriptedServer server;
      const std::string location = c.location == "ABSOLUTE" ? server.Url("final.html") : c.location;
      EXPECT_EQ(RedirectedRequest(server, c.path,
                                  "HTTP/1.0 " + std::to_string(code) +
                                      " Moved\r\nLocation: " + location + "\r\nServer: test\r\n"),
                RequestFor(c.target, server.HostPort()));
    }
  }
}

// A location is resolved against the current address as browsers resolve a
// link (the reference examples of RFC 3986, section 5.4, on this server);
// the fragment of the result never goes on the wire. "g:h" (another scheme),
// "//g" (another host) and "" (no location) are tested on their own.
TEST(HttpTransaction, RedirectsResolveAsBrowsersResolveLinks) {
  struct Case {
    std::string Location, Target;
  };
  const Case cases[] = {
      {"g", "/b/c/g"},
      {"./g", "/b/c/g"},
      {"g/", "/b/c/g/"},
      {"/g", "/g"},
      {"?y", "/b/c/d;p?y"}, // was /b/c/?y
      {"g?y", "/b/c/g?y"},
      {"#s", "/b/c/d;p?q"},
      {"g#s", "/b/c/g"},
      {"g?y#s", "/b/c/g?y"},
      {";x", "/b/c/;x"},
      {"g;x", "/b/c/g;x"},
      {"g;x?y#s", "/b/c/g;x?y"},
      {".", "/b/c/"},
      {"./", "/b/c/"},
      {"..", "/b/"},
      {"../", "/b/"},
      {"../g", "/b/g"},
      {"../..", "/"},
      {"../../", "/"},
      {"../../g", "/g"},
      {"../../../g", "/g"},
      {"../../../../g", "/g"},
      {"/./g", "/g"},
      {"/../g", "/g"},
      {"g.", "/b/c/g."},
      {".g", "/b/c/.g"},
      {"g..", "/b/c/g.."},
      {"..g", "/b/c/..g"},
      {"./../g", "/b/g"},
      {"./g/.", "/b/c/g/"},
      {"g/./h", "/b/c/g/h"},
      {"g/../h", "/b/c/h"},
      {"g;x=1/./y", "/b/c/g;x=1/y"},
      {"g;x=1/../y", "/b/c/y"},
      {"g?y/./x", "/b/c/g?y/./x"},
      {"g?y/../x", "/b/c/g?y/../x"},
      {"g#s/./x", "/b/c/g"},
      {"g#s/../x", "/b/c/g"},
      // As browsers read it on an http page: a relative reference.
      {"http:g", "/b/c/g"},
      {".a/b", "/b/c/.a/b"}, // was /b/b
      // Escaped dots are dot segments (was /b/c/%2e%2e/g).
      {"%2e%2e/g", "/b/g"},
      {"/a/b/%2e%2e/c", "/a/c"},
      {"g/%2E/h/.%2E/i", "/b/c/g/i"},
      {"  g\t h ", "/b/c/g%20h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Location);
    TScriptedServer server;
    EXPECT_EQ(RedirectedRequest(server, "b/c/d;p?q",
                                "HTTP/1.0 302 Found\r\nLocation: " + c.Location + "\r\n"),
              RequestFor(c.Target, server.HostPort()));
  }
}

TEST(HttpTransaction, RedirectsThatEndInClass13) {
  struct Case {
    std::string response;
    int connections;
    std::string message;
  };
  const std::string noLocation = "Redirected but no location.";
  const Case cases[] = {
      {"HTTP/1.0 302 Found\r\nX-Location: /z.html\r\n\r\n", 1, noLocation},
      {"HTTP/1.0 302 Found\r\nLocation:\r\n\r\n", 1, noLocation},
      {"HTTP/1.0 301 Moved\r\nServer: test\r\n\r\n", 1, noLocation},
      // A loop: the same page again and again; ten redirects are followed.
      {"HTTP/1.0 301 Moved\r\nLocation: /loop.html\r\n\r\n", 11,
       "Too many redirects: more than 10."},
  };
  for (const auto& c : cases) {
    TScriptedServer server;
    server.Add({.Bytes = c.response});
    const THttpOutcome outcome = Fetch(server.Url("loop.html"));
    EXPECT_EQ(outcome.Calls, 1);
    EXPECT_EQ(outcome.Status, -2);
    EXPECT_EQ(outcome.ErrorClass, 13);
    EXPECT_EQ(outcome.ErrorCode, 0);
    EXPECT_EQ(outcome.ErrorMessage, c.message);
    EXPECT_EQ(server.Connections(), c.connections);
  }
}

// A body shorter than its header announced, or a compressed stream that
// does not end soundly, fails with a record that says so; a whole one passes.
TEST(HttpTransaction, BodiesCutShortFail) {
  const std::string page(3000, 'p');
  const std::string gzip = Gzip(page);
  const std::string zlib = Compress(page, ZlibBits);
  struct Case {
    const char* Name;
    std::string Fields, Body;
    std::string Message; // "" for a success
  };
  const Case cases[] = {
      {"cut plain page", "Content-Length: 3000\r\n", page.substr(0, 1200),
       "Error, body cut short: 1200 of 3000 bytes."},
      {"whole plain page", "content-length:  3000\r\n", page, ""},
      {"more than announced", "Content-Length: 10\r\n", page, ""},
      {"cut gzip page", "Content-Encoding: gzip\r\n", gzip.substr(0, gzip.size() - 3),
       "Error, damaged gzip body: "},
      {"gzip page failing its CRC", "Content-Encoding: gzip\r\n",
       gzip.substr(0, gzip.size() - 8) + "abcd" + gzip.substr(gzip.size() - 4),
       "Error, damaged gzip body: "},
      {"cut deflate page", "Content-Encoding: deflate\r\n", zlib.substr(0, zlib.size() / 2),
       "Error, damaged deflate body: "},
      {"whole deflate page", "Content-Encoding: deflate\r\n", zlib, ""},
      {"whole gzip page", "Content-Encoding: gzip\r\n", gzip, ""},
      {"gzip page of two members", "Content-Encoding: gzip\r\n",
       Gzip(page.substr(0, 1000)) + Gzip(page.substr(1000)), ""},
      {"gzip page and trailing bytes", "Content-Encoding: gzip\r\n", gzip + "<p>more</p>",
       "Error, damaged gzip body: data after the end of the compressed stream."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedServer server;
    server.Add({.Bytes = "HTTP/1.0 200 OK\r\n" + c.Fields + "\r\n" + c.Body});
    const THttpOutcome outcome = Fetch(server.Url());
    if (c.Message.empty()) {
      EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
      EXPECT_TRUE(outcome.Body == c.Body);
      // A compressed body comes with the page the worker inflated once.
      const bool compressed = c.Fields.find("Encoding") != std::string::npos;
      EXPECT_EQ(outcome.DecodedIsNull, !compressed);
      EXPECT_TRUE(outcome.Decoded == (compressed ? page : ""));
      continue;
    }
    EXPECT_EQ(outcome.Status, -1);
    EXPECT_TRUE(outcome.BodyIsNull);
    EXPECT_EQ(outcome.ErrorClass, 14);
    EXPECT_EQ(outcome.ErrorMessage.substr(0, c.Message.size()), c.Message);
  }
}

// Only http can be requested: a location of another scheme fails clearly
// instead of being asked for as a path of the same host. The scheme is what
// begins the location, in any letter case; "http://" further on is a query.
// "//host:port/path" names another server, as browsers read it: the page
// is asked of that server, and its answer is the page.
TEST(HttpTransaction, ProtocolRelativeRedirectsGoToTheirHost) {
  TScriptedServer first, other;
  first.Add({.Bytes = "HTTP/1.0 302 Found\r\nLocation: //" + other.HostPort() + "/page\r\n\r\n"});
  first.Add({.Bytes = Ok("wrong server")});
  other.Add({.Bytes = Ok("other server")});
  const THttpOutcome outcome = Fetch(first.Url("a.html"));
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_EQ(outcome.Body, "other server");
  EXPECT_EQ(first.Connections(), 1);
  ASSERT_EQ(other.Connections(), 1);
  EXPECT_EQ(other.Request(0), RequestFor("/page", other.HostPort()));
}

// A location of another scheme fails clearly; one that is no usable address
// fails the hop as a request of that address would, before it is sent.
TEST(HttpTransaction, RedirectsToOtherSchemesAndUnusableAddresses) {
  const std::string otherScheme = "Redirected to another scheme than http: ";
  struct Case {
    std::string Location;
    int Status, ErrorClass;
    std::string Message;
  };
  const Case cases[] = {
      {"https://example.org/a.html", -2, 13, otherScheme + "https://example.org/a.html"},
      {"ftp://example.org/", -2, 13, otherScheme + "ftp://example.org/"},
      {"mailto:news@example.org", -2, 13, otherScheme + "mailto:news@example.org"},
      {"http://[::1]/a", -1, 7, "Error, bad host in URL: IPv6 addresses are not supported."},
      {"//127.0.0.1 evil.example/a", -1, 7, "Error, bad host in URL."},
      {"http://127.0.0.1:81:82/a", -1, 8, "Error, bad port in URL."},
      // Was requested on port 80.
      {"//127.0.0.1:0/x", -1, 8, "Error, bad port in URL."},
      {"http://127.0.0.256/a", -1, 7, "Error, bad host in URL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Location);
    TScriptedServer server;
    server.Add({.Bytes = "HTTP/1.0 301 Moved\r\nLocation: " + c.Location + "\r\n\r\n"});
    const THttpOutcome outcome = Fetch(server.Url("a.html"));
    EXPECT_EQ(outcome.Status, c.Status);
    EXPECT_EQ(outcome.ErrorClass, c.ErrorClass);
    EXPECT_EQ(outcome.ErrorMessage, c.Message);
    EXPECT_EQ(server.Connections(), 1);
  }
  struct Followed {
    std::string Location, Target;
  };
  for (const Followed& c : {Followed{"HTTP://{server}/final.html", "/final.html"},
                            Followed{"/go?to=http://example.org/", "/go?to=http://example.org/"},
                            Followed{"//0x7f.1:{port}/final.html", "/final.html"}}) {
    SCOPED_TRACE(c.Location);
    TScriptedServer server;
    EXPECT_EQ(RedirectedRequest(
                  server, "a.html",
                  "HTTP/1.0 302 Found\r\nLocation: " + WithServer(c.Location, server) + "\r\n"),
              RequestFor(c.Target, server.HostPort()));
  }
}

// Each address of a redirect chain goes the way the proxy configuration
// says for that address, as browsers decide it: a hop the script sends
// direct never passes the proxy, one it sends to the proxy never goes direct,
// and a manual proxy takes every hop. The script sends the host "localhost"
// through the proxy and every other direct; the server reached as
// localhost must never see a request of its own.
TEST(HttpTransaction, EachRedirectHopTakesTheRoadOfItsAddress) {
  struct Case {
    const char* Name;
    bool Manual;
    std::string Start;
    bool ProxyAnswersFirst;
    std::string Location;
    std::vector<std::string> DirectLines, ProxyLines;
  };
  const Case cases[] = {
      {"script: direct, then the proxy",
       false,
       "http://{direct}/start",
       false,
       "http://{other}/final",
       {"GET /start HTTP/1.0"},
       {"GET http://{other}/final HTTP/1.0"}},
      {"script: the proxy, then direct",
       false,
       "http://{other}/start",
       true,
       "http://{direct}/final",
       {"GET /final HTTP/1.0"},
       {"GET http://{other}/start HTTP/1.0"}},
      {"script: the proxy, then relative on the same host",
       false,
       "http://{other}/a/start",
       true,
       "final",
       {},
       {"GET http://{other}/a/start HTTP/1.0", "GET http://{other}/a/final HTTP/1.0"}},
      {"manual: the proxy every time",
       true,
       "http://{direct}/start",
       true,
       "http://{other}/final",
       {},
       {"GET http://{direct}/start HTTP/1.0", "GET http://{other}/final HTTP/1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedServer direct, other, proxy, scripts;
    const std::vector<std::pair<std::string, std::string>> spots = {
        {"{direct}", direct.HostPort()}, {"{other}", "localhost:" + std::to_string(other.Port())}};
    const std::string redirect =
        "HTTP/1.0 302 Found\r\nLocation: " + Expand(c.Location, spots) + "\r\n\r\n";
    (c.ProxyAnswersFirst ? proxy : direct).Add({.Bytes = redirect});
    for (TScriptedServer* server : {&direct, &other, &proxy})
      server->Add({.Bytes = Ok("final")});
    scripts.Add({.Bytes = Ok("function FindProxyForURL(url, host) {\n"
                             "  return host == 'localhost' ? 'PROXY " +
                             proxy.HostPort() + "' : 'DIRECT';\n}\n")});
    CreateProxyConfig();
    ProxyConfig->SetProxySettings(false, !c.Manual, scripts.Url("proxy.pac").c_str(), c.Manual,
                                  "127.0.0.1", std::to_string(proxy.Port()).c_str());
    const THttpOutcome outcome = FetchOn(Expand(c.Start, spots), [](CHTTPTransaction& transaction) {
      transaction.SetProxyLookup(ProxyLookup());
    });
    DeleteProxyConfig();
    EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
    EXPECT_EQ(outcome.Body, "final");
    std::vector<std::string> directLines, proxyLines;
    for (const std::string& line : c.DirectLines)
      directLines.push_back(Expand(line, spots));
    for (const std::string& line : c.ProxyLines)
      proxyLines.push_back(Expand(line, spots));
    EXPECT_EQ(direct.RequestLines(), directLines);
    EXPECT_EQ(proxy.RequestLines(), proxyLines);
    EXPECT_EQ(other.RequestLines(), std::vector<std::string>());
  }
}

// A proxy script is asked for a numeric host in dotted decimal, whichever
// spelling the address used, so that its rule for "127.0.0.1" holds for
// each, and the proxy it names is given that form too (was: the script asked
// for "0x7f.0.0.1", which it sent direct).
TEST(HttpTransaction, ProxyScriptsSeeANumericHostInDottedDecimal) {
  for (const std::string spelling : {"127.0.0.1.", "0x7f.0.0.1", "0177.0.0.1", "2130706433"}) {
    SCOPED_TRACE(spelling);
    TScriptedServer direct, proxy, scripts;
    direct.Add({.Bytes = Ok("direct")});
    proxy.Add({.Bytes = Ok("via proxy")});
    scripts.Add({.Bytes = Ok("function FindProxyForURL(url, host) {\n"
                             "  return host == '127.0.0.1' ? 'PROXY " +
                             proxy.HostPort() + "' : 'DIRECT';\n}\n")});
    CreateProxyConfig();
    ProxyConfig->SetProxySettings(false, true, scripts.Url("proxy.pac").c_str(), false, "", "");
    const std::string port = std::to_string(direct.Port());
    const THttpOutcome outcome =
        FetchOn("http://" + spelling + ":" + port + "/x",
                [](CHTTPTransaction& transaction) { transaction.SetProxyLookup(ProxyLookup()); });
    DeleteProxyConfig();
    EXPECT_EQ(outcome.Body, "via proxy") << outcome.ErrorMessage;
    EXPECT_EQ(proxy.RequestLines(),
              std::vector<std::string>{"GET http://127.0.0.1:" + port + "/x HTTP/1.0"});
    EXPECT_EQ(direct.Connections(), 0);
  }
}

// Fields are told by their name at the start of a line, in any letter case,
// over the whole header block: a longer name that ends in the same letters is
// another field, and a NUL byte hides none of the fields after it.
TEST(HttpTransaction, HeaderFieldsAreFoundByNameAtLineStarts) {
  struct Case {
    const char* Name;
    std::string Fields;
    std::string Target;
  };
  const Case cases[] = {
      {"lower case", "location: /right.html\r\n", "/right.html"},
      {"upper case, no blank", "LOCATION:/right.html\r\n", "/right.html"},
      {"longer name first", "X-Location: /wrong.html\r\nLocation: /right.html\r\n", "/right.html"},
      {"after a NUL byte", "X-Note: a\0b\r\nLocation: /right.html\r\n"s, "/right.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedServer server;
    EXPECT_EQ(RedirectedRequest(server, "a/b.html", "HTTP/1.0 302 Found\r\n" + c.Fields),
              RequestFor(c.Target, server.HostPort()));
  }

  // A coding named after a NUL byte still keeps the compressed body's zero
  // bytes as they came.
  const std::string gzip = Gzip("news");
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\nX-Note: \0\r\nContent-Encoding: gzip\r\n\r\n"s + gzip});
  const THttpOutcome outcome = Fetch(server.Url());
  EXPECT_EQ(outcome.Body, gzip);
}

TEST(HttpTransaction, FiveHundredBytesThenSilenceCountAsComplete) {
  TScriptedServer server;
  const std::string response = Ok(std::string(500 - Ok("").size(), 'n'));
  server.Add({.Bytes = response, .HoldOpenMs = -1});
  const THttpOutcome outcome = Fetch(server.Url("slow.html"));
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(outcome.Body.size(), 500 - Ok("").size());
  EXPECT_GE(outcome.ElapsedMs, 9500u);
  EXPECT_LT(outcome.ElapsedMs, 15000u);
}

TEST(HttpTransaction, FiftyBytesThenSilenceFail) {
  TScriptedServer server;
  server.Add({.Bytes = "HTTP/1.0 200 OK\r\n\r\n" + std::string(31, 'n'), .HoldOpenMs = -1});
  const THttpOutcome outcome = Fetch(server.Url("slow.html"));
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 1);
  EXPECT_EQ(outcome.ErrorMessage, "Unknown WinsockError");
  EXPECT_GE(outcome.ElapsedMs, 9500u);
}

TEST(HttpTransaction, ReceiveTimeOutEndsAStreamingServer) {
  // Sends 200 bytes, then holds the connection open: with a 1 s time-out the
  // next would-block after the time-out fails the transaction.
  TScriptedServer server;
  server.Add({.Bytes = std::string(200, 'x'), .HoldOpenMs = -1});
  const THttpOutcome outcome = Fetch(server.Url("a"), "", "", 1000);
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 1);
  EXPECT_EQ(outcome.ErrorCode, 10035);
  EXPECT_EQ(outcome.ErrorMessage, "WSAEWOULDBLOCK");
  // Well before the ten seconds of silence would end it.
  EXPECT_LT(outcome.ElapsedMs, 6000u);
}

TEST(HttpTransaction, ResetByServer) {
  TScriptedServer server;
  server.Add({.Bytes = "", .CloseAtOnce = true, .Reset = true});
  const THttpOutcome outcome = Fetch(server.Url("a"));
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 1);
  // Depending on timing the reset hits the send or the receive.
  EXPECT_EQ(outcome.ErrorCode, 10054) << outcome.ErrorMessage;
}

TEST(HttpTransaction, ResponseOverTheSizeCapIsDropped) {
  TScriptedServer server;
  server.Add({.Bytes = Ok(""), .FillLength = CHTTPTransaction::MaxResponseLength});
  const THttpOutcome outcome = Fetch(server.Url("huge.html"));
  EXPECT_EQ(outcome.Status, -1);
  EXPECT_EQ(outcome.ErrorClass, 1);
  EXPECT_EQ(outcome.ErrorMessage, "Socket stopped");
  EXPECT_TRUE(outcome.BodyIsNull);
}

TEST(HttpTransaction, IsValidUrl) {
  struct Case {
    const char* url;
    bool valid;
  };
  const Case cases[] = {
      {"http://a.example/", true},
      {"HTTP://A.EXAMPLE", true},
      {"HtTp://x", true},
      {"https://a.example/", false},
      {"a.example/", false},
      {"http://a/javascript:x", false},
      {"http://a/JAVASCRIPT:x", false},
      {"http://a/JavaScript:x", true},
      {"http://a/\"q\"", false},
      {"http://a/it's", false},
      {nullptr, false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidUrl(c.url), c.valid) << (c.url ? c.url : "null");
}

TEST(HttpTransaction, WsaErrorNames) {
  EXPECT_STREQ(WsaErrorName(10035, "?"), "WSAEWOULDBLOCK");
  EXPECT_STREQ(WsaErrorName(10054, "?"), "WSAECONNRESET");
  EXPECT_STREQ(WsaErrorName(10093, "?"), "WSANOTINITIALISED");
  EXPECT_STREQ(WsaErrorName(10061, "fallback"), "fallback");
  EXPECT_STREQ(WsaErrorName(0, "Unknown WinsockError"), "Unknown WinsockError");
}

TEST(HttpTransaction, DownloadUrl) {
  TScriptedServer server;
  server.Add({.Bytes = Ok("function FindProxyForURL(u, h) { return \"DIRECT\"; }")});
  server.Add({.Bytes = "HTTP/1.0 404 Not Found\r\n\r\n"});
  std::string text = "stale";
  AnsiString problem = "stale";
  EXPECT_TRUE(DownloadUrl(server.Url("proxy.pac").c_str(), 5000, text, problem));
  EXPECT_EQ(text, "function FindProxyForURL(u, h) { return \"DIRECT\"; }");
  EXPECT_EQ(problem, "");
  EXPECT_FALSE(DownloadUrl(server.Url("missing.pac").c_str(), 5000, text, problem));
  EXPECT_EQ(text, "");
  EXPECT_EQ(problem, "Not Found");
  // The downloads never take a slot of the pool.
  std::unique_ptr<CHTTPTransaction> all[TransactionPoolSize];
  for (auto& t : all)
    EXPECT_TRUE((t.reset(AcquireTransaction()), t != nullptr));
}

namespace {

// The corpus served by a real nginx, with one rule of each kind the tests
// need.
TNginxOptions CorpusSite() {
  TNginxOptions options;
  options.DocumentRoot = WT_CORPUS_DIR;
  options.Locations =
      "location = /moved.html { return 301 /001.html; }\n"
      "location = /found.html { return 302 /002.html; }\n"
      "location = /gone.html { return 404; }\n"
      "location = /hosted.html { return 302 http://$http_host/003-metadata-preferred.html; }\n";
  return options;
}

} // namespace

TEST(HttpTransactionNginx, PagesArriveByteForByte) {
  TNginxServer nginx(CorpusSite());
  const std::vector<AnsiString> pages = FindFiles(WT_CORPUS_DIR, "*.html");
  ASSERT_GT(pages.size(), 10u);
  for (const auto& page : pages) {
    std::string expected = ReadFileBytes(CorpusPage(page));
    for (char& c : expected)
      if (c == '\0')
        c = ' ';
    const THttpOutcome outcome = Fetch(nginx.Url(page));
    ASSERT_EQ(outcome.Status, 0) << page << " " << outcome.ErrorMessage;
    EXPECT_TRUE(outcome.Body == expected)
        << page << ": " << outcome.Body.size() << " bytes, " << expected.size() << " expected";
    EXPECT_NE(outcome.Header.find("Content-Length: " + std::to_string(expected.size())),
              std::string::npos);
  }
}

TEST(HttpTransactionNginx, RedirectsAndMissingPages) {
  TNginxServer nginx(CorpusSite());
  struct Case {
    std::string path;
    int status, errorClass;
    std::string page;
  };
  const Case cases[] = {
      {"moved.html", 0, 0, "001.html"},
      {"found.html", 0, 0, "002.html"},
      // A redirect built from the Host header comes back to this port.
      {"hosted.html", 0, 0, "003-metadata-preferred.html"},
      {"gone.html", -2, 11, ""},
      {"no-such-page.html", -2, 11, ""},
  };
  for (const auto& c : cases) {
    const THttpOutcome outcome = Fetch(nginx.Url(c.path));
    EXPECT_EQ(outcome.Status, c.status) << c.path;
    if (c.status == 0)
      EXPECT_TRUE(outcome.Body == ReadFileBytes(CorpusPage(c.page))) << c.path;
    else
      EXPECT_EQ(outcome.ErrorClass, c.errorClass) << c.path;
  }
  // A relative redirect keeps the server's port.
  TNginxOptions relative = CorpusSite();
  relative.HttpExtra = "absolute_redirect off;";
  TNginxServer nginxRelative(relative);
  const THttpOutcome outcome = Fetch(nginxRelative.Url("moved.html"));
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage;
  EXPECT_TRUE(outcome.Body == ReadFileBytes(CorpusPage("001.html")));
}

TEST(HttpTransactionNginx, ThroughTinyproxy) {
  TNginxServer nginx(CorpusSite());
  TTinyproxyServer proxy;
  const std::string port = std::to_string(proxy.Port());
  const THttpOutcome outcome =
      Fetch(nginx.Url("003-metadata-preferred.html"), "127.0.0.1", port.c_str());
  EXPECT_EQ(outcome.Status, 0) << outcome.ErrorMessage << "\n" << proxy.Log();
  EXPECT_TRUE(outcome.Body == ReadFileBytes(CorpusPage("003-metadata-preferred.html")));
  EXPECT_NE(proxy.Log().find("003-metadata-preferred.html"), std::string::npos) << proxy.Log();
}
