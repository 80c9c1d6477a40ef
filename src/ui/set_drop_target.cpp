/*
 * Turns drags and drops on a window into choices of the New and Old sets. The event filter reads
 * the mime data anew for each event: drag events go to ShowDragState, which draws the highlight
 * and the hint, and a drop goes to Drop, which calls the handlers. Both use SideAt for a single
 * item, so the highlight and the drop agree. Positions arrive in form_ coordinates, while the
 * highlight and the hint are placed in those of area_.
 */
#include "ui/set_drop_target.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

constexpr int kHintHeight = 20;
constexpr int kDoneHintMs = 6000;  // how long the hint names the sets after a drop of two

const char* SideName(Side side) { return side == Side::New ? "New" : "Old"; }

}  // namespace

// The result holds either one or two paths with an empty Refusal, or a Refusal with no paths.
// Callers rely on this when they use Paths.front() after checking Refusal alone.
DroppedSets ReadDroppedSets(const QMimeData& data) {
  DroppedSets sets;
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty()) {
    sets.Refusal = "Only files and folders can be dropped here";
    return sets;
  }
  if (urls.size() > 2) {
    sets.Refusal =
        std::to_string(urls.size()) +
        " items dropped.\rDrop one set, or two: the first becomes the New set, the second the Old set";
    return sets;
  }
  for (const QUrl& url : urls) {
    if (!url.isLocalFile() || !url.host().isEmpty()) {
      sets.Refusal = "Only local files and folders can be dropped here, not\r" +
                     url.toDisplayString(QUrl::RemovePassword).toStdString();
      // An acceptable first item may already be in the list, and a refused drop must not carry
      // half of its paths.
      sets.Paths.clear();
      return sets;
    }
    sets.Paths.push_back(url.toLocalFile().toStdString());
  }
  return sets;
}

// The window is the QObject parent and deletes this object, so the reference to it stays valid for
// the object's life.
SetDropTarget::SetDropTarget(QWidget& window, QWidget& area, DropHandlers handlers)
    : QObject(&window), form_(window), area_(area), handlers_(std::move(handlers)) {
  form_.setAcceptDrops(true);
  form_.installEventFilter(this);

  highlight_ = new QWidget(&area_);
  highlight_->setObjectName("DropHighlight");
  // childAt() skips widgets with this attribute, so the highlight does not hide from SideAt the
  // buttons and labels it covers. The hint needs it for the same reason.
  highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
  highlight_->setStyleSheet("background-color: rgba(48, 140, 255, 70); border: 2px solid rgb(48, 140, 255);");
  highlight_->hide();

  hint_ = new QLabel(&area_);
  hint_->setObjectName("DropHint");
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Paths are shown in the hint; as plain text, a name that looks like markup appears literally.
  hint_->setTextFormat(Qt::PlainText);
  hint_->setAutoFillBackground(true);
  hint_->setMargin(2);
  hint_->hide();
}

Side SetDropTarget::SideAt(QPoint pos) const {
  // Climbs from the innermost child towards the window and takes the first side reported, so a
  // widget inside a panel can get the side of the panel. If none answers, the height decides: in a
  // window 600 high, y = 299 is New and y = 300 is Old.
  for (QWidget* under = form_.childAt(pos); under && under != &form_; under = under->parentWidget())
    if (const auto side = handlers_.SideOf ? handlers_.SideOf(under) : std::nullopt) return *side;
  return pos.y() < form_.height() / 2 ? Side::New : Side::Old;
}

void SetDropTarget::ShowHint(const QString& text, bool refusal) {
  QPalette palette = hint_->palette();
  palette.setColor(QPalette::Window, refusal ? QColor(255, 220, 220) : QColor(255, 255, 200));
  palette.setColor(QPalette::WindowText, refusal ? QColor(160, 0, 0) : QColor(0, 0, 0));
  hint_->setPalette(palette);
  hint_->setText(text);
  hint_->setGeometry(0, area_.height() / 2 - kHintHeight / 2, area_.width(), kHintHeight);
  hint_->show();
  hint_->raise();
}

void SetDropTarget::ShowDragState(const DroppedSets& sets, QPoint pos) {
  if (!sets.Refusal.empty()) {
    highlight_->hide();
    // The hint is one line high, so the line breaks of the refusal become spaces; Drop passes them
    // on unchanged.
    ShowHint(QString::fromStdString(sets.Refusal).replace('\r', ' '), true);
    return;
  }
  if (handlers_.Busy && handlers_.Busy()) {
    highlight_->hide();
    ShowHint("Sets cannot be changed while a comparison, a report or a file operation is in progress", true);
    return;
  }
  // The window's top-left corner in area_ coordinates, which needs area_ to lie inside form_. With
  // 30 pixels of bars above the area this is y = -30, so in a window 600 high the halves meet at
  // -30 + 300 = 270 in the area. The lower rectangle may run past the bottom, where the parent
  // clips it.
  const QPoint areaTop = area_.mapFrom(&form_, QPoint(0, 0));
  const int half = form_.height() / 2;
  if (sets.Paths.size() == 2) {
    highlight_->setGeometry(area_.rect());
    ShowHint("Drop to set both: the first item as the New set, the second as the Old set", false);
  } else {
    const Side side = SideAt(pos);
    if (side == Side::New)
      highlight_->setGeometry(0, 0, area_.width(), std::max(0, areaTop.y() + half));
    else
      highlight_->setGeometry(0, std::max(0, areaTop.y() + half), area_.width(), area_.height());
    ShowHint(
        QString("Drop to set the %1 set: %2").arg(SideName(side), QString::fromStdString(sets.Paths.front())),
        false);
  }
  highlight_->show();
  highlight_->raise();
  hint_->raise();
}

void SetDropTarget::HideDragState() {
  highlight_->hide();
  hint_->hide();
}

void SetDropTarget::Drop(const DroppedSets& sets, QPoint pos) {
  HideDragState();
  if (!sets.Refusal.empty()) {
    if (handlers_.Refuse) handlers_.Refuse(sets.Refusal);
    return;
  }
  if (sets.Paths.size() == 2) {
    handlers_.Choose(sets.Paths[0], Side::New);
    handlers_.Choose(sets.Paths[1], Side::Old);
    ShowHint(QString("New set: %1    Old set: %2")
                 .arg(QString::fromStdString(sets.Paths[0]), QString::fromStdString(sets.Paths[1])),
             false);
    // With hint_ as the context object, the timer does not call the lambda once the label is
    // destroyed.
    QTimer::singleShot(kDoneHintMs, hint_, [this] { hint_->hide(); });
    return;
  }
  handlers_.Choose(sets.Paths.front(), SideAt(pos));
}

bool SetDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &form_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Accepted even when refused, so that the drop shows why.
      drag->acceptProposedAction();
      if (drag->mimeData()) ShowDragState(ReadDroppedSets(*drag->mimeData()), drag->position().toPoint());
      return true;
    }
    case QEvent::DragLeave: HideDragState(); return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      drop->acceptProposedAction();
      if (drop->mimeData()) {
        const DroppedSets sets = ReadDroppedSets(*drop->mimeData());
        const QPoint pos = drop->position().toPoint();
        RunGuarded([&] { Drop(sets, pos); });
      }
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}

}  // namespace vantorel
