#include "engine/Usdkthreadurllauncher.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <netdb.h>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "engine/Chttpthread.h"
#include "platform/net/Url.h"

namespace {

const int NoScriptLibrary = -3;
const int ScriptLoadFailure = 1000000;
const uint32_t ErrorNoHostName = 12004;
// How often a caller waiting for the script or the script library looks
// whether it was told to stop.
constexpr int CancelCheckMs = 20;
const char DefaultProxyPort[] = "8080";
// How much of an unusable script answer its failure message quotes.
const size_t MaxQuotedAnswer = 80;

const TAutoProxyHelpers ScriptHelpers = {
    CHttpProxyConfig::ScriptIsResolvable,
    CHttpProxyConfig::ScriptGetLocalAddress,
    CHttpProxyConfig::ScriptResolveHost,
    CHttpProxyConfig::ScriptIsInNet,
};

AnsiString Text(const char* text) {
  return text != nullptr ? AnsiString(text) : AnsiString();
}

void CopyOut(const AnsiString& text, char* buffer, uint32_t size) {
  if (size == 0)
    return;
  size_t length = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

AnsiString Trimmed(const AnsiString& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == AnsiString::npos)
    return "";
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool IsSocksKeyword(const AnsiString& keyword) {
  return strcasecmp(keyword.c_str(), "SOCKS") == 0 || strcasecmp(keyword.c_str(), "SOCKS4") == 0 ||
         strcasecmp(keyword.c_str(), "SOCKS5") == 0;
}

// The host and port of a proxy entry's address, as browsers read "host" and
// "host:port" (port 80 when none is named); false for an address this
// program cannot use: an IPv6 literal (it speaks IPv4 only), a host with
// characters no host name has, a port that is not digits naming 1 to 65535.
// The port is written back without leading zeros.
bool SplitProxyAddress(const AnsiString& address, AnsiString& host, AnsiString& port) {
  const size_t colon = address.find(':');
  const AnsiString hostText = address.substr(0, colon);
  const AnsiString portText = colon == AnsiString::npos ? "80" : address.substr(colon + 1);
  const bool hostUsable =
      !hostText.empty() && std::none_of(hostText.begin(), hostText.end(), [](unsigned char c) {
        return c <= ' ' || std::strchr(":/@[]?#\\", c) != nullptr;
      });
  int number = 0;
  if (!hostUsable || !ReadPortText(portText, number))
    return false;
  host = hostText;
  port = std::to_string(number);
  return true;
}

bool ParseIPv4(const char* text, uint32_t& address) {
  in_addr parsed;
  if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
    return false;
  address = parsed.s_addr;
  return true;
}

} // namespace

// Downloads the scripts the configuration asks for on a thread of its own
// and keeps the last whole text of each: a script server that trickles or
// fails delays only the requests waiting for its first download, never the
// caller, and a kept script outlives a later failed download.
class TScriptKeeper {
public:
  TScriptKeeper(const TScriptRefresh& refresh, int timeOutMs)
      : Refresh(refresh), TimeOutMs(timeOutMs), Worker([this] { Run(); }) {}
  ~TScriptKeeper() {
    {
      std::lock_guard guard(Lock);
      Stopping = true;
      if (Downloading != nullptr)
        Downloading->Terminate();
    }
    Changed.notify_all();
    Worker.join();
  }
  TScriptKeeper(const TScriptKeeper&) = delete;
  TScriptKeeper& operator=(const TScriptKeeper&) = delete;

  // Has the script at url downloaded soon, when it is not kept or asked yet.
  void Want(const AnsiString& url) {
    std::lock_guard guard(Lock);
    Entry(url);
  }

  // The kept text of the script at url; waits for its first download to end
  // while cancelled does not say to give up. False without a whole script,
  // with the reason in problem.
  bool Script(const AnsiString& url, const std::function<bool()>& cancelled, std::string& text,
              AnsiString& problem) {
    std::unique_lock guard(Lock);
    for (;;) {
      const TKept& kept = Entry(url);
      if (kept.Tried) {
        text = kept.Text;
        problem = kept.Problem;
        return kept.Whole;
      }
      if (Stopping || (cancelled && cancelled())) {
        problem = "stopped before the script came";
        return false;
      }
      Changed.wait_for(guard, std::chrono::milliseconds(CancelCheckMs));
    }
  }

  // New settings: every script is downloaded again, and a download under way
  // counts for nothing.
  void Forget() {
    std::lock_guard guard(Lock);
    Scripts.clear();
    ++Generation;
    if (Downloading != nullptr)
      Downloading->Terminate();
  }

private:
  using TClock = std::chrono::steady_clock;
  struct TKept {
    std::string Text;
    bool Whole = false;
    bool Tried = false;
    AnsiString Problem;
    TClock::time_point Due = TClock::now();
    int RetryMs = 0;
  };
  TKept& Entry(const AnsiString& url) {
    auto [found, added] = Scripts.try_emplace(url);
    if (added)
      Changed.notify_all();
    return found->second;
  }

  void Run() {
    std::unique_lock guard(Lock);
    while (!Stopping) {
      auto next =
          std::min_element(Scripts.begin(), Scripts.end(), [](const auto& a, const auto& b) {
            return a.second.Due < b.second.Due;
          });
      if (next == Scripts.end()) {
        Changed.wait(guard);
        continue;
      }
      // A copy: new settings may drop the entry while this waits.
      if (const TClock::time_point due = next->second.Due; due > TClock::now()) {
        Changed.wait_until(guard, due);
        continue;
      }
      const AnsiString url = next->first;
      const unsigned generation = Generation;
      std::string text;
      AnsiString problem;
      const bool whole = Download(guard, url, text, problem);
      auto kept = Scripts.find(url);
      if (generation == Generation && kept != Scripts.end())
        Record(kept->second, whole, text, problem);
      Changed.notify_all();
    }
  }

  // Fetches url with the lock released; the destructor may terminate it,
  // also before it has begun.
  bool Download(std::unique_lock<std::mutex>& guard, const AnsiString& url, std::string& text,
                AnsiString& problem) {
    guard.unlock();
    const bool whole =
        DownloadUrl(url.c_str(), TimeOutMs, text, problem, [this](CHTTPTransaction* running) {
          std::lock_guard registering(Lock);
          Downloading = running;
          if (running != nullptr && Stopping)
            running->Terminate();
        });
    guard.lock();
    return whole;
  }

  void Record(TKept& kept, bool whole, std::string& text, const AnsiString& problem) {
    kept.Tried = true;
    if (!whole)
      kept.Problem = "the download failed: " + problem;
    if (whole) {
      kept.Text = std::move(text);
      kept.Whole = true;
      kept.RetryMs = 0;
      kept.Due = TClock::now() + std::chrono::milliseconds(Refresh.IntervalMs);
      return;
    }
    kept.RetryMs =
        kept.RetryMs == 0 ? Refresh.FirstRetryMs : std::min(2 * kept.RetryMs, Refresh.IntervalMs);
    kept.Due = TClock::now() + std::chrono::milliseconds(kept.RetryMs);
  }

  const TScriptRefresh Refresh;
  const int TimeOutMs;
  std::mutex Lock;
  std::condition_variable Changed;
  std::map<AnsiString, TKept> Scripts;
  unsigned Generation = 0;
  bool Stopping = false;
  CHTTPTransaction* Downloading = nullptr;
  std::thread Worker;
};

CHttpProxyConfig::CHttpProxyConfig(const TAutoProxyEntries& entries, const TScriptRefresh& refresh)
    : InitializeEntry(entries.Initialize), DeInitializeEntry(entries.DeInitialize),
      DetectEntry(entries.Detect), ProxyInfoEntry(entries.ProxyInfo),
      Keeper(std::make_unique<TScriptKeeper>(refresh, ScriptDownloadTimeOutMs)) {}

CHttpProxyConfig::~CHttpProxyConfig() = default;

bool CHttpProxyConfig::SetProxySettings(bool autoDetect, bool useScript, const char* scriptUrl,
                                        bool manualProxy, const char* host, const char* port) {
  std::lock_guard guard(Lock);
  Keeper->Forget();
  ++Generation;
  SettingsChanged = true;
  AutoDetect = autoDetect;
  ScriptUrl = Text(scriptUrl);
  UseScript = useScript && !ScriptUrl.empty();
  Host = Text(host);
  ManualProxy = manualProxy && !Host.empty();
  Port = Text(port);
  if (Port.empty())
    Port = DefaultProxyPort;
  DetectionDone = false;
  // The first request need not wait for the whole download.
  if (UseScript && !ManualProxy)
    Keeper->Want(ScriptUrl);
  return AutoDetect || UseScript || ManualProxy;
}

CHttpProxyConfig::TSettings CHttpProxyConfig::CurrentSettings() {
  std::lock_guard guard(Lock);
  SettingsChanged = false;
  return {AutoDetect, UseScript, ManualProxy, ScriptUrl, Host, Port, Generation};
}

int CHttpProxyConfig::GetProxyForUrl(const AnsiString& url, AnsiString& host, AnsiString& port,
                                     const std::function<bool()>& cancelled, AnsiString* problem) {
  // The script is asked as browsers ask it: the address as requests name it
  // and its host alone (no port, no userinfo, the IDNA form); an address that
  // cannot be read is asked as it stands, without a host.
  TUrlParts parts;
  const bool read = CrackUrl(url, parts) == ufNone;
  const AnsiString asked = read ? UrlAbsolute(parts) : url;
  const AnsiString hostName = read ? parts.Host : AnsiString();
  LastResult = 0;
  host.clear();
  port.clear();
  if (problem != nullptr)
    problem->clear();
  const TSettings settings = CurrentSettings();
  if (settings.ManualProxy) {
    host = settings.Host;
    port = settings.Port;
    return pkProxy;
  }
  int kind = pkDirect;
  AnsiString reason;
  if (settings.AutoDetect) {
    const AnsiString detected = DetectedUrl(settings.Generation, cancelled);
    if (!detected.empty())
      kind = ScriptKind(detected, asked, hostName, cancelled, host, port, reason);
  }
  // The configured script decides where the discovered one could not.
  if (kind <= pkDirect && settings.UseScript)
    kind = ScriptKind(settings.ScriptUrl, asked, hostName, cancelled, host, port, reason);
  if (kind == pkUnusable && problem != nullptr)
    *problem = reason;
  return kind;
}

// Discovery of these settings, run by the first caller that needs it while
// the others wait for its result.
AnsiString CHttpProxyConfig::DetectedUrl(unsigned generation,
                                         const std::function<bool()>& cancelled) {
  std::lock_guard detecting(DetectLock);
  {
    std::lock_guard guard(Lock);
    if (DetectionDone && generation == Generation)
      return DetectedScriptUrl;
  }
  AnsiString found;
  DetectScriptUrl(found);
  // A discovery whose look-ups gave up on a stop tells nothing of the
  // network: the next request discovers again.
  if (cancelled && cancelled())
    return found;
  std::lock_guard guard(Lock);
  if (generation == Generation) {
    DetectionDone = true;
    DetectedScriptUrl = found;
  }
  return found;
}

int CHttpProxyConfig::ScriptKind(const AnsiString& scriptUrl, const AnsiString& url,
                                 const AnsiString& hostName, const std::function<bool()>& cancelled,
                                 AnsiString& host, AnsiString& port, AnsiString& problem) {
  AnsiString answer;
  // Other workers evaluate at the same time and write LastResult too: this
  // request's answer is decided on its own result.
  const int result = EvaluateScript(scriptUrl, url, hostName, answer, cancelled, &problem);
  LastResult = result;
  // Without the script library the script modes give direct connections.
  if (result == NoScriptLibrary)
    return pkDirect;
  if (result != 0)
    return pkUnusable;
  const int kind = ParseProxyAnswer(answer.c_str(), host, port, problem);
  if (kind == pkUnusable)
    problem = "the script " + scriptUrl + ": " + problem;
  return kind;
}

int CHttpProxyConfig::DetectScriptUrl(AnsiString& scriptUrl) {
  scriptUrl.clear();
  if (DetectEntry == nullptr)
    return NoScriptLibrary;
  char buffer[2048] = "";
  if (DetectEntry(buffer, sizeof buffer - 1,
                  PROXY_AUTO_DETECT_TYPE_DHCP | PROXY_AUTO_DETECT_TYPE_DNS_A)) {
    buffer[sizeof buffer - 1] = '\0';
    scriptUrl = buffer;
    return 0;
  }
  int error = static_cast<int>(GetLastError());
  SetLastError(0);
  return error;
}

int CHttpProxyConfig::EvaluateScript(const AnsiString& scriptUrl, const AnsiString& url,
                                     const AnsiString& hostName, AnsiString& answer,
                                     const std::function<bool()>& cancelled, AnsiString* problem) {
  answer.clear();
  if (ProxyInfoEntry == nullptr || InitializeEntry == nullptr)
    return NoScriptLibrary;
  std::string script;
  AnsiString reason;
  int result = ScriptLoadFailure + static_cast<int>(ERROR_FILE_NOT_FOUND);
  if (Keeper->Script(scriptUrl, cancelled, script, reason))
    result = Evaluate(script, url, hostName, cancelled, answer, reason);
  if (result != 0 && problem != nullptr)
    *problem = "the script " + scriptUrl + ": " + reason;
  return result;
}

// The script goes to the library in memory: no file of it is ever written.
int CHttpProxyConfig::Evaluate(const std::string& script, const AnsiString& url,
                               const AnsiString& hostName, const std::function<bool()>& cancelled,
                               AnsiString& answer, AnsiString& problem) {
  if (!TakeScriptLibrary(cancelled)) {
    problem = "stopped before it was run";
    return static_cast<int>(ERROR_OPERATION_ABORTED);
  }
  struct TGiveBack {
    CHttpProxyConfig& Config;
    ~TGiveBack() { Config.GiveBackScriptLibrary(); }
  } giveBack{*this};
  const TAutoProxyScriptBuffer buffer{sizeof(TAutoProxyScriptBuffer), script.data(),
                                      static_cast<uint32_t>(script.size())};
  if (!InitializeEntry(0, nullptr, nullptr, &ScriptHelpers, &buffer)) {
    const int error = static_cast<int>(GetLastError());
    problem = "it could not be loaded (error " + std::to_string(error) + ")";
    return ScriptLoadFailure + error;
  }
  std::unique_ptr<char[]> text;
  uint32_t length = 0;
  int result = 0;
  if (ProxyInfoEntry(url.c_str(), static_cast<uint32_t>(url.size() + 1), hostName.c_str(),
                     static_cast<uint32_t>(hostName.size() + 1), text, length)) {
    answer.assign(text.get(), length);
  } else {
    result = static_cast<int>(GetLastError());
    problem = result == static_cast<int>(ERROR_OPERATION_ABORTED)
                  ? "stopped while it ran"
                  : "it gave no answer (error " + std::to_string(result) + ")";
  }
  if (DeInitializeEntry != nullptr)
    DeInitializeEntry(nullptr, 0);
  return result;
}

bool CHttpProxyConfig::TakeScriptLibrary(const std::function<bool()>& cancelled) {
  std::unique_lock guard(EvaluationLock);
  // Also a caller woken just as it was told to stop starts nothing.
  while (!(cancelled && cancelled())) {
    if (!Evaluating) {
      Evaluating = true;
      return true;
    }
    EvaluationEnded.wait_for(guard, std::chrono::milliseconds(CancelCheckMs));
  }
  return false;
}

void CHttpProxyConfig::GiveBackScriptLibrary() {
  {
    std::lock_guard guard(EvaluationLock);
    Evaluating = false;
  }
  EvaluationEnded.notify_one();
}

int CHttpProxyConfig::ParseProxyAnswer(const char* answer, AnsiString& host, AnsiString& port,
                                       AnsiString& problem) {
  host.clear();
  port.clear();
  problem.clear();
  const AnsiString text = Text(answer);
  bool socks = false, other = false;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(';', start), text.size());
    const AnsiString entry = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty())
      continue;
    const size_t blank = entry.find_first_of(" \t");
    const AnsiString keyword = entry.substr(0, blank);
    const AnsiString address = blank == AnsiString::npos ? "" : Trimmed(entry.substr(blank));
    if (strcasecmp(keyword.c_str(), "DIRECT") == 0 && address.empty())
      return pkDirect;
    if (strcasecmp(keyword.c_str(), "PROXY") == 0 && SplitProxyAddress(address, host, port))
      return pkProxy;
    const bool isSocks = IsSocksKeyword(keyword);
    socks = socks || isSocks;
    other = other || !isSocks;
  }
  const AnsiString quoted = "its answer \"" + text.substr(0, MaxQuotedAnswer) +
                            (text.size() > MaxQuotedAnswer ? "...\"" : "\"");
  problem = socks && !other ? quoted + " names only SOCKS proxies, which are not spoken here"
                            : quoted + " names no usable proxy";
  return pkUnusable;
}

uint32_t CHttpProxyConfig::ScriptResolveHost(const char* host, char* buffer, uint32_t* size) {
  CopyOut("", buffer, *size);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host == nullptr || getaddrinfo(host, nullptr, &hints, &found) != 0)
    return 1;
  char address[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, address,
            sizeof address);
  freeaddrinfo(found);
  CopyOut(address, buffer, *size);
  return 0;
}

bool CHttpProxyConfig::ScriptIsResolvable(const char* host) {
  char buffer[255];
  uint32_t size = sizeof buffer - 1;
  return ScriptResolveHost(host, buffer, &size) == 0;
}

uint32_t CHttpProxyConfig::ScriptGetLocalAddress(char* buffer, uint32_t* size) {
  char name[255] = "";
  if (gethostname(name, sizeof name - 1) != 0)
    return ErrorNoHostName;
  return ScriptResolveHost(name, buffer, size);
}

bool CHttpProxyConfig::ScriptIsInNet(const char* address, const char* network, const char* mask) {
  uint32_t a = 0, n = 0, m = 0;
  return ParseIPv4(address, a) && ParseIPv4(network, n) && ParseIPv4(mask, m) && n == (a & m);
}
