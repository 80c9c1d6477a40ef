// Texts too long for their place (paths, file lists): shown elided in the middle, so that
// the start and the file name stay readable, with the whole text in the tooltip.
#pragma once

#include <QString>

class QLabel;

namespace vantorel {

// Sets label's text to text, elided in the middle to width pixels of the label's font
// when it is wider; the tooltip then holds the whole text (else it is cleared).
void SetElidedText(QLabel& label, const QString& text, int width);

// text with every line wider than width pixels of label's font elided in the middle.
// elided tells whether any line was.
QString ElideLines(const QLabel& label, const QString& text, int width, bool* elided = nullptr);

}  // namespace vantorel
