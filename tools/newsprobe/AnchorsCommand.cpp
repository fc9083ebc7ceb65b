// newsprobe anchors FILE [BASE_URL]: every anchor of the page as the engine's
// anchor walk finds it, one JSON line each: href, absolute (the address a
// browser opens for it from BASE_URL when given, by the resolver the news
// items and the page scan use, so that two builds' walks over the same pages
// can be set side by side), text, position, end.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/Htmlhrefextractor.h"
#include "engine/Htmltools.h"
#include "tools/newsprobe/Json.h"
#include "tools/newsprobe/Probe.h"

namespace {

int RunAnchors(const TProbeArgs& args) {
  if (args.empty() || args.size() > 2)
    return ProbeUsage("anchors");
  std::ifstream file(args[0], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "newsprobe anchors: cannot read %s\n", args[0].c_str());
    return 1;
  }
  const std::string html((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const bool hasBase = args.size() == 2;
  CHtmlHrefExtractor extractor;
  extractor.ForEachHRef(html, [&](int position, int end) {
    TJsonLine line;
    line.Add("href", extractor.href);
    line.Add("absolute", hasBase ? ResolveHref(args[1], extractor.href) : extractor.href);
    line.Add("text", extractor.text).Add("position", position).Add("end", end);
    line.Print();
  });
  return 0;
}

} // namespace

NEWSPROBE_COMMAND(anchors, "anchors", "anchors FILE [BASE_URL]", RunAnchors);
