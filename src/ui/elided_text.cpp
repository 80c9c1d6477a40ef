/*
 * Splits a text at its line breaks, shortens the lines that are too wide for the label's font and
 * joins them again, so the number of lines stays the same.
 */
#include "ui/elided_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace vantorel {

QString ElideLines(const QLabel& label, const QString& text, int width, bool* elided) {
  const QFontMetrics metrics(label.font());
  QStringList lines = text.split('\n');
  bool any = false;
  for (QString& line : lines) {
    if (metrics.horizontalAdvance(line) <= width) continue;
    line = metrics.elidedText(line, Qt::ElideMiddle, width);
    any = true;
  }
  if (elided) *elided = any;
  return lines.join('\n');
}

void SetElidedText(QLabel& label, const QString& text, int width) {
  bool elided = false;
  label.setText(ElideLines(label, text, width, &elided));
  // The empty string removes a tooltip left by an earlier, longer text.
  label.setToolTip(elided ? text : QString());
}

}  // namespace vantorel
