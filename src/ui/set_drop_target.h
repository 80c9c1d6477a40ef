// Dropping folders, archives and list files on the main window. The upper half of the
// window (with the NewDir and NewArc buttons and the New label) takes the New set, the
// lower half (and the OldDir and OldArc buttons and the Old label, wherever they lie)
// the Old set; while dragging, that half is highlighted and a hint says what the drop
// will do. Two items set both sets, the first as New and the second as Old, wherever they
// are dropped. Only local files (file:// URLs) are taken, one or two of them; anything
// else is refused with a message. Each item is chosen exactly as the NewDir/NewArc
// dialogs would choose it.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/user_interface.h"

class QLabel;
class QMimeData;
class QWidget;

namespace vantorel {

// What a drop holds: the local paths, or why it is refused.
struct DroppedSets {
  std::vector<std::string> Paths;
  std::string Refusal;  // empty when the paths can be taken
};

DroppedSets ReadDroppedSets(const QMimeData& data);

// What the window does with a drop.
struct DropHandlers {
  std::function<bool()> Busy;                                      // sets cannot change now
  std::function<void(const std::string& path, Side side)> Choose;  // chooses path for side
  std::function<void(const std::string& reason)> Refuse;           // says why a drop is refused
  std::function<std::optional<Side>(QWidget* child)> SideOf;       // a child that belongs to a side
};

class SetDropTarget : public QObject {
  Q_OBJECT
 public:
  // Makes window take drops; the highlight and the hint are drawn over area (its client area).
  SetDropTarget(QWidget& window, QWidget& area, DropHandlers handlers);

  // The side a single item dropped at pos (window coordinates) sets.
  Side SideAt(QPoint pos) const;
  QWidget* Highlight() const { return highlight_; }
  QLabel* Hint() const { return hint_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowDragState(const DroppedSets& sets, QPoint pos);
  void HideDragState();
  void ShowHint(const QString& text, bool refusal);
  void Drop(const DroppedSets& sets, QPoint pos);

  QWidget& form_;
  QWidget& area_;
  DropHandlers handlers_;
  QWidget* highlight_;
  QLabel* hint_;
};

}  // namespace vantorel
