// TStatusForm, "Comparison status": the counters of the last run per status, the totals,
// the memory figures and whether the result was saved.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "engine/comparison_run.h"

class QLabel;

namespace vantorel {

struct AppState;

// The memory the comparison holds: its rows and names, the row slots of the comparison
// list and of the display index, in KB rounded up (any rows at all show at least 1 Kb).
int64_t ComparisonMemoryKb(const AppState& state);

class TStatusForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStatusForm(QWidget* parent = nullptr);

  // Writes every value into its label.
  void Fill(const StatusFigures& figures);
  // The text of a value label by its name ("LSame", "LInserted", ..., "LSaveStatus").
  std::string ValueText(const std::string& name) const;
  QLabel* ValueLabel(const std::string& name) const;
  bool WarningVisible() const;

 private:
  QLabel* AddValue(const std::string& name);
  std::map<std::string, QLabel*> values_;
  QLabel* warningPath_;
};

}  // namespace vantorel
