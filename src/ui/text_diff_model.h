// The rows of a text diff as a table for the two panes of the file view (each pane shows
// the line number and text columns of its side), and the delegate that paints a line in
// its row's colour with its changed words darker.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <memory>

#include "engine/text_diff.h"

namespace vantorel {

// The rows of a TextDiff as a table: 0 New line number, 1 New text, 2 Old line number, 3 Old text.
class TextDiffModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role { KindRole = Qt::UserRole, WordsRole };  // WordsRole: QVariantList of QPoint(start, length)
  enum Column { kNewNumber = 0, kNewText = 1, kOldNumber = 2, kOldText = 3 };
  explicit TextDiffModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void SetDiff(std::shared_ptr<const TextDiff> diff);
  const TextDiff* Diff() const { return diff_.get(); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::shared_ptr<const TextDiff> diff_;
};

// Draws a text cell: the row's colour, the changed words darker.
class DiffLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vantorel
