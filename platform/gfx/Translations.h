#pragma once
// The desktop's language, as the toolkit's own dialogs and messages speak it.
#include <string>

// Has the toolkit's own texts (its dialogs' titles, labels and buttons) follow
// the desktop's locale, as the environment gives it (LC_ALL, LC_MESSAGES,
// LANG); a locale without translations keeps them in English.
void LoadToolkitTranslations();

// The desktop's language as a lower-case code: "fr", "en", ...
std::string DesktopLanguage();
