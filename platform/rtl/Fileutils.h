#pragma once
// File and folder helpers of the class library. Paths use '/'; a folder path
// from ExtractFilePath keeps its trailing '/'.
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/rtl/Sysutils.h"

constexpr char PathDelim = '/';

bool FileExists(const AnsiString& fileName); // a regular file, or a link to one
bool DirectoryExists(const AnsiString& folder);
bool DeleteFile(const AnsiString& fileName); // true when the file is gone now
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
bool CreateDir(const AnsiString& folder);        // the parent must exist
bool ForceDirectories(const AnsiString& folder); // creates the missing parents too
AnsiString GetCurrentDir();
// Writes through a temporary file beside the target, made exclusively under a
// name nobody can tell beforehand, which replaces the old file only once every
// byte is written, synced to the disk and the file closed: a full disk or a
// failing write never costs the last good file. The folder is synced after the
// rename, so that a power cut leaves the old file or the whole new one. The
// new file keeps the old one's permissions; a target that is a symbolic link
// stays one, and the file it leads to is replaced.
enum class TSafeWrite {
  Durable,      // the new file is in place and on the disk
  OldKept,      // it could not be written whole: the old file is untouched
  Unsynced,     // it is in place, but its folder could not be synced: a power cut
                // may still bring the old file back
  NoFolderSync, // it is in place; its file system does not sync folders at
                // all (some network and user-space file systems), which is
                // no failure, but worth telling the user once
  NoMemory,     // the memory ran out while it was written: the old file is
                // untouched
};
// Whatever cuts the write short, an exception of write's among them, leaves
// no temporary file behind; an exception other than running out of memory
// goes on to the caller once the temporary file is gone.
TSafeWrite WriteFileDurably(const AnsiString& fileName, const std::function<void(FILE*)>& write);
// Whether a write put its new file in place, synced or not.
bool NewFileInPlace(TSafeWrite outcome);
// Deletes the temporary files that saves of fileName through WriteFileDurably
// left when they were cut short (a kill, a crash), by their exact name: the
// file's name, ".tmp" and 16 lowercase hexadecimal digits. Nothing else is
// touched, so call it only when no save of the file can be under way.
void DeleteLeftoverTemporaries(const AnsiString& fileName);

// Opens a regular file (or a link to one) for reading, in blocking mode; a
// pipe or a device put in its place is never waited on. -1 otherwise, with
// errno ENOENT for nothing there and EINVAL for what is no regular file.
int OpenRegularFile(const AnsiString& fileName);
// The same as a stream for binary reading; null otherwise.
FILE* OpenRegularFileStream(const AnsiString& fileName);

// "dir/name.ext" -> "dir/"; "name.ext" -> "".
AnsiString ExtractFilePath(const AnsiString& fileName);
// "dir/name.ext" -> "dir"; a root folder keeps its '/'.
AnsiString ExtractFileDir(const AnsiString& fileName);
AnsiString ExtractFileName(const AnsiString& fileName);
// The extension with its dot, "" when the name has none.
AnsiString ExtractFileExt(const AnsiString& fileName);
// Replaces the extension of the name (or appends it); extension holds the dot.
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& folder);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& folder);

// Index 0: the full path of the running executable. The command line is not
// used by the system, so other indexes give "".
AnsiString ParamStr(int index);

// The process's whole command line as the platform's programs receive theirs:
// the arguments joined by blanks, each one that holds a blank, a tab or a
// double quote (or is empty) enclosed in double quotes, so that splitting the
// line gives the arguments back.
const char* GetCommandLineA();

// A file-name mask of '*' (any run of characters) and '?' (any one character);
// with ignoreCase, ASCII letters match in either case.
bool MatchesMask(const AnsiString& name, const AnsiString& mask, bool ignoreCase = true);

// The names (without folder) of the regular files in folder that match mask,
// sorted by name; the mask's letters match as the folder's file system
// compares names: in their case, unless it takes "A" and "a" for one name;
// with includeFolders, sub-folders are listed too ("." and ".." never). An
// unreadable or missing folder gives an empty list.
std::vector<AnsiString> FindFiles(const AnsiString& folder, const AnsiString& mask,
                                  bool includeFolders = false);
