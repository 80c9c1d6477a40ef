// The directory chooser's keys as a user presses them, after a click on a folder: Enter
// opens the highlighted folder and the chooser stays open; OK accepts. Under a window
// manager the keys go through the X server (xdotool) to whatever has the focus.
#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "ui/event_dispatch.h"
#include "ui/open_directory_dialog.h"
#include "window_probe.h"

using namespace vantorel;

namespace {

// A key pressed as the user does: through the X server to the focused window, or
// (offscreen, where no window is ever active) to the window's focus widget.
void PressKey(QWidget& window, const char* xName, Qt::Key key) {
  if (test::UnderWindowManager()) {
    QVERIFY2(test::PressKeyThroughServer(xName),
             "xdotool could not send the key (scripts/setup.sh installs it)");
    QTest::qWait(200);  // the key travels through the server
    QCoreApplication::processEvents();
  } else {
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, key);
  }
}

}  // namespace

class DirectoryKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalHandler(nullptr); }
  void EnterOpensTheClickedFolderAndOkAccepts();
};

void DirectoryKeysTest::EnterOpensTheClickedFolderAndOkAccepts() {
  MemoryFileSystem fs;
  fs.AddDirectory("/data");
  fs.AddDirectory("/data/new");
  fs.AddDirectory("/data/old");
  fs.AddDirectory("/data/old/inner");
  ScriptedUi ui;
  QWidget parent;
  parent.resize(600, 400);
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  TOpenDirectoryDlg dlg(&parent);
  dlg.SetFileSystem(&fs);
  dlg.SetUserInterface(&ui);

  std::string afterEnter;
  bool openAfterEnter = false;
  bool keypadOpened = false;
  SetModalHandler([&](QDialog&) {
    QVERIFY(test::WaitUntilUpOnTopAndFocused(dlg, parent));
    QListWidget* list = dlg.DirectoryListBox();
    const QList<QListWidgetItem*> found = list->findItems("old", Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QCOMPARE(list->currentItem(), found.first());
    QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(list));
    PressKey(dlg, "Return", Qt::Key_Return);
    openAfterEnter = dlg.isVisible();
    afterEnter = dlg.CurrentDirectory();
    // The keypad's Enter too.
    if (list->count() > 0) list->setCurrentRow(list->count() - 1);
    const std::string highlighted = list->currentItem() ? list->currentItem()->text().toStdString() : "";
    PressKey(dlg, "KP_Enter", Qt::Key_Enter);
    keypadOpened = dlg.isVisible() && dlg.CurrentDirectory() == "/data/old/inner" &&
                   highlighted.find("inner") != std::string::npos;
    if (dlg.isVisible()) dlg.findChild<QPushButton*>("OKBtn")->click();
  });
  const std::optional<std::string> chosen = dlg.Choose("Open NEW directory", "/data", {});
  QVERIFY(openAfterEnter);
  QCOMPARE(afterEnter, std::string("/data/old"));
  QVERIFY(keypadOpened);
  QCOMPARE(chosen, std::optional<std::string>("/data/old/inner"));
}

QTEST_MAIN(DirectoryKeysTest)
#include "directory_keys_test.moc"
