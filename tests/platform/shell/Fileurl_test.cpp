/*
 * Checks that FileUrlInsideFolder hands on a file link only when the file it resolves to lies
 * inside the given folder, and gives an empty string otherwise. Escapes, dot segments and symbolic
 * links are all resolved before the check.
 */
#include "platform/shell/Fileurl.h"

#include "platform/net/Url.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

// Inside the folder is judged on resolved paths; the answer is the link of
// the resolved file, whatever the link's own spelling.
TEST(FileUrl, OnlyFilesInsideTheFolderAreHandedOn) {
  TTempDir dir;
  dir.Write("cache dir/a.htm", "x");
  // The sibling "cache dirt" starts with the folder's name, so a bare string-prefix check would
  // wrongly count it as inside.
  dir.Write("cache dirt/b.htm", "x");
  dir.Write("secret", "x");
  // A link inside the folder that points to a file outside it must be refused.
  std::filesystem::create_symlink(dir.File("secret"), dir.File("cache dir/link.htm"));
  const std::string folder = dir.File("cache dir");
  const std::string resolved = FileUrlOf(dir.File("cache dir/a.htm"));
  struct Case {
    std::string url;
    std::string handed;
  };
  const Case cases[] = {
      {"file://" + dir.File("cache%20dir/a.htm"), resolved},
      {"file://" + dir.File("cache dir/./x/../a.htm"), resolved},
      {"file://" + dir.File("cache dir/%2e%2e/secret"), ""},
      {"file://" + dir.File("cache dir/link.htm"), ""},
      {"file://" + dir.File("cache dirt/b.htm"), ""},
      {"file://" + dir.File("cache dir"), ""},
      {"file://" + dir.File("cache dir/"), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileUrlInsideFolder(c.url, folder), c.handed) << c.url;
  // An empty folder accepts nothing.
  EXPECT_EQ(FileUrlInsideFolder("file://" + dir.File("cache dir/a.htm"), ""), "");
}
