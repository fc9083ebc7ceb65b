#include "platform/autoproxy/Autoproxy.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <libpsl.h>
#include <netdb.h>
#include <unistd.h>

#include "platform/autoproxy/Evaluator.h"
#include "platform/net/Winsock.h"

namespace {

// The script loaded by the last initialisation, with the host's services.
struct TLoadedScript {
  std::string Text;
  TAutoProxyHelpers Helpers;
};
std::optional<TLoadedScript> Loaded;

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

// The look-ups of discovery run on a request's worker and give up when the
// request is told to stop.
bool Resolves(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (Winsock::GetAddrInfo(host.c_str(), &hints, &found) != 0)
    return false;
  freeaddrinfo(found);
  return true;
}

// The domain of this machine: what follows the first dot of its full name.
std::string LocalDomain() {
  char name[256] = "";
  if (gethostname(name, sizeof name - 1) != 0)
    return "";
  std::string full = name;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  if (Winsock::GetAddrInfo(name, &hints, &found) == 0) {
    if (found->ai_canonname != nullptr)
      full = found->ai_canonname;
    freeaddrinfo(found);
  }
  size_t dot = full.find('.');
  return dot == std::string::npos ? "" : full.substr(dot + 1);
}

} // namespace

bool InternetInitializeAutoProxyDll(uint32_t, const char* downloadedTempFile, const char*,
                                    const TAutoProxyHelpers* helpers,
                                    const TAutoProxyScriptBuffer* scriptBuffer) {
  Loaded.reset();
  if (helpers == nullptr)
    return Fail(ERROR_INVALID_PARAMETER);
  if (scriptBuffer != nullptr) {
    if (scriptBuffer->StructSize != sizeof *scriptBuffer ||
        (scriptBuffer->ScriptBuffer == nullptr && scriptBuffer->ScriptBufferSize != 0))
      return Fail(ERROR_INVALID_PARAMETER);
    Loaded = TLoadedScript{std::string(scriptBuffer->ScriptBuffer, scriptBuffer->ScriptBufferSize),
                           *helpers};
    return true;
  }
  if (downloadedTempFile == nullptr)
    return Fail(ERROR_INVALID_PARAMETER);
  std::ifstream file(downloadedTempFile, std::ios::binary);
  if (!file)
    return Fail(ERROR_FILE_NOT_FOUND);
  std::ostringstream text;
  text << file.rdbuf();
  Loaded = TLoadedScript{text.str(), *helpers};
  return true;
}

bool InternetDeInitializeAutoProxyDll(const char*, uint32_t) {
  Loaded.reset();
  return true;
}

bool InternetGetProxyInfo(const char* url, uint32_t urlLength, const char* hostName,
                          uint32_t hostNameLength, std::unique_ptr<char[]>& answer,
                          uint32_t& answerLength) {
  answer.reset();
  answerLength = 0;
  if (url == nullptr || hostName == nullptr || urlLength == 0 || hostNameLength == 0)
    return Fail(ERROR_INVALID_PARAMETER);
  if (!Loaded)
    return Fail(ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT);
  // The lengths count the closing NUL.
  std::string urlText(url, strnlen(url, urlLength - 1));
  std::string hostText(hostName, strnlen(hostName, hostNameLength - 1));
  std::string result;
  switch (RunBounded(Loaded->Text, urlText, hostText, Loaded->Helpers, Winsock::GetStopDescriptor(),
                     result)) {
  case TEvaluation::Answered:
    break;
  case TEvaluation::Stopped:
    return Fail(ERROR_OPERATION_ABORTED);
  case TEvaluation::Failed:
    return Fail(ERROR_INTERNET_BAD_AUTO_PROXY_SCRIPT);
  }
  answerLength = static_cast<uint32_t>(result.size());
  answer.reset(new char[result.size() + 1]);
  std::memcpy(answer.get(), result.c_str(), result.size() + 1);
  return true;
}

namespace {

// The system's public suffix list; null when neither its file nor the
// library's own copy can be read.
const psl_ctx_t* PublicSuffixes() {
  static const std::unique_ptr<psl_ctx_t, void (*)(psl_ctx_t*)> latest(psl_latest(nullptr),
                                                                       psl_free);
  return latest ? latest.get() : psl_builtin();
}

// A name anybody may register beneath: a suffix of the list, such as "com"
// or "co.uk". A top-level name the list does not know ("lan") is a local
// one. Without the list every name is taken for public.
bool IsPublicSuffix(const std::string& domain) {
  const psl_ctx_t* list = PublicSuffixes();
  if (list == nullptr)
    return true;
  std::string lower = domain;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return psl_is_public_suffix2(list, lower.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

} // namespace

std::vector<std::string> WpadCandidates(const std::string& domain) {
  std::vector<std::string> names;
  std::string rest = domain;
  while (!rest.empty() && rest.back() == '.')
    rest.pop_back();
  // The walk up stops before a public suffix: its wpad host belongs to
  // whoever registers it, not to the user's organisation. A top-level name
  // alone is tried only as the machine's own domain.
  for (bool own = true; !rest.empty() && !IsPublicSuffix(rest); own = false) {
    if (!own && rest.find('.') == std::string::npos)
      break;
    names.push_back("wpad." + rest);
    const size_t dot = rest.find('.');
    rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
  }
  return names;
}

bool DetectAutoProxyUrl(char* buffer, uint32_t size, uint32_t detectFlags) {
  if (buffer == nullptr || size == 0)
    return Fail(ERROR_INVALID_PARAMETER);
  buffer[0] = '\0';
  if ((detectFlags & PROXY_AUTO_DETECT_TYPE_DNS_A) == 0)
    return Fail(ERROR_INTERNET_AUTODETECTION_FAILED);
  for (const std::string& host : WpadCandidates(LocalDomain())) {
    if (!Resolves(host))
      continue;
    std::string url = "http://" + host + "/wpad.dat";
    if (url.size() + 1 > size)
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, url.c_str(), url.size() + 1);
    return true;
  }
  return Fail(ERROR_INTERNET_AUTODETECTION_FAILED);
}
