// The anchor walk over a page, and each link made absolute and encoded as
// the browser is given it. The walk masks quoted values in windows of the
// page, from a masking state it settles by running every state at once: each
// anchor it finds must be the one that cutting the element from the whole
// page finds.
#include "engine/Chttpthread.h"
#include "engine/Htmlcell.h"
#include "engine/Htmlhrefextractor.h"
#include "engine/Htmltools.h"
#include "engine/Newssource.h"
#include "platform/net/Url.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr size_t kCheckedSize = 64 * 1024;

// The first anchor tag (a tag named a) at or after from, cut from the whole text.
int WholeTextAnchor(const std::string& html, int from) {
  CHtmlCell cell;
  for (;;) {
    const int at = cell.ExtractCell(html, "<a", ">", from, true);
    if (at < 0)
      return -1;
    const size_t next = static_cast<size_t>(at) + 2;
    if (next >= html.size() ||
        std::string_view(" \t\r\n>/").find(html[next]) != std::string_view::npos)
      return at;
    from = at + 1;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As a fetched page is read: its zero bytes are blanks.
  const std::string html = PageFromBody(reinterpret_cast<const char*>(data), size);
  CHtmlHrefExtractor extractor;
  int end = 0;
  for (int from = 0;; from = end) {
    int position = from;
    const bool found = extractor.ExtractNextHRef(html, position, end);
    // The whole-text cut masks the whole text for every anchor: on the large
    // real pages among the seeds that would take the run past its timeout.
    if (html.size() <= kCheckedSize && WholeTextAnchor(html, from) != position)
      std::abort();
    if (position < 0 || end <= from)
      break;
    if (found)
      WebUrlForBrowser(ResolveHref("http://127.0.0.1/a/b.html?q=1", extractor.href));
  }
  return 0;
}
