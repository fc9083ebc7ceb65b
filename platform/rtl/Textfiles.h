#pragma once
// The program's own text files (the settings, sources and news files) are
// 8-bit text. Some editors begin such a file with a byte-order mark, or save
// it in UTF-16 altogether; every reader of them opens them here, so that
// they all take the start of a file alike.
#include <cstdio>

#include "platform/rtl/Sysutils.h"

// Opens a text file as OpenRegularFileStream does, placed after a UTF-8
// byte-order mark: the 8-bit text behind it reads the same, and left there
// the mark would become part of the first line. Null for a file in UTF-16 (a
// mark of either byte order), whose text no 8-bit reading could take, with
// errno EILSEQ; otherwise null as OpenRegularFileStream gives it.
FILE* OpenTextFile(const AnsiString& fileName);
