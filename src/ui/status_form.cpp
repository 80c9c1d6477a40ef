/*
 * Builds the dialog of comparison counters, fills it from a StatusFigures, and works out the
 * memory held by a comparison. The constructor makes each value label through AddValue, which
 * files it in values_ under its name; Fill, ValueLabel and ValueText find the labels there by the
 * same strings. Until Fill is called, the counters read "0" and the save status "<n/a>". Fill may
 * be called repeatedly, as it overwrites each value.
 */
#include "ui/status_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "model/app_state.h"
#include "model/comparison_list.h"
#include "ui/event_dispatch.h"
#include "ui/help_window.h"

namespace vantorel {

int64_t ComparisonMemoryKb(const AppState& state) {
  size_t bytes = 0;
  // Either list may be null and then adds nothing. Slots are counted by capacity, so reserved room
  // is included even where no row uses it.
  if (state.Comparison)
    bytes += state.Comparison->EntryBytesHeld() +
             static_cast<size_t>(state.Comparison->Capacity()) * sizeof(FileEntry*);
  // Only the pointer slots are added for the index, not the entries they point to.
  if (state.DisplayIndex) bytes += static_cast<size_t>(state.DisplayIndex->Capacity()) * sizeof(FileEntry*);
  // Adding 1023 before the division rounds up: 0 bytes give 0, 1 byte gives 1, 1024 give 1 and
  // 1025 give 2.
  return static_cast<int64_t>((bytes + 1023) / 1024);
}

namespace {

// palette() gives a read-only reference, so a copy is changed and set back; the label's other
// colours stay as they were.
void SetColour(QLabel* label, const QColor& colour) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
}

QColor ColourOf(TextColour colour) {
  switch (colour) {
    case TextColour::Red: return Qt::red;
    case TextColour::Green: return QColor(0, 128, 0);
    case TextColour::Blue: return Qt::blue;
    default: return Qt::black;
  }
}

}  // namespace

// The label starts as a child of the dialog, and adding it to a group's grid makes it a child of
// that box. Qt's parent deletes it in both cases, so values_ holds plain pointers. Names must be
// unique, because a repeated one would replace the earlier entry in the map.
QLabel* TStatusForm::AddValue(const std::string& name) {
  auto* label = new QLabel("0", this);
  label->setObjectName(QString::fromStdString(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setMinimumWidth(70);
  values_[name] = label;
  return label;
}

TStatusForm::TStatusForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StatusForm");
  setWindowTitle("Comparison status");

  auto group = [this](const std::vector<std::pair<const char*, const char*>>& rows) {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    int r = 0;
    for (const auto& [caption, name] : rows) {
      grid->addWidget(new QLabel(caption, box), r, 0);
      grid->addWidget(AddValue(name), r, 1);
      ++r;
    }
    return box;
  };
  QGroupBox* left = group({{"Identical :", "LSame"},
                           {"Inserted :", "LInserted"},
                           {"Newer :", "LNewer"},
                           {"Bigger :", "LBigger"}});
  QGroupBox* right = group({{"Differs :", "LDiffers"},
                            {"Deleted :", "LDeleted"},
                            {"Older :", "LOlder"},
                            {"Smaller :", "LSmaller"}});
  auto* groups = new QHBoxLayout;
  groups->addWidget(left);
  groups->addWidget(right);

  auto* totals = new QGridLayout;
  // A null unit leaves the third column of the row empty.
  auto total = [&](int row, const char* caption, const char* name, const char* unit) {
    totals->addWidget(new QLabel(caption, this), row, 0);
    totals->addWidget(AddValue(name), row, 1);
    if (unit) totals->addWidget(new QLabel(unit, this), row, 2);
  };
  total(0, "Files compared :", "LCompared", nullptr);
  total(1, "Files matching filter :", "LMatching", nullptr);
  total(2, "Files with error :", "LErrFiles", nullptr);
  total(3, "Memory used :", "LMemUsed", "Kb");
  total(4, "Memory left :", "LMemLeft", "Kb");
  totals->addWidget(new QLabel("Last diff save status :", this), 5, 0);
  QLabel* save = AddValue("LSaveStatus");
  save->setText("<n/a>");
  // Spans the value and unit columns, since the status is a text without a unit and can be longer
  // than a number.
  totals->addWidget(save, 5, 1, 1, 2);

  warningPath_ = new QLabel("Warning : subdirectories found in archive", this);
  warningPath_->setObjectName("LWarningPath");
  SetColour(warningPath_, Qt::red);
  // Hidden explicitly, because showing a dialog also shows the children that were not.
  warningPath_->setVisible(false);

  auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
  close->setObjectName("BitBtn1");
  close->setDefault(true);
  auto* help = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), "&Help", this);
  help->setObjectName("BitBtn2");
  // An auto-default button becomes the default when it gets the focus; with this off, Close keeps
  // that role.
  help->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { RunGuarded([] { OpenHelpTopic("Comparison_status"); }); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  buttons->addWidget(help);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(totals);
  layout->addWidget(warningPath_);
  layout->addLayout(buttons);
  // Ties the window to its size hint: it cannot be resized by hand, but grows when the warning
  // appears or the save status gets longer.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TStatusForm::Fill(const StatusFigures& f) {
  // operator[] adds a null pointer for an unknown name, which setText would then be called on.
  // Each name used in Fill must therefore have been given to AddValue in the constructor.
  auto set = [this](const char* name, int64_t value) { values_[name]->setText(QString::number(value)); };
  set("LSame", f.Identical);
  set("LInserted", f.Inserted);
  set("LNewer", f.Newer);
  set("LBigger", f.Bigger);
  set("LDiffers", f.Differs);
  set("LDeleted", f.Deleted);
  set("LOlder", f.Older);
  set("LSmaller", f.Smaller);
  set("LCompared", f.FilesCompared);
  set("LMatching", f.FilesMatching);
  set("LErrFiles", f.FilesWithError);
  set("LMemUsed", f.MemoryUsedKb);
  set("LMemLeft", f.MemoryLeftKb);
  QLabel* save = values_["LSaveStatus"];
  save->setText(QString::fromStdString(f.SaveStatus));
  SetColour(save, ColourOf(f.SaveStatusColour));
  warningPath_->setVisible(f.SubdirectoryWarning);
}

// Uses find, which adds nothing to the map, and returns nullptr for an unknown name.
QLabel* TStatusForm::ValueLabel(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second;
}

// An unknown name gives an empty string, the same as a label without text.
std::string TStatusForm::ValueText(const std::string& name) const {
  QLabel* label = ValueLabel(name);
  return label ? label->text().toStdString() : std::string();
}

// isVisible() would be false whenever the dialog itself is not on screen. isHidden() reports the
// label's own setting, so the answer is right after Fill even before the dialog is shown.
bool TStatusForm::WarningVisible() const { return !warningPath_->isHidden(); }

}  // namespace vantorel
