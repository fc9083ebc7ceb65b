/*
 * Builds the received-news entries, either from the texts of a detection pass or from a stored
 * record, and gives each one a serial from a process-wide counter. Headline and link are cleaned
 * of line breaks at construction, and links are resolved or repaired through the owning source.
 */
#include "engine/Newsdata.h"

#include <algorithm>
#include <atomic>

#include "engine/Htmltools.h"
#include "engine/Newssource.h"
#include "platform/net/Url.h"
#include "platform/rtl/Fileutils.h"

namespace {

// The atomic increment keeps serials unique across threads; the first one is 1.
uint32_t NextSerial() {
  static std::atomic<uint32_t> lastSerial{0};
  return ++lastSerial;
}

void LineEndsToBlanks(AnsiString& text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
}

// Takes one quote off each end, but never the last character: "\"\"" loses its first quote and
// keeps its second.
AnsiString Unquoted(AnsiString link) {
  if (link.size() > 1 && IsAttributeQuote(link.front()))
    link.erase(0, 1);
  if (link.size() > 1 && IsAttributeQuote(link.back()))
    link.pop_back();
  return link;
}

const AnsiString& FirstNonEmpty(const AnsiString& a, const AnsiString& b, const AnsiString& c) {
  if (!a.empty())
    return a;
  return b.empty() ? c : b;
}

} // namespace

// With no combined date-time, the date and time are joined by a blank, so two empty parts give "
// ".
NewsData::NewsData(NewsSource* source, const AnsiString& date, const AnsiString& time,
                   const AnsiString& dateTime, const AnsiString& text1, const AnsiString& text2,
                   const AnsiString& text3, const AnsiString& link)
    : source(source), headline(FirstNonEmpty(text2, text3, text1)), link(Unquoted(link)),
      dateText(HtmlToText(dateTime.empty() ? date + " " + time : dateTime)), received(Now()),
      kind(0), serial(NextSerial()) {
  LineEndsToBlanks(headline);
  LineEndsToBlanks(this->link);
}

NewsData::NewsData(NewsSource* source, NewsRecord record)
    : source(source), headline(std::move(record.headline)), link(std::move(record.link)),
      dateText(HtmlToText(record.dateText)), received(record.received), kind(record.kind),
      serial(NextSerial()) {}

// The link and the reception time are not compared, so one headline under two links counts as one
// item.
bool NewsData::IsSameAs(const NewsData* other) const {
  return other != nullptr && kind == other->kind && source == other->source &&
         headline == other->headline && dateText == other->dateText;
}

AnsiString NewsData::GetAbsoluteLink() const {
  return source->MakeAbsoluteUrl(link);
}

const AnsiString& NewsData::GetSourceName() const {
  return source->name;
}

void NewsData::CheckFileLink() {
  if (!IsFileLink() || FileExists(GetFilePath()))
    return;
  // As the page is fetched: a source typed without its scheme would read as
  // a path relative to itself.
  const AnsiString page = WebUrlForBrowser(source->GetUrl());
  link = page.empty() ? source->GetUrl() : page;
}

bool NewsData::IsFileLink() const {
  AnsiString path;
  return FileUrlPath(link, path);
}

AnsiString NewsData::GetFilePath() const {
  AnsiString path;
  FileUrlPath(link, path);
  return path;
}

bool NewsData::IsOlderThan(int32_t hours, TDateTime now) const {
  // Day counts cannot hold every instant exactly: an age that is the limit up
  // to rounding (well below a millisecond) counts as reaching it.
  constexpr double kRoundingHours = 1e-7;
  // A received time exactly one day before now, with hours 24, gives 24 >= 24 - 1e-7, so it counts
  // as older.
  return (now - received) * 24 >= hours - kRoundingHours;
}
