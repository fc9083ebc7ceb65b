#pragma once
// The program's own messages, which the windows' texts do not hold: what it
// tells of its files at the start and at a close, its warnings of folders it
// cannot sync or write page copies to, of a thread the system refused and of
// memory that ran out.
// English at ids 300 to 319, French at 1300 to 1319, Windows-1252 text with
// %1, %2, ... where the arguments go. The engine reports through them too, so
// they live apart from the windows' texts and follow a language of their own
// that the program sets with its language setting.
#include "platform/rtl/Sysutils.h"

#include <cstdint>
#include <initializer_list>

enum TMessageId : unsigned {
  msgError = 300,
  msgWarning,
  // The kinds of data file, as a message names them in place of %1.
  msgSourcesFile,
  msgNewsFile,
  msgSettingsFile,
  msgFileUnreadable,
  msgLineTooLong,
  msgFileSetAside,
  msgFileNotSetAside,
  msgSaveOldKept,
  msgSaveNothingWritten,
  msgSaveUnsynced,
  msgSettingsUnreadable,
  msgFolderWithoutSync,
  msgCopiesUnsynced,
  msgCopyNotWritten,
  msgThreadRefused,
  msgSaveNoMemoryOldKept,
  msgSaveNoMemoryNothingWritten,
  // A box's text for an allocation that failed, and a request's reason for a
  // page it could not take in.
  msgOutOfMemory,
  msgPageNoMemory,
};

// The language of the messages from now on, by its table's base: 0 English,
// 1000 French; any other base speaks English.
void SetMessageLanguage(int32_t language);
// The message in that language, each %n replaced by the n-th argument (an
// argument's own text is never searched again).
AnsiString MessageText(TMessageId id, std::initializer_list<AnsiString> arguments = {});
