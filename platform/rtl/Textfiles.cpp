#include "platform/rtl/Textfiles.h"

#include "platform/rtl/Fileutils.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Whether what is left of the file holds a NUL byte. A failed read stays
// flagged on the stream for the reader to find.
bool HoldsNul(FILE* file) {
  char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
    if (std::memchr(block, '\0', n) != nullptr)
      return true;
  return false;
}

} // namespace

FILE* OpenTextFile(const AnsiString& fileName) {
  FILE* file = OpenRegularFileStream(fileName);
  if (file == nullptr)
    return nullptr;
  char start[3];
  const std::string_view mark(start, std::fread(start, 1, sizeof start, file));
  const bool utf16Mark = mark.starts_with("\xFF\xFE") || mark.starts_with("\xFE\xFF");
  if (utf16Mark || mark.find('\0') != std::string_view::npos || HoldsNul(file)) {
    std::fclose(file);
    errno = EILSEQ;
    return nullptr;
  }
  std::fseek(file, mark == "\xEF\xBB\xBF" ? 3 : 0, SEEK_SET);
  return file;
}
