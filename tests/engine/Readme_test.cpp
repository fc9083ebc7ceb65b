// The README's list of what the system does not do names only what it does
// not do; what it does is told where it is described, not among the gaps.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadmeText() {
  std::ifstream file(WT_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text of the section with that heading, up to the next heading.
std::string Section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n## " + heading + "\n");
  if (start == std::string::npos)
    return "";
  const size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Readme, TheGapsListNamesOnlyWhatIsNotDone) {
  const std::string readme = ReadmeText();
  const std::string gaps = Section(readme, "What it does not do yet");
  ASSERT_FALSE(gaps.empty());
  for (const char* gap : {"no SOCKS proxy", "IPv4 only", "`HoursToKeep` and `MaxEvents`",
                          "stored and shown but not applied"})
    EXPECT_NE(gaps.find(gap), std::string::npos) << gap;
  // What the system does: the browser's command order and the link schemes
  // it opens, told where links are described.
  for (const char* done : {"xdg-open", "$BROWSER", "sensible-browser", "mailto:", "`file:` link"}) {
    EXPECT_EQ(gaps.find(done), std::string::npos) << done;
    EXPECT_NE(Section(readme, "Running the program").find(done), std::string::npos) << done;
  }
}

} // namespace
