/*
 * Paints strings on a paged device at a running position, where x_ and y_ mark the top left corner
 * of the next piece. Write cuts text at CR and LF, DrawPiece wraps what is too wide, and LineFeed
 * moves down and starts pages. Text written while the channel is closed is dropped, but font
 * changes made then are kept in font_ and reach the painter at Open.
 */
#include "ui/print_channel.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "model/settings.h"

namespace vantorel {

PrintChannel::~PrintChannel() {
  if (open_) Close();
}

bool PrintChannel::Open() {
  if (open_) return true;
  if (!painter_.begin(device_)) return false;
  open_ = true;
  pages_ = 1;
  x_ = y_ = lineHeight_ = 0;
  ApplyFont();
  return true;
}

void PrintChannel::SetFont(const QString& family, int pointSize) {
  font_.setFamily(family);
  // Zero or a negative size keeps the current one.
  if (pointSize > 0) font_.setPointSize(pointSize);
  ApplyFont();
}

void PrintChannel::SetStyle(uint8_t styles) {
  font_.setBold((styles & StyleBold) != 0);
  font_.setItalic((styles & StyleItalic) != 0);
  font_.setUnderline((styles & StyleUnderline) != 0);
  font_.setStrikeOut((styles & StyleStrikeout) != 0);
  ApplyFont();
}

void PrintChannel::ApplyFont() {
  if (open_) painter_.setFont(font_);
}

void PrintChannel::Write(const QString& text) {
  if (!open_) return;
  QString piece;
  for (const QChar c : text) {
    if (c == u'\r' || c == u'\n') {
      DrawPiece(piece);
      piece.clear();
      // LF leaves x_ alone, so "ab\ncd" puts cd one line down and to the right of ab; "\r\n" is
      // needed to reach the margin.
      if (c == u'\r')
        x_ = 0;
      else
        LineFeed();
    } else {
      piece += c;
    }
  }
  DrawPiece(piece);
}

void PrintChannel::LineFeed() {
  const QFontMetricsF metrics(painter_.font(), device_);
  // An empty line has lineHeight_ 0 and takes the current font's spacing, so "\n\n" still moves
  // down twice.
  y_ += lineHeight_ > 0 ? lineHeight_ : metrics.lineSpacing();
  lineHeight_ = 0;
  if (y_ + metrics.lineSpacing() > device_->height()) NewPage();
}

void PrintChannel::NewPage() {
  device_->newPage();
  ++pages_;
  y_ = 0;
  lineHeight_ = 0;
}

void PrintChannel::DrawPiece(const QString& piece) {
  if (piece.isEmpty()) return;
  const QFontMetricsF metrics(painter_.font(), device_);
  const qreal width = device_->width();
  QString rest = piece;
  while (!rest.isEmpty()) {
    // A taller font than the line feed expected may not fit on the page any more.
    if (y_ > 0 && lineHeight_ == 0 && y_ + metrics.lineSpacing() > device_->height()) NewPage();
    qsizetype fits = rest.size();
    if (x_ + metrics.horizontalAdvance(rest) > width) {
      // The longest run of whole characters that fits in the rest of the line.
      QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
      fits = 0;
      for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        if (x_ + metrics.horizontalAdvance(rest.left(next)) > width) break;
        fits = next;
      }
      if (fits == 0 && x_ > 0) {  // nothing more fits on this line: go on at the next one
        x_ = 0;
        LineFeed();
        continue;
      }
      if (fits == 0) {  // not even one character fits on an empty line: draw it, clipped
        graphemes.toStart();
        // Taking at least one code unit shortens rest, so the loop ends even on a very narrow
        // page.
        fits = std::max<qsizetype>(graphemes.toNextBoundary(), 1);
      }
    }
    const QString part = rest.left(fits);
    // drawText expects the baseline, hence the added ascent; mixed fonts on a line align at their
    // tops.
    painter_.drawText(QPointF(x_, y_ + metrics.ascent()), part);
    x_ += metrics.horizontalAdvance(part);
    lineHeight_ = std::max(lineHeight_, metrics.lineSpacing());
    rest = rest.mid(fits);
    if (!rest.isEmpty()) {
      x_ = 0;
      LineFeed();
    }
  }
}

bool PrintChannel::Close() {
  if (!open_) return true;
  // Cleared first, so the destructor does not end the painter again after a failure.
  open_ = false;
  return painter_.end();
}

}  // namespace vantorel
