/*
 * Presents a TextDiff as a table of line numbers and texts for both sides, and paints the text
 * cells with their changed words marked. SetDiff swaps in a shared, read-only diff; data answers
 * from it, and DiffLineDelegate::paint gets the row kind and the word spans back through KindRole
 * and WordsRole. Lines are kept as UTF-8 bytes while Qt counts UTF-16 units, so both the text and
 * the spans are converted here, and both obey kShownLineBytes.
 */
#include "ui/text_diff_model.h"

#include <QPainter>
#include <QTextLayout>

namespace vantorel {

namespace {

// Colours of the rows: a changed line, its changed words, a line of one side only, and
// the empty place of that line on the other side.
const QColor kChangedLine(0xFF, 0xF4, 0xC2);
const QColor kChangedWords(0xFF, 0xC8, 0x6E);
const QColor kNewOnlyLine(0xD6, 0xF5, 0xD6);
const QColor kOldOnlyLine(0xFA, 0xD6, 0xD6);
const QColor kFillerLine(0xEE, 0xEE, 0xEE);

QString FromUtf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A line is shown up to this many bytes (a megabyte-long line would stall every paint).
constexpr size_t kShownLineBytes = 4000;

// The part of a line that is shown, cut on a UTF-8 character's first byte, with "…" after a cut.
QString ShownLine(const std::string& line) {
  if (line.size() <= kShownLineBytes) return FromUtf8(line);
  // The line is longer than the limit, so line[end] exists. Bytes of the form 10xxxxxx continue a
  // character, and the loop steps back over them: if a three-byte character fills bytes 3999 to
  // 4001, end goes from 4000 to 3999 and the whole character is left out.
  size_t end = kShownLineBytes;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(end)) + QChar(0x2026);
}

// Spans of bytes of a UTF-8 line as positions in its UTF-16 text.
QVariantList WordPositions(const std::string& line, const std::vector<TextSpan>& words) {
  QVariantList list;
  for (const TextSpan& w : words) {
    // A span that crosses the limit is dropped whole: start 3990 with length 20 ends at 4010,
    // beyond 4000. The loop ends there, which suits only spans in ascending order.
    if (w.Start + w.Length > kShownLineBytes) break;  // past the shown part
    // The position is the UTF-16 length of all text before the span. In "a€b" the b is byte 4, as
    // € takes three bytes; "a€" has two units, so the span (4, 1) becomes (2, 1). Spans must start
    // and end on character boundaries, or the conversion would count replacement characters.
    const int start = static_cast<int>(QString::fromUtf8(line.data(), w.Start).size());
    const int length = static_cast<int>(QString::fromUtf8(line.data() + w.Start, w.Length).size());
    // The point is just a pair that fits in a QVariant: x is the start and y the length, as paint
    // reads them.
    list << QPoint(start, length);
  }
  return list;
}

}  // namespace

// --- TextDiffModel ---------------------------------------------------------------------

void TextDiffModel::SetDiff(std::shared_ptr<const TextDiff> diff) {
  // The swap must lie between the two reset calls, so that views drop their old indexes and read
  // the row count again. A null diff gives an empty table.
  beginResetModel();
  diff_ = std::move(diff);
  endResetModel();
}

int TextDiffModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() || !diff_ ? 0 : static_cast<int>(diff_->Rows.size());
}

int TextDiffModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TextDiffModel::data(const QModelIndex& index, int role) const {
  if (!diff_ || !index.isValid() || index.row() >= rowCount()) return {};
  const DiffRow& row = diff_->Rows[static_cast<size_t>(index.row())];
  // Relies on the column order: both New columns come before both Old ones.
  const bool newSide = index.column() <= kNewText;
  const int32_t line = newSide ? row.NewLine : row.OldLine;
  const bool isText = index.column() == kNewText || index.column() == kOldText;
  switch (role) {
    case Qt::DisplayRole:
      if (line < 0) return QString();
      if (!isText) return QString::number(line + 1);
      return ShownLine(newSide ? diff_->NewLines[static_cast<size_t>(line)]
                               : diff_->OldLines[static_cast<size_t>(line)]);
    case Qt::TextAlignmentRole:
      return isText ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                    : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole: return isText ? QVariant() : QVariant(QColor(Qt::darkGray));
    case KindRole: return static_cast<int>(row.Kind);
    case WordsRole:
      if (line < 0 || row.Kind != DiffRowKind::Changed) return QVariantList();
      return newSide ? WordPositions(diff_->NewLines[static_cast<size_t>(line)], row.NewWords)
                     : WordPositions(diff_->OldLines[static_cast<size_t>(line)], row.OldWords);
    default: return {};
  }
}

// --- DiffLineDelegate ------------------------------------------------------------------

void DiffLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto kind = static_cast<DiffRowKind>(index.data(TextDiffModel::KindRole).toInt());
  // Any column other than kNewText is treated as the Old text, so the delegate suits the two text
  // columns only.
  const bool newSide = index.column() == TextDiffModel::kNewText;
  // The number cell is asked and not the text, because a blank line has an empty text too but
  // still has a number.
  const bool hasLine = !index.siblingAtColumn(newSide ? TextDiffModel::kNewNumber : TextDiffModel::kOldNumber)
                            .data()
                            .toString()
                            .isEmpty();
  QColor back = option.palette.base().color();
  if (kind == DiffRowKind::Changed) back = kChangedLine;
  if (kind == DiffRowKind::NewOnly) back = newSide ? kNewOnlyLine : kFillerLine;
  if (kind == DiffRowKind::OldOnly) back = newSide ? kFillerLine : kOldOnlyLine;
  if (!hasLine && kind == DiffRowKind::Same) back = kFillerLine;
  // The view uses one painter for many cells; save and restore keep this cell's pen from reaching
  // the next.
  painter->save();
  painter->fillRect(option.rect, back);
  if (option.state & QStyle::State_Selected) {
    QColor frame = option.palette.highlight().color();
    painter->setPen(frame);
    // Selection is drawn as a frame so that the row's colour stays visible. A one-pixel outline
    // reaches one pixel past the rectangle's width and height, hence the -1.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  }
  const QString text = index.data().toString();
  QTextLayout layout(text, option.font);
  QList<QTextLayout::FormatRange> formats;
  for (const QVariant& v : index.data(TextDiffModel::WordsRole).toList()) {
    const QPoint word = v.toPoint();
    QTextLayout::FormatRange range;
    range.start = word.x();
    range.length = word.y();
    range.format.setBackground(kChangedWords);
    formats << range;
  }
  layout.setFormats(formats);
  QTextOption textOption;
  textOption.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(textOption);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // With NoWrap and a very large width, the whole text stays on the single line created.
  // createLine is valid only between beginLayout and endLayout.
  if (line.isValid()) line.setLineWidth(1e6);
  layout.endLayout();
  painter->setPen(option.palette.text().color());
  const qreal top = option.rect.top() + (option.rect.height() - (line.isValid() ? line.height() : 0)) / 2;
  layout.draw(painter, QPointF(option.rect.left() + 4, top));
  painter->restore();
}

}  // namespace vantorel
