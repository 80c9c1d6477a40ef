/*
 * Keeps the raw hint in a dynamic property of each widget, so tool tips can be removed and rebuilt
 * without the callers giving their texts again.
 */
#include "ui/hints.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace vantorel {

namespace {
constexpr const char* kHintProperty = "vantorelHint";

void ApplyHint(QWidget* widget, bool show) {
  const QVariant hint = widget->property(kHintProperty);
  // Widgets never given a hint are left alone, so a tool tip set on them by other means survives
  // PrepareHints(false).
  if (!hint.isValid()) return;
  widget->setToolTip(show ? QString::fromStdString(HintDisplayText(hint.toString().toStdString()))
                          : QString());
}
}  // namespace

std::string HintDisplayText(const std::string& hint) {
  std::string text = hint;
  for (char& c : text)
    if (c == '*') c = '\n';
  return text;
}

void SetHint(QWidget* widget, const std::string& hint) {
  widget->setProperty(kHintProperty, QString::fromStdString(hint));
  ApplyHint(widget, true);
}

void PrepareHints(bool show) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    ApplyHint(top, show);
    for (QWidget* child : top->findChildren<QWidget*>()) ApplyHint(child, show);
  }
}

}  // namespace vantorel
