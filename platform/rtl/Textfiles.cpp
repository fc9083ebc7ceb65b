#include "platform/rtl/Textfiles.h"

#include "platform/rtl/Fileutils.h"

#include <cerrno>
#include <string_view>

FILE* OpenTextFile(const AnsiString& fileName) {
  FILE* file = OpenRegularFileStream(fileName);
  if (file == nullptr)
    return nullptr;
  char start[3];
  const std::string_view mark(start, std::fread(start, 1, sizeof start, file));
  if (mark.starts_with("\xFF\xFE") || mark.starts_with("\xFE\xFF")) {
    std::fclose(file);
    errno = EILSEQ;
    return nullptr;
  }
  // A failed read stays flagged on the stream for the reader to find.
  if (mark != "\xEF\xBB\xBF")
    std::fseek(file, 0, SEEK_SET);
  return file;
}
