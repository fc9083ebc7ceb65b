#include "platform/rtl/Textfiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// What a reader of the opened file gets.
std::string Rest(FILE* file) {
  std::string text;
  for (int c = std::getc(file); c != EOF; c = std::getc(file))
    text.push_back(static_cast<char>(c));
  return text;
}

// A UTF-8 mark is passed over and anything else read from the first byte;
// a UTF-16 mark of either byte order refuses the file, which stays as it is.
TEST(OpenTextFile, TakesTheStartOfAFileByItsMark) {
  struct Case {
    const char* What;
    std::string Text;
    std::string Read; // "refused" when the file is not opened
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"plain", "[Misc]\r\n", "[Misc]\r\n"},
      {"UTF-8 mark", "\xEF\xBB\xBFname\r\n", "name\r\n"},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", ""},
      {"half a UTF-8 mark", "\xEF\xBB", "\xEF\xBB"},
      {"a UTF-8 mark later", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
      {"two UTF-8 marks", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"UTF-16, little-endian", std::string("\xFF\xFEn\0", 4), "refused"},
      {"UTF-16, big-endian", std::string("\xFE\xFF\0n", 4), "refused"},
      {"a UTF-16 mark alone", "\xFF\xFE", "refused"},
      {"one byte of a UTF-16 mark", "\xFF", "\xFF"},
  };
  TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string path = dir.Write("file", c.Text);
    errno = 0;
    FILE* file = OpenTextFile(path);
    if (c.Read == "refused") {
      EXPECT_EQ(file, nullptr);
      EXPECT_EQ(errno, EILSEQ);
    } else {
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(Rest(file), c.Read);
      std::fclose(file);
    }
    EXPECT_EQ(ReadFileBytes(path), c.Text);
  }
  errno = 0;
  EXPECT_EQ(OpenTextFile(dir.File("missing")), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

} // namespace
