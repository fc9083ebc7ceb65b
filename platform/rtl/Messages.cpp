/*
 * Hands message boxes to an installed hook, or else writes them to standard error and answers with
 * the first button the flags ask for.
 */
#include "platform/rtl/Messages.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/rtl/Codepage.h"

namespace {

// Atomic, so a hook can be set or cleared while another thread shows a box.
std::atomic<TMessageBoxHook> Hook{nullptr};

int FirstButton(int flags) {
  // Only the low four bits pick the buttons: MB_YESNO answers IDYES, and every other choice
  // answers IDOK.
  switch (flags & 0xF) {
  case MB_YESNO:
    return IDYES;
  default:
    return IDOK;
  }
}

} // namespace

int MessageBox(const char* text, const char* caption, int flags) {
  if (TMessageBoxHook hook = Hook.load())
    return hook(text ? text : "", caption ? caption : "", flags);
  WriteMessageToStandardError(text, caption);
  return FirstButton(flags);
}

void WriteMessageToStandardError(const char* text, const char* caption) {
  const std::string line =
      Cp1252ToUtf8(caption ? caption : "") + ": " + Cp1252ToUtf8(text ? text : "") + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetMessageBoxHook(TMessageBoxHook hook) {
  Hook.store(hook);
}
