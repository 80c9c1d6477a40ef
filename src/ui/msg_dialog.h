// TMsgDlg: the yellow wait box, a borderless window without buttons that never takes
// input, shown while the display is prepared for a long list.
#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace vantorel {

class TMsgDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TMsgDlg(QWidget* parent = nullptr);

  // Shows the box centred over its parent (or the screen) with text, without waiting.
  void ShowText(const std::string& text);
  void SetText(const std::string& text);
  std::string Text() const;

 private:
  QLabel* label1_;
};

}  // namespace vantorel
