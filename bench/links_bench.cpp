// The resolution of every link of the corpus pages against its page's
// address, as the page scan and an opened news item resolve them: the links
// are gathered first, so that the figure is the resolver's alone. Prints the
// number of links, the best of a few rounds and the time per link, and one
// JSON line of them.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Htmlhrefextractor.h"
#include "engine/Htmltools.h"
#include "tests/support/TempDir.h"

namespace {

using TClock = std::chrono::steady_clock;

std::vector<std::string> CorpusLinks() {
  std::vector<std::string> links;
  for (const auto& entry : std::filesystem::directory_iterator(WT_CORPUS_DIR)) {
    if (entry.path().extension() != ".html")
      continue;
    const std::string html = ReadFileBytes(entry.path().string());
    CHtmlHrefExtractor extractor;
    extractor.ForEachHRef(html, [&](int, int) { links.push_back(extractor.href); });
  }
  return links;
}

} // namespace

int main() {
  const std::vector<std::string> links = CorpusLinks();
  const AnsiString page = "http://www.example.com/news/world/index.html?edition=1";
  double best = 1e9;
  size_t bytes = 0;
  for (int round = 0; round < 5; ++round) {
    const auto start = TClock::now();
    for (const std::string& link : links)
      bytes += ResolveHref(page, link).size();
    best = std::min(best, std::chrono::duration<double>(TClock::now() - start).count());
  }
  const double perLink = links.empty() ? 0 : best * 1e9 / static_cast<double>(links.size());
  std::printf("%zu links resolved in %.3f ms, %.0f ns per link (%zu bytes written)\n", links.size(),
              best * 1e3, perLink, bytes / 5);
  std::printf("{\"links\":%zu,\"resolve_ms\":%.3f,\"ns_per_link\":%.0f}\n", links.size(),
              best * 1e3, perLink);
  return 0;
}
