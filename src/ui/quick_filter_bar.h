// The quick-filter bar above the result grid: "Filter:" and a line edit whose text keeps
// only the rows whose path holds it (or matches it, as a mask with "*" or "?"). The text
// is handed on a short while after the last key, so that typing a word filters once or
// twice rather than at every letter; Esc in the line clears it at once.
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QTimer;

namespace vantorel {

class QuickFilterBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDelayMs = 150;

  explicit QuickFilterBar(QWidget* parent = nullptr);

  QLineEdit* Edit() const { return edit_; }
  std::string Text() const;
  // Sets the text and hands it on at once.
  void SetText(const std::string& text);
  // Puts the keyboard focus in the line with its text selected.
  void FocusEdit();

 signals:
  void TextChosen(const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void HandOn();

  QLabel* label_;
  QLineEdit* edit_;
  QTimer* delay_;
  std::string handedOn_;
};

}  // namespace vantorel
