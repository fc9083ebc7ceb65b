// The address unit on outside text: the input's first line is a page's
// address (or a port), the rest a link on it. Every address the unit accepts must write
// out as printable ASCII, with a host of the allowed letters and a path from
// '/', and must read back to itself: a form that did not would send one
// address and compare or show another.
#include "platform/net/Url.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsPrintableAscii(const AnsiString& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  return true;
}

bool IsHostName(const AnsiString& host) {
  if (host.empty())
    return false;
  for (const char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
      return false;
  return true;
}

void CheckAccepted(const TUrlParts& url) {
  const AnsiString browser = UrlForBrowser(url);
  if (!IsHostName(url.Host) || url.Path.empty() || url.Path[0] != '/' ||
      !IsPrintableAscii(browser) || !IsPrintableAscii(UrlAbsolute(url)) ||
      !IsPrintableAscii(UrlNormal(url)) || url.Port < 0 || url.Port > 65535)
    std::abort();
  TUrlParts again;
  if (CrackUrl(browser, again) != ufNone || UrlForBrowser(again) != browser ||
      UrlNormal(again) != UrlNormal(url))
    std::abort();
}

// A port read from text is one a connection can use; a web address handed to
// the browser names its web scheme and reads back to itself.
void CheckPortAndWebAddress(std::string_view text) {
  int port = 0;
  if (ReadPortText(text, port) && (port < 1 || port > 65535))
    std::abort();
  const AnsiString web = WebUrlForBrowser(text);
  if (!web.empty() && (!IsWebScheme(UrlScheme(web)) || WebUrlForBrowser(web) != web))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view page = input.substr(0, newline);
  CheckPortAndWebAddress(page);
  TUrlParts base;
  if (CrackUrl(page, base) != ufNone)
    return 0;
  CheckAccepted(base);
  if (newline == std::string_view::npos)
    return 0;
  TUrlParts link;
  if (CombineUrl(base, input.substr(newline + 1), link))
    CheckAccepted(link);
  return 0;
}
