/*
 * Reads and edits settings files held as a vector of text lines, finding sections and keys by
 * scanning those lines on each call. Reads go through Current, which TIniFile refills from the
 * file every time and TMemIniFile answers from the lines it loaded once. Writes go through Change,
 * which hands an edit lambda the lines to work on. TIniFile's Change rereads the file and calls
 * Store only when the edit reports a change; TMemIniFile's Change edits its own copy and leaves
 * the file to UpdateFile. Store rewrites the whole file through WriteFileDurably and turns each
 * failed outcome into an exception.
 */
#include "platform/rtl/Inifiles.h"

#include "platform/rtl/Fileutils.h"
#include "platform/rtl/Textfiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// Only blank and tab are trimmed; any other control character stays part of a key, value or name.
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

// Views, not copies: a line may be megabytes long, and every look-up passes
// over every line.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b]))
    ++b;
  while (e > b && IsSpace(s[e - 1]))
    --e;
  return s.substr(b, e - b);
}

// The section a header line names, or false when the line is no header.
bool SectionName(std::string_view line, AnsiString& name) {
  const std::string_view t = Trim(line);
  if (t.empty() || t[0] != '[')
    return false;
  // A line whose first non-blank character is '[' is a header even without ']', and the name then
  // runs to the line's end, so "[Main" names "Main". With ']', only the trimmed text between the
  // brackets counts, so " [ Main ] x" names "Main".
  const size_t close = t.find(']');
  name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". A key that is empty or
// starts with ';' makes the line a comment, e.g. ";x=1".
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos)
    return false;
  key = Trim(line.substr(0, eq));
  if (key.empty() || key[0] == ';')
    return false;
  value = Trim(line.substr(eq + 1));
  return true;
}

// Where one section lies in the file: the header line and the line after its
// last line; header -1 when the section is missing.
struct Span {
  int header = -1;
  int end = -1;
};

// The first header matching section, without regard to case, opens the span, and the next header
// of any name closes it, so a later section of the same name is never reached. E.g. lines "[A]",
// "x=1", "[B]" with section "a" give header 0 and end 2.
Span FindSection(const std::vector<AnsiString>& lines, const AnsiString& section) {
  Span span;
  AnsiString name;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (!SectionName(lines[i], name))
      continue;
    // Checked before the name, so a second header of the same name also closes the first span.
    if (span.header >= 0) {
      span.end = i;
      return span;
    }
    if (AnsiSameText(name, section))
      span.header = i;
  }
  // With no header after it, the section runs to the last line.
  if (span.header >= 0)
    span.end = static_cast<int>(lines.size());
  return span;
}

// The first matching key in the span wins, so reads, writes and DeleteKey all act on that one
// line.
int FindKey(const std::vector<AnsiString>& lines, Span span, const AnsiString& ident) {
  std::string_view key, value;
  for (int i = span.header + 1; i < span.end; ++i)
    if (KeyLine(lines[i], key, value) && AnsiSameText(AnsiString(key), ident))
      return i;
  return -1;
}

// Strips one pair of the same quote character: "'a'" gives "a", while "'a\"" and a lone quote are
// returned unchanged.
AnsiString Unquoted(const AnsiString& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

bool ParseInteger(const AnsiString& text, int& result) {
  AnsiString s(Trim(text));
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  if (s.size() > 1 && s[0] == '$') {
    base = 16;
    s.erase(0, 1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.erase(0, 2);
  }
  // Checking the first character keeps strtoull from taking its own blanks or sign after the
  // prefix: "- 5" and "0x-1" are refused. A letter such as in "a1" passes here but fails the
  // base-10 end check.
  if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s[0])))
    return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long magnitude = std::strtoull(s.c_str(), &end, base);
  if (*end != '\0' || errno == ERANGE)
    return false;
  // Hexadecimal spells the 32 bits; decimal must stay inside the range.
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFull)
      return false;
    // E.g. "$FFFFFFFF" gives -1 and "-$1" gives -1.
    const auto bits = static_cast<int>(static_cast<unsigned>(magnitude));
    result = negative ? -bits : bits;
    return true;
  }
  // A negative decimal may reach 2147483648, which becomes the lowest int through long long; the
  // same digits without a sign are refused.
  const unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
  if (magnitude > limit)
    return false;
  result = static_cast<int>(negative ? -static_cast<long long>(magnitude)
                                     : static_cast<long long>(magnitude));
  return true;
}

// The file's lines; false when a file is there but cannot be read whole (no
// permission, a folder, a device, a failing read, text in UTF-16 or with a NUL
// byte). A missing file has none.
bool ReadLines(const AnsiString& fileName, std::vector<AnsiString>& lines) {
  lines.clear();
  FILE* file = OpenTextFile(fileName);
  // A null with ENOENT means there is no file, which counts as a good read of no lines; any other
  // failure leaves lines empty and reports the file unreadable.
  if (file == nullptr)
    return errno == ENOENT;
  AnsiString text;
  char buffer[65536];
  // The whole file is read into one string in 64 KiB chunks. A read error ends the loop just as
  // the end of the file does, so ferror is what tells the two apart.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, n);
  const bool whole = !std::ferror(file);
  std::fclose(file);
  if (!whole)
    return false;
  TStringList list;
  list.SetText(text);
  for (int i = 0; i < list.Count(); ++i)
    lines.push_back(list.Strings(i));
  return true;
}

// The key's line put in place of its old one, or after the section's last line
// that is not blank, or in a new section at the end.
void SetKey(std::vector<AnsiString>& lines, const AnsiString& section, const AnsiString& ident,
            const AnsiString& value) {
  const AnsiString line = ident + "=" + value;
  const Span span = FindSection(lines, section);
  if (span.header < 0) {
    if (!lines.empty() && !Trim(lines.back()).empty())
      lines.push_back("");
    lines.push_back("[" + section + "]");
    lines.push_back(line);
    return;
  }
  const int at = FindKey(lines, span, ident);
  if (at >= 0) {
    lines[at] = line;
    return;
  }
  // Blank lines that close the section stay after the new key. With "[A]", "x=1", "", "[B]", the
  // key goes in at index 2, before the blank line. For an empty section it goes right after the
  // header.
  int after = span.end;
  while (after - 1 > span.header && Trim(lines[after - 1]).empty())
    --after;
  lines.insert(lines.begin() + after, line);
}

} // namespace

// Reads into a scratch vector, so each call reflects the file as it stands now.
bool TIniFile::Unreadable() const {
  Lines lines;
  return !ReadLines(FileName(), lines);
}

// Refills the mutable member on every call, so reads see changes made by other writers. A file
// that cannot be read leaves it empty, which reads as a file with no sections.
const TIniFile::Lines& TIniFile::Current() const {
  ReadLines(FileName(), read);
  return read;
}

// Starts from a fresh read, not from Current's lines. Refusing an unreadable file keeps it from
// being rebuilt from nothing. An edit that changes nothing skips the rewrite.
void TIniFile::Change(const std::function<bool(Lines&)>& edit) {
  Lines lines;
  if (!ReadLines(FileName(), lines))
    throw EIniFileException("Unable to read " + FileName());
  if (edit(lines))
    Store(lines);
}

TMemIniFile::TMemIniFile(AnsiString fileName) : TCustomIniFile(std::move(fileName)) {
  // The file is read only here, so later changes made to it by others are not seen.
  unreadable = !ReadLines(FileName(), lines);
}

void TMemIniFile::UpdateFile() {
  if (unreadable)
    throw EIniFileException("Unable to read " + FileName());
  Store(lines);
}

void TMemIniFile::Change(const std::function<bool(Lines&)>& edit) {
  if (unreadable)
    throw EIniFileException("Unable to read " + FileName());
  // The edit's result is not used here; nothing reaches the file before UpdateFile.
  edit(lines);
}

void TCustomIniFile::Store(const Lines& lines) const {
  const auto write = [&lines](FILE* file) {
    // Each line is copied, so its NUL bytes can become blanks without touching the caller's lines;
    // every line ends in CR LF.
    for (AnsiString line : lines) {
      std::replace(line.begin(), line.end(), '\0', ' ');
      std::fwrite(line.data(), 1, line.size(), file);
      std::fputs("\r\n", file);
    }
  };
  const TSafeWrite outcome = WriteFileDurably(fileName, write);
  // Every outcome is recorded, NoFolderSync included; that outcome and Durable return without
  // raising.
  lastWrite = outcome;
  if (outcome == TSafeWrite::NoMemory)
    throw std::bad_alloc();
  if (outcome == TSafeWrite::OldKept)
    throw EIniFileException("Unable to write to " + fileName);
  // Raised after the file was already replaced; because it derives from EIniFileException, a
  // handler for that class catches it too.
  if (outcome == TSafeWrite::Unsynced)
    throw EIniFileUnsynced("Unable to sync " + fileName);
}

AnsiString TCustomIniFile::ReadString(const AnsiString& section, const AnsiString& ident,
                                      const AnsiString& defaultValue) const {
  const Lines& lines = Current();
  const Span span = FindSection(lines, section);
  const int at = span.header < 0 ? -1 : FindKey(lines, span, ident);
  std::string_view key, value;
  // A missing section or key gives the default. KeyLine runs again only to split the line FindKey
  // found.
  if (at < 0 || !KeyLine(lines[at], key, value))
    return defaultValue;
  return Unquoted(AnsiString(value));
}

int TCustomIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident,
                                int defaultValue) const {
  int value = 0;
  // ReadString's default of "" never parses, so a missing key and an unparsable value both give
  // defaultValue.
  return ParseInteger(ReadString(section, ident, ""), value) ? value : defaultValue;
}

bool TCustomIniFile::ReadBool(const AnsiString& section, const AnsiString& ident,
                              bool defaultValue) const {
  // Any nonzero integer reads as true; text such as "true" is no integer and gives the default.
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteString(const AnsiString& section, const AnsiString& ident,
                                 const AnsiString& value) {
  Change([&](Lines& lines) {
    SetKey(lines, section, ident, value);
    return true;
  });
}

void TCustomIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  // std::to_string writes plain decimal with a leading '-', which ParseInteger reads back.
  WriteString(section, ident, std::to_string(value));
}

void TCustomIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(const AnsiString& section) const {
  return FindSection(Current(), section).header >= 0;
}

bool TCustomIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) const {
  const Lines& lines = Current();
  const Span span = FindSection(lines, section);
  return span.header >= 0 && FindKey(lines, span, ident) >= 0;
}

void TCustomIniFile::ReadSection(const AnsiString& section, TStrings& strings) const {
  strings.BeginUpdate();
  strings.Clear();
  const Lines& lines = Current();
  const Span span = FindSection(lines, section);
  std::string_view key, value;
  // A missing section leaves strings empty; a key that appears twice is listed twice.
  for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i)
    if (KeyLine(lines[i], key, value))
      strings.Add(AnsiString(key));
  strings.EndUpdate();
}

void TCustomIniFile::ReadSections(TStrings& strings) const {
  strings.BeginUpdate();
  strings.Clear();
  AnsiString name;
  // Every header is listed in file order, duplicates included, even those FindSection never
  // reaches.
  for (const auto& line : Current())
    if (SectionName(line, name))
      strings.Add(name);
  strings.EndUpdate();
}

void TCustomIniFile::EraseSection(const AnsiString& section) {
  Change([&](Lines& lines) {
    const Span span = FindSection(lines, section);
    if (span.header < 0)
      return false;
    // Removes the header and everything up to the next header, blank lines and comments included.
    lines.erase(lines.begin() + span.header, lines.begin() + span.end);
    return true;
  });
}

void TCustomIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  Change([&](Lines& lines) {
    const Span span = FindSection(lines, section);
    const int at = span.header < 0 ? -1 : FindKey(lines, span, ident);
    if (at < 0)
      return false;
    // Only the first matching key goes, so a duplicate after it becomes the one that reads see.
    lines.erase(lines.begin() + at);
    return true;
  });
}
