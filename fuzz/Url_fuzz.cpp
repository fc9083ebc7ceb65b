// The address unit on outside text: the input's first line is a page's
// address (or a port), the rest a link on it. Every address the unit accepts must write
// out as printable ASCII, with a host of the allowed letters (a numeric one
// in dotted decimal) and a path from '/' without dot segments, and must read
// back to itself: a form that did not would send one address and compare or
// show another. A first line that could be a numeric host is read as the
// system's own reader of IPv4 numbers reads it.
#include "platform/net/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the last label of a host is a number, digits alone or "0x" and
// hexadecimal digits: an IPv4 address, which must then be written in dotted
// decimal, or no host at all.
bool EndsInANumber(std::string_view host) {
  std::string_view last = host.substr(host.rfind('.') + 1);
  const bool hex = last.starts_with("0x");
  if (hex)
    last.remove_prefix(2);
  return (hex || !last.empty()) &&
         last.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") == std::string_view::npos;
}

bool IsDottedDecimal(const AnsiString& host) {
  in_addr address;
  char written[INET_ADDRSTRLEN];
  return inet_pton(AF_INET, host.c_str(), &address) == 1 &&
         inet_ntop(AF_INET, &address, written, sizeof written) && host == written;
}

// No segment that resolving removes, in letters or in escapes, is left in
// a path.
bool HasDotSegment(const AnsiString& path) {
  for (size_t begin = 1; begin <= path.size();) {
    const size_t end = std::min(path.find('/', begin), path.size());
    AnsiString segment = path.substr(begin, end - begin);
    std::transform(segment.begin(), segment.end(), segment.begin(), Lower);
    for (const char* dots : {".", "..", "%2e", ".%2e", "%2e.", "%2e%2e"})
      if (segment == dots)
        return true;
    begin = end + 1;
  }
  return false;
}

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
      !IsPrintableAscii(UrlNormal(url)) || url.Port < 0 || url.Port > 65535 ||
      (EndsInANumber(url.Host) && !IsDottedDecimal(url.Host)) || HasDotSegment(url.Path))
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

// A host of digits, hexadecimal letters, 'x' and dots is an address where
// the system's reader takes it as one (browsers allow one dot more at the
// end), that address written in dotted decimal; where it refuses it, the
// host is refused or kept as the name it is. Browsers read a part "0x" as
// 0, which the system's reader refuses: those are left to the tables.
void CheckNumericHost(std::string_view text) {
  if (text.empty() || text.size() > 100 ||
      text.find_first_not_of("0123456789abcdefABCDEFxX.") != std::string_view::npos)
    return;
  AnsiString lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  if (("." + lower + ".").find(".0x.") != AnsiString::npos)
    return;
  AnsiString bare = lower;
  if (bare.size() > 1 && bare.back() == '.')
    bare.pop_back();
  in_addr address;
  const bool number = inet_aton(bare.c_str(), &address) != 0;
  TUrlParts url;
  const TUrlFault fault = CrackUrl("http://" + lower + "/", url);
  if (number ? fault != ufNone || url.Host != inet_ntoa(address)
             : fault != ufNone && fault != ufHost)
    std::abort();
  if (!number && fault == ufNone && (url.Host != lower || EndsInANumber(bare)))
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view page = input.substr(0, newline);
  CheckPortAndWebAddress(page);
  CheckNumericHost(page);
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
