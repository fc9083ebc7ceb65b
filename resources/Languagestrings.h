#pragma once
// The program's string tables: English at ids 0 to 127, French at 1000 to
// 1127, and the same 1000 apart beyond them; Windows-1252 text.

// The texts the program adds to the toolkit's font dialog, at these ids in
// English and 1000 further on in French. They follow the desktop's language,
// as the toolkit's texts around them do, not the program's.
constexpr unsigned FontDialogColourButtonText = 200;
// "%d" stands for the bound, or the lower and then the upper bound.
constexpr unsigned FontDialogSizeAtLeastText = 201;
constexpr unsigned FontDialogSizeBetweenText = 202;

// Makes the tables loadable through LoadString; registering again changes
// nothing. Answers true.
bool RegisterLanguageStrings();
