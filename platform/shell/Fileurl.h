#pragma once
// File links of pages, judged by the file they name rather than by their
// text: a link is read by the address unit (its escapes decoded) before its
// path is resolved, so that an escaped ".." or a link through a symbolic link
// cannot pass for a file of the folder it leaves.
#include "platform/rtl/Sysutils.h"

// The link to hand to an opener for a file link that names a file inside
// folder, once both are resolved: the link of the file's canonical path,
// never the page's own text. "" when it names no file inside the folder
// (the folder itself is not inside it).
AnsiString FileUrlInsideFolder(const AnsiString& url, const AnsiString& folder);
