/*
 * Builds a small yellow box with one centred bold label and keeps its text up to date. ShowText
 * sets the text, centres the box, shows it and paints it at once; SetText paints only when the box
 * is already visible. The direct repaints matter because a caller busy with long work does not
 * return to the event loop that would otherwise paint.
 */
#include "ui/msg_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vantorel {

TMsgDlg::TMsgDlg(QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint) {
  setObjectName("MsgDlg");
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(250, 46);
  setEnabled(false);
  setAutoFillBackground(true);
  QPalette yellow = palette();
  yellow.setColor(QPalette::Window, QColor(255, 255, 0));
  // The box is disabled, so its label is drawn with the Disabled colours; without black there the
  // text would look grey.
  yellow.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
  yellow.setColor(QPalette::WindowText, Qt::black);
  setPalette(yellow);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  label1_ = new QLabel("Label1", panel);
  label1_->setObjectName("Label1");
  label1_->setFixedWidth(209);
  label1_->setAlignment(Qt::AlignCenter);
  QFont bold = label1_->font();
  bold.setBold(true);
  label1_->setFont(bold);
  auto* inner = new QVBoxLayout(panel);
  inner->addWidget(label1_, 0, Qt::AlignCenter);
}

void TMsgDlg::ShowText(const std::string& text) {
  SetText(text);
  // A hidden parent gives no useful place, so the box then goes to the middle of the primary
  // screen.
  const QWidget* over = parentWidget() && parentWidget()->isVisible() ? parentWidget() : nullptr;
  const QRect area = over ? over->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
  move(area.center() - QPoint(width() / 2, height() / 2));
  show();
  raise();
  repaint();
}

void TMsgDlg::SetText(const std::string& text) {
  label1_->setText(QString::fromStdString(text));
  if (isVisible()) label1_->repaint();
}

std::string TMsgDlg::Text() const { return label1_->text().toStdString(); }

}  // namespace vantorel
