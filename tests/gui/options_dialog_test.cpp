// The options dialog driven as a user would: controls set, buttons clicked, the dialog
// answered by a modal handler so that no test waits.
#include "ui/options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "engine/filter.h"
#include "engine/options_apply.h"
#include "reports/settings_file.h"
#include "support/rows.h"
#include "support/test_env.h"
#include "ui/event_dispatch.h"

using namespace vantorel;

namespace {

// Runs the dialog once; body acts on it while it is up (and closes it; a dialog left
// open by a failed check is closed so that the test never waits).
int RunDialog(TOptionsDlg& dlg, int page, const std::function<void(TOptionsDlg&)>& body) {
  // The page is chosen before the dialog opens, so the body finds it already current.
  dlg.SelectPage(page);
  // Every modal dialog reaches this handler, but the body runs only for dlg; another dialog shown
  // meanwhile is simply rejected. When the body has already closed dlg through a button,
  // isVisible() is false and the result it set stands.
  SetModalHandler([&dlg, body](QDialog& shown) {
    if (&shown == &dlg) body(dlg);
    if (shown.isVisible()) shown.done(QDialog::Rejected);
  });
  const int result = dlg.Execute();
  // The handler refers to dlg by reference, so it is taken away before the caller's dialog can go
  // out of scope.
  SetModalHandler(nullptr);
  return result;
}

std::vector<std::string> Shown(AppState& state) {
  return test::ShownNames(state);
}

// A comparison with one row of each kind.
void FillRows(AppState& s) {
  // The numbers after the name are checksum, time and size. "crc" therefore differs by checksum
  // only (1 against 2), "newer" by time only (200 against 100), "ins" has no Old partner and "del"
  // no New one.
  test::AddRow(s, Side::New, "same", 1, 100, 5);
  test::AddRow(s, Side::New, "crc", 1, 100, 5);
  test::AddRow(s, Side::New, "ins", 1, 100, 5);
  test::AddRow(s, Side::New, "newer", 1, 200, 5);
  test::AddRow(s, Side::Old, "same", 1, 100, 5);
  test::AddRow(s, Side::Old, "crc", 2, 100, 5);
  test::AddRow(s, Side::Old, "del", 1, 100, 5);
  test::AddRow(s, Side::Old, "newer", 1, 100, 5);
  ApplyFilter(s);
}

}  // namespace

// Each slot builds its own TestEnv and dialog, so no options carry over between slots. The
// settings location is kept outside AppState; the one slot that changes it sets it again at its
// end.
class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void RoundTripThroughTheSettingsFile();
  void IncludeViewAndAnyDifference();
  void FontSizeZeroIsRefused();
  void PagesCaptionsAndListMode();
  void ColourAndStyleSets();
};

void OptionsDialogTest::RoundTripThroughTheSettingsFile() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string ini = (dir.path() + "/Vantorel.ini").toStdString();
  // The location is set before the dialog saves, so the settings go to the temporary directory and
  // the second environment reads them from the same file.
  SetSettingsLocation({ini, "", DateOrder::USA});

  test::TestEnv env;
  AppState& s = *env.State;
  TOptionsDlg dlg(s);
  const int result = RunDialog(dlg, 0, [](TOptionsDlg& d) {
    d.CheckSubDir->setChecked(true);
    // This box is the reverse of Options.Quick: unticked here, it gives Quick true below and
    // Quick=Y in the file.
    d.CheckCRC->setChecked(false);
    d.CheckHid->setChecked(true);
    d.OptFilterPrint->setChecked(false);
    d.cbDblColumn->setChecked(true);
    d.cbDatimStatus->setChecked(false);
    d.cbIncCRC->setChecked(true);
    // setEditText types into the box instead of picking a list entry, so the value goes through
    // the same check as a user's typing.
    d.CFontSize->setEditText("12");
    d.CBPFontSize->setEditText("9");
    d.cbDOS->click();
    d.rbPCustom->click();
    // The row has to be selected first, because the style boxes act on the current row of
    // lbPStyles.
    d.lbPStyles->setCurrentRow(3);  // Deleted: strikeout at first
    // The click adds italic to the strikeout already there, so CustomStyles[3] ends with both
    // flags and the file has St3=IS.
    d.cbItalic->click();
    d.OBatchBefore->setText("COPY");
    d.OBatchAfter->setText("/backup");
    d.OBatchFull->click();
    d.LOutput->setText("  run.sh ");
    // Save does the work of OK as well: it takes over the controls, writes the file and closes the
    // dialog with Accepted.
    d.SaveButton()->click();
  });
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(env.Ui.Boxes.empty());
  QVERIFY(s.Options.Recurse);
  QVERIFY(s.Options.Quick);
  // Hidden ticked and system left alone gives 2.
  QCOMPARE(int(s.Options.SpecialAttr), 2);
  QCOMPARE(s.Options.DisplayFontSize, 12);
  QCOMPARE(s.Options.PrinterFontSize, 9);
  QCOMPARE(int(s.Options.ColorSet), 1);
  QCOMPARE(s.Options.PrinterStyleSet, 2);
  QCOMPARE(int(s.Options.CustomStyles[3]), int(StyleStrikeout | StyleItalic));
  // The batch texts are stored with the blank that parts them from the file name, after
  // BatchBefore and before BatchAfter. The output file is different: its surrounding blanks are
  // cut off.
  QCOMPARE(s.Options.BatchBefore, std::string("COPY "));
  QCOMPARE(s.Options.BatchAfter, std::string(" /backup"));
  QCOMPARE(s.Options.OutputFile, std::string("run.sh"));
  // The outcome asks for a new grid layout; among the changes, the display font went from its
  // default of 8 to 12.
  QVERIFY(dlg.LastOutcome().LayoutGrid);

  // The file holds what was chosen.
  QFile file(QString::fromStdString(ini));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // This is a substring search over the whole text, so an entry matches whether or not something
  // follows it on its line, such as the blank stored after COPY.
  for (const char* line :
       {"Recurse=Y", "Quick=Y", "FilterPrint=N", "DiffDblColumn=Y", "DiffDatimStatus=N", "DisplayFontSize=12",
        "ColorSet=1", "PrinterStyleSet=2", "St3=IS", "BatchBefore=COPY", "BatchFull=Y", "OutputFile=run.sh"})
    QVERIFY2(text.contains(line), line);

  // A new run reads it back, and the dialog shows it.
  test::TestEnv env2;
  // The second environment starts from defaults, so the values the next dialog shows can only have
  // come from the file.
  LoadSettings(*env2.State);
  TOptionsDlg dlg2(*env2.State);
  // A failed QVERIFY inside the lambda returns from the lambda alone. The flag is set after the
  // last check, so it also proves that the body ran to its end.
  bool checked = false;
  RunDialog(dlg2, 3, [&](TOptionsDlg& d) {
    QVERIFY(d.CheckSubDir->isChecked());
    QVERIFY(!d.CheckCRC->isChecked());
    QVERIFY(d.CheckHid->isChecked() && !d.CheckSys->isChecked());
    QVERIFY(!d.OptFilterPrint->isChecked());
    QVERIFY(d.cbDblColumn->isChecked() && !d.cbDatimStatus->isChecked() && d.cbIncCRC->isChecked());
    QCOMPARE(d.CFontSize->currentText(), QString("12"));
    QCOMPARE(d.CBPFontSize->currentText(), QString("9"));
    QVERIFY(d.cbDOS->isChecked());
    // The colours of the DOS set are fixed, so the button that edits them is locked.
    QVERIFY(!d.bnForeColor->isEnabled());
    QVERIFY(d.rbPCustom->isChecked());
    d.lbPStyles->setCurrentRow(3);
    QVERIFY(d.cbItalic->isChecked() && d.cbStrikeout->isChecked() && !d.cbBold->isChecked());
    QCOMPARE(d.OBatchBefore->text(), QString("COPY"));  // shown without the stored blank
    QVERIFY(d.OBatchFull->isChecked());
    QCOMPARE(d.LOutput->text(), QString("run.sh"));
    // The sample joins before text, full path and after text with single blanks, as the batch line
    // would be built.
    QCOMPARE(d.OBatchSample->text(), QString("COPY /FULL/PATH/FILENAME.EXT /backup"));
    checked = true;
    d.CancelButton()->click();
  });
  QVERIFY(checked);
  SetSettingsLocation({"", "", DateOrder::USA});
}

void OptionsDialogTest::IncludeViewAndAnyDifference() {
  test::TestEnv env;
  AppState& s = *env.State;
  FillRows(s);
  TOptionsDlg dlg(s);

  // Include view: only Inserted ticked among the eight.
  RunDialog(dlg, 6, [&](TOptionsDlg& d) {
    d.SwitchButton()->click();
    QCOMPARE(d.GroupBox6->title(), QString("Include filter"));
    // After the switch all eight boxes are ticked, and ODifferent holds the seven kinds of
    // difference locked.
    QVERIFY(d.OInserted->isChecked() && d.ODifferent->isChecked());
    QVERIFY(!d.OInserted->isEnabled());  // locked by "Include files that are different"
    d.ODifferent->click();
    QVERIFY(d.OInserted->isEnabled());
    // click() toggles, so the loop relies on these seven being ticked and enabled; it leaves
    // Inserted as the only one ticked.
    for (QCheckBox* b :
         {d.OIdentical, d.OCRCDifferent, d.ODeleted, d.ONewer, d.OOlder, d.OBigger, d.OSmaller})
      b->click();
    d.OkButton()->click();
  });
  QVERIFY(s.FilterIncludeView);
  // The low byte carries the eight kinds, of which only Inserted is left; the high byte stays
  // full. The compare mask is untouched because none of its boxes was clicked.
  QCOMPARE(int(s.Comparison->ShowMask), 0xFF00 | Inserted);
  QCOMPARE(int(s.Comparison->CompareMask), 0xFFFF);
  // The arguments are the compare and show masks from before the dialog, in that order. The show
  // mask now differs from 0xFFFF, so the rows are filtered again.
  QVERIFY(RefilterAfterOptions(s, 0xFFFF, 0xFFFF));
  QCOMPARE(Shown(s), std::vector<std::string>{"ins"});

  // Shown again: the same filter in the include view; back to the exclude view and
  // "Any difference": only identical rows stay.
  RunDialog(dlg, 6, [&](TOptionsDlg& d) {
    QVERIFY(d.OInserted->isChecked() && !d.OIdentical->isChecked() && !d.ODifferent->isChecked());
    // A tick means "keep" in the include view and "hide" in the exclude view. The switch does not
    // invert the ticks: it arrives with OIdentical and ODifferent ticked again, although neither
    // was ticked before.
    d.SwitchButton()->click();
    QCOMPARE(d.GroupBox6->title(), QString("Exclude filter"));
    QVERIFY(d.OIdentical->isChecked() && d.ODifferent->isChecked() && !d.OInserted->isEnabled());
    // Identical rows are no longer hidden, which is why "same" is the one name left at the end.
    d.OIdentical->click();
    d.ODifferent->click();  // unticked: the seven are free again and keep their state
    QVERIFY(d.OInserted->isEnabled() && d.OInserted->isChecked());
    // Inserted is unticked on purpose, so that ticking ODifferent next has a box to set and not
    // only boxes to lock.
    d.OInserted->click();
    d.ODifferent->click();  // ticked: all seven ticked and locked
    for (QCheckBox* b : {d.OCRCDifferent, d.OInserted, d.ODeleted, d.ONewer, d.OOlder, d.OBigger, d.OSmaller})
      QVERIFY(b->isChecked() && !b->isEnabled());
    d.OkButton()->click();
  });
  QVERIFY(!s.FilterIncludeView);
  QVERIFY(RefilterAfterOptions(s, 0xFFFF, 0xFF00 | Inserted));
  QCOMPARE(Shown(s), std::vector<std::string>{"same"});

  // Cancel never re-filters; the box and the locked state carry over to the next showing.
  const uint16_t show = s.Comparison->ShowMask, compare = s.Comparison->CompareMask;
  RunDialog(dlg, 6, [&](TOptionsDlg& d) {
    QVERIFY(d.ODifferent->isChecked() && !d.ONewer->isEnabled());
    // This click must be forgotten on Cancel. If it were kept, the click in the next showing would
    // toggle the box back and the CrcDiffers bit would still be set.
    d.iCRC->click();
    d.CancelButton()->click();
  });
  QCOMPARE(s.Comparison->CompareMask, compare);
  // Both masks equal the ones passed in, so there is nothing to filter and the call returns false.
  QVERIFY(!RefilterAfterOptions(s, compare, show));

  // Changing only iCRC and OK: the compare mask changes, so the grid is filtered again.
  RunDialog(dlg, 6, [&](TOptionsDlg& d) {
    d.iCRC->click();
    d.OkButton()->click();
  });
  QCOMPARE(int(s.Comparison->CompareMask), 0xFFFF & ~CrcDiffers);
  QVERIFY(RefilterAfterOptions(s, compare, show));
  // With checksums left out of the comparison, the "crc" row has no difference remaining. It
  // counts as identical and appears beside "same", while the show mask is as before.
  QCOMPARE(Shown(s), (std::vector<std::string>{"crc", "same"}));
}

void OptionsDialogTest::FontSizeZeroIsRefused() {
  test::TestEnv env;
  AppState& s = *env.State;
  TOptionsDlg dlg(s);
  RunDialog(dlg, 4, [](TOptionsDlg& d) {
    d.CFontSize->setEditText("0");
    d.OkButton()->click();
  });
  // The test interface records message boxes in Boxes instead of showing them, so the refusal can
  // be checked after the dialog has gone.
  QCOMPARE(env.Ui.Boxes.size(), size_t(1));
  QCOMPARE(env.Ui.Boxes[0].Text, std::string("Incorrect font size specified for display : 0"));
  QCOMPARE(int(env.Ui.Boxes[0].Type), int(BoxType::Custom));
  // The refused value never reaches the options: the default of 8 stays, and no new layout is
  // asked for.
  QCOMPARE(s.Options.DisplayFontSize, 8);
  QVERIFY(!dlg.LastOutcome().LayoutGrid);

  // 100 is taken as typed, and the spin's up button stops there.
  RunDialog(dlg, 4, [](TOptionsDlg& d) {
    d.CFontSize->setEditText("100");
    d.SpinButton1.Up->click();
    QCOMPARE(d.CFontSize->currentText(), QString("100"));
    // One step down and one up must land on 100 again, which OK then accepts.
    d.SpinButton1.Down->click();
    d.SpinButton1.Up->click();
    d.OkButton()->click();
  });
  QCOMPARE(s.Options.DisplayFontSize, 100);
  QVERIFY(dlg.LastOutcome().LayoutGrid);
}

void OptionsDialogTest::PagesCaptionsAndListMode() {
  test::TestEnv env;
  AppState& s = *env.State;
  TOptionsDlg dlg(s);
  // isVisible() is true only while the window itself is up, so these checks have to run inside the
  // body.
  RunDialog(dlg, 5, [](TOptionsDlg& d) {
    QCOMPARE(d.windowTitle(), QString("Batch options"));
    QVERIFY(d.SaveButton()->isEnabled());
    QVERIFY(!d.SwitchButton()->isVisible());
    d.TabSet->setCurrentIndex(6);
    QCOMPARE(d.windowTitle(), QString("Filters options"));
    // Save and Switch follow the current tab: the filters page turns Save off and brings Switch
    // up.
    QVERIFY(!d.SaveButton()->isEnabled());
    QVERIFY(d.SwitchButton()->isVisible() && d.SwitchButton()->isEnabled());
    QVERIFY(!d.LNoFilters->isVisible());
    d.CancelButton()->click();
  });
  s.ListMode = true;
  RunDialog(dlg, 6, [](TOptionsDlg& d) {
    QVERIFY(d.LNoFilters->isVisible());
    // In list mode only the filters page is disabled; the first page and its Save button go on
    // working, as the tab change below shows.
    QVERIFY(!d.Notebook->widget(6)->isEnabled());
    QVERIFY(!d.SwitchButton()->isEnabled());
    d.TabSet->setCurrentIndex(0);
    QVERIFY(d.SaveButton()->isEnabled());
    QVERIFY(d.Notebook->widget(0)->isEnabled());
    d.CancelButton()->click();
  });
}

void OptionsDialogTest::ColourAndStyleSets() {
  test::TestEnv env;
  AppState& s = *env.State;
  TOptionsDlg dlg(s);
  RunDialog(dlg, 4, [](TOptionsDlg& d) {
    // A fixed set locks the colour button and the style list, and the sample shows the set's own
    // colours.
    d.cbDOS->click();
    QVERIFY(!d.bnForeColor->isEnabled() && !d.lbStyles->isEnabled());
    QCOMPARE(d.LFontSample->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(d.LFontSample->palette().color(QPalette::Window), QColor(0, 0, 0x80));
    d.cbCustom->click();
    QVERIFY(d.bnResetColor->isEnabled());
    d.lbStyles->setCurrentRow(3);  // Deleted
    // Reset acts on the selected row only and gives Deleted black on green, which OK later stores
    // as CustomFore[3] and CustomBack[3].
    d.bnResetColor->click();
    QCOMPARE(d.LFontSample->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(d.LFontSample->palette().color(QPalette::Window), QColor(0, 0xFF, 0));

    // The dialog stays open across the tab change, so the colour choices from page 4 and the print
    // styles from page 3 are taken over by the same OK.
    d.TabSet->setCurrentIndex(3);
    d.rbPStandard->click();
    // In the Standard set the rows can still be selected to look at their styles, but not edited;
    // None locks the list too.
    QVERIFY(d.lbPStyles->isEnabled() && !d.cbBold->isEnabled() && !d.lbPReset->isEnabled());
    d.lbPStyles->setCurrentRow(2);  // Inserted: underline in the Standard set
    QVERIFY(d.cbUnderline->isChecked() && d.LPFontSample->font().underline());
    d.rbPNone->click();
    QVERIFY(!d.lbPStyles->isEnabled() && !d.cbUnderline->isChecked());
    d.rbPCustom->click();
    d.lbPStyles->setCurrentRow(1);
    d.cbBold->click();  // CRC differs: bold off
    d.cbItalic->click();
    QVERIFY(d.LPFontSample->font().italic() && !d.LPFontSample->font().bold());
    d.lbPReset->click();  // back to the Standard style: bold
    QVERIFY(d.cbBold->isChecked() && !d.cbItalic->isChecked());
    d.OkButton()->click();
  });
  QCOMPARE(int(s.Options.ColorSet), 2);
  QCOMPARE(s.Options.CustomFore[3], 0u);
  QCOMPARE(s.Options.CustomBack[3], 0x00FF00u);
  QCOMPARE(int(s.Options.CustomStyles[1]), int(StyleBold));
}

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
