#pragma once
// What the user is told of the program's saves, in the program's language:
// a save that failed in an error box; a file system that syncs no folder in
// one warning per file system and run; page copies that could not be written,
// and those whose folder could not be synced, in one error of each per folder
// and run. The boxes go through MessageBox, to the windows or, without them,
// to standard error.
#include "platform/rtl/Fileutils.h"
#include "resources/Messagestrings.h"

// A box of the program's own, an error (msgError) or a warning (msgWarning),
// with its title and icon.
void ShowReport(const AnsiString& text, TMessageId caption);
// What a box says of a data file (msgSourcesFile, msgNewsFile,
// msgSettingsFile) that could not be saved: that the file there before is
// unchanged, that nothing was written where there was none, or that the new
// file may not be on the disk yet; and that the memory ran out, when it did.
// One wording for every file a close saves.
AnsiString SaveFailureText(TMessageId what, const AnsiString& fileName, TSafeWrite outcome);
// Tells of a data file's save; true when it counts as saved: on the disk, or
// in place on a file system that syncs no folder.
bool ReportSave(TMessageId what, const AnsiString& fileName, TSafeWrite outcome);
// Tells of a page copy's save: one that could not be written (its page
// change is listed without a copy), or one in place that may not survive a
// power cut.
void ReportCopySave(const AnsiString& fileName, TSafeWrite outcome);
