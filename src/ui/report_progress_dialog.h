// TPrintProgress: the progress of writing a Diff report to a file or the printer, with
// an Abort button that stops the writing without asking and becomes Close at the end.
#pragma once

#include <QDialog>
#include <string>

#include "model/user_interface.h"

class QLabel;
class QPushButton;

namespace vantorel {

struct AppState;

class TPrintProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintProgress(QWidget* parent = nullptr);
  void SetState(AppState* state) { state_ = state; }

  // Caption and LStatus.
  void SetProgress(const std::string& caption, const std::string& status);
  void SetStatus2(const std::string& text);
  void SetButton(ProgressButton kind);
  ProgressButton Button() const { return button_; }
  std::string Status() const;
  std::string Status2() const;
  QPushButton* BitBtn1() const { return bitBtn1_; }

  void BitBtn1Click();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  AppState* state_ = nullptr;
  QLabel* lStatus_;
  QLabel* lStatus2_;
  QPushButton* bitBtn1_;
  ProgressButton button_ = ProgressButton::Abort;
  std::string status_ = "Idle";
};

}  // namespace vantorel
