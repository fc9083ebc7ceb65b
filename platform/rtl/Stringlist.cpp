/*
 * Implements string lists and the text comparisons that order them. TStrings builds moving,
 * exchanging, searching, name=value access, line and comma text, and stream and file I/O from the
 * calls Get, GetObject, Put, PutObject, Insert, Delete, Clear and GetCount. TStringList supplies
 * those calls over a vector of text and object items. It can keep that vector sorted by binary
 * search and insertion at the place found. It raises OnChanging and OnChange around each change
 * unless a BeginUpdate is open. The case-blind and case-sensitive comparisons collate only the
 * first 16 KiB of the UTF-8 form of each text and settle ties by bytes.
 */
#include "platform/rtl/Stringlist.h"

#include "platform/rtl/Codepage.h"
#include "platform/rtl/Streams.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>

#include <algorithm>
#include <cstdio>

namespace {

// Control characters and space count as blank. NUL does not, because of the c >= 1 test. Bytes of
// 0x80 and above are never blank.
bool IsBlank(char c) {
  return c >= 1 && static_cast<unsigned char>(c) <= ' ';
}

// A blank, NUL, quote or comma inside an item would split or trim it when SetCommaText reads it
// back, so such an item is quoted.
bool NeedsQuotes(const AnsiString& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
  });
}

// Each quote is doubled, so a"b becomes "a""b", which ExtractQuoted reads back as a"b.
AnsiString Quoted(const AnsiString& s) {
  AnsiString r = "\"";
  for (char c : s) {
    r += c;
    if (c == '"')
      r += '"';
  }
  return r + '"';
}

// Reads a quoted item from text at pos (on the opening quote); a doubled quote
// stands for one, an unclosed item runs to the end.
AnsiString ExtractQuoted(const AnsiString& text, size_t& pos) {
  AnsiString r;
  // Steps past the opening quote.
  ++pos;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        r += '"';
        pos += 2;
        continue;
      }
      ++pos;
      return r;
    }
    r += text[pos++];
  }
  return r;
}

// Lower case by the Unicode tables, whatever the user's character type.
locale_t CaseLocale() {
  // Built once on the first call. If newlocale fails, the null locale sends LowerScreenText to
  // plain towlower under the current C locale.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Maps any comparison result to -1, 0 or 1, since strcoll and compare promise only a sign.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

} // namespace

// Converts the cp1252 bytes to UTF-8 and lowers code point by code point, so the result is UTF-8
// and can be longer than the input.
std::string LowerScreenText(const AnsiString& s) {
  const std::string screen = Cp1252ToUtf8(s);
  std::string lower;
  lower.reserve(screen.size());
  const locale_t locale = CaseLocale();
  for (size_t i = 0; i < screen.size();) {
    // Plain ASCII folds by its own rule, a run at a time: the filter lowers
    // every headline whole, and a headline may take megabytes.
    if (const size_t ascii = AsciiRunEnd(screen, i); ascii > i) {
      // Only the bytes just appended are folded; earlier output is left as it is.
      const size_t at = lower.size();
      lower.append(screen, i, ascii - i);
      std::transform(lower.begin() + at, lower.end(), lower.begin() + at, [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      });
      i = ascii;
      continue;
    }
    char32_t cp = 0;
    const size_t length = Utf8SequenceAt(std::string_view(screen).substr(i), cp);
    // A byte that starts no valid sequence is lowered alone with std::tolower and passed through
    // as one byte.
    if (length == 0) {
      lower += static_cast<char>(std::tolower(static_cast<unsigned char>(screen[i++])));
      continue;
    }
    const wint_t folded =
        locale != static_cast<locale_t>(0) ? towlower_l(cp, locale) : towlower(cp);
    char bytes[4];
    // EncodeUtf8 fills bytes and answers how many it wrote.
    lower.append(bytes, EncodeUtf8(static_cast<char32_t>(folded), bytes));
    i += length;
  }
  return lower;
}

namespace {

// The start of a text that the collation reads. No screen shows more of one
// line, and collating headlines of megabytes whole would hold a sort for
// seconds; texts alike in it are ordered by the rest as bytes.
constexpr size_t CollatedLength = 16 << 10;

// substr stops at the string's end, so shorter texts come back whole.
AnsiString CollatedPart(const AnsiString& s) {
  return s.substr(0, CollatedLength);
}

} // namespace

// In the user's collation of what the screen shows; texts it holds equal
// are ordered by their bytes, so only texts equal (here but for case, there
// exactly) compare as 0.
int AnsiCompareText(const AnsiString& a, const AnsiString& b) {
  // Example: "a" and "B" lower to "a" and "b", and strcoll orders them as -1. "Abc" and "abc"
  // collate equal and lower to equal bytes, so they give 0.
  const std::string lowerA = LowerScreenText(CollatedPart(a));
  const std::string lowerB = LowerScreenText(CollatedPart(b));
  const int collated = Sign(std::strcoll(lowerA.c_str(), lowerB.c_str()));
  if (collated != 0)
    return collated;
  // Texts that fit the collated part, as nearly all do, were lowered whole.
  if (a.size() <= CollatedLength && b.size() <= CollatedLength)
    return Sign(lowerA.compare(lowerB));
  // The first 16 KiB tied, so the whole lowered texts decide byte by byte.
  return Sign(LowerScreenText(a).compare(LowerScreenText(b)));
}

// Pure ASCII pairs compare by length and per-byte tolower without any conversion. Any byte of 0x80
// or above sends both texts through LowerScreenText, so accented letters also match across case.
bool AnsiSameText(const AnsiString& a, const AnsiString& b) {
  const auto ascii = [](const AnsiString& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (!ascii(a) || !ascii(b))
    return LowerScreenText(a) == LowerScreenText(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Gives the form LowerScreenText would give, built directly for pure ASCII text.
std::string CaseBlindKey(const AnsiString& s) {
  const bool ascii =
      std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii)
    return LowerScreenText(s);
  // What the fold gives plain ASCII, without its conversions.
  std::string key = s;
  for (char& c : key)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// Collates the UTF-8 of the first 16 KiB. Ties fall to a byte compare of the whole cp1252 texts,
// so only identical texts give 0.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b) {
  const int collated = Sign(
      std::strcoll(Cp1252ToUtf8(CollatedPart(a)).c_str(), Cp1252ToUtf8(CollatedPart(b)).c_str()));
  return collated != 0 ? collated : Sign(a.compare(b));
}

// ---- TStrings

void TStrings::Error(const char* format, int index) {
  // format takes the one int. snprintf clips the message to 95 characters before it is thrown as
  // EStringListError.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, index);
  throw EStringListError(buffer);
}

// The base list carries no objects.
TObject* TStrings::GetObject(int) const {
  return nullptr;
}

// Replaces by deleting and reinserting. The object is read before Delete drops it, so it carries
// over to the new text.
void TStrings::Put(int index, const AnsiString& s) {
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

// The base list ignores objects.
void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const AnsiString& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

// Text and object are read before Delete shifts the later items, and newIndex then counts in the
// shortened list. Example: moving 0 to 2 in a, b, c deletes to b, c and inserts to give b, c, a.
void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex)
    return;
  // The update bracket lets a list that reports changes report the delete and insert as one
  // change.
  BeginUpdate();
  const AnsiString s = Get(curIndex);
  TObject* object = GetObject(curIndex);
  Delete(curIndex);
  InsertObject(newIndex, s, object);
  EndUpdate();
}

// Index1's text and object are saved first because the Put and PutObject at index1 overwrite them.
void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const AnsiString s = Get(index1);
  TObject* object = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, s);
  PutObject(index2, object);
  EndUpdate();
}

// Case-blind by default.
int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return AnsiCompareText(a, b);
}

// Linear scan that answers the first match, or -1 when there is none.
int TStrings::IndexOf(const AnsiString& s) const {
  for (int i = 0; i < GetCount(); ++i)
    if (CompareStrings(Get(i), s) == 0)
      return i;
  return -1;
}

int TStrings::Add(const AnsiString& s) {
  const int index = GetCount();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const AnsiString& s, TObject* object) {
  const int index = Add(s);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int i = 0; i < strings.GetCount(); ++i)
    AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

// A source that is not a string list goes to TPersistent::Assign. Assigning a list to itself
// returns early, because Clear would empty the source before the copy.
void TStrings::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TStrings*>(Source);
  if (source == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this)
    return;
  BeginUpdate();
  Clear();
  AddStrings(*source);
  EndUpdate();
}

// Compares texts exactly and in order; objects and the comparison setting play no part.
bool TStrings::Equals(const TStrings& other) const {
  if (GetCount() != other.GetCount())
    return false;
  for (int i = 0; i < GetCount(); ++i)
    if (Get(i) != other.Get(i))
      return false;
  return true;
}

// A line's name is the text before its first '=', compared with CompareStrings. Lines without '='
// never match.
int TStrings::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < GetCount(); ++i) {
    const AnsiString s = Get(i);
    const size_t eq = s.find('=');
    if (eq != AnsiString::npos && CompareStrings(s.substr(0, eq), name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetObject(i) == object)
      return i;
  return -1;
}

// Every line, the last one included, ends in CR LF. An empty list gives an empty string.
AnsiString TStrings::Text() const {
  AnsiString r;
  for (int i = 0; i < GetCount(); ++i)
    r += Get(i) + "\r\n";
  return r;
}

// Splits at CR, LF or CR LF, and a break at the very end adds no empty line. Example:
// "a\r\nb\n\nc" gives a, b, "" and c.
void TStrings::SetText(const AnsiString& text) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == AnsiString::npos) {
      Add(text.substr(pos));
      break;
    }
    Add(text.substr(pos, end - pos));
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
      ++pos;
  }
  EndUpdate();
}

// A single empty item is written as a pair of quotes, because an empty result would read back as
// an empty list.
AnsiString TStrings::CommaText() const {
  if (GetCount() == 1 && Get(0).empty())
    return "\"\"";
  AnsiString r;
  for (int i = 0; i < GetCount(); ++i) {
    if (i > 0)
      r += ',';
    const AnsiString s = Get(i);
    r += NeedsQuotes(s) ? Quoted(s) : s;
  }
  return r;
}

// Items split at commas, and at blanks outside quotes. Example: ` a b,"c,d" ,` gives a, b, c,d and
// an empty last item from the final comma.
void TStrings::SetCommaText(const AnsiString& text) {
  BeginUpdate();
  Clear();
  size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && IsBlank(text[pos]))
      ++pos;
  };
  skipBlanks();
  while (pos < text.size()) {
    if (text[pos] == '"') {
      Add(ExtractQuoted(text, pos));
    } else {
      const size_t start = pos;
      while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != ',')
        ++pos;
      Add(text.substr(start, pos - start));
    }
    skipBlanks();
    if (pos < text.size() && text[pos] == ',') {
      // Only a comma that ends the text adds the empty item here. Otherwise the next pass reads
      // whatever follows the comma, possibly an empty item.
      if (pos + 1 == text.size())
        Add("");
      ++pos;
      skipBlanks();
    }
  }
  EndUpdate();
}

AnsiString TStrings::Names(int index) const {
  const AnsiString s = Get(index);
  const size_t eq = s.find('=');
  return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStrings::Values(const AnsiString& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? AnsiString() : ValueFromIndex(index);
}

// An empty value deletes the name's line rather than storing "name=". A non-empty value replaces
// the line in place or appends a new one.
void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0)
      Delete(index);
    return;
  }
  if (index < 0)
    Add(name + "=" + value);
  else
    Put(index, name + "=" + value);
}

AnsiString TStrings::ValueFromIndex(int index) const {
  const AnsiString s = Get(index);
  const size_t eq = s.find('=');
  return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

// Calls nest by count. Only the outermost pair calls SetUpdateState: with true before the count
// rises from 0, and with false after it falls back to 0.
void TStrings::BeginUpdate() {
  if (updateCount == 0)
    SetUpdateState(true);
  ++updateCount;
}

void TStrings::EndUpdate() {
  if (updateCount == 0)
    return;
  if (--updateCount == 0)
    SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Reads everything from the current position to the end as one block, then splits it as SetText
// does. A remainder of zero or less reads nothing.
void TStrings::LoadFromStream(TStream& stream) {
  const int64_t size = stream.Size() - stream.Position();
  AnsiString text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  stream.ReadBuffer(text.data(), static_cast<int>(text.size()));
  SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
  const AnsiString text = Text();
  stream.WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
  // Opens the file for reading while others are refused write access.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
  // Flushes before the stream closes at the end of the scope.
  stream.FlushBuffer();
}

// ---- TStringList

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount())
    Error("List index out of bounds (%d)", index);
}

AnsiString TStringList::Get(int index) const {
  CheckIndex(index);
  return items[index].text;
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items[index].object;
}

// Replaces the text in place and keeps the object. A sorted list refuses this, because a new text
// could break its order.
void TStringList::Put(int index, const AnsiString& s) {
  if (sorted)
    Error("Operation not allowed on sorted list", 0);
  CheckIndex(index);
  Changing();
  items[index].text = s;
  Changed();
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index);
  Changing();
  items[index].object = object;
  Changed();
}

// An already empty list raises no notification.
void TStringList::Clear() {
  if (items.empty())
    return;
  Changing();
  items.clear();
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items.erase(items.begin() + index);
  Changed();
}

void TStringList::Insert(int index, const AnsiString& s) {
  InsertObject(index, s, nullptr);
}

// index may equal GetCount, which appends. A sorted list refuses positioned inserts; its AddObject
// inserts through InsertItem at the place Find gives.
void TStringList::InsertObject(int index, const AnsiString& s, TObject* object) {
  if (sorted)
    Error("Operation not allowed on sorted list", 0);
  if (index < 0 || index > GetCount())
    Error("List index out of bounds (%d)", index);
  InsertItem(index, s, object);
}

// Does no checks; callers have already validated index.
void TStringList::InsertItem(int index, const AnsiString& s, TObject* object) {
  Changing();
  items.insert(items.begin() + index, Item{s, object});
  Changed();
}

// Swaps text and object together under one notification, and unlike Put this is allowed on a
// sorted list.
void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items[index1], items[index2]);
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (!sorted)
    return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

int TStringList::Add(const AnsiString& s) {
  return AddObject(s, nullptr);
}

// On a sorted list Find puts index at the first of any equal items. dupIgnore answers that index,
// dupError throws, and other settings insert before the equal items. An unsorted list appends.
int TStringList::AddObject(const AnsiString& s, TObject* object) {
  int index = GetCount();
  if (sorted && Find(s, index)) {
    if (duplicates == dupIgnore)
      return index;
    if (duplicates == dupError)
      Error("String list does not allow duplicates", 0);
  }
  InsertItem(index, s, object);
  return index;
}

// A lower-bound binary search: an item not below s moves high down, so low ends at the first item
// not below s. Example: searching b in a, b, b, c checks mid 1 (equal, high becomes 0), then mid 0
// (a is less, low becomes 1), and answers index 1 as found.
bool TStringList::Find(const AnsiString& s, int& index) const {
  // Lands on the first of equal strings so that Find and IndexOf agree.
  int low = 0;
  int high = GetCount() - 1;
  bool found = false;
  while (low <= high) {
    const int mid = (low + high) / 2;
    // Requires the items to be in CompareStrings order.
    const int c = CompareStrings(items[mid].text, s);
    if (c < 0) {
      low = mid + 1;
      continue;
    }
    high = mid - 1;
    if (c == 0)
      found = true;
  }
  index = low;
  return found;
}

// stable_sort keeps equal items in their current order. Fewer than two items raise no
// notification.
void TStringList::Sort() {
  if (items.size() < 2)
    return;
  Changing();
  std::stable_sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    return CompareStrings(a.text, b.text) < 0;
  });
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == sorted)
    return;
  // Sorts before the flag is set; turning sorting off keeps the current order.
  if (value)
    Sort();
  sorted = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive)
    return;
  caseSensitive = value;
  // The new comparison may order items differently, so a sorted list sorts again.
  if (sorted)
    Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const {
  return caseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Inside BeginUpdate the count is still 0, and inside EndUpdate it is 0 again, so Changing and
// Changed fire here once around the whole update.
void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

// Suppressed while an update is open.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange)
    OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging)
    OnChanging(this);
}
