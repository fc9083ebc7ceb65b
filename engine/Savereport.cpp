#include "engine/Savereport.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <utility>

#include "platform/rtl/Messages.h"

namespace {

// Where a save's file really is: a data file that is a link is saved where
// the link leads.
AnsiString FolderOfSaved(const AnsiString& fileName) {
  char* resolved = realpath(fileName.c_str(), nullptr);
  const AnsiString path = resolved != nullptr ? AnsiString(resolved) : fileName;
  std::free(resolved);
  const AnsiString folder = ExtractFileDir(path);
  return folder.empty() ? "." : folder;
}

// Whether key is new to the run's things told. The sets are never
// destroyed: a close that the toolkit runs at the process's exit (its display
// gone) still reports its saves.
template <typename T> bool FirstTime(const T& key) {
  static std::mutex& lock = *new std::mutex;
  static std::set<T>& told = *new std::set<T>;
  const std::lock_guard<std::mutex> guard(lock);
  return told.insert(key).second;
}

// Once per file system, of the first folder met there.
void NoteFolderWithoutSync(const AnsiString& fileName) {
  const AnsiString folder = FolderOfSaved(fileName);
  struct stat st;
  if (stat(folder.c_str(), &st) == 0 && FirstTime(st.st_dev))
    ShowReport(MessageText(msgFolderWithoutSync, {folder}), msgWarning);
}

bool AnythingAt(const AnsiString& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

} // namespace

void ShowReport(const AnsiString& text, TMessageId caption) {
  MessageBox(text.c_str(), MessageText(caption).c_str(),
             MB_OK | (caption == msgError ? MB_ICONERROR : MB_ICONWARNING));
}

AnsiString SaveFailureText(TMessageId what, const AnsiString& fileName, TSafeWrite outcome) {
  const AnsiString kind = MessageText(what);
  if (outcome == TSafeWrite::Unsynced)
    return MessageText(msgSaveUnsynced, {kind, fileName});
  // A save that was not made leaves the path as it found it.
  const bool there = AnythingAt(fileName);
  if (outcome == TSafeWrite::NoMemory)
    return MessageText(there ? msgSaveNoMemoryOldKept : msgSaveNoMemoryNothingWritten,
                       {kind, fileName});
  return MessageText(there ? msgSaveOldKept : msgSaveNothingWritten, {kind, fileName});
}

bool ReportSave(TMessageId what, const AnsiString& fileName, TSafeWrite outcome) {
  if (outcome == TSafeWrite::NoFolderSync)
    NoteFolderWithoutSync(fileName);
  if (outcome == TSafeWrite::Durable || outcome == TSafeWrite::NoFolderSync)
    return true;
  ShowReport(SaveFailureText(what, fileName, outcome), msgError);
  return false;
}

void ReportCopySave(const AnsiString& fileName, TSafeWrite outcome) {
  if (outcome == TSafeWrite::NoFolderSync)
    NoteFolderWithoutSync(fileName);
  if (outcome == TSafeWrite::Durable || outcome == TSafeWrite::NoFolderSync)
    return;
  // A folder that fills up fails every copy after: the first one tells.
  const TMessageId message =
      outcome == TSafeWrite::Unsynced ? msgCopiesUnsynced : msgCopyNotWritten;
  const AnsiString folder = FolderOfSaved(fileName);
  if (FirstTime(std::make_pair(message, folder)))
    ShowReport(MessageText(message, {folder}), msgError);
}
