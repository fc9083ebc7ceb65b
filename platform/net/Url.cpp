#include "platform/net/Url.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include <idn2.h>
#include <uriparser/Uri.h>

#include "platform/rtl/Codepage.h"

namespace {

enum TUrlPart { upPath, upQuery, upFragment };

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

AnsiString LowerCaseAscii(std::string_view text) {
  AnsiString lower(text);
  for (char& c : lower)
    c = LowerAscii(c);
  return lower;
}

bool IsEscapeAt(std::string_view text, size_t i) {
  return text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) &&
         IsHexDigit(text[i + 2]);
}

// The address as a browser takes it from an address bar or an attribute:
// surrounding blanks and controls trimmed, tabs and line breaks inside
// removed, each character in its UTF-8 bytes.
std::string BrowserText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
    text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
    text.remove_suffix(1);
  std::string kept;
  kept.reserve(text.size());
  bool ascii = true;
  for (const char c : text) {
    if (c != '\t' && c != '\n' && c != '\r')
      kept += c;
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  // Most addresses are ASCII, which the conversion would only copy.
  return ascii ? kept : Cp1252ToUtf8(kept);
}

// The length of the scheme that begins text ("http" of "http://h/"), or 0
// when it begins with none: a letter, then letters, digits, '+', '-' or '.',
// then ':'.
size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0]))
    return 0;
  size_t length = 1;
  while (length < text.size() &&
         (IsAsciiLetter(text[length]) || IsDigit(text[length]) || text[length] == '+' ||
          text[length] == '-' || text[length] == '.'))
    ++length;
  return length < text.size() && text[length] == ':' ? length : 0;
}

// The schemes whose addresses browsers read with their own leniency: a
// backslash is a '/', and any number of slashes may follow the scheme.
bool IsSpecialScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

int DefaultPort(std::string_view scheme) {
  return scheme == "http" ? 80 : scheme == "https" ? 443 : scheme == "ftp" ? 21 : 0;
}

bool IsSlash(char c, bool special) {
  return c == '/' || (special && c == '\\');
}

// "name:8080" and "name:8080/x" name a host and its port, not a scheme, as
// typed into an address bar, and "name:80abc" a host with a bad port;
// "mailto:a@b.c" names its scheme.
bool NamesPort(std::string_view text, size_t colon) {
  return colon + 1 < text.size() && IsDigit(text[colon + 1]);
}

// Whether a byte of a part is written as an escape: what browsers encode
// there, and what RFC 3986 (and so the parser) refuses there. Browsers send
// '[', ']', '\', '^', '`', '{', '|' and '}' raw in some parts, but the parser
// refuses them; escaped they mean the same to every server.
bool IsEncoded(unsigned char c, TUrlPart part) {
  if (c == '\'')
    return part == upQuery;
  if (c == '?')
    return part == upPath;
  return c <= 0x20 || c >= 0x7F ||
         !(IsAsciiLetter(c) || IsDigit(c) || std::strchr("-._~!$&()*+,;=:@/", c));
}

void AppendEscape(std::string& out, unsigned char c) {
  static const char hex[] = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 0x0F];
}

void AppendEncoded(std::string& out, std::string_view text, TUrlPart part) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c == '%' && IsEscapeAt(text, i)) || (c != '%' && !IsEncoded(c, part))) {
      out += static_cast<char>(c);
      continue;
    }
    AppendEscape(out, c);
  }
}

// Whether text, compared without regard to case, is one of the words.
bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [text](std::string_view word) {
    return word.size() == text.size() &&
           std::equal(word.begin(), word.end(), text.begin(),
                      [](char a, char b) { return a == LowerAscii(b); });
  });
}

// Browsers take "%2e" for '.' in a dot segment: "/a/b/%2e%2e/c" is "/a/c",
// and a server reads it so too. The parser removes only literal dots, so an
// escaped dot segment becomes its literal one first.
void UnescapeDotSegments(std::string& path) {
  if (path.find('%') == std::string::npos)
    return;
  std::string out;
  out.reserve(path.size());
  size_t begin = 0;
  for (;;) {
    const size_t end = std::min(path.find('/', begin), path.size());
    const std::string_view segment = std::string_view(path).substr(begin, end - begin);
    if (IsOneOf(segment, {"%2e"}))
      out += '.';
    else if (IsOneOf(segment, {".%2e", "%2e.", "%2e%2e"}))
      out += "..";
    else
      out += segment;
    if (end == path.size())
      break;
    out += '/';
    begin = end + 1;
  }
  path.swap(out);
}

// What follows the authority ("/path?query#fragment", each part optional)
// in the form RFC 3986 accepts, read as a browser reads it.
std::string EncodedRest(std::string_view rest, bool special) {
  std::string out;
  out.reserve(rest.size() + 8);
  const size_t query = rest.find_first_of("?#");
  std::string path(rest.substr(0, query));
  if (special)
    for (char& c : path)
      c = c == '\\' ? '/' : c;
  UnescapeDotSegments(path);
  AppendEncoded(out, path, upPath);
  if (query == std::string_view::npos)
    return out;
  const size_t hash = rest.find('#', query);
  if (rest[query] == '?') {
    out += '?';
    AppendEncoded(out, rest.substr(query + 1, hash - query - (hash == rest.npos ? 0 : 1)), upQuery);
  }
  if (hash == std::string_view::npos)
    return out;
  out += '#';
  AppendEncoded(out, rest.substr(hash + 1), upFragment);
  return out;
}

// The value of one part of a numeric host as browsers read it: "0x" begins
// a hexadecimal one ("0x" alone is 0), another leading '0' an octal one.
// Values beyond 32 bits are kept at 2^32, which no part may reach.
bool ReadIpv4Part(std::string_view part, uint64_t& value) {
  value = 0;
  if (part.empty())
    return false;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && part[1] == 'x') {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  for (const char c : part) {
    const unsigned digit = IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 16;
    if (digit >= radix)
      return false;
    value = std::min<uint64_t>(value * radix + digit, uint64_t(1) << 32);
  }
  return true;
}

// Whether a host (lower case ASCII) is a number to browsers: its last part,
// after one trailing dot, is digits alone or reads as a number. Such a host
// is an IPv4 address or no host at all, never a name to look up.
bool IsNumericHost(std::string_view host) {
  if (host.size() > 1 && host.back() == '.')
    host.remove_suffix(1);
  const std::string_view last = host.substr(host.rfind('.') + 1);
  uint64_t value = 0;
  return !last.empty() &&
         (std::all_of(last.begin(), last.end(), IsDigit) || ReadIpv4Part(last, value));
}

// A numeric host in dotted decimal ("0x7f.1" and "2130706433" are
// "127.0.0.1"), as browsers read it: one to four parts, each but the last
// below 256, the last filling the bytes left. Empty for a number browsers
// refuse ("127.0.0.256", "127.0.0.08", "127..1").
AnsiString DottedIpv4(std::string_view host) {
  if (host.size() > 1 && host.back() == '.')
    host.remove_suffix(1);
  uint64_t address = 0;
  int parts = 0;
  for (size_t begin = 0;; ++parts) {
    const size_t end = std::min(host.find('.', begin), host.size());
    uint64_t value = 0;
    if (parts == 4 || !ReadIpv4Part(host.substr(begin, end - begin), value))
      return AnsiString();
    if (end == host.size()) {
      if (value >= uint64_t(1) << (8 * (4 - parts)))
        return AnsiString();
      address = (address << (8 * (4 - parts))) | value;
      break;
    }
    if (value > 255)
      return AnsiString();
    address = address << 8 | value;
    begin = end + 1;
  }
  return std::to_string(address >> 24) + '.' + std::to_string(address >> 16 & 0xFF) + '.' +
         std::to_string(address >> 8 & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// A host name of UTF-8 text in its IDNA form, lower case, checked to be a
// name of letters, digits, '-' and '.', or an IPv4 address in dotted decimal.
bool Utf8HostName(std::string_view host, AnsiString& name) {
  name.clear();
  if (host.empty() || host.find('\0') != std::string_view::npos)
    return false;
  const bool ascii = std::all_of(host.begin(), host.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    name = LowerCaseAscii(host);
  } else {
    char* idna = nullptr;
    if (idn2_to_ascii_8z(std::string(host).c_str(), &idna, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) !=
        IDN2_OK)
      return false;
    name = LowerCaseAscii(idna);
    idn2_free(idna);
  }
  // IDNA maps some characters (a soft hyphen) to nothing at all.
  const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.';
  });
  if (!valid)
    name.clear();
  else if (IsNumericHost(name))
    name = DottedIpv4(name);
  return !name.empty();
}

// The port after a host's ':'; an empty one is the default, any other is
// read as every port text is.
bool ReadPort(std::string_view text, int& port) {
  port = 0;
  return text.empty() || ReadPortText(text, port);
}

// The authority's host and port; userinfo before the last '@' is dropped.
TUrlFault CrackAuthority(std::string_view authority, TUrlParts& url) {
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (!authority.empty() && authority[0] == '[')
    return ufIpv6Host;
  const size_t colon = authority.find(':');
  if (colon != std::string_view::npos && !ReadPort(authority.substr(colon + 1), url.Port))
    return ufPort;
  if (url.Port == DefaultPort(url.Scheme))
    url.Port = 0;
  return Utf8HostName(authority.substr(0, colon), url.Host) ? ufNone : ufHost;
}

std::string_view RangeText(const UriTextRangeA& range) {
  return range.first ? std::string_view(range.first, range.afterLast - range.first)
                     : std::string_view();
}

// The path, query and fragment of a parsed address.
void TakeRest(const UriUriA& uri, TUrlParts& url) {
  url.Path.clear();
  // No "." segment is left by the removal of dot segments but the one the
  // parser keeps before a path that begins with "//", so that its text
  // cannot be read as an authority; after the host it is not needed.
  for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next)
    if (RangeText(segment->text) != ".")
      url.Path.append("/").append(RangeText(segment->text));
  if (url.Path.empty())
    url.Path.assign(1, '/');
  url.HasQuery = uri.query.first != nullptr;
  url.Query = RangeText(uri.query);
  url.HasFragment = uri.fragment.first != nullptr;
  url.Fragment = RangeText(uri.fragment);
}

// RAII for the parser's structures.
struct TParsedUri {
  UriUriA Uri{};
  bool Parsed = false;
  explicit TParsedUri(std::string_view text) {
    Parsed =
        uriParseSingleUriExA(&Uri, text.data(), text.data() + text.size(), nullptr) == URI_SUCCESS;
  }
  TParsedUri() = default;
  TParsedUri(const TParsedUri&) = delete;
  TParsedUri& operator=(const TParsedUri&) = delete;
  ~TParsedUri() { uriFreeUriMembersA(&Uri); }
};

// The path, query and fragment of reference resolved against base, both
// parsed; the parser removes the dot segments.
bool TakeResolvedRest(const UriUriA& reference, const UriUriA& base, TUrlParts& url) {
  TParsedUri resolved;
  if (uriAddBaseUriExA(&resolved.Uri, &reference, &base, URI_RESOLVE_STRICTLY) != URI_SUCCESS)
    return false;
  TakeRest(resolved.Uri, url);
  return true;
}

// An address with its scheme ("scheme:..."), without the address bar's
// guess that "name:8080" is a host and its port.
TUrlFault CrackWithScheme(std::string_view text, size_t schemeLength, TUrlParts& url) {
  url = TUrlParts();
  url.Scheme = LowerCaseAscii(text.substr(0, schemeLength));
  const bool special = IsSpecialScheme(url.Scheme);
  std::string_view rest = text.substr(schemeLength + 1);
  const bool hasAuthority =
      rest.size() >= 2 && IsSlash(rest[0], special) && IsSlash(rest[1], special);
  if (!hasAuthority && !special)
    return ufScheme;
  if (!special)
    rest.remove_prefix(2);
  while (special && !rest.empty() && IsSlash(rest[0], special))
    rest.remove_prefix(1);
  const size_t authorityEnd = rest.find_first_of(special ? "/\\?#" : "/?#");
  const TUrlFault fault = CrackAuthority(rest.substr(0, authorityEnd), url);
  if (fault != ufNone)
    return fault;
  std::string absolute = url.Scheme + "://" + UrlHostPort(url);
  if (authorityEnd == rest.npos || (rest[authorityEnd] != '/' && rest[authorityEnd] != '\\'))
    absolute += '/';
  absolute += EncodedRest(
      authorityEnd == rest.npos ? std::string_view() : rest.substr(authorityEnd), special);
  // Resolving the address against itself removes its dot segments and keeps
  // its escapes as written, where the parser's normalisation would not.
  const TParsedUri parsed(absolute);
  return parsed.Parsed && TakeResolvedRest(parsed.Uri, parsed.Uri, url) ? ufNone : ufHost;
}

// The base address parsed, null when the parser refuses it. A page's links
// come one after the other against the one page, which is parsed once.
const UriUriA* ParsedBase(const AnsiString& text) {
  thread_local AnsiString lastText;
  thread_local std::unique_ptr<TParsedUri> last;
  if (!last || text != lastText) {
    last.reset();
    lastText = text;
    last = std::make_unique<TParsedUri>(lastText);
  }
  return last->Parsed ? &last->Uri : nullptr;
}

// A reference without a scheme or an authority ("a.html", "/a", "?q", "#f")
// resolved against base.
TUrlFault CombineRelative(const TUrlParts& base, std::string_view reference, TUrlParts& url) {
  std::string encoded = EncodedRest(reference, IsSpecialScheme(base.Scheme));
  // A first segment with a ':' is a path here, not a scheme: "./" keeps the
  // parser from reading it as one.
  if (encoded.substr(0, encoded.find_first_of("/?#")).find(':') != std::string::npos)
    encoded.insert(0, "./");
  const UriUriA* parsedBase = ParsedBase(UrlAbsolute(base));
  const TParsedUri parsedReference(encoded);
  url = base;
  return parsedBase && parsedReference.Parsed &&
                 TakeResolvedRest(parsedReference.Uri, *parsedBase, url)
             ? ufNone
             : ufHost;
}

TUrlFault Combine(const TUrlParts& base, std::string_view reference, TUrlParts& url) {
  std::string ref = BrowserText(reference);
  const bool special = IsSpecialScheme(base.Scheme);
  const auto startsWithAuthority = [special](std::string_view text) {
    return text.size() >= 2 && IsSlash(text[0], special) && IsSlash(text[1], special);
  };
  if (const size_t schemeLength = SchemeLength(ref)) {
    const std::string_view rest = std::string_view(ref).substr(schemeLength + 1);
    // Browsers read "http:page.html" on an http page as a relative reference.
    if (!special || LowerCaseAscii(std::string_view(ref).substr(0, schemeLength)) != base.Scheme ||
        startsWithAuthority(rest))
      return CrackWithScheme(ref, schemeLength, url);
    ref.erase(0, schemeLength + 1);
  }
  if (startsWithAuthority(ref))
    return CrackWithScheme(base.Scheme + ":" + ref, base.Scheme.size(), url);
  return CombineRelative(base, ref, url);
}

void AppendUpperEscapes(AnsiString& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (!IsEscapeAt(text, i))
      continue;
    out += UpperAscii(text[i + 1]);
    out += UpperAscii(text[i + 2]);
    i += 2;
  }
}

} // namespace

TUrlFault CrackUrl(std::string_view text, TUrlParts& url) {
  url = TUrlParts();
  const std::string cleaned = BrowserText(text);
  if (cleaned.empty())
    return ufEmpty;
  const size_t schemeLength = SchemeLength(cleaned);
  if (schemeLength > 0 && !NamesPort(cleaned, schemeLength))
    return CrackWithScheme(cleaned, schemeLength, url);
  return CrackWithScheme("http://" + cleaned, 4, url);
}

bool CombineUrl(const TUrlParts& base, std::string_view reference, TUrlParts& url,
                TUrlFault* fault) {
  const TUrlFault result = Combine(base, reference, url);
  if (fault)
    *fault = result;
  return result == ufNone;
}

AnsiString UrlTarget(const TUrlParts& url) {
  AnsiString target = url.Path.empty() ? AnsiString("/") : url.Path;
  if (url.HasQuery)
    target.append("?").append(url.Query);
  return target;
}

AnsiString UrlHostPort(const TUrlParts& url) {
  if (url.Port == 0 || url.Port == DefaultPort(url.Scheme))
    return url.Host;
  return url.Host + ":" + std::to_string(url.Port);
}

AnsiString UrlAbsolute(const TUrlParts& url) {
  return url.Scheme + "://" + UrlHostPort(url) + UrlTarget(url);
}

AnsiString UrlForBrowser(const TUrlParts& url) {
  AnsiString text = UrlAbsolute(url);
  if (url.HasFragment)
    text.append("#").append(url.Fragment);
  AnsiString encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      encoded += c;
      continue;
    }
    AppendEscape(encoded, byte);
  }
  return encoded;
}

AnsiString UrlNormal(const TUrlParts& url) {
  AnsiString normal = url.Scheme + "://" + UrlHostPort(url);
  AppendUpperEscapes(normal, url.Path);
  if (!url.Query.empty())
    AppendUpperEscapes(normal.append("?"), url.Query);
  return normal;
}

int UrlConnectPort(const TUrlParts& url) {
  return url.Port != 0 ? url.Port : DefaultPort(url.Scheme);
}

bool AsciiHostName(std::string_view host, AnsiString& name) {
  return Utf8HostName(Cp1252ToUtf8(host), name);
}

namespace {

int HexValue(unsigned char c) {
  return IsDigit(c) ? c - '0' : LowerAscii(static_cast<char>(c)) - 'a' + 10;
}

// The bytes the escapes of text stand for; false for a zero byte, raw or
// escaped, and for a '%' without two hexadecimal digits after it.
bool PercentDecoded(std::string_view text, AnsiString& decoded) {
  decoded.clear();
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (!IsEscapeAt(text, i))
        return false;
      c = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    }
    if (c == '\0')
      return false;
    decoded += c;
  }
  return true;
}

bool IsPathByteKept(unsigned char c) {
  return IsAsciiLetter(c) || IsDigit(c) || std::strchr("/-._~", c) != nullptr;
}

} // namespace

bool ReadPortText(std::string_view text, int& port) {
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c))
      return false;
    value = value * 10 + (c - '0');
    if (value > 65535)
      return false;
  }
  if (value == 0)
    return false;
  port = value;
  return true;
}

AnsiString UrlScheme(std::string_view text) {
  const size_t length = SchemeLength(text);
  if (length == 0 || NamesPort(text, length))
    return AnsiString();
  return LowerCaseAscii(text.substr(0, length));
}

bool IsWebScheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https";
}

AnsiString WebUrlForBrowser(std::string_view text) {
  TUrlParts url;
  if (CrackUrl(text, url) != ufNone || !IsWebScheme(url.Scheme))
    return AnsiString();
  return UrlForBrowser(url);
}

bool FileUrlPath(std::string_view url, AnsiString& path) {
  path.clear();
  constexpr std::string_view scheme = "file:";
  if (UrlScheme(url) != "file" || url.substr(scheme.size(), 2) != "//")
    return false;
  const std::string_view rest = url.substr(scheme.size() + 2);
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos)
    return false;
  const AnsiString host = LowerCaseAscii(rest.substr(0, slash));
  if (!host.empty() && host != "localhost")
    return false;
  if (!PercentDecoded(rest.substr(slash), path)) {
    path.clear();
    return false;
  }
  return true;
}

AnsiString FileUrlOf(std::string_view path) {
  AnsiString url = "file://";
  url.reserve(url.size() + path.size());
  for (const char c : path) {
    if (IsPathByteKept(static_cast<unsigned char>(c)))
      url += c;
    else
      AppendEscape(url, static_cast<unsigned char>(c));
  }
  return url;
}
