// newsprobe fetch URL [--proxy HOST:PORT] [--timeout MS]: one transaction
// through the pool and the main-thread hand-over, as a news source runs it.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Chttpthread.h"
#include "engine/Newssource.h"
#include "engine/Usdkthreadurllauncher.h"
#include "platform/rtl/Codepage.h"
#include "platform/rtl/Kernel.h"
#include "tools/newsprobe/Json.h"
#include "tools/newsprobe/Probe.h"

namespace {

// Lowercase hex MD5 of the bytes. A null pointer is read as an empty buffer.
std::string Md5Hex(const char* bytes, unsigned length) {
  CryptoPP::Weak::MD5 md5;
  std::string digest(md5.DigestSize(), '\0');
  // The 16-byte raw digest is written straight into the string, then hex-encoded to 32 characters.
  md5.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                      reinterpret_cast<const CryptoPP::byte*>(bytes ? bytes : ""), length);
  std::string hex;
  CryptoPP::StringSource(digest, true,
                         new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false));
  return hex;
}

// Records the outcome, and the transaction's error record while the
// transaction is still alive (during the call).
class TFetchListener : public CHttpCallback {
public:
  explicit TFetchListener(CHTTPTransaction* transaction) : transaction_(transaction) {}
  void OnHttpEvent(int status, const char* body, unsigned bodyLength, const char* header,
                   unsigned headerLength) override {
    // Called while the transaction is still alive, so its error fields can be read here. They are
    // filled only when status is non-zero; otherwise they are zero and "".
    Line.Add("status", status)
        .Add("error_class", status == 0 ? 0 : transaction_->ErrorClass())
        .Add("error_code", status == 0 ? 0 : transaction_->ErrorCode())
        .Add("error_message", status == 0 ? "" : transaction_->ErrorMessage())
        .Add("header_length", headerLength)
        .Add("body_length", bodyLength)
        .Add("body_md5", Md5Hex(body, bodyLength));
    (void)header;
    // Ends the CheckSynchronize loop in Fetch.
    Done = true;
  }
  TJsonLine Line;
  bool Done = false;

private:
  CHTTPTransaction* transaction_;
};

int Fetch(const TProbeArgs& given) {
  TProbeArgs args = given;
  const std::string proxy = TakeOption(args, "--proxy");
  const std::string pac = TakeOption(args, "--pac");
  const int timeout = std::atoi(TakeOption(args, "--timeout", "60000").c_str());
  // A non-numeric or missing-digit --timeout reads as 0 through atoi and is rejected here.
  if (args.size() != 1 || timeout <= 0)
    return ProbeUsage("fetch");
  // The terminal speaks UTF-8; a URL is Windows-1252 inside, as typed.
  const std::string url = Utf8ToCp1252(args[0]);
  std::string proxyHost = proxy, proxyPort;
  // rfind splits at the last colon: "host:8080" gives host "host" and port "8080". Without a
  // colon, the whole text is the host and the port stays empty, which SetProxy receives as
  // nullptr.
  if (const size_t colon = proxy.rfind(':'); colon != std::string::npos) {
    proxyHost = proxy.substr(0, colon);
    proxyPort = proxy.substr(colon + 1);
  }
  // The process's proxy configuration with that script decides on the
  // worker, as for a news source; the proxy it chose is printed.
  CHTTPTransaction::TProxyLookup lookup;
  std::string chosen;
  if (!pac.empty()) {
    CreateProxyConfig();
    ProxyConfig->SetProxySettings(false, true, pac.c_str(), false, "", "");
    // Wraps the process's lookup, capturing chosen by reference to report "host:port", or "" when
    // no host came back. The usable answer is passed through unchanged.
    lookup = [asked = ProxyLookup(), &chosen](const char* requestUrl, AnsiString& host,
                                              AnsiString& port, AnsiString& problem,
                                              const std::function<bool()>& cancelled) {
      const bool usable = asked(requestUrl, host, port, problem, cancelled);
      chosen = host.empty() ? "" : host + ":" + port;
      return usable;
    };
  }

  CHTTPTransaction* transaction = AcquireTransaction();
  if (!transaction) {
    std::fprintf(stderr, "newsprobe fetch: no free transaction\n");
    return 1;
  }
  TFetchListener listener(transaction);
  const DWORD start = GetTickCount();
  transaction->SetUrl(url.c_str());
  // With --pac given, the script lookup replaces any --proxy value.
  if (lookup)
    transaction->SetProxyLookup(lookup);
  else
    transaction->SetProxy(proxyHost.c_str(), proxyPort.empty() ? nullptr : proxyPort.c_str());
  transaction->SetCallback(&listener);
  transaction->SetTimeOut(timeout);
  transaction->Start();
  // The loop has no deadline of its own. It ends only when the callback fires, which the
  // transaction's time-out bounds. Each round runs the pending main-thread hand-overs.
  while (!listener.Done)
    CheckSynchronize(50);
  // Unsigned subtraction of DWORD ticks stays correct across a wrap of GetTickCount.
  const DWORD elapsed = GetTickCount() - start;
  // The pool and proxy configuration are torn down only after the callback has recorded everything
  // it needs.
  StopAllTransactions();
  DeleteProxyConfig();
  if (lookup)
    listener.Line.Add("proxy", chosen);
  listener.Line.Add("elapsed_ms", static_cast<int64_t>(elapsed)).Print();
  return 0;
}

} // namespace

NEWSPROBE_COMMAND(Fetch, "fetch", "fetch URL [--proxy HOST:PORT | --pac URL] [--timeout MS]",
                  Fetch);
