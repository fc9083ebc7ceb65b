#pragma once
// Our text is Windows-1252; the toolkit's is Unicode. Every string that
// crosses to the screen or comes from the keyboard goes through these two,
// in the drawing layer as in the windows.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

class QFontMetrics;

QString AnsiToQString(std::string_view Text);
std::string QStringToAnsi(const QString& Text);

// A text from a file or a page may be megabytes long, and the toolkit lays
// out, measures and draws a text as a whole: only the part of it that can
// show ever reaches it. No character that shows is narrower than a pixel or
// takes more than four bytes (a UTF-8 sequence the code page lacks); with as
// many bytes again for marks that combine with them, a line shows no more
// than ShowableBytes(Pixels) of its bytes in Pixels pixels across.
size_t ShowableBytes(long Pixels);

// A text for one of the toolkit's own boxes, which shows all of it and wraps
// it as it likes: each line as far as Width pixels show it in Metrics' font,
// cut with an ellipsis, and no more than Lines lines. Line breaks stay as
// they were.
QString AnsiToShownLines(std::string_view Text, const QFontMetrics& Metrics, int Width,
                         size_t Lines);
