// TAboutBox, "About": the program's name, version and maker, with two hidden tricks: a
// double click on the version text or the logo shows the release date, and a double
// click on the icon starts an animation (the picture slides in, ripples, and credits
// scroll over it) that the first close stops and the second close ends. Alt+I on the
// OK button shows a small message.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <array>
#include <string>

class QPushButton;
class QTimer;

namespace vantorel {

struct AppState;

// A label that reports double clicks.
class DoubleClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void DoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The 66 lines that scroll over the animation.
const std::array<const char*, 66>& AboutScrollLines();

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  void SetState(AppState* state) { state_ = state; }

  bool Running() const { return running_; }
  std::string VersionText() const;
  bool GoodTryVisible() const;
  QPushButton* OKButton() const { return okButton_; }
  DoubleClickLabel* ProgramIcon() const { return programIcon_; }
  DoubleClickLabel* VersionLabel() const { return version_; }

  void ToggleVersion();
  void StartAnimation();
  void StopAnimation();
  // One timer tick of the animation.
  void Timer1Timer();

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  AppState* state_ = nullptr;
  QWidget* pnAbout_;
  DoubleClickLabel* programIcon_;
  DoubleClickLabel* image2_;
  DoubleClickLabel* version_;
  QLabel* goodTry_;
  QPushButton* okButton_;
  QLabel* bDestView_;
  QPixmap bSrc_;
  QPixmap bDest_;
  QTimer* timer1_;

  bool running_ = false;
  std::array<double, 128> sine_{};
  int textStart_ = 0;
  int scrollOffset_ = 0;
  int lineHeight_ = 0;
  int linesPerFrame_ = 0;
  int wavePhase_ = 0;
  QFont scrollFont_;
};

// TSplash: the window shown while the program starts.
class TSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TSplash(QWidget* parent = nullptr);
  // Shows the splash centred on the screen and paints it at once.
  void ShowNow();
};

}  // namespace vantorel
