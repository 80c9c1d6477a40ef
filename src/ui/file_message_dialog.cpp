/*
 * Asks the user what to do about one file and returns the choice as a FileErrorAnswer. Each button
 * carries its own answer: a click stores it in answer_ and ends the modal loop, after which Ask
 * returns it. One dialog can serve many questions, so Ask resets the answer before showing and
 * restores the caption and the hidden button afterwards.
 */
#include "ui/file_message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/console_ui.h"
#include "ui/event_dispatch.h"

namespace vantorel {

TFileMessageDlg::TFileMessageDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("FileMessageDlg");
  setWindowTitle("Choose an action");
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);

  label1_ = new QLabel(this);
  label1_->setObjectName("Label1");
  label1_->setWordWrap(true);
  label1_->setTextFormat(Qt::PlainText);
  label1_->setFixedWidth(425);
  label1_->setMinimumHeight(29);
  label2_ = new QLabel(this);
  label2_->setObjectName("Label2");
  label2_->setWordWrap(true);
  label2_->setTextFormat(Qt::PlainText);
  label2_->setFixedWidth(425);
  label2_->setMinimumHeight(17);

  // The answer is captured by value, since the click comes long after this lambda has returned.
  // Auto-default is off so that Enter stays with Retry, the one default button, unless a caller
  // changes that.
  auto button = [this](const char* name, const char* caption, FileErrorAnswer answer) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, answer] { Answer(answer); });
    return b;
  };
  btRetry_ = button("btRetry", "&Retry", FileErrorAnswer::Retry);
  btRetry_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  btRetry_->setDefault(true);
  btReplaceAll_ = button("btReplaceAll", "Replace all", FileErrorAnswer::ReplaceAll);
  btReplaceAll_->setVisible(false);
  btSkip_ = button("btSkip", "&Skip", FileErrorAnswer::Skip);
  btSkipAll_ = button("btSkipAll", "Skip &all", FileErrorAnswer::SkipAll);
  btAbort_ = button("btAbort", "Abort", FileErrorAnswer::Abort);
  btAbort_->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btRetry_, btReplaceAll_, btSkip_, btSkipAll_, btAbort_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1_);
  layout->addWidget(label2_);
  layout->addLayout(buttons);
  // The window follows its layout's size and cannot be resized by hand. With the labels fixed at
  // 425 pixels and wrapping, a long message makes it taller, and showing "Replace all" makes it
  // wider if needed.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* TFileMessageDlg::Button(FileErrorAnswer answer) const {
  switch (answer) {
    case FileErrorAnswer::Retry: return btRetry_;
    case FileErrorAnswer::ReplaceAll: return btReplaceAll_;
    case FileErrorAnswer::Skip: return btSkip_;
    case FileErrorAnswer::SkipAll: return btSkipAll_;
    case FileErrorAnswer::Abort: return btAbort_;
    // Closed has no button, so callers must expect null for it.
    default: return nullptr;
  }
}

void TFileMessageDlg::Answer(FileErrorAnswer answer) {
  // Stored before done(), which ends the modal loop that Ask is waiting in.
  answer_ = answer;
  done(QDialog::Accepted);
}

FileErrorAnswer TFileMessageDlg::Ask(const std::string& message, const std::string& file,
                                     const std::string& retryCaption, bool showReplaceAll) {
  label1_->setText(QString::fromStdString(HostLineBreaks(message)));
  label2_->setText(QString::fromStdString(file));
  btRetry_->setText(QString::fromStdString(retryCaption));
  btReplaceAll_->setVisible(showReplaceAll);
  // Clears the answer of the previous question, so that it can't be returned again.
  answer_ = FileErrorAnswer::Closed;
  // Escape and the window frame end the dialog as rejected; only Answer ends it as accepted.
  if (ExecModal(*this) != QDialog::Accepted) answer_ = FileErrorAnswer::Closed;
  // The next caller finds the dialog as it was made.
  btRetry_->setText("&Retry");
  btReplaceAll_->setVisible(false);
  return answer_;
}

}  // namespace vantorel
