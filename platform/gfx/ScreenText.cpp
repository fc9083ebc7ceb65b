/*
 * Converts text between Windows-1252 and the toolkit's strings, and trims long text before the
 * toolkit sees it. AnsiToShownLines splits the text at '\n' and strips a trailing '\r' before
 * measuring, then writes the original break back. ShownLine cuts each line to ShowableBytes of the
 * width, elides it, and adds an ellipsis when it was cut or more text follows.
 */
#include "platform/gfx/ScreenText.h"

#include "platform/rtl/Codepage.h"

#include <QFontMetrics>

#include <algorithm>

QString AnsiToQString(std::string_view Text) {
  return QString::fromStdString(Cp1252ToUtf8(Text));
}

std::string QStringToAnsi(const QString& Text) {
  return Utf8ToCp1252(Text.toStdString());
}

size_t ShowableBytes(long Pixels) {
  // Negative widths count as zero: 100 pixels allow 8 * 101 = 808 bytes, and 0 or less allow 8.
  return 8 * (static_cast<size_t>(std::max(0L, Pixels)) + 1);
}

namespace {

// One line as far as Width pixels show it, an ellipsis where it is cut or
// where more would follow it.
QString ShownLine(std::string_view Line, bool More, const QFontMetrics& Metrics, int Width) {
  const std::string_view part = Line.substr(0, ShowableBytes(Width));
  const QString shown = Metrics.elidedText(AnsiToQString(part), Qt::ElideRight, Width);
  const QChar ellipsis(0x2026);
  const bool cut = More || part.size() < Line.size();
  // elidedText may already end in an ellipsis, so a second one is not added.
  return cut && !shown.endsWith(ellipsis) ? shown + ellipsis : shown;
}

} // namespace

QString AnsiToShownLines(std::string_view Text, const QFontMetrics& Metrics, int Width,
                         size_t Lines) {
  QString shown;
  for (size_t start = 0, n = 1; n <= Lines; ++n) {
    const size_t end = std::min(Text.find('\n', start), Text.size());
    std::string_view line = Text.substr(start, end - start);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr)
      line.remove_suffix(1);
    const bool last = end == Text.size() || n == Lines;
    shown += ShownLine(line, last && end < Text.size(), Metrics, Width);
    if (last)
      break;
    shown += cr ? QStringLiteral("\r\n") : QStringLiteral("\n");
    start = end + 1;
  }
  return shown;
}
