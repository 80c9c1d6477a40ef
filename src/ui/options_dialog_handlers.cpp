// What the controls of the options dialog do when clicked: the filter boxes, the layout,
// batch, printer and display samples, the style and colour sets and the font spinners.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/colour_sets.h"
#include "reports/settings_file.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/options_dialog.h"
#include "ui/options_dialog_widgets.h"
#include "ui/print_target.h"

namespace vantorel {

using namespace options_widgets;

// ---- Filters page -------------------------------------------------------------------

FilterBoxes TOptionsDlg::FilterBoxStates() const {
  // Gives the boxes as ticked on screen, in whichever view is on. Code that needs the exclude
  // meaning has to invert the result when state_.FilterIncludeView is set.
  FilterBoxes boxes;
  // The position here is the status number: 0 is identical and 4 is newer. SetFilterBoxStates must
  // use the same order, or reading and writing back would move ticks from one status to another.
  const QCheckBox* order[8] = {OIdentical, OCRCDifferent, OInserted, ODeleted,
                               ONewer,     OOlder,        OBigger,   OSmaller};
  for (int i = 0; i < 8; ++i) boxes.Status[i] = order[i]->isChecked();
  boxes.AnyDifference = ODifferent->isChecked();
  return boxes;
}

void TOptionsDlg::SetFilterBoxStates(const FilterBoxes& boxes) {
  // Outside loading, a change of "Any difference" below runs DifferentClick, which may tick and
  // lock the seven boxes set just before it.
  QCheckBox* order[8] = {OIdentical, OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller};
  for (int i = 0; i < 8; ++i) order[i]->setChecked(boxes.Status[i]);
  ODifferent->setChecked(boxes.AnyDifference);  // last, so that its handler sees the others
}

// Reads, inverts and writes back all nine boxes. SwitchClick calls it with loading_ off, so the
// locking follows the new state; ApplyControls calls it with loading_ on, so it does not.
void TOptionsDlg::InvertFilterBoxStates() { SetFilterBoxStates(InvertFilterBoxes(FilterBoxStates())); }

void TOptionsDlg::DifferentClick() {
  // LoadControls, ApplyControls and reject set this box from code and look after the other boxes
  // themselves.
  if (loading_) return;
  const bool on = ODifferent->isChecked();
  for (QCheckBox* b : {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller}) {
    // Ticking the box ticks and locks all seven. Unticking it just unlocks them: they stay ticked,
    // and the user can then clear them one by one.
    if (on) b->setChecked(true);
    b->setEnabled(!on);
  }
}

void TOptionsDlg::SwitchClick() {
  // The view is stored in state_ at once, so a later Cancel keeps it. The flag is flipped before
  // UpdateFilterTexts, which reads it to pick the title and hints.
  state_.FilterIncludeView = !state_.FilterIncludeView;
  InvertFilterBoxStates();
  UpdateFilterTexts();
}

void TOptionsDlg::UpdateFilterTexts() {
  const bool include = state_.FilterIncludeView;
  GroupBox6->setTitle(include ? QStringLiteral("Include filter") : QStringLiteral("Exclude filter"));
  SetHint(OIdentical, include ? kIdenticalHint.Include : kIdenticalHint.Exclude);
  SetHint(ODifferent, include ? kDifferentHint.Include : kDifferentHint.Exclude);
  // This list leaves out "All identical", so its index is one less than the status number: ONewer
  // is 3 here and 4 in FilterBoxes. It has to match the order of kStatusHints.
  QCheckBox* seven[7] = {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller};
  for (int i = 0; i < 7; ++i) SetHint(seven[i], include ? kStatusHints[i].Include : kStatusHints[i].Exclude);
  // Comes after the hints are set, so that with help bubbles off the tooltips end up empty
  // whatever SetHint put there.
  if (!state_.Options.ShowHelpBubbles) {
    OIdentical->setToolTip({});
    ODifferent->setToolTip({});
    for (QCheckBox* b : seven) b->setToolTip({});
  }
}

// ---- Samples ------------------------------------------------------------------------

void TOptionsDlg::RebuildLayoutSample() {
  // A temporary form carries the unsaved ticks to LayoutSampleLines; state_ is not touched. The
  // box for the global status is left out, so ticking it does not change the form used for the
  // sample.
  OptionsForm form;
  form.cbDblColumn = cbDblColumn->isChecked();
  form.cbDatimStatus = cbDatimStatus->isChecked();
  form.cbShortStatus = cbShortStatus->isChecked();
  form.cbSizeStatus = cbSizeStatus->isChecked();
  form.cbIncSize = cbIncSize->isChecked();
  form.cbIncCRC = cbIncCRC->isChecked();
  form.cbIncDate = cbIncDate->isChecked();
  const std::array<std::string, 6> lines = LayoutSampleLines(form);
  for (int i = 0; i < 6; ++i) LS[i]->setText(Q(lines[i]));
}

void TOptionsDlg::RebuildBatchSample() {
  // Works from the controls alone, like the layout sample, and also runs during loading, since it
  // does not test loading_.
  OptionsForm form;
  form.OBatchBefore = S(OBatchBefore->text());
  form.OBatchAfter = S(OBatchAfter->text());
  form.OBatchDrive = OBatchDrive->isChecked();
  form.OBatchExt = OBatchExt->isChecked();
  form.OBatchPath = OBatchPath->isChecked();
  form.OBatchFull = OBatchFull->isChecked();
  OBatchSample->setText(Q(BatchSampleText(form)));
  // Full and Relative matter just when the path is included. Greying them keeps their ticks, so
  // the choice is back when Path is ticked again.
  OBatchFull->setEnabled(form.OBatchPath);
  OBatchRelative->setEnabled(form.OBatchPath);
}

void TOptionsDlg::RefreshPrinterSample() {
  if (loading_) return;
  const std::optional<int> size = ParseFontSize(S(CBPFontSize->currentText()));
  // With no readable size, or one below 1, the sample keeps its last font. This matters while a
  // size is being typed, and QFont needs a point size above zero.
  if (!size || *size < 1) return;
  QFont font(CBPFontName->currentText(), *size);
  const uint8_t style = SelectedStyle();
  // The style is a set of bits, so a status can be bold and underlined at once.
  font.setBold(style & StyleBold);
  font.setItalic(style & StyleItalic);
  font.setUnderline(style & StyleUnderline);
  font.setStrikeOut(style & StyleStrikeout);
  LPFontSample->setFont(font);
}

void TOptionsDlg::RefreshDisplaySample() {
  if (loading_) return;
  const std::optional<int> size = ParseFontSize(S(CFontSize->currentText()));
  if (!size || *size < 1) return;
  LFontSample->setFont(QFont(CFontName->currentText(), *size));
  // A list with no current row gives -1, which is taken as the first status so that the array
  // index stays valid.
  const int index = std::max(0, lbStyles->currentRow());
  const int set = ChosenColourSet();
  // Custom colours come from the working copies, as edits are not in the options until they are
  // applied; the other sets come from StatusPair.
  const ColourPair pair = set == ColourSetCustom ? ColourPair{workFore_[index], workBack_[index]}
                                                 : StatusPair(state_.Options, set, index);
  // Starts from the label's own palette and replaces two roles, so the rest of its look stays.
  QPalette palette = LFontSample->palette();
  palette.setColor(QPalette::WindowText, ToQColor(pair.Fore));
  palette.setColor(QPalette::Window, ToQColor(pair.Back));
  LFontSample->setPalette(palette);
}

// ---- Printing page ------------------------------------------------------------------

int TOptionsDlg::ChosenStyleSet() const {
  // With neither Standard nor Custom ticked the answer is StyleSetNone, which is also the case
  // before a first choice.
  return rbPStandard->isChecked() ? StyleSetStandard : rbPCustom->isChecked() ? StyleSetCustom : StyleSetNone;
}

uint8_t TOptionsDlg::SelectedStyle() const {
  const int index = std::max(0, lbPStyles->currentRow());
  const int set = ChosenStyleSet();
  // The same split as for colours: Custom shows the unsaved edits, the other sets are looked up
  // through StatusStyle.
  return set == StyleSetCustom ? workStyles_[index] : StatusStyle(state_.Options, set, index);
}

void TOptionsDlg::StyleSetClick() {
  const int set = ChosenStyleSet();
  // With None there is no style to look at, so the list is greyed. Standard can be browsed but not
  // changed: its list is live while the style boxes and Reset are not.
  lbPStyles->setEnabled(set != StyleSetNone);
  for (QWidget* w : std::initializer_list<QWidget*>{cbBold, cbItalic, cbUnderline, cbStrikeout, lbPReset})
    w->setEnabled(set == StyleSetCustom);
  // The same row can have another style in the new set, so the boxes and the sample are redrawn
  // even though the selection did not move.
  PrinterStatusClick();
}

void TOptionsDlg::PrinterStatusClick() {
  RefreshPrinterSample();
  const uint8_t style = SelectedStyle();
  // setChecked does not emit clicked, so showing a status does not run StyleBoxClick and writes
  // nothing to workStyles_.
  cbBold->setChecked(style & StyleBold);
  cbItalic->setChecked(style & StyleItalic);
  cbUnderline->setChecked(style & StyleUnderline);
  cbStrikeout->setChecked(style & StyleStrikeout);
}

void TOptionsDlg::StyleBoxClick(QCheckBox* box, uint8_t style) {
  // The boxes also show the styles of the Standard set; this keeps such a display from being
  // written into the Custom styles.
  if (ChosenStyleSet() != StyleSetCustom) return;
  uint8_t& work = workStyles_[std::max(0, lbPStyles->currentRow())];
  // Sets or clears one bit and keeps the others. If work is 1 and style is 4, ticking gives 5 and
  // unticking brings it back to 1. The casts are there because the operators work on int.
  work = box->isChecked() ? static_cast<uint8_t>(work | style) : static_cast<uint8_t>(work & ~style);
  RefreshPrinterSample();
}

void TOptionsDlg::StyleResetClick() {
  const int index = std::max(0, lbPStyles->currentRow());
  // Copies the Standard style of this one status into the working copy; the stored options are
  // unchanged until OK or Save.
  workStyles_[index] = StatusStyle(state_.Options, StyleSetStandard, index);
  PrinterStatusClick();
}

void TOptionsDlg::ShowPrinterOrientation() {
  const bool landscape = CurrentPrinter().pageLayout().orientation() == QPageLayout::Landscape;
  LOrientation->setText(landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
}

void TOptionsDlg::PrinterSetupClick() {
  // The dialog works on the shared printer object itself, so a choice accepted in it holds for the
  // printer and is not part of the options form.
  QPrinter& printer = CurrentPrinter();
  QPrintDialog setup(&printer, this);
  setup.setWindowTitle(QStringLiteral("Printer Setup"));
  // Laid out and sized before it is mapped: without it the window manager maps a small
  // window that stays black until it is resized.
  setup.ensurePolished();
  setup.adjustSize();
  setup.resize(setup.size().expandedTo(setup.minimumSizeHint()).expandedTo(QSize(480, 360)));
  ExecModal(setup);
  // Done whatever the dialog returned: after a cancelled setup the printer is unchanged, and the
  // labels show the same values again.
  LPrinterName->setText(CurrentPrinterEntry());
  // Taken at once: a later Cancel of the options dialog keeps it.
  state_.Options.PrinterOrientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
  ShowPrinterOrientation();
}

// ---- Display page -------------------------------------------------------------------

int TOptionsDlg::ChosenColourSet() const {
  // Windows is the answer when neither DOS nor Custom is ticked.
  return cbDOS->isChecked() ? ColourSetDos : cbCustom->isChecked() ? ColourSetCustom : ColourSetWindows;
}

void TOptionsDlg::ColourSetClick() {
  const bool custom = ChosenColourSet() == ColourSetCustom;
  for (QWidget* w : std::initializer_list<QWidget*>{lbStyles, bnForeColor, bnBackColor, bnResetColor})
    w->setEnabled(custom);
  // With a fixed set the list is locked, so the sample shows the first status. If row 0 was
  // already current no signal comes, and the refresh below is then the one that redraws.
  lbStyles->setCurrentRow(0);
  RefreshDisplaySample();
}

void TOptionsDlg::ChooseColourClick(bool foreground) {
  const int index = std::max(0, lbStyles->currentRow());
  // The sixteen custom colours: the eight foregrounds, then the eight backgrounds.
  for (int i = 0; i < 8; ++i) {
    // Reloaded at each call, so the picker offers the current working colours. Status 3 has its
    // foreground in slot 3 and its background in slot 11.
    QColorDialog::setCustomColor(i, ToQColor(workFore_[i]));
    QColorDialog::setCustomColor(8 + i, ToQColor(workBack_[i]));
  }
  // A reference into the working array, so the new colour lands in the right status and side. It
  // is written after the dialog is accepted; a cancelled one leaves it alone.
  uint32_t& work = foreground ? workFore_[index] : workBack_[index];
  QColorDialog dialog(ToQColor(work), this);
  dialog.setObjectName(QStringLiteral("ColorDialog1"));
  if (ExecModal(dialog) != QDialog::Accepted) return;
  work = FromQColor(dialog.selectedColor());
  RefreshDisplaySample();
}

void TOptionsDlg::ColourResetClick() {
  const int index = std::max(0, lbStyles->currentRow());
  // Resets both colours of the selected status to the Windows pair, whichever of the two was
  // edited; the other seven statuses keep their Custom colours.
  const ColourPair windows = StatusPair(state_.Options, ColourSetWindows, index);
  workFore_[index] = windows.Fore;
  workBack_[index] = windows.Back;
  RefreshDisplaySample();
}

void TOptionsDlg::SpinClick(QComboBox* size, bool up, bool printer) {
  // The step starts from the text in the box, typed or chosen. When there is no next size, the box
  // keeps its text.
  const std::optional<std::string> next = SpinFontSize(state_, S(size->currentText()), up);
  // setEditText has an effect only on an editable combo box, which is why both size boxes are made
  // editable when their pages are built.
  if (next) size->setEditText(Q(*next));
  if (printer)
    RefreshPrinterSample();
  else
    RefreshDisplaySample();
}

}  // namespace vantorel
