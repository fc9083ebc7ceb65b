/*
 * Keeps one process-wide map from string ids to texts; RegisterStringTable fills it, and
 * LoadString and LoadStr read it, all under one mutex.
 */
#include "platform/rtl/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Registry {
  std::mutex lock;
  std::map<unsigned, const char*> texts;
};

// Never destroyed: a close that the toolkit runs at the process's exit (its
// display gone) still loads the texts of its reports.
Registry& TheRegistry() {
  static Registry& registry = *new Registry;
  return registry;
}

const char* Find(unsigned id) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto it = r.texts.find(id);
  return it == r.texts.end() ? nullptr : it->second;
}

} // namespace

bool RegisterStringTable(const TStringResource* table, std::size_t count) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  // A later table overwrites entries with the same id. Only the text pointers are stored, so each
  // table must outlive every lookup of its texts.
  for (std::size_t i = 0; i < count; ++i)
    r.texts[table[i].Id] = table[i].Text;
  return true;
}

int LoadString(HINSTANCE, unsigned id, char* buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0)
    return 0;
  const char* text = Find(id);
  // Cuts the text to bufferMax - 1 characters and always adds the terminator. With bufferMax 4 and
  // "Hello", the buffer holds "Hel" and 3 comes back; an unknown id gives "" and 0.
  const int length =
      text == nullptr ? 0 : static_cast<int>(std::min<size_t>(std::strlen(text), bufferMax - 1));
  std::memcpy(buffer, text == nullptr ? "" : text, length);
  buffer[length] = '\0';
  return length;
}

AnsiString LoadStr(unsigned id) {
  const char* text = Find(id);
  return text == nullptr ? AnsiString() : AnsiString(text);
}
