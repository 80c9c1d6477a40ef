/*
 * Reports the progress of a report while it is being written and turns its single button into an
 * abort request or a close, depending on button_. While button_ is Abort, a click, Esc and the
 * window's close box all end in BitBtn1Click, which only raises AbortRequested in the shared
 * AppState and leaves the dialog open. Once SetButton has chosen the other kind, the same three
 * ways close or hide it.
 */
#include "ui/report_progress_dialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/app_state.h"
#include "ui/elided_text.h"
#include "ui/event_dispatch.h"

namespace vantorel {

TPrintProgress::TPrintProgress(QWidget* parent) : QDialog(parent) {
  setObjectName("PrintProgress");
  setWindowTitle("Printing");
  auto* top = new QFrame(this);
  top->setFrameStyle(QFrame::Panel | QFrame::Raised);
  lStatus_ = new QLabel("Idle", top);
  lStatus_->setObjectName("LStatus");
  lStatus_->setTextFormat(Qt::PlainText);
  lStatus_->setFixedWidth(300);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->addWidget(lStatus_);

  lStatus2_ = new QLabel("---", this);
  lStatus2_->setObjectName("LStatus2");
  lStatus2_->setTextFormat(Qt::PlainText);
  auto* statusRow = new QHBoxLayout;
  statusRow->addWidget(new QLabel("Status :", this));
  statusRow->addWidget(lStatus2_, 1);

  bitBtn1_ = new QPushButton(this);
  bitBtn1_->setObjectName("BitBtn1");
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
  SetButton(ProgressButton::Abort);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addLayout(statusRow);
  layout->addWidget(bitBtn1_, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TPrintProgress::SetProgress(const std::string& caption, const std::string& status) {
  setWindowTitle(QString::fromStdString(caption));
  // The full text is kept apart because the label may hold only the elided form; Status() returns
  // this one.
  status_ = status;
  // A long path (the PDF file, a saved report) is elided in the middle, whole in the tooltip.
  SetElidedText(*lStatus_, QString::fromStdString(status), lStatus_->width());
  // repaint() paints at once, without waiting for the event loop, so the text appears even while
  // the caller goes on working.
  if (isVisible()) repaint();
}

void TPrintProgress::SetStatus2(const std::string& text) {
  lStatus2_->setText(QString::fromStdString(text));
  if (isVisible()) lStatus2_->repaint();
}

void TPrintProgress::SetButton(ProgressButton kind) {
  button_ = kind;
  if (kind == ProgressButton::Abort) {
    bitBtn1_->setText("&Abort");
    bitBtn1_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
  } else {
    bitBtn1_->setText("&Close");
    bitBtn1_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  }
  bitBtn1_->setDefault(true);
}

std::string TPrintProgress::Status() const { return status_; }
std::string TPrintProgress::Status2() const { return lStatus2_->text().toStdString(); }

void TPrintProgress::BitBtn1Click() {
  if (button_ == ProgressButton::Abort) {
    // Only the flag: the writer stops after the current row.
    if (state_) state_->AbortRequested = true;
    return;
  }
  // A modal dialog has to end its exec() with a result; a modeless one is only hidden and can be
  // shown again.
  if (isModal())
    done(QDialog::Accepted);
  else
    hide();
}

// QDialog sends Esc here. While writing, the base call is left out, since it would close the
// dialog with the report unfinished.
void TPrintProgress::reject() {
  if (button_ == ProgressButton::Abort) {
    BitBtn1Click();
    return;
  }
  QDialog::reject();
}

void TPrintProgress::closeEvent(QCloseEvent* event) {
  if (button_ == ProgressButton::Abort) {
    // An ignored close event keeps the window open.
    event->ignore();
    BitBtn1Click();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace vantorel
