#include "engine/Htmltools.h"

#include <cstring>

#include "engine/Miscstr.h"
#include "platform/net/Url.h"

bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimmedView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin]))
    ++begin;
  while (end > begin && IsTrimmed(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

AnsiString Trim(const AnsiString& text) {
  return AnsiString(TrimmedView(text));
}

AnsiString HrefAddress(const AnsiString& href) {
  AnsiString address = href;
  // Most hrefs hold no reference, and need no walk.
  if (address.find('&') != AnsiString::npos)
    address.resize(DecodeAttributeEntities(address.data()));
  return address;
}

AnsiString ResolveHref(const AnsiString& base, const AnsiString& href) {
  // A page's links come one after the other against the one page: its
  // address is read once for all of them.
  thread_local AnsiString lastBase;
  thread_local TUrlParts page;
  thread_local bool pageRead = false;
  if (base != lastBase) {
    lastBase = base;
    pageRead = CrackUrl(base, page) == ufNone;
  }
  const AnsiString address = HrefAddress(href);
  TUrlParts link;
  // A link of another scheme ("whatsapp://send?text=x") means what its own
  // program reads in it, which need not be what an http reader writes.
  if (!pageRead || !CombineUrl(page, address, link) || !IsWebScheme(link.Scheme))
    return Trim(address);
  return UrlForBrowser(link);
}

AnsiString HtmlToText(const AnsiString& html) {
  AnsiString text = html;
  text.resize(HtmlToText(text.data()));
  return text;
}

size_t HtmlToText(char* text) {
  StripTags(text);
  DecodeHtmlEntities(text);
  FoldUtf8(text);
  ControlsToBlanks(text);
  const std::string_view trimmed = TrimmedView(text);
  std::memmove(text, trimmed.data(), trimmed.size());
  text[trimmed.size()] = '\0';
  return trimmed.size();
}

void TTextSpare::Keep(AnsiString& text) {
  if (text.capacity() > spare_.capacity())
    text.swap(spare_);
  AnsiString().swap(text);
}

void TTextSpare::Lend(AnsiString& text, const char* bytes, size_t length) {
  if (spare_.capacity() > text.capacity())
    text.swap(spare_);
  text.clear();
  if (length > 0)
    text.append(bytes, length);
}

AnsiString RemoveWhiteSpace(const AnsiString& text) {
  AnsiString result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
      result += c;
  }
  return result;
}

// The text between tags moves in runs, found by the library's search.
int StripTags(char* text) {
  if (text == nullptr)
    return 0;
  int tags = 0;
  char* out = text;
  const char* in = text;
  for (;;) {
    const char* open = std::strchr(in, '<');
    const size_t run = open != nullptr ? static_cast<size_t>(open - in) : std::strlen(in);
    if (out != in)
      std::memmove(out, in, run);
    out += run;
    if (open == nullptr)
      break;
    ++tags;
    const char* close = std::strchr(open, '>');
    if (close == nullptr)
      break;
    in = close + 1;
  }
  *out = '\0';
  return tags;
}

char TQuoteMask::Feed(char c) {
  if (quote != 0) {
    if (c == quote || c == '\n' || c == '\r')
      quote = 0;
    else if (c == '<')
      return '{';
    else if (c == '>')
      return '}';
    return c;
  }
  if (c == '<' || c == '>') {
    inTag = c == '<';
    afterEquals = false;
    return c;
  }
  if (!inTag)
    return c;
  if (c == '"' || (c == '\'' && afterEquals))
    quote = c;
  afterEquals = c == '=' || (afterEquals && IsTrimmed(c));
  return c;
}

std::array<TQuoteMask, TQuoteMask::StateCount> TQuoteMask::AllStates() {
  return {{{false, 0, false},
           {true, 0, false},
           {true, 0, true},
           {true, '"', false},
           {true, '\'', false}}};
}

namespace {

// The characters that can change a state or be masked in it: outside tags
// only '<'; inside a quoted value its quote, the brackets and line ends; in
// a tag the brackets, the quotes and '='. Right after '=' every character
// counts, since any but a blank ends the chance of a single-quoted value.
const char* Stops(const TQuoteMask& mask) {
  if (!mask.inTag)
    return "<";
  if (mask.quote == '"')
    return "<>\"\n\r";
  if (mask.quote == '\'')
    return "<>'\n\r";
  return mask.afterEquals ? "" : "<>\"'=";
}

} // namespace

// The same states as TQuoteMask, but each state skips at once to the next
// character that can change something in it.
int MaskQuotedBrackets(char* text) {
  if (text == nullptr)
    return 0;
  int count = 0;
  TQuoteMask mask;
  for (char* p = text; *p != '\0';) {
    const char* stops = Stops(mask);
    if (*stops != '\0') {
      p += std::strcspn(p, stops);
      if (*p == '\0')
        break;
    }
    const char masked = mask.Feed(*p);
    count += masked != *p ? 1 : 0;
    *p++ = masked;
  }
  return count;
}
