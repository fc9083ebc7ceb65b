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
// a UTF-16 mark of either byte order, or a NUL byte anywhere (as UTF-16
// without a mark has), refuses the file, which stays as it is.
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
      {"UTF-16 without a mark, little-endian", std::string("[\0M\0]\0", 6), "refused"},
      {"UTF-16 without a mark, big-endian", std::string("\0[\0M\0]", 6), "refused"},
      {"a NUL alone", std::string(1, '\0'), "refused"},
      {"a NUL after a UTF-8 mark", std::string("\xEF\xBB\xBF\0", 4), "refused"},
      {"a NUL at the end", std::string("[Misc]\r\n\0", 9), "refused"},
      {"a NUL far into the file", std::string(300000, 'a') + '\0' + "b", "refused"},
      {"text far into the file", std::string(300000, 'a') + "\xFF\xFE",
       std::string(300000, 'a') + "\xFF\xFE"},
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
