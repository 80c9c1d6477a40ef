// TFileMessageDlg, "Choose an action": the prompt for a file that cannot be opened, read,
// written or deleted, or that a copy would overwrite. Retry, Skip, Skip all or Abort;
// a caller may relabel Retry and show "Replace all" for one question.
#pragma once

#include <QDialog>
#include <string>

#include "model/user_interface.h"

class QLabel;
class QPushButton;

namespace vantorel {

class TFileMessageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFileMessageDlg(QWidget* parent = nullptr);

  // Shows message and file modally and returns the button pressed; the window frame (or
  // Escape) gives Closed, which callers treat as Retry.
  FileErrorAnswer Ask(const std::string& message, const std::string& file,
                      const std::string& retryCaption = "&Retry", bool showReplaceAll = false);

  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QPushButton* Button(FileErrorAnswer answer) const;

 private:
  void Answer(FileErrorAnswer answer);

  QLabel* label1_;
  QLabel* label2_;
  QPushButton* btRetry_;
  QPushButton* btReplaceAll_;
  QPushButton* btSkip_;
  QPushButton* btSkipAll_;
  QPushButton* btAbort_;
  FileErrorAnswer answer_ = FileErrorAnswer::Closed;
};

}  // namespace vantorel
