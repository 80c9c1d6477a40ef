// TProgressDlg, "Comparison progress": what is being read, the counters, the elapsed
// time, a thin red-on-black progress bar and the Abort button that becomes Close at the
// end of a run. Modeless while the run reads, so the run keeps pumping messages and the
// Abort button stays usable.
#pragma once

#include <QDialog>
#include <QWidget>
#include <map>
#include <string>

#include "model/user_interface.h"

class QLabel;
class QPushButton;

namespace vantorel {

struct AppState;

// Bar1: the part up to percent in red, the rest in black, 4 pixels high.
class ProgressBar4 : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressBar4(QWidget* parent = nullptr);
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  // The width of the red part for the bar's current width.
  int RedWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

class TProgressDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TProgressDlg(QWidget* parent = nullptr);
  void SetState(AppState* state) { state_ = state; }

  void SetText(ProgressText which, const std::string& text);
  std::string Text(ProgressText which) const;
  void DrawProgressBar(int percent);
  // The whole run's lines beneath the counters: "Whole run :", "Rate :", "Time left :".
  void SetRunProgress(const RunProgressText& text);
  void SetWarningVisible(bool visible);
  bool WarningVisible() const;
  void SetButton(ProgressButton kind);
  ProgressButton Button() const { return button_; }
  QPushButton* BitBtn1() const { return bitBtn1_; }
  ProgressBar4* Bar1() const { return bar1_; }

  // BitBtn1: Abort asks to interrupt the run; Close closes the dialog.
  void BitBtn1Click();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  AppState* state_ = nullptr;
  std::map<ProgressText, QLabel*> labels_;
  ProgressBar4* bar1_;
  QLabel* warningPath_;
  QLabel* wholeRun_;
  QLabel* rate_;
  QLabel* timeLeft_;
  QPushButton* bitBtn1_;
  ProgressButton button_ = ProgressButton::Abort;
};

}  // namespace vantorel
