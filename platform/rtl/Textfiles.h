#pragma once
// The program's own text files (the settings, sources and news files) are
// 8-bit text. Some editors begin such a file with a byte-order mark, or save
// it in UTF-16 altogether, with or without a mark; every reader of them opens
// them here, so that they all take a file alike.
#include <cstdio>

#include "platform/rtl/Sysutils.h"

// Opens a text file as OpenRegularFileStream does, placed after a UTF-8
// byte-order mark: the 8-bit text behind it reads the same, and left there
// the mark would become part of the first line. Null, with errno EILSEQ, for
// a file whose text no 8-bit reading could take: one that begins with a
// UTF-16 mark of either byte order, or holds a NUL byte anywhere (UTF-16
// without a mark, or damage), as no 8-bit text does. Otherwise null as
// OpenRegularFileStream gives it.
FILE* OpenTextFile(const AnsiString& fileName);
