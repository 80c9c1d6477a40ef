// The options dialog itself: construction, showing, loading the controls from the options
// and applying them (OK, Save, Cancel, Help).
#include "ui/options_dialog.h"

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
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/colour_sets.h"
#include "reports/settings_file.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/options_dialog_widgets.h"
#include "ui/print_target.h"

namespace vantorel {

using namespace options_widgets;

// Builds the options dialog once and runs each showing of it. Execute first copies state_ into the
// controls through LoadControls, then runs the dialog modally. OK and Save copy the controls into
// an OptionsForm, hand it to ApplyOptionsForm and keep the result in outcome_; Cancel leaves an
// empty outcome. The flag loading_ silences the handlers and samples that would react while code,
// not the user, sets the controls. Colour and style edits stay in workFore_, workBack_ and
// workStyles_ until they are applied.
const std::array<const char*, 7>& TOptionsDlg::PageNames() {
  // These strings serve as tab captions, object names of the pages, the start of the window title
  // and the tail of the help topic, so changing one changes all four. Their order is the page
  // number that SelectPage and CurrentPage use.
  static const std::array<const char*, 7> names = {"Scanning", "User",  "Layout", "Printing",
                                                   "Display",  "Batch", "Filters"};
  return names;
}

// Creates every control but loads no option values; that is left to LoadControls, so the controls
// hold the options only once Execute has been called. The widgets get parents here, and Qt deletes
// them with the dialog.
TOptionsDlg::TOptionsDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("OptionsDlg"));
  setModal(true);
  resize(620, 380);

  Notebook = Named(new QStackedWidget(this), "Notebook");
  TabSet = Named(new QTabBar(this), "TabSet");
  TabSet->setShape(QTabBar::RoundedSouth);
  TabSet->setExpanding(false);
  TabSet->setUsesScrollButtons(false);  // every page's tab stays in sight
  // The index in this array, in PageNames and in the tab bar is the same page number. A new or
  // moved page has to change in all three places, and in kFiltersPage if the Filters page moves.
  QWidget* pages[7];
  for (int i = 0; i < 7; ++i) {
    pages[i] = new QWidget(Notebook);
    pages[i]->setObjectName(Q(PageNames()[i]));
  }
  BuildScanningPage(pages[0]);
  BuildUserPage(pages[1]);
  BuildLayoutPage(pages[2]);
  BuildPrintingPage(pages[3]);
  BuildDisplayPage(pages[4]);
  BuildBatchPage(pages[5]);
  BuildFiltersPage(pages[6]);
  for (int i = 0; i < 7; ++i) {
    Notebook->addWidget(pages[i]);
    TabSet->addTab(Q(PageNames()[i]));  // the tabs are the page names
  }

  ButtonPanel = Named(new QWidget(this), "ButtonPanel");
  ButtonPanel->setFixedWidth(90);
  auto* buttons = new QVBoxLayout(ButtonPanel);
  OKBtn = Named(new QPushButton(QStringLiteral("OK"), ButtonPanel), "OKBtn");
  CancelBtn = Named(new QPushButton(QStringLiteral("Cancel"), ButtonPanel), "CancelBtn");
  SaveBtn = Named(new QPushButton(QStringLiteral("&Save"), ButtonPanel), "SaveBtn",
                  "Save all the options you have*set in this dialog box");
  BitBtn2 = Named(new QPushButton(QStringLiteral("&Help"), ButtonPanel), "BitBtn2");
  SwitchBtn = Named(new QPushButton(QStringLiteral("Switch"), ButtonPanel), "SwitchBtn",
                    "Change the way of specifying filters,*the result is the same");
  // Hidden to begin with because the dialog opens on page 0; PageChanged shows the button when the
  // Filters page comes up.
  SwitchBtn->hide();
  OKBtn->setDefault(true);
  for (QPushButton* b : {OKBtn, CancelBtn, SaveBtn, BitBtn2, SwitchBtn}) buttons->addWidget(b);
  buttons->addStretch();

  auto* left = new QVBoxLayout;
  left->addWidget(Notebook, 1);
  left->addWidget(TabSet);
  auto* main = new QHBoxLayout(this);
  main->addLayout(left, 1);
  main->addWidget(ButtonPanel);

  // Connected after the tabs are added: the first addTab already emits currentChanged, and
  // PageChanged would then use buttons that did not exist yet. From here on this keeps the stacked
  // pages in step with the tab, whether the user or SelectPage changes it.
  connect(TabSet, &QTabBar::currentChanged, this, [this](int index) {
    RunGuarded([&] {
      Notebook->setCurrentIndex(index);
      PageChanged();
    });
  });
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { OkClick(); }); });
  // reject is virtual, so the button, the Escape key and closing the window all reach the override
  // below and get the same clean-up of the filter box.
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { SaveClick(); }); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([&] { HelpClick(); }); });
  connect(SwitchBtn, &QPushButton::clicked, this, [this] { RunGuarded([&] { SwitchClick(); }); });
}

// Makes a pair of small arrow buttons in a frame of their own. The name given becomes the frame's
// object name and the stem of the buttons' names, so "SpinButton1" gives "SpinButton1Up" and
// "SpinButton1Down". The caller places the frame and connects the clicks; the returned pointers
// own nothing, since parent owns the frame and the frame owns the buttons.
TOptionsDlg::Spin TOptionsDlg::MakeSpin(const char* name, QWidget* parent) {
  Spin spin;
  spin.Frame = Named(new QWidget(parent), name);
  auto* layout = new QVBoxLayout(spin.Frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  spin.Up = new QToolButton(spin.Frame);
  spin.Up->setArrowType(Qt::UpArrow);
  spin.Up->setObjectName(QString::fromLatin1(name) + QStringLiteral("Up"));
  spin.Down = new QToolButton(spin.Frame);
  spin.Down->setArrowType(Qt::DownArrow);
  spin.Down->setObjectName(QString::fromLatin1(name) + QStringLiteral("Down"));
  for (QToolButton* b : {spin.Up, spin.Down}) {
    // Two buttons of 11 pixels with no spacing or margins make a frame 22 pixels high.
    b->setFixedSize(18, 11);
    layout->addWidget(b);
  }
  return spin;
}

// ---- Showing, page change, applying ------------------------------------------------------

void TOptionsDlg::SelectPage(int page) {
  // A page outside 0 to 6 falls back to Scanning, so 7 or -1 both open page 0.
  if (page < 0 || page > 6) page = 0;
  TabSet->setCurrentIndex(page);
  // Setting the tab to the page it already shows emits no signal, so the stacked page and
  // PageChanged are driven here as well. When the tab did change, this repeats the same settings.
  Notebook->setCurrentIndex(page);
  PageChanged();
}

// Relies on the tabs having been added in page order. QTabBar gives -1 when no tab is current,
// which is why the users of this value check its range.
int TOptionsDlg::CurrentPage() const { return TabSet->currentIndex(); }

int TOptionsDlg::Execute() {
  // The dialog object lives on between showings, so edits dropped by a Cancel would still be on
  // screen without this reload.
  LoadControls();
  return ExecModal(*this);
}

// Fills every page from state_, in an order that matters: the working copies are set before the
// handlers that read them, and the samples are drawn last, once loading_ is off again.
void TOptionsDlg::LoadControls() {
  // Setting texts, ticks and lists below emits signals. With this flag on, DifferentClick and the
  // two font sample methods return at once instead of acting on half-loaded controls.
  loading_ = true;
  const Settings& o = state_.Options;
  OptionsForm form;
  LoadOptionsForm(state_, form);

  WildInclude->setText(Q(form.WildInclude));
  WildExclude->setText(Q(form.WildExclude));
  SpinStrip->setValue(form.StripFolders);
  ExcludePaths->setPlainText(Q(form.ExcludePaths));
  const std::pair<QCheckBox*, bool> boxes[] = {
      {CheckSubDir, form.CheckSubDir},
      {CheckCRC, form.CheckCRC},
      {CheckIgnorePath, form.CheckIgnorePath},
      {CheckPause, form.CheckPause},
      {CheckSys, form.CheckSys},
      {CheckHid, form.CheckHid},
      {CheckAlsoArc, form.CheckAlsoArc},
      {CheckHidDirs, form.CheckHidDirs},
      {CheckSkipAll, form.CheckSkipAll},
      {CheckErrExclude, form.CheckErrExclude},
      {CheckMoved, form.CheckMoved},
      {CheckExcludeVCS, form.CheckExcludeVCS},
      {CheckIgnoreCase, form.CheckIgnoreCase},
      {CheckVol, form.CheckVol},
      {OptCloseProgress, form.OptCloseProgress},
      {OptShowStatus, form.OptShowStatus},
      {OptStartCmdLine, form.OptStartCmdLine},
      {OptShowHelpBubbles, form.OptShowHelpBubbles},
      {OptSaveWindowPos, form.OptSaveWindowPos},
      {OptSaveHistory, form.OptSaveHistory},
      {cbConfirmOverwrite, form.cbConfirmOverwrite},
      {cbQuitSave, form.cbQuitSave},
      {OptFilterClear, form.OptFilterClear},
      {optFilterSave, form.optFilterSave},
      {OptFilterPrint, form.OptFilterPrint},
      {cbDblColumn, form.cbDblColumn},
      {cbDatimStatus, form.cbDatimStatus},
      {cbShortStatus, form.cbShortStatus},
      {cbSizeStatus, form.cbSizeStatus},
      {cbIncSize, form.cbIncSize},
      {cbIncCRC, form.cbIncCRC},
      {cbIncDate, form.cbIncDate},
      {cbAppendStatus, form.cbAppendStatus},
      {OBatchDrive, form.OBatchDrive},
      {OBatchExt, form.OBatchExt},
      {OBatchPath, form.OBatchPath},
      {iCRC, form.iCRC},
      {iDate, form.iDate},
      {iSize, form.iSize},
  };
  for (auto [box, on] : boxes) box->setChecked(on);
  // The date order is used as a button index. A value outside 0 to 2, say 5, selects button 2.
  const int country = static_cast<int>(form.CountryGroup1);
  CountryButtons[country >= 0 && country <= 2 ? country : 2]->setChecked(true);

  // Colours: the working copy of the Custom set, the set in force, the first status.
  workFore_ = form.CustomFore;
  // Filled before ColourSetClick and before any sample is drawn, because the Custom set is shown
  // from these arrays and not from the options.
  workBack_ = form.CustomBack;
  (form.ColorSet == ColourSetDos      ? cbDOS
   : form.ColorSet == ColourSetCustom ? cbCustom
                                      : cbWindows)
      ->setChecked(true);
  // setChecked does not emit clicked, so the handler is called by hand to enable or grey the
  // colour controls and select the first status. Its sample refresh does nothing yet, as loading_
  // is on.
  ColourSetClick();

  FillFontNames(CFontName, o.DisplayFontName);
  FillFontSizes(CFontSize, o.DisplayFontSize);

  // Has to come before the style list and StyleSetClick below, which tick the four style boxes
  // from this copy when the Custom set is chosen.
  workStyles_ = form.CustomStyles;

  // The printer, as one block: a printer that cannot be used shows none.
  QPrinter& printer = CurrentPrinter();
  if (printer.isValid()) {
    LPrinterName->setText(CurrentPrinterEntry());
    // The stored orientation is put on the shared printer object, and the label is then read back
    // from the printer, so it shows what the printer took and not what was asked for. Any stored
    // value other than 1 means portrait.
    printer.setPageOrientation(o.PrinterOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    ShowPrinterOrientation();
    FillFontNames(CBPFontName, o.PrinterFontName);
  } else {
    LPrinterName->setText(QStringLiteral("<none>"));
    // With an empty list the current text is empty too, so ReadControls passes on an empty printer
    // font name in this case.
    CBPFontName->clear();
    LOrientation->setText(QStringLiteral("n/a"));
  }
  FillFontSizes(CBPFontSize, o.PrinterFontSize);
  // Row 0 is selected so that the style boxes have a status to show; StyleSetClick below then
  // ticks them for the chosen set.
  lbPStyles->setCurrentRow(0);
  (form.PrinterStyleSet == StyleSetStandard ? rbPStandard
   : form.PrinterStyleSet == StyleSetCustom ? rbPCustom
                                            : rbPNone)
      ->setChecked(true);
  StyleSetClick();

  // Filters: the status boxes from ShowMask; "Any difference" keeps its state, unless the
  // filter in force no longer excludes every difference (a new comparison may have
  // cleared it).
  FilterBoxes filter = form.Exclude;
  // The eight status boxes come from the form, but this tick is taken from the control itself,
  // which is where it survives from one showing to the next.
  filter.AnyDifference = ODifferent->isChecked();  // kept in the exclude meaning between showings
  FilterBoxes shown = state_.FilterIncludeView ? InvertFilterBoxes(filter) : filter;
  // A ticked "Any difference" locks the seven difference boxes ticked; when the filter in
  // force no longer has them all (a new comparison may have cleared it), it is unticked.
  if (shown.AnyDifference) {
    // Compares a fully locked copy with the real state. If "Newer" is off in shown, the copy has
    // it on, the two arrays differ, and "Any difference" is dropped while the status boxes stay as
    // they are.
    FilterBoxes locked = shown;
    TickAnyDifference(locked);
    if (locked.Status != shown.Status) shown.AnyDifference = false;
  }
  SetFilterBoxStates(shown);
  // DifferentClick returns early during loading, so the locking it would have done is set here
  // directly.
  for (QCheckBox* b : {OCRCDifferent, OInserted, ODeleted, ONewer, OOlder, OBigger, OSmaller})
    b->setEnabled(!shown.AnyDifference);
  UpdateFilterTexts();

  ExternalCompare->setText(Q(form.ExternalCompare));
  LOutput->setText(Q(form.LOutput));
  OBatchBefore->setText(Q(form.OBatchBefore));
  OBatchAfter->setText(Q(form.OBatchAfter));
  (form.OBatchFull ? OBatchFull : OBatchRelative)->setChecked(true);
  // Called outright because Qt emits no change signal when a text or tick is set to the value it
  // already had, and the Full and Relative buttons also get their enabled state here.
  RebuildBatchSample();
  RebuildLayoutSample();

  // Must go before the two refreshes: both return without drawing while loading_ is on.
  loading_ = false;
  RefreshDisplaySample();
  RefreshPrinterSample();
  // List mode may have changed since the last showing while the tab stayed the same, so the title,
  // the buttons and the Filters page are brought up to date without a tab signal.
  PageChanged();
}

// Sets what depends on the page in view: the title, the Save and Switch buttons and the list mode
// state of the Filters page. It may be called any number of times for the same page.
void TOptionsDlg::PageChanged() {
  const int page = CurrentPage();
  setWindowTitle(Q(PageNames()[page >= 0 && page < 7 ? page : 0]) + QStringLiteral(" options"));
  QWidget* filters = Notebook->widget(kFiltersPage);
  if (page == kFiltersPage) {
    SaveBtn->setEnabled(false);  // filters are not stored
    SwitchBtn->show();
    // Disabling the page greys all its boxes at once, as there are no filters in list mode.
    filters->setEnabled(!state_.ListMode);
    // The button sits in the side panel and not on the page, so disabling the page does not reach
    // it.
    SwitchBtn->setEnabled(!state_.ListMode);
    LNoFilters->setVisible(state_.ListMode);
    LNoFilters->setEnabled(true);
  } else {
    SaveBtn->setEnabled(true);
    SwitchBtn->hide();
  }
}

// Copies the controls into form and changes nothing else. The filter boxes are taken as they
// stand, so the caller must have turned them to the exclude meaning first, as ApplyControls does.
void TOptionsDlg::ReadControls(OptionsForm& form) {
  form.WildInclude = S(WildInclude->text());
  form.WildExclude = S(WildExclude->text());
  form.CheckSubDir = CheckSubDir->isChecked();
  form.CheckCRC = CheckCRC->isChecked();
  form.CheckIgnorePath = CheckIgnorePath->isChecked();
  form.CheckPause = CheckPause->isChecked();
  form.CheckSys = CheckSys->isChecked();
  form.CheckHid = CheckHid->isChecked();
  form.CheckAlsoArc = CheckAlsoArc->isChecked();
  form.CheckHidDirs = CheckHidDirs->isChecked();
  form.CheckSkipAll = CheckSkipAll->isChecked();
  form.CheckErrExclude = CheckErrExclude->isChecked();
  form.CheckMoved = CheckMoved->isChecked();
  form.StripFolders = SpinStrip->value();
  form.ExcludePaths = S(ExcludePaths->toPlainText());
  form.CheckExcludeVCS = CheckExcludeVCS->isChecked();
  form.CheckIgnoreCase = CheckIgnoreCase->isChecked();
  form.CheckVol = CheckVol->isChecked();

  form.OptCloseProgress = OptCloseProgress->isChecked();
  form.OptShowStatus = OptShowStatus->isChecked();
  form.OptStartCmdLine = OptStartCmdLine->isChecked();
  form.OptShowHelpBubbles = OptShowHelpBubbles->isChecked();
  form.OptSaveWindowPos = OptSaveWindowPos->isChecked();
  form.OptSaveHistory = OptSaveHistory->isChecked();
  form.cbConfirmOverwrite = cbConfirmOverwrite->isChecked();
  form.cbQuitSave = cbQuitSave->isChecked();
  form.OptFilterClear = OptFilterClear->isChecked();
  form.optFilterSave = optFilterSave->isChecked();
  form.OptFilterPrint = OptFilterPrint->isChecked();
  form.ExternalCompare = S(ExternalCompare->text());

  form.cbDblColumn = cbDblColumn->isChecked();
  form.cbDatimStatus = cbDatimStatus->isChecked();
  form.cbShortStatus = cbShortStatus->isChecked();
  form.cbSizeStatus = cbSizeStatus->isChecked();
  form.cbIncSize = cbIncSize->isChecked();
  form.cbIncCRC = cbIncCRC->isChecked();
  form.cbIncDate = cbIncDate->isChecked();
  form.cbAppendStatus = cbAppendStatus->isChecked();

  form.CBPFontName = S(CBPFontName->currentText());
  form.CBPFontSize = S(CBPFontSize->currentText());
  form.PrinterStyleSet = ChosenStyleSet();
  // Handed over whichever set is chosen, so Custom styles edited before switching to Standard are
  // still passed on. The Custom colours below are treated the same way.
  form.CustomStyles = workStyles_;

  // The button order is USA, Europe, Japan; with neither of the last two ticked the result is USA.
  form.CountryGroup1 = CountryButtons[1]->isChecked()   ? DateOrder::Europe
                       : CountryButtons[2]->isChecked() ? DateOrder::Japan
                                                        : DateOrder::USA;
  form.CFontName = S(CFontName->currentText());
  form.CFontSize = S(CFontSize->currentText());
  form.ColorSet = ChosenColourSet();
  form.CustomFore = workFore_;
  form.CustomBack = workBack_;

  form.LOutput = S(LOutput->text());
  form.OBatchBefore = S(OBatchBefore->text());
  form.OBatchAfter = S(OBatchAfter->text());
  form.OBatchDrive = OBatchDrive->isChecked();
  form.OBatchExt = OBatchExt->isChecked();
  form.OBatchPath = OBatchPath->isChecked();
  form.OBatchFull = OBatchFull->isChecked();

  form.Exclude = FilterBoxStates();
  form.iCRC = iCRC->isChecked();
  form.iDate = iDate->isChecked();
  form.iSize = iSize->isChecked();
}

// The shared part of OK and Save: turn the filter boxes back, read the form, apply it to state_
// and keep the outcome for LastOutcome.
void TOptionsDlg::ApplyControls() {
  // Keeps DifferentClick from ticking and locking the difference boxes when the inversion below
  // changes "Any difference".
  loading_ = true;
  // The view flag itself is not changed, so the dialog comes back in the include view next time
  // and LoadControls inverts the boxes again.
  if (state_.FilterIncludeView) InvertFilterBoxStates();  // back to the exclude meaning
  OptionsForm form;
  ReadControls(form);
  outcome_ = ApplyOptionsForm(state_, form);
  loading_ = false;
}

void TOptionsDlg::OkClick() {
  ApplyControls();
  accept();
}

void TOptionsDlg::SaveClick() {
  // Comes first because SaveSettings is given state_ and not the controls; the edits have to be in
  // it by then.
  ApplyControls();
  SaveSettings(state_);
  accept();
}

void TOptionsDlg::reject() {
  // The boxes were not turned back to the exclude meaning; "Any difference" is kept
  // between showings in that meaning.
  if (state_.FilterIncludeView) {
    // Without the flag, the flip on the next line would run DifferentClick and tick or unlock the
    // seven difference boxes.
    loading_ = true;
    // Flipping this one box is enough: the other eight are set from state_ at the next showing.
    // Ticked in the include view, it is left unticked here, and LoadControls inverts it again.
    ODifferent->setChecked(!ODifferent->isChecked());
    loading_ = false;
  }
  // Clears what an earlier OK or Save left, so that after a Cancel the main window finds no old
  // request in LastOutcome.
  outcome_ = ApplyOutcome();
  QDialog::reject();
}

void TOptionsDlg::HelpClick() {
  // The topic follows the page in view, such as "Options_Scanning" for page 0 and
  // "Options_Filters" for page 6; an index out of range asks for the Scanning topic.
  const int page = CurrentPage();
  state_.Ui.ShowHelpTopic(std::string("Options_") + PageNames()[page >= 0 && page < 7 ? page : 0]);
}

}  // namespace vantorel
