// The in-place text functions move the text between the characters they act
// on in runs. Held against the same functions written one character at a
// time, on made texts dense with those characters and on every corpus page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "engine/Htmltools.h"
#include "engine/Miscstr.h"
#include "tests/engine/Iconv.h"
#include "tests/support/TempDir.h"

namespace {

// Removes each span from '<' through the next '>' in place by copying the other bytes down. Each
// '<' counts as a tag, including one with no '>' after it, and that unclosed '<' ends the text
// there. For example "a<b>c<d" becomes "ac" and the function returns 2.
int CharStripTags(char* text) {
  int tags = 0;
  char* out = text;
  const char* in = text;
  while (*in != '\0') {
    if (*in != '<') {
      *out++ = *in++;
      continue;
    }
    ++tags;
    const char* close = std::strchr(in, '>');
    if (close == nullptr)
      break;
    in = close + 1;
  }
  *out = '\0';
  return tags;
}

// The Windows-1252 byte of a character, as iconv has it; -1 when none.
int IconvByte(char32_t code) {
  // Kept for the whole run, so each code point is asked of iconv only once, however many texts and
  // pages contain it.
  static std::map<char32_t, int> known;
  auto found = known.find(code);
  if (found != known.end())
    return found->second;
  const int byte = IconvWindows1252Byte(code);
  return known[code] = byte;
}

// Writes the UTF-8 of a code point, one bit field at a time.
char* PutUtf8(char* out, unsigned long code) {
  // Code points below 0x800 take two bytes, those below 0x10000 take three, and the rest take
  // four. The last six bits are written after the branch for all three. For example 0x2019 becomes
  // E2 80 99.
  if (code < 0x800) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (code >> 18));
    *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

// A numeric reference the table does not list, read with the library.
char* CharNumeric(char* out, const std::string& entity) {
  // The entity is the whole "&#...;" form. For "&#x41;" the size is 6, so hex is true and the
  // digits are substr(3, 2), which is "41".
  const bool hex = entity.size() > 3 && std::tolower(entity[2]) == 'x';
  const std::string digits = entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3));
  // Returning out unchanged writes nothing, while the caller still steps past the reference, so a
  // rejected reference drops out of the text.
  if (digits.empty() || (!hex && digits[0] == '0') ||
      digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return out;
  const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
  // Decimal references below 512 are dropped here. Hex ones below 512 go on to be looked up by
  // their decimal form.
  if ((!hex && code < 512) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return out;
  // For example "&#x41;" gives 65, so the table is searched for "&#65;" and the replacement of
  // every matching row is written.
  if (code < 512) {
    const std::string decimal = "&#" + std::to_string(code) + ";";
    for (const auto& e : HtmlEntityTable())
      if (e.Entity == decimal)
        *out++ = e.Replacement;
    return out;
  }
  const int byte = IconvByte(static_cast<char32_t>(code));
  if (byte >= 0) {
    *out++ = static_cast<char>(byte);
    return out;
  }
  return PutUtf8(out, code);
}

int CharDecodeHtmlEntities(char* text) {
  char* out = text;
  const char* in = text;
  while (*in != '\0') {
    if (*in != '&') {
      *out++ = *in++;
      continue;
    }
    // Looks at most 8 bytes past the '&' for a ';'. If there is none, the '&' is copied as a plain
    // byte and the walk goes on from the next byte.
    int k = 1;
    while (k <= 8 && in[k] != '\0' && in[k] != ';')
      ++k;
    if (k > 8 || in[k] != ';') {
      *out++ = *in++;
      continue;
    }
    const std::string entity(in, k + 1);
    const auto& table = HtmlEntityTable();
    auto row = std::find_if(table.begin(), table.end(),
                            [&](const THtmlEntity& e) { return e.Entity == entity; });
    // An unknown named reference matches no row and has no '#', so nothing is written and it
    // vanishes. The function always returns 0.
    if (row != table.end())
      *out++ = row->Replacement;
    else if (entity[1] == '#')
      out = CharNumeric(out, entity);
    in += k + 1;
  }
  *out = '\0';
  return 0;
}

bool IsContinuation(const char* p) {
  return (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
}

// The character of a well-formed two- or three-byte sequence at in, or -1.
long SequenceCode(const char* in, int& length) {
  // A lead byte of C2 to DF needs one continuation byte, and E0 to EF needs two. Overlong forms
  // and surrogates give -1. A failed test of in[1] stops before in[2] is read, so the terminator
  // is never passed. On -1, length keeps the caller's 1.
  const auto lead = static_cast<unsigned char>(in[0]);
  if (lead >= 0xC2 && lead <= 0xDF && IsContinuation(in + 1)) {
    length = 2;
    return ((lead & 0x1F) << 6) | (in[1] & 0x3F);
  }
  if (lead >= 0xE0 && lead <= 0xEF && IsContinuation(in + 1) && IsContinuation(in + 2)) {
    length = 3;
    const long code = ((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F);
    return code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) ? -1 : code;
  }
  return -1;
}

int CharFoldUtf8(char* text) {
  char* out = text;
  const char* in = text;
  while (*in != '\0') {
    int length = 1;
    const long code = SequenceCode(in, length);
    // 0xA0 becomes a blank. Codes above 0xA0 become their Windows-1252 byte where iconv has one;
    // for example C3 A9 becomes E9. Anything else is copied one byte at a time, continuation bytes
    // included.
    const int byte =
        code == 0xA0 ? ' ' : (code > 0xA0 ? IconvByte(static_cast<char32_t>(code)) : -1);
    if (byte >= 0) {
      *out++ = static_cast<char>(byte);
      in += length;
      continue;
    }
    *out++ = *in++;
  }
  *out = '\0';
  return 0;
}

int CharControlsToBlanks(char* text) {
  int count = 0;
  for (char* p = text; *p != '\0'; ++p) {
    // Tab, line feed, carriage return and escape each become a blank, and the count says how many
    // did.
    if (*p == '\t' || *p == '\n' || *p == '\r' || *p == '\x1B') {
      *p = ' ';
      ++count;
    }
  }
  return count;
}

int CharMaskQuotedBrackets(char* text) {
  int count = 0;
  // A single mask is fed every byte in order, so its state carries from byte to byte. The count is
  // of the bytes it changed.
  TQuoteMask mask;
  for (char* p = text; *p != '\0'; ++p) {
    const char masked = mask.Feed(*p);
    count += masked != *p ? 1 : 0;
    *p = masked;
  }
  return count;
}

using TInPlace = int (*)(char*);

// name labels failures, runs is the engine function under test, and chars is the one-character
// walk above.
struct TPair {
  const char* name;
  TInPlace runs;
  TInPlace chars;
};

const TPair Pairs[] = {
    {"StripTags", StripTags, CharStripTags},
    {"DecodeHtmlEntities", DecodeHtmlEntities, CharDecodeHtmlEntities},
    {"FoldUtf8", FoldUtf8, CharFoldUtf8},
    {"ControlsToBlanks", ControlsToBlanks, CharControlsToBlanks},
    {"MaskQuotedBrackets", MaskQuotedBrackets, CharMaskQuotedBrackets},
};

void ExpectSame(const TPair& pair, const std::string& text, const std::string& what) {
  // Each function works on its own copy. Both the return values and the resulting texts must
  // match.
  std::string runs = text;
  std::string chars = text;
  const int runsResult = pair.runs(runs.data());
  const int charsResult = pair.chars(chars.data());
  ASSERT_EQ(runsResult, charsResult) << pair.name << " " << what;
  ASSERT_STREQ(runs.c_str(), chars.c_str()) << pair.name << " " << what;
}

} // namespace

TEST(TextRuns, EqualTheCharacterWalkOnMadeTexts) {
  // The explicit length 36 keeps every listed byte. Random picks from it give tags, references,
  // broken UTF-8 and controls in dense mixes.
  const std::string letters = std::string(
      "<>\"'=&;#amp1lt a\n\r\t\x1B\xC2\xC3\xC5\xA0\xA9\x93xE82\xE2\x80\x99\xD0\x9D\xED", 36);
  // A fixed seed gives the same texts on each run.
  std::mt19937 random(3);
  std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
  for (const TPair& pair : Pairs) {
    for (int trial = 0; trial < 400; ++trial) {
      // Lengths go from 1 to 60 and repeat.
      std::string text(1 + trial % 60, ' ');
      for (char& c : text)
        c = letters[pick(random)];
      ExpectSame(pair, text, "on \"" + text + "\"");
    }
  }
}

TEST(TextRuns, EqualTheCharacterWalkOnEveryCorpusPage) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(WT_CORPUS_DIR)) {
    if (entry.path().extension() != ".html")
      continue;
    const std::string page = ReadFileBytes(entry.path().string());
    for (const TPair& pair : Pairs)
      ExpectSame(pair, page, entry.path().filename().string());
    ++pages;
  }
  // Requiring more than 100 pages makes an empty or wrong corpus folder fail instead of passing
  // unchecked.
  EXPECT_GT(pages, 100);
}
