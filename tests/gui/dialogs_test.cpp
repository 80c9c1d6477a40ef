// The small windows: the file error prompt, the progress bar, the wait box, the file type
// dialog, the about box with its tricks, and the help window with its topics.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QtTest>

#include "platform/file_system.h"
#include "reports/command_line.h"
#include "ui/about_box.h"
#include "ui/event_dispatch.h"
#include "ui/file_message_dialog.h"
#include "ui/file_type_dialog.h"
#include "ui/help_window.h"
#include "ui/msg_dialog.h"
#include "ui/progress_dialog.h"

using namespace vantorel;

// Works the small windows through their own widgets and checks what they show and return. Dialogs
// that answer through Ask or Choose get a handler from SetModalHandler first. It acts while the
// dialog is up, and the answer is checked once the call returns. The progress bar, wait box, about
// box and help window are driven directly. The modal handler is shared state, so it is cleared
// after each test.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function. The handlers capture locals by reference, so one
  // left installed would refer to variables that no longer exist.
  void cleanup() { SetModalHandler(nullptr); }
  void FileErrorPromptAnswers();
  void ProgressBarIsRedThenBlack();
  void WaitBoxTakesNoInput();
  void FileTypeDialogGivesKinds();
  void AboutBoxTricks();
  void HelpTopicsExistAndLink();
};

void DialogsTest::FileErrorPromptAnswers() {
  TFileMessageDlg dlg;
  struct Case {
    FileErrorAnswer Press;  // Closed: the window frame
    std::string Retry;
    bool ReplaceAll;
  };
  // One dialog serves all the cases in turn, so a caption or button left over from one call would
  // show up in the next. The Retry answer with "&Replace" checks that a new caption does not
  // change what the button returns.
  const Case cases[] = {
      {FileErrorAnswer::Retry, "&Retry", false},       {FileErrorAnswer::Skip, "&Retry", false},
      {FileErrorAnswer::SkipAll, "&Retry", false},     {FileErrorAnswer::Abort, "&Retry", false},
      {FileErrorAnswer::ReplaceAll, "&Replace", true}, {FileErrorAnswer::Retry, "&Replace", true},
      {FileErrorAnswer::Closed, "&Retry", false},
  };
  for (const Case& c : cases) {
    // Recorded while the dialog is up, because the caption and the extra button are back to their
    // defaults once Ask has returned.
    QString retryShown;
    bool replaceShown = false;
    QString message;
    SetModalHandler([&](QDialog& shown) {
      QCOMPARE(&shown, static_cast<QDialog*>(&dlg));
      retryShown = dlg.Button(FileErrorAnswer::Retry)->text();
      replaceShown = dlg.Button(FileErrorAnswer::ReplaceAll)->isVisible();
      message = dlg.Label1()->text();
      if (c.Press == FileErrorAnswer::Closed)
        dlg.close();
      else
        dlg.Button(c.Press)->click();
    });
    const FileErrorAnswer got =
        dlg.Ask("Error opening file\rPath too long ?", "/x/y.txt", c.Retry, c.ReplaceAll);
    QVERIFY(got == c.Press);
    QCOMPARE(retryShown, QString::fromStdString(c.Retry));
    QCOMPARE(replaceShown, c.ReplaceAll);
    // The "\r" passed to Ask is shown as a line break.
    QCOMPARE(message, QString("Error opening file\nPath too long ?"));
    QCOMPARE(dlg.Label2()->text(), QString("/x/y.txt"));
    // Restored for the next caller.
    QCOMPARE(dlg.Button(FileErrorAnswer::Retry)->text(), QString("&Retry"));
    // The dialog is closed by now, so isVisible would be false for any child; isHidden tests the
    // button's own state.
    QVERIFY(dlg.Button(FileErrorAnswer::ReplaceAll)->isHidden());
  }
  QCOMPARE(dlg.windowTitle(), QString("Choose an action"));
}

void DialogsTest::ProgressBarIsRedThenBlack() {
  ProgressBar4 bar;
  bar.resize(200, 4);
  // Pairs of percent and expected red pixels on a bar 200 wide: 33 gives 200 * 33 / 100 = 66, and
  // 150 is held at the full 200.
  for (const auto& [percent, red] : {std::pair{0, 0}, {50, 100}, {33, 66}, {100, 200}, {150, 200}}) {
    bar.SetPercent(percent);
    QCOMPARE(bar.RedWidth(), red);
    const QImage image = bar.grab().toImage();
    // Samples both sides of the border: column red - 1 is the last red one, column red the first
    // black one. The conditions skip the side that does not exist at 0 and at 200.
    if (red > 0) QCOMPARE(image.pixelColor(red - 1, 2), QColor(Qt::red));
    if (red < 200) QCOMPARE(image.pixelColor(red, 2), QColor(Qt::black));
  }
  QCOMPARE(bar.height(), 4);
}

void DialogsTest::WaitBoxTakesNoInput() {
  TMsgDlg box;
  QCOMPARE(box.Text(), std::string("Label1"));
  box.ShowText("Preparing data...");
  QVERIFY(box.isVisible());
  QVERIFY(!box.isEnabled());
  QCOMPARE(box.size(), QSize(250, 46));
  box.SetText("Preparing data... 40 %");
  QCOMPARE(box.Text(), std::string("Preparing data... 40 %"));
  QCOMPARE(box.palette().color(QPalette::Window), QColor(255, 255, 0));
  box.hide();
}

void DialogsTest::FileTypeDialogGivesKinds() {
  TFileTypeDlg dlg;
  QCOMPARE(dlg.SelectedItem(), 1);
  // Indexed by item, which counts from 1, so entry 0 is only a filler. Item 6 gives kind 7, not 6.
  const uint8_t expected[] = {0, 1, 2, 3, 4, 5, 7};
  for (int item = 1; item <= 6; ++item) {
    SetModalHandler([&](QDialog&) {
      // Relies on the radio buttons being found in item order: item 1 is at index 0.
      dlg.findChildren<QRadioButton*>().at(item - 1)->click();
      dlg.accept();
    });
    QCOMPARE(dlg.Choose(), expected[item]);
  }
  // The last choice stays selected; Cancel gives 0.
  QCOMPARE(dlg.SelectedItem(), 6);
  SetModalHandler([&](QDialog&) { dlg.reject(); });
  QCOMPARE(dlg.Choose(), uint8_t(0));
  QCOMPARE(dlg.SelectedItem(), 6);
}

void DialogsTest::AboutBoxTricks() {
  TAboutBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QCOMPARE(box.VersionText(), std::string("Version 1.1"));
  QTest::mouseDClick(box.VersionLabel(), Qt::LeftButton);
  QCOMPARE(box.VersionText(), std::string("  08/28/97"));
  QTest::mouseDClick(box.VersionLabel(), Qt::LeftButton);
  QCOMPARE(box.VersionText(), std::string("Version 1.1"));

  box.OKButton()->setFocus();
  // The key goes to the focused button, not to the box, so the box has to react to keys pressed in
  // its child.
  QTest::keyClick(box.OKButton(), Qt::Key_I, Qt::AltModifier);
  QVERIFY(box.GoodTryVisible());
  QTest::keyClick(box.OKButton(), Qt::Key_I, Qt::ShiftModifier);
  QVERIFY(!box.GoodTryVisible());

  // The animation: the first close stops it, the second closes the box.
  QTest::mouseDClick(box.ProgramIcon(), Qt::LeftButton);
  QVERIFY(box.Running());
  QVERIFY(box.VersionLabel()->isHidden());
  // Ticks are called by hand, so the test need not wait for a real timer.
  box.Timer1Timer();
  box.Timer1Timer();
  box.reject();
  QVERIFY(!box.Running());
  QVERIFY(box.isVisible());
  QVERIFY(!box.VersionLabel()->isHidden());
  box.reject();
  QVERIFY(!box.isVisible());
  QCOMPARE(AboutScrollLines().size(), size_t(66));
}

void DialogsTest::HelpTopicsExistAndLink() {
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  // Declared before the window, so the file system outlives the help window that holds a pointer
  // to it.
  THelpWindow help;
  help.SetSource(fs.get(), DefaultHelpFolders());
  const char* topics[] = {"",
                          "Quick_start",
                          "Legend",
                          "File_information",
                          "FileOperations",
                          "Open_directory",
                          "Comparison_status",
                          "Syntax",
                          "File_types",
                          "Options_Scanning",
                          "Options_User",
                          "Options_Layout",
                          "Options_Printing",
                          "Options_Display",
                          "Options_Batch",
                          "Options_Filters"};
  for (const char* topic : topics) {
    help.ShowTopic(topic);
    const QString text = help.Browser()->toPlainText();
    QVERIFY2(!text.contains("could not be found"), topic);
    QVERIFY2(text.size() > 200, topic);
    QCOMPARE(help.CurrentTopic(), std::string(topic));
  }
  // The Syntax topic carries the program's own command-line help.
  help.ShowTopic("Syntax");
  const std::string syntax = SyntaxHelpText();
  // Without a line break find gives npos, and substr then takes the whole text.
  const std::string firstLine = syntax.substr(0, syntax.find('\n'));
  QVERIFY(!firstLine.empty());
  QVERIFY(help.Browser()->toPlainText().contains(QString::fromStdString(firstLine).trimmed()));
  QVERIFY(!help.Browser()->toHtml().contains("<!--SYNTAX-->"));

  // Links between topics stay in the window.
  emit help.Browser()->anchorClicked(QUrl("Legend.html"));
  // The signal stands in for a click. The page name is turned back into a topic: "Legend.html"
  // becomes "Legend", and "index.html" the empty topic.
  QCOMPARE(help.CurrentTopic(), std::string("Legend"));
  emit help.Browser()->anchorClicked(QUrl("index.html"));
  QCOMPARE(help.CurrentTopic(), std::string());
  help.ShowTopic("No_such_topic");
  QVERIFY(help.Browser()->toPlainText().contains("could not be found"));
  help.hide();

  QCOMPARE(HelpTopicFileName(""), std::string("index.html"));
  QCOMPARE(HelpTopicFileName("Legend"), std::string("Legend.html"));
}

// Supplies main with a QApplication, which widgets need. The moc include follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
