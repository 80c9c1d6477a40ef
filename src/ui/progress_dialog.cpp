/*
 * Shows the progress of a comparison and lets the user interrupt it. The run pushes texts,
 * percentages and the button kind in through the setters, and button_ decides what the button,
 * Escape and the title bar's close box do. While it is Abort, all three lead to BitBtn1Click and
 * the dialog stays open; once it is Close, they dismiss it. SetState must have supplied the
 * application state before an abort can have an effect.
 */
#include "ui/progress_dialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "engine/comparison_run.h"
#include "model/run_progress.h"
#include "ui/event_dispatch.h"

namespace vantorel {

ProgressBar4::ProgressBar4(QWidget* parent) : QWidget(parent) {
  setFixedHeight(4);
  setMinimumWidth(100);
}

void ProgressBar4::SetPercent(int percent) {
  percent_ = percent;
  // Paints at once instead of queueing an update, so the bar moves even when the caller does not
  // return to the event loop.
  repaint();
}

int ProgressBar4::RedWidth() const {
  // percent_ is kept as given and limited only here, so 150 draws as 100. Example: 33 percent of a
  // width of 340 is 112.2, which rounds to 112 red pixels.
  const int clamped = std::clamp(percent_, 0, 100);
  return static_cast<int>(std::lround(clamped * width() / 100.0));
}

void ProgressBar4::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int red = RedWidth();
  p.fillRect(0, 0, red, 4, Qt::red);
  // Black starts where red ends, so the two parts cover the whole width without gap or overlap.
  p.fillRect(red, 0, width() - red, 4, Qt::black);
}

TProgressDlg::TProgressDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ProgressDlg");
  setWindowTitle("Comparison progress");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

  // Makes a label and enters it in labels_, where SetText and Text look it up. Captions that never
  // change, such as "Status : ", are made without it.
  auto label = [this](ProgressText which, const char* name, const char* text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    labels_[which] = l;
    return l;
  };
  QLabel* label2 = label(ProgressText::Label2, "Label2", "New set of files :");
  QLabel* newLabel = label(ProgressText::NewLabel, "NewLabel", "<Empty>");
  QLabel* label3 = label(ProgressText::Label3, "Label3", "Old set of files :");
  QLabel* oldLabel = label(ProgressText::OldLabel, "OldLabel", "<Empty>");
  auto* label1 = new QLabel("Status : ", this);
  QLabel* status = label(ProgressText::StatusLabel, "StatusLabel", "Idle");
  QLabel* fileLabel = label(ProgressText::FileLabel, "FileLabel", "");
  QLabel* nbFiles = label(ProgressText::LNbFiles, "LNbFiles", "0");
  QLabel* kbRead = label(ProgressText::LKbRead, "LKbRead", "0");
  QLabel* elapsed = label(ProgressText::LElapsed, "LElapsed", "00:00:00");
  for (QLabel* l : {newLabel, oldLabel, fileLabel}) {
    // File names are shown literally, even if they look like markup, and the fixed width keeps a
    // long path from resizing the dialog.
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(340);
  }
  QFont bold = status->font();
  bold.setBold(true);
  status->setFont(bold);
  QPalette blue = status->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  status->setPalette(blue);

  auto* panel = new QFrame(this);  // the sunken panel around Bar1
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  bar1_ = new ProgressBar4(panel);
  bar1_->setObjectName("Bar1");
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(2, 2, 2, 2);
  panelLayout->addWidget(bar1_);

  // The whole run beneath the counters of the current side.
  auto runLine = [this](const char* name) {
    auto* l = new QLabel(kNotMeaningful, this);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  wholeRun_ = runLine("LWholeRun");
  rate_ = runLine("LRate");
  timeLeft_ = runLine("LTimeLeft");

  warningPath_ = new QLabel("Warning : Subdirectories found in archive", this);
  warningPath_->setObjectName("LWarningPath");
  QPalette red = warningPath_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  warningPath_->setPalette(red);
  warningPath_->setVisible(false);

  bitBtn1_ = new QPushButton(this);
  bitBtn1_->setObjectName("BitBtn1");
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn1Click(); }); });
  // Needs bitBtn1_ to exist already; it gives the button its first caption and icon.
  SetButton(ProgressButton::Abort);

  auto* grid = new QGridLayout;
  grid->addWidget(label2, 0, 0);
  grid->addWidget(newLabel, 0, 1, 1, 3);
  grid->addWidget(label3, 1, 0);
  grid->addWidget(oldLabel, 1, 1, 1, 3);
  grid->addWidget(label1, 2, 0);
  grid->addWidget(status, 2, 1, 1, 3);
  grid->addWidget(fileLabel, 3, 0, 1, 4);
  grid->addWidget(panel, 4, 0, 1, 4);
  grid->addWidget(new QLabel("Files read :", this), 5, 0);
  grid->addWidget(nbFiles, 5, 1);
  grid->addWidget(new QLabel("KBytes read :", this), 5, 2);
  grid->addWidget(kbRead, 5, 3);
  grid->addWidget(new QLabel("Elapsed :", this), 6, 0);
  grid->addWidget(elapsed, 6, 1);
  grid->addWidget(new QLabel("Whole run :", this), 7, 0);
  grid->addWidget(wholeRun_, 7, 1, 1, 3);
  grid->addWidget(new QLabel("Rate :", this), 8, 0);
  grid->addWidget(rate_, 8, 1);
  grid->addWidget(new QLabel("Time left :", this), 8, 2);
  grid->addWidget(timeLeft_, 8, 3);
  grid->addWidget(warningPath_, 9, 0, 1, 4);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(bitBtn1_, 0, Qt::AlignHCenter);
  // The dialog always takes the size its layout asks for, so it grows by itself when the hidden
  // warning row appears.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TProgressDlg::SetText(ProgressText which, const std::string& text) {
  auto it = labels_.find(which);
  // A text without a label here is ignored, and Text returns an empty string for it.
  if (it == labels_.end()) return;
  it->second->setText(QString::fromStdString(text));
  // Drawn immediately, for the same reason as the bar.
  it->second->repaint();
}

std::string TProgressDlg::Text(ProgressText which) const {
  auto it = labels_.find(which);
  return it == labels_.end() ? std::string() : it->second->text().toStdString();
}

void TProgressDlg::DrawProgressBar(int percent) { bar1_->SetPercent(percent); }

void TProgressDlg::SetRunProgress(const RunProgressText& text) {
  // These three lines are not repainted by force; they appear when events are next processed.
  wholeRun_->setText(QString::fromStdString(text.Done));
  rate_->setText(QString::fromStdString(text.Rate));
  timeLeft_->setText(QString::fromStdString(text.TimeLeft));
}

void TProgressDlg::SetWarningVisible(bool visible) { warningPath_->setVisible(visible); }
// Asks for the label's own hidden flag, since isVisible would also be false whenever the dialog
// itself is not on screen.
bool TProgressDlg::WarningVisible() const { return !warningPath_->isHidden(); }

void TProgressDlg::SetButton(ProgressButton kind) {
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

void TProgressDlg::BitBtn1Click() {
  if (button_ == ProgressButton::Abort) {
    // Without a state the click does nothing, and the dialog stays open either way.
    if (state_) AbortButtonClick(*state_);
    return;
  }
  // A modal dialog has to end its loop with a result; a modeless one is only hidden and can be
  // shown again.
  if (isModal())
    done(QDialog::Accepted);
  else
    hide();
}

void TProgressDlg::reject() {
  // Escape during a run is the Abort button; afterwards it closes.
  if (button_ == ProgressButton::Abort) {
    RunGuarded([this] { BitBtn1Click(); });
    return;
  }
  QDialog::reject();
}

void TProgressDlg::closeEvent(QCloseEvent* event) {
  if (button_ == ProgressButton::Abort) {
    // Refuses the close, so the window stays up while the abort is being handled.
    event->ignore();
    RunGuarded([this] { BitBtn1Click(); });
    return;
  }
  // QDialog's handler calls reject in turn, which passes on to QDialog::reject because the button
  // is no longer Abort.
  QDialog::closeEvent(event);
}

}  // namespace vantorel
