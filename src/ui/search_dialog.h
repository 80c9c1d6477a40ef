// TSearchDlg, "Search": the text to find in the paths of the shown rows, the Search and
// Next buttons (each runs the scan, then closes the dialog), and the progress strip of a
// long scan. The search position lasts from program start to exit; "Search next" (F3)
// scans on without showing the dialog.
#pragma once

#include <QDialog>
#include <functional>

#include "engine/search.h"
#include "model/app_state.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

// Bar2: a thin strip filled red from the left up to the progress, button face after it.
class ProgressStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressStrip(QWidget* parent = nullptr);
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  // The red part in pixels.
  int Fill() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

class TSearchDlg : public QDialog, public SearchView {
  Q_OBJECT
 public:
  // setCurrentRow makes a grid row the current one (the column stays).
  TSearchDlg(AppState& state, std::function<void(int32_t)> setCurrentRow, QWidget* parent = nullptr);

  // "Search..." : shows the dialog modally.
  void Open();
  // "Search next" (F3) without the dialog.
  void SearchNextRow();

  SearchPosition& Position() { return position_; }

  // SearchView
  std::string SearchText() override;
  void SetSearchText(const std::string& text) override;
  void DrawProgressStrip(int percent) override;
  void SetNextEnabled(bool enabled) override;
  void SetCurrentGridRow(int32_t gridRow) override;

  QLineEdit* Edit1;
  ProgressStrip* Bar2;
  QPushButton *SearchBtn, *NextBtn, *BitBtn1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  AppState& state_;
  std::function<void(int32_t)> setCurrentRow_;
  SearchPosition position_;
};

}  // namespace vantorel
