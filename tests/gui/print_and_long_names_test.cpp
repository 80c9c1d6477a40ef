// The PDF-file printer asks before it overwrites and names its file; long paths in the
// overwrite prompt and the file-operation dialogs are elided in the middle with the
// whole text in the tooltip.
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/file_operations.h"
#include "engine/set_selection.h"
#include "model/state_setup.h"
#include "support/memory_file_system.h"
#include "support/test_env.h"
#include "test_desktop.h"
#include "ui/desktop_windows.h"
#include "ui/event_dispatch.h"
#include "ui/file_op_dialogs.h"
#include "ui/main_window.h"
#include "ui/print_report.h"
#include "ui/print_target.h"
#include "ui/qt_ui.h"
#include "ui/report_progress_dialog.h"

using namespace vantorel;

namespace {

// Both files have the same name, time and length, three bytes each, so only their contents tell
// them apart.
struct Desktop : test::TestDesktop {
  Desktop()
      : TestDesktop([](MemoryFileSystem& fs) {
          fs.AddFile("/data/new/a.txt", "new", 1'500'000'000);
          fs.AddFile("/data/old/a.txt", "old", 1'500'000'000);
        }) {}
};

}  // namespace

class PrintAndLongNamesTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest calls cleanup after each test function, even a failed one. It drops a handler that
  // holds references to locals of the finished test, before another dialog could reach it.
  void cleanup() { SetModalHandler(nullptr); }
  void PdfPrinterAsksBeforeOverwritingAndNamesItsFile();
  void LongPathsAreElidedWithTheWholeTextInTheTooltip();
};

void PrintAndLongNamesTest::PdfPrinterAsksBeforeOverwritingAndNamesItsFile() {
  // The output format is PDF only where no real printer is set up. Elsewhere the test stops here,
  // before anything could go to paper.
  if (CurrentPrinter().outputFormat() != QPrinter::PdfFormat) QSKIP("a printer is installed");
  Desktop d;
  // Any dialog the click below opens is rejected, so the run cannot wait for an answer.
  SetModalHandler([](QDialog& dlg) { dlg.reject(); });
  d.form().DiffBut1Click();
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString pdf = dir.path() + "/Vantorel.pdf";
  {
    // The old report goes on the real disk, where Qt writes the PDF and where the test reads it
    // back. The inner block closes the file before printing starts.
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the last report");
  }
  d.state->Options.PdfFile = pdf.toStdString();
  d.state->Options.ConfirmOverwrite = true;
  d.fs.AddFile(pdf.toStdString(), "the last report");  // what the program's file system sees
  QCOMPARE(PdfFileTarget(*d.state), pdf.toStdString());

  std::vector<std::string> boxes;
  std::string finalStatus, finalStatus2;
  // The handler captures this by reference, so a later assignment changes the answer without
  // installing a new handler.
  QMessageBox::StandardButton overwrite = QMessageBox::Cancel;
  SetModalHandler([&](QDialog& dlg) {
    if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
      boxes.push_back(box->text().toStdString());
      // button() finds only buttons the box really has: the overwrite prompt must offer Cancel and
      // Yes, the other boxes Ok.
      box->button(box->text().startsWith("File already exists") ? overwrite : QMessageBox::Ok)->click();
    } else if (auto* report = qobject_cast<TPrintProgress*>(&dlg)) {
      // The status texts are copied before the click, which closes the progress dialog.
      finalStatus = report->Status();
      finalStatus2 = report->Status2();
      report->BitBtn1()->click();
    } else {
      dlg.reject();
    }
  });
  PrintDiffReport(*d.state);
  const std::string asked =
      "File already exists : \n\n" + pdf.toStdString() + "\n\nDo you want to overwrite it ?\n";
  // Cancel leads to exactly two boxes in this order, the question and then the notice that nothing
  // was saved.
  QCOMPARE(boxes, (std::vector<std::string>{asked, "Differences file was not saved"}));
  QFile kept(pdf);
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QCOMPARE(kept.readAll(), QByteArray("the last report"));
  // A QFile that is already open cannot be opened again, so it is closed here for the second
  // reading.
  kept.close();
  // The refused printing never got as far as a final status.
  QVERIFY(finalStatus.empty());

  boxes.clear();
  overwrite = QMessageBox::Yes;
  PrintDiffReport(*d.state);
  QCOMPARE(boxes, (std::vector<std::string>{asked}));
  // The file now begins with the PDF signature in place of the old text, so it was really
  // replaced.
  QVERIFY(kept.open(QIODevice::ReadOnly));
  QVERIFY(kept.readAll().startsWith("%PDF"));
  // The final message names where the file went.
  QCOMPARE(finalStatus, "PDF file " + pdf.toStdString());
  QCOMPARE(finalStatus2, std::string("Operation complete."));
}

void PrintAndLongNamesTest::LongPathsAreElidedWithTheWholeTextInTheTooltip() {
  Desktop d;
  // The path comes to 176 characters, with its length in the folders, so the middle can be cut
  // while the start and the file name stay readable.
  const std::string longPath = "/data/" + std::string(40, 'd') + "/" + std::string(60, 'e') + "/" +
                               std::string(50, 'f') + "/the-file-name.txt";
  // The overwrite prompt.
  QString shown, tip;
  SetModalHandler([&](QDialog& dlg) {
    // This is the object name Qt gives the text label of a QMessageBox.
    if (auto* label = dlg.findChild<QLabel*>("qt_msgbox_label")) {
      shown = label->text();
      tip = label->toolTip();
    }
    dlg.reject();
  });
  // The program's texts part lines with carriage returns; the box shows them as line feeds, as the
  // short message below proves.
  d.ui.MessageBox(BoxType::Warning,
                  "File already exists : \r\r" + longPath + "\r\rDo you want to overwrite it ?\r",
                  Buttons::YesCancel);
  QVERIFY(!shown.contains(QString::fromStdString(longPath)));
  QVERIFY(shown.contains("/data/"));
  QVERIFY(shown.contains("the-file-name.txt"));
  QVERIFY(shown.contains(QChar(0x2026)));
  QVERIFY(tip.contains(QString::fromStdString(longPath)));
  // A short message is left alone.
  d.ui.MessageBox(BoxType::Warning,
                  "File already exists : \r\r/data/r.dif\r\rDo you want to overwrite it ?\r",
                  Buttons::YesCancel);
  QCOMPARE(shown, QString("File already exists : \n\n/data/r.dif\n\nDo you want to overwrite it ?\n"));
  // The handler copied the tooltip anew for the second box, so an empty tip means that nothing was
  // elided there.
  QVERIFY(tip.isEmpty());

  // The file-operation dialog's list and the progress dialog's paths.
  TFileOpDlg setup(*d.state, nullptr);
  FileOpSetup s;
  // Each name in the list is followed by three dots. The same long path is entered twice to make
  // the text too wide.
  s.FileList = longPath + "..." + longPath + "...";
  s.From = "/data/";
  setup.Load(s);
  QVERIFY(setup.LFileList->text().contains("the-file-name.txt..."));
  QCOMPARE(setup.LFileList->toolTip(), QString::fromStdString(s.FileList));
  TFileOp2Dlg progress(*d.state);
  FileOpWindowsQt windows(setup, progress);
  windows.ShowProgress("Copying  (0)", longPath, "/short/");
  // The two labels are treated separately: the long source is elided and gets a tooltip, the short
  // target gets neither.
  QCOMPARE(progress.LSource->toolTip(), QString::fromStdString(longPath));
  QVERIFY(progress.LSource->text().endsWith("the-file-name.txt"));
  QVERIFY(progress.LTarget->toolTip().isEmpty());
  QCOMPARE(progress.LTarget->text(), QString("/short/"));
  progress.hide();
}

QTEST_MAIN(PrintAndLongNamesTest)
#include "print_and_long_names_test.moc"
