// The README and the pages of docs/ as a newcomer reads them: the list of
// what the system does not do names only what it does not do (what it does
// is told where it is described, not among the gaps), and every link between
// the pages leads somewhere, on a fresh clone as on GitHub.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = WT_SOURCE_DIR;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadmeText() {
  return ReadText(SourceDir / "README.md");
}

// The number of '#' that open a heading line, 0 for any other line.
size_t HeadingLevel(const std::string& line) {
  const size_t hashes = line.find_first_not_of('#');
  if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ')
    return 0;
  return hashes;
}

// The text under a heading ("## Name" or "### Name"), up to the next heading
// of its level or above.
std::string Section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos)
    return "";
  const size_t level = HeadingLevel(heading);
  size_t end = text.find('\n', start + 1);
  while (end != std::string::npos) {
    const size_t next = text.find('\n', end + 1);
    const std::string line =
        text.substr(end + 1, next == std::string::npos ? next : next - end - 1);
    const size_t lineLevel = HeadingLevel(line);
    if (lineLevel != 0 && lineLevel <= level)
      break;
    end = next;
  }
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The text with each run of blanks and line ends as one blank: a phrase
// reads the same wherever the lines break.
std::string Flattened(const std::string& text) {
  std::string flat;
  for (const char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank)
      flat += c;
    else if (flat.empty() || flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

TEST(Readme, TheGapsListNamesOnlyWhatIsNotDone) {
  const std::string readme = ReadmeText();
  const std::string gaps = Flattened(Section(readme, "## What it does not do yet"));
  ASSERT_FALSE(gaps.empty());
  for (const char* gap : {"no SOCKS proxy", "IPv4 only", "`HoursToKeep` and `MaxEvents`",
                          "stored and shown but not applied"})
    EXPECT_NE(gaps.find(gap), std::string::npos) << gap;
  // What the system does: the browser's command order and the link schemes
  // it opens, told with the grid whose rows open links.
  const std::string links = Flattened(Section(readme, "### The news grid"));
  ASSERT_FALSE(links.empty());
  for (const char* done : {"xdg-open", "$BROWSER", "sensible-browser", "mailto:", "`file:` link"}) {
    EXPECT_EQ(gaps.find(done), std::string::npos) << done;
    EXPECT_NE(links.find(done), std::string::npos) << done;
  }
}

// The text without its code blocks, fenced or indented: their lines are no
// headings and their brackets no links.
std::string WithoutCodeBlocks(const std::string& text) {
  std::string prose;
  std::istringstream lines(text);
  std::string line;
  bool fenced = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (fenced || line.rfind("    ", 0) == 0)
      continue;
    prose += line + "\n";
  }
  return prose;
}

// The prose without its code spans either, which may go on over a line's
// end.
std::string WithoutCode(const std::string& text) {
  std::string prose;
  bool inSpan = false;
  for (const char c : WithoutCodeBlocks(text)) {
    if (c == '`')
      inSpan = !inSpan;
    else if (!inSpan)
      prose += c;
  }
  return prose;
}

// A heading's anchor as GitHub makes it: lower case, punctuation dropped,
// blanks as hyphens.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_')
      anchor += static_cast<char>(std::tolower(u));
    else if (c == ' ')
      anchor += '-';
  }
  return anchor;
}

std::set<std::string> Anchors(const fs::path& page) {
  std::set<std::string> anchors;
  std::istringstream lines(WithoutCodeBlocks(ReadText(page)));
  std::string line;
  while (std::getline(lines, line))
    if (const size_t level = HeadingLevel(line))
      anchors.insert(Anchor(line.substr(level + 1)));
  return anchors;
}

struct TLink {
  fs::path Page;
  std::string Target;
};

// The targets of the links and pictures of a text: "[text](target)" and
// "![text](target)", a target holding no blank.
std::vector<std::string> LinkTargets(const std::string& prose) {
  std::vector<std::string> targets;
  for (size_t at = prose.find("]("); at != std::string::npos; at = prose.find("](", at + 2)) {
    const size_t end = prose.find(')', at + 2);
    if (end == std::string::npos)
      break;
    const std::string target = prose.substr(at + 2, end - at - 2);
    const bool blank = std::any_of(target.begin(), target.end(), [](char c) {
      return std::isspace(static_cast<unsigned char>(c)) != 0;
    });
    if (!target.empty() && !blank)
      targets.push_back(target);
  }
  return targets;
}

// The links and pictures of the README and of every page of docs/.
std::vector<TLink> Links() {
  std::vector<fs::path> pages = {SourceDir / "README.md"};
  for (const auto& entry : fs::directory_iterator(SourceDir / "docs"))
    if (entry.path().extension() == ".md")
      pages.push_back(entry.path());
  std::vector<TLink> links;
  for (const fs::path& page : pages)
    for (const std::string& target : LinkTargets(WithoutCode(ReadText(page))))
      links.push_back({page, target});
  return links;
}

// A target that names a scheme ("https:", "mailto:") leads out of the clone.
bool IsExternal(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon == std::string::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(target[0])))
    return false;
  return std::all_of(target.begin(), target.begin() + static_cast<long>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-';
  });
}

TEST(Readme, EveryLinkOfTheDocumentationLeadsToAFileAndHeadingThatExist) {
  const std::vector<TLink> links = Links();
  std::set<fs::path> linked;
  for (const TLink& link : links) {
    if (IsExternal(link.Target))
      continue;
    const size_t hash = link.Target.find('#');
    const std::string file = link.Target.substr(0, hash);
    const fs::path target =
        file.empty() ? link.Page : (link.Page.parent_path() / file).lexically_normal();
    const std::string where = link.Page.filename().string() + ": " + link.Target;
    if (!fs::exists(target)) {
      ADD_FAILURE() << where << " names no file";
      continue;
    }
    linked.insert(target);
    if (hash == std::string::npos)
      continue;
    EXPECT_EQ(Anchors(target).count(link.Target.substr(hash + 1)), 1u)
        << where << " names no heading";
  }
  // Nothing in docs/ is out of a reader's reach.
  for (const auto& entry : fs::directory_iterator(SourceDir / "docs"))
    EXPECT_EQ(linked.count(entry.path().lexically_normal()), 1u)
        << entry.path().filename() << " is linked from nowhere";
}

} // namespace
