// The directory chooser: a path typed into the directory name field is the choice when
// the directory exists; otherwise the chooser says so and stays open.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "support/memory_file_system.h"
#include "support/scripted_ui.h"
#include "ui/event_dispatch.h"
#include "ui/open_directory_dialog.h"

using namespace vantorel;

namespace {

QPushButton* OkButton(TOpenDirectoryDlg& dlg) { return dlg.findChild<QPushButton*>("OKBtn"); }

// Replaces the field's text the way a user does: select all, then type.
void TypeInto(TOpenDirectoryDlg& dlg, const QString& text) {
  QLineEdit* edit = dlg.DirectoryNameBox()->lineEdit();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

struct Chooser {
  Chooser() {
    fs.AddDirectory("/data");
    fs.AddDirectory("/data/new");
    fs.AddDirectory("/data/new/sub");
    fs.AddDirectory("/data/old");
    fs.AddFile("/data/new/a.txt", "a");
    fs.AddFile("/data/plain.txt", "x");
    dlg.SetFileSystem(&fs);
    dlg.SetUserInterface(&ui);
  }
  MemoryFileSystem fs;
  ScriptedUi ui;
  TOpenDirectoryDlg dlg;
};

}  // namespace

class DirectoryChooserTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { SetModalHandler(nullptr); }
  void TypedPathThatExistsIsChosen();
  void TypedPathThatDoesNotExistGetsAMessage();
  void BrowsingStillChoosesTheOpenDirectory();
};

void DirectoryChooserTest::TypedPathThatExistsIsChosen() {
  struct Case {
    const char* Typed;
    const char* Chosen;
  };
  const Case cases[] = {
      {"/data/old", "/data/old"},
      {"/data/old/", "/data/old"},     // a trailing "/" is dropped
      {"  /data/old  ", "/data/old"},  // blanks around the path are not part of it
      {"sub", "/data/new/sub"},        // relative to the open directory
      {"../old", "/data/old"},         // ".." parts are resolved
      {"/data//new/./sub", "/data/new/sub"},
      {"/", "/"},
      {"", "/data/new"},  // an empty field keeps the open directory
  };
  for (const Case& c : cases) {
    Chooser k;
    SetModalHandler([&](QDialog& shown) {
      QCOMPARE(&shown, static_cast<QDialog*>(&k.dlg));
      QCOMPARE(k.dlg.CurrentDirectory(), std::string("/data/new"));
      TypeInto(k.dlg, c.Typed);
      QCOMPARE(k.dlg.DirectoryName(), std::string(c.Typed));  // typing is no longer discarded
      OkButton(k.dlg)->click();
    });
    const std::optional<std::string> chosen = k.dlg.Choose("Open NEW directory", "/data/new", {});
    QVERIFY2(chosen.has_value(), c.Typed);
    QCOMPARE(*chosen, std::string(c.Chosen));
    QVERIFY2(k.ui.Boxes.empty(), c.Typed);
    QCOMPARE(k.dlg.CurrentDirectory(), std::string(c.Chosen));  // the lists followed
  }

  // Return in the field is OK as well.
  Chooser k;
  SetModalHandler([&](QDialog&) {
    TypeInto(k.dlg, "/data/old");
    QTest::keyClick(k.dlg.DirectoryNameBox()->lineEdit(), Qt::Key_Return);
  });
  QCOMPARE(k.dlg.Choose("Open OLD directory", "/data/new", {"/data"}),
           std::optional<std::string>("/data/old"));
}

void DirectoryChooserTest::TypedPathThatDoesNotExistGetsAMessage() {
  struct Case {
    const char* Typed;
    const char* Shown;
  };
  const Case cases[] = {
      {"/data/gone", "/data/gone"},
      {"missing", "/data/new/missing"},
      {"/data/plain.txt", "/data/plain.txt"},  // a file is no directory
  };
  for (const Case& c : cases) {
    Chooser k;
    bool stayedOpen = false;
    SetModalHandler([&](QDialog&) {
      TypeInto(k.dlg, c.Typed);
      OkButton(k.dlg)->click();
      stayedOpen = k.dlg.isVisible();
      // The user corrects the path and confirms again.
      TypeInto(k.dlg, "/data/old");
      OkButton(k.dlg)->click();
    });
    const std::optional<std::string> chosen = k.dlg.Choose("Open NEW directory", "/data/new", {});
    QVERIFY2(stayedOpen, c.Typed);
    QCOMPARE(k.ui.Boxes.size(), size_t(1));
    QVERIFY(k.ui.Boxes[0].Type == BoxType::Error);
    QVERIFY(k.ui.Boxes[0].ButtonSet == Buttons::Ok);
    QCOMPARE(k.ui.Boxes[0].Text, "Directory does not exist :\r" + std::string(c.Shown));
    QCOMPARE(chosen, std::optional<std::string>("/data/old"));
  }

  // Cancel after the message chooses nothing.
  Chooser k;
  SetModalHandler([&](QDialog&) {
    TypeInto(k.dlg, "/nowhere");
    OkButton(k.dlg)->click();
    k.dlg.reject();
  });
  QVERIFY(!k.dlg.Choose("Select TARGET directory", "/data", {}).has_value());
  QCOMPARE(k.ui.Boxes.size(), size_t(1));
}

void DirectoryChooserTest::BrowsingStillChoosesTheOpenDirectory() {
  Chooser k;
  SetModalHandler([&](QDialog&) {
    QVERIFY(k.dlg.ChangeDirectory("/data/new/sub"));
    OkButton(k.dlg)->click();
  });
  QCOMPARE(k.dlg.Choose("Open NEW directory", "/data", {}), std::optional<std::string>("/data/new/sub"));
  QVERIFY(k.ui.Boxes.empty());

  // Enter on a highlighted folder opens it and leaves the chooser open: it is chosen
  // only with OK.
  bool stayedOpen = false;
  std::string opened;
  SetModalHandler([&](QDialog&) {
    QListWidget* list = k.dlg.DirectoryListBox();
    list->setFocus();
    const QList<QListWidgetItem*> found = list->findItems("old", Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
    QTest::keyClick(list, Qt::Key_Return);
    stayedOpen = k.dlg.isVisible();
    opened = k.dlg.CurrentDirectory();
    k.dlg.reject();
  });
  QVERIFY(!k.dlg.Choose("Open NEW directory", "/data", {}).has_value());
  QVERIFY(stayedOpen);
  QCOMPARE(opened, std::string("/data/old"));
}

QTEST_MAIN(DirectoryChooserTest)
#include "directory_chooser_test.moc"
