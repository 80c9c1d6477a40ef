/*
 * A one-line filter field that reports its text through TextChosen once typing pauses. Typing
 * starts a timer; Enter, Escape, clearing and SetText skip the wait. All of these end in HandOn,
 * which drops a text equal to the last one sent.
 */
#include "ui/quick_filter_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace vantorel {

QuickFilterBar::QuickFilterBar(QWidget* parent)
    : QWidget(parent),
      label_(new QLabel("Filter:", this)),
      edit_(new QLineEdit(this)),
      delay_(new QTimer(this)) {
  setObjectName("QuickFilterBar");
  edit_->setObjectName("QuickFilterEdit");
  edit_->setPlaceholderText("Part of a path, or a mask such as *.txt (Ctrl+L)");
  edit_->setClearButtonEnabled(true);
  // A folder dropped here sets a set like anywhere else on the window, instead of
  // being typed in as its path.
  edit_->setAcceptDrops(false);
  edit_->installEventFilter(this);
  label_->setBuddy(edit_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(4);
  layout->addWidget(label_);
  layout->addWidget(edit_, 1);
  delay_->setSingleShot(true);
  delay_->setInterval(kDelayMs);
  connect(delay_, &QTimer::timeout, this, [this] { HandOn(); });
  // Each keystroke restarts the single-shot timer, so only a pause of kDelayMs hands the text on.
  connect(edit_, &QLineEdit::textEdited, this, [this] { delay_->start(); });
  // The clear button changes the text without an edit: hand that on at once.
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.isEmpty()) HandOn();
  });
}

std::string QuickFilterBar::Text() const { return edit_->text().toStdString(); }

void QuickFilterBar::SetText(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
  // setText does not emit textEdited, so no timer would do this. For an empty text the textChanged
  // handler may have come first, and this call then finds nothing new.
  HandOn();
}

void QuickFilterBar::FocusEdit() {
  edit_->setFocus(Qt::ShortcutFocusReason);
  edit_->selectAll();
}

void QuickFilterBar::HandOn() {
  // Stops a pending delay, so the same edit is not handled again later.
  delay_->stop();
  const std::string text = Text();
  if (text == handedOn_) return;
  // Remembered before the signal, so a receiver that calls SetText with the same text causes no
  // second signal.
  handedOn_ = text;
  emit TextChosen(text);
}

bool QuickFilterBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape is consumed only while there is text to clear; in an empty field it goes on to the
    // usual handling.
    if (key->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
      edit_->clear();
      HandOn();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      HandOn();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vantorel
