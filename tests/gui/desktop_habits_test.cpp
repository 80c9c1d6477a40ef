// The main window's desktop habits: folders, archives and lists dropped on its halves (or
// two at once) choose the sets as the dialogs would, and refused drops say why; the
// progress dialog's whole-run lines; the grid's "Open containing folder" and "Open with
// default application", checked by the URL they ask for (nothing is launched).
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include "engine/set_selection.h"
#include "model/run_progress.h"
#include "support/zip_builder.h"
#include "test_desktop.h"
#include "ui/progress_dialog.h"
#include "ui/result_grid.h"
#include "ui/row_open_menus.h"
#include "ui/set_drop_target.h"

using namespace vantorel;

namespace {

constexpr int64_t kTime = 1'500'000'000;
const char* const kSpacedDir = "/data/new dir \u00fc";  // a space and a non-ASCII letter

void Fill(MemoryFileSystem& fs) {
  fs.AddFile(std::string(kSpacedDir) + "/a.txt", "new", kTime);
  test::AddSmallPair(fs, kTime);
  test::ZipBuilder zip;
  zip.Add("same.txt", 0x3610A686, 5);
  fs.AddFile("/data/sets/b r\u00e9sum\u00e9.zip", zip.Build(), kTime);
}

struct Desktop : test::TestDesktop {
  Desktop() : TestDesktop(Fill, false) {
    state->Options.CloseProgressDlg = true;
    form().show();
    if (!QTest::qWaitForWindowExposed(&form())) qWarning("main window not exposed");
  }
};

QMimeData* UrlData(const QList<QUrl>& urls) {
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

// Drags data over the window to pos and drops it there, as the window system would.
void DragAndDrop(TForm1& form, const QList<QUrl>& urls, QPoint pos,
                 const std::function<void()>& whileOver = {}) {
  std::unique_ptr<QMimeData> data(UrlData(urls));
  QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &enter);
  QVERIFY(enter.isAccepted());
  QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &move);
  if (whileOver) whileOver();
  QDropEvent drop(QPointF(pos), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &drop);
}

QUrl Local(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

QPoint Upper(const TForm1& f) { return {f.width() / 2, f.height() / 4}; }
QPoint Lower(const TForm1& f) { return {f.width() / 2, f.height() * 3 / 4}; }

int32_t GridRowOf(TForm1& f, const std::string& name) {
  for (int32_t r = 1; r <= f.Grid()->Model().Rows(); ++r)
    if (f.Grid()->Model().Entry(r - 1).Name == name) return r;
  return 0;
}

}  // namespace

class DesktopHabitsTest : public QObject {
  Q_OBJECT

 private slots:
  void DropOnAHalfSetsThatSide();
  void DropOnTheOldButtonsSetsTheOldSide();
  void DropOfTwoSetsBoth();
  void RefusedDropsSayWhy_data();
  void RefusedDropsSayWhy();
  void ProgressDialogShowsTheWholeRun();
  void RowMenusAskForTheRowsFiles();
  void AnArchiveSideOpensItsFolder();
};

void DesktopHabitsTest::DropOnAHalfSetsThatSide() {
  Desktop d;
  TForm1& f = d.form();
  SetDropTarget* target = f.DropTarget();
  DragAndDrop(f, {Local(kSpacedDir)}, Upper(f), [&] {
    // While over the upper half, that half is highlighted and the hint says what happens.
    QVERIFY(target->Highlight()->isVisible());
    QVERIFY(target->Highlight()->geometry().bottom() < f.centralWidget()->height() * 3 / 4);
    QVERIFY(target->Hint()->text().startsWith("Drop to set the New set: "));
  });
  QVERIFY(!target->Highlight()->isVisible());
  QCOMPARE(d.state->NewSet.Kind, uint8_t(KindDirectory));
  QCOMPARE(d.state->NewSet.Source, std::string(kSpacedDir) + "/");
  QCOMPARE(d.state->DirHistory.front(), std::string(kSpacedDir));
  QCOMPARE(d.state->OldSet.Source, std::string(kEmptySource));

  // A ZIP by its contents, on the lower half: the Old set, chosen as the archive dialog would.
  const std::string zip = "/data/sets/b r\u00e9sum\u00e9.zip";
  DragAndDrop(f, {Local(zip)}, Lower(f), [&] {
    QVERIFY(target->Highlight()->geometry().top() > 0);
    QVERIFY(target->Hint()->text().startsWith("Drop to set the Old set: "));
  });
  QCOMPARE(d.state->OldSet.Kind, uint8_t(KindZip));
  QCOMPARE(d.state->OldSet.Source, zip);
  QCOMPARE(d.state->FileHistory.front(), zip);
  QCOMPARE(d.state->NewSet.Source, std::string(kSpacedDir) + "/");
  QVERIFY(f.CommandEnabled(Command::DiffBut1));
  QCOMPARE(QString::fromStdString(f.MainTextOf(MainText::OldLabel)), QString::fromStdString(zip));
}

void DesktopHabitsTest::DropOnTheOldButtonsSetsTheOldSide() {
  Desktop d;
  TForm1& f = d.form();
  for (const char* name : {"OldDirBut1", "OldArcBut1"}) {
    QToolButton* button = f.SpeedButton(name);
    const QPoint pos = button->mapTo(&f, button->rect().center());
    QVERIFY(pos.y() < f.height() / 2);  // in the upper half, yet the Old side
    d.state->OldSet.Source = kEmptySource;
    DragAndDrop(f, {Local("/data/old")}, pos);
    QCOMPARE(d.state->OldSet.Source, std::string("/data/old/"));
    QCOMPARE(d.state->NewSet.Source, std::string(kEmptySource));
  }
  QToolButton* newDir = f.SpeedButton("NewDirBut1");
  DragAndDrop(f, {Local("/data/new")}, newDir->mapTo(&f, newDir->rect().center()));
  QCOMPARE(d.state->NewSet.Source, std::string("/data/new/"));
}

void DesktopHabitsTest::DropOfTwoSetsBoth() {
  Desktop d;
  TForm1& f = d.form();
  // Wherever two land, the first is New and the second Old.
  DragAndDrop(f, {Local("/data/new"), Local("/data/old")}, Lower(f), [&] {
    QCOMPARE(f.DropTarget()->Hint()->text(),
             QString("Drop to set both: the first item as the New set, the second as the Old set"));
  });
  QCOMPARE(d.state->NewSet.Source, std::string("/data/new/"));
  QCOMPARE(d.state->OldSet.Source, std::string("/data/old/"));
  QVERIFY(f.DropTarget()->Hint()->isVisible());
  QCOMPARE(f.DropTarget()->Hint()->text(), QString("New set: /data/new    Old set: /data/old"));
  f.DiffBut1Click();
  QCOMPARE(d.state->Comparison->Count(), 3);
}

void DesktopHabitsTest::RefusedDropsSayWhy_data() {
  QTest::addColumn<QList<QUrl>>("urls");
  QTest::addColumn<QString>("message");
  QTest::newRow("three")
      << QList<QUrl>{Local("/data/new"), Local("/data/old"), Local("/data/sets")}
      << "3 items dropped.\nDrop one set, or two: the first becomes the New set, the second "
         "the Old set";
  QTest::newRow("web")
      << QList<QUrl>{QUrl("https://example.org/set.zip")}
      << "Only local files and folders can be dropped here, not\nhttps://example.org/set.zip";
  QTest::newRow("remote_file")
      << QList<QUrl>{QUrl("file://server/share/set")}
      << "Only local files and folders can be dropped here, not\nfile://server/share/set";
  QTest::newRow("one_of_two_remote")
      << QList<QUrl>{Local("/data/new"), QUrl("sftp://host/old")}
      << "Only local files and folders can be dropped here, not\nsftp://host/old";
  QTest::newRow("missing") << QList<QUrl>{Local("/data/gone")} << "Cannot find /data/gone";
}

void DesktopHabitsTest::RefusedDropsSayWhy() {
  QFETCH(QList<QUrl>, urls);
  QFETCH(QString, message);
  Desktop d;
  TForm1& f = d.form();
  std::vector<QString> boxes;
  SetModalHandler([&](QDialog& dlg) {
    auto* box = qobject_cast<QMessageBox*>(&dlg);
    QVERIFY(box);
    boxes.push_back(box->text());
    box->button(QMessageBox::Ok)->click();
  });
  DragAndDrop(f, urls, Upper(f), [&] {
    if (message.startsWith("Cannot find")) return;  // known only when the drop is taken
    QCOMPARE(f.DropTarget()->Hint()->text(), QString(message).replace('\n', ' '));
    QVERIFY(!f.DropTarget()->Highlight()->isVisible());
  });
  QCOMPARE(boxes, std::vector<QString>{message});
  QCOMPARE(d.state->NewSet.Source, std::string(kEmptySource));
  QCOMPARE(d.state->OldSet.Source, std::string(kEmptySource));
}

void DesktopHabitsTest::ProgressDialogShowsTheWholeRun() {
  TProgressDlg dialog;
  auto line = [&](const char* name) { return dialog.findChild<QLabel*>(name)->text(); };
  // Before any figure: nothing meaningful yet.
  QCOMPARE(line("LWholeRun"), QString("\u2014"));
  RunProgressText text;
  text.Done = "10 of 40 files, 40.0 MB of 100.0 MB (40 %)";
  text.Rate = "2.0 MB/s, 4 files/s";
  text.TimeLeft = "00:00:30";
  dialog.SetRunProgress(text);
  QCOMPARE(line("LWholeRun"), QString::fromStdString(text.Done));
  QCOMPARE(line("LRate"), QString::fromStdString(text.Rate));
  QCOMPARE(line("LTimeLeft"), QString::fromStdString(text.TimeLeft));
  // The captions of the new lines lie beneath the dialog's own counters, which keep their texts.
  QStringList captions;
  for (QLabel* label : dialog.findChildren<QLabel*>()) captions << label->text();
  for (const char* caption :
       {"Files read :", "KBytes read :", "Elapsed :", "Whole run :", "Rate :", "Time left :"})
    QVERIFY2(captions.contains(caption), caption);
  auto top = [&](const char* caption) {
    for (QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text() == caption) return label->mapTo(&dialog, QPoint(0, 0)).y();
    return -1;
  };
  dialog.adjustSize();
  QVERIFY(top("Whole run :") > top("Elapsed :"));
  QVERIFY(top("Time left :") > top("Whole run :"));

  // A real run of two directories ends at its whole total.
  Desktop d;
  d.ChooseBoth();
  d.form().DiffBut1Click();
  TProgressDlg* progress = d.forms().ProgressDlg;
  QCOMPARE(progress->findChild<QLabel*>("LWholeRun")->text(),
           QString("4 of 4 files, 26 bytes of 26 bytes (100 %)"));
  QCOMPARE(progress->findChild<QLabel*>("LTimeLeft")->text(), QString("00:00:00"));
  QCOMPARE(progress->Text(ProgressText::StatusLabel), std::string("Operation complete"));
}

void DesktopHabitsTest::RowMenusAskForTheRowsFiles() {
  Desktop d;
  TForm1& f = d.form();
  // Without a result there is no row to open.
  f.EditOpenMenus()->Refresh();
  for (Side side : {Side::New, Side::Old}) {
    QVERIFY(!f.EditOpenMenus()->FolderAction(side)->isEnabled());
    QVERIFY(!f.EditOpenMenus()->FileAction(side)->isEnabled());
  }
  d.ChooseBoth();
  f.DiffBut1Click();
  QVERIFY(f.GridVisible());
  std::vector<QUrl> asked;
  RowOpenMenus* menus = f.EditOpenMenus();
  menus->SetOpener([&](const QUrl& url) {
    asked.push_back(url);
    return true;
  });
  // Both menus hold both items.
  QVERIFY(f.EditMenu()->actions().contains(menus->FolderMenu()->menuAction()));
  QVERIFY(f.EditMenu()->actions().contains(menus->FileMenu()->menuAction()));
  QVERIFY(f.PopupMenu()->actions().contains(f.PopupOpenMenus()->FolderMenu()->menuAction()));
  QVERIFY(f.PopupMenu()->actions().contains(f.PopupOpenMenus()->FileMenu()->menuAction()));

  f.SetCurrentRow(GridRowOf(f, "same.txt"));
  menus->Refresh();
  for (Side side : {Side::New, Side::Old}) {
    QVERIFY(menus->FolderAction(side)->isEnabled());
    QVERIFY(menus->FileAction(side)->isEnabled());
  }
  menus->FileAction(Side::New)->trigger();
  menus->FolderAction(Side::Old)->trigger();
  QCOMPARE(asked, (std::vector<QUrl>{QUrl("file:///data/new/same.txt"), QUrl("file:///data/old/")}));

  // A row on one side only has nothing to open on the other.
  f.SetCurrentRow(GridRowOf(f, "ins.txt"));
  menus->Refresh();
  QVERIFY(menus->FileAction(Side::New)->isEnabled());
  QVERIFY(!menus->FileAction(Side::Old)->isEnabled());
  QVERIFY(!menus->FolderAction(Side::Old)->isEnabled());
  asked.clear();
  menus->FileAction(Side::Old)->trigger();  // disabled: nothing asked
  QVERIFY(asked.empty());
}

void DesktopHabitsTest::AnArchiveSideOpensItsFolder() {
  Desktop d;
  TForm1& f = d.form();
  ChooseDirectory(*d.state, kSpacedDir, Side::New);
  ChooseArchiveOrList(*d.state, "/data/sets/b r\u00e9sum\u00e9.zip", Side::Old);
  f.DiffBut1Click();
  std::vector<QUrl> asked;
  RowOpenMenus* menus = f.PopupOpenMenus();
  menus->SetOpener([&](const QUrl& url) {
    asked.push_back(url);
    return true;
  });
  // The right-clicked row is the one the pop-up menu acts on.
  const int32_t deleted = GridRowOf(f, "same.txt");
  QVERIFY(deleted > 0);
  QMetaObject::invokeMethod(
      f.Grid(), [&] { emit f.Grid()->PopupRequested(0, 0, deleted, 1, QPoint(0, 0)); }, Qt::QueuedConnection);
  QTimer::singleShot(0, [&] {
    menus->Refresh();
    QVERIFY(!menus->FileAction(Side::Old)->isEnabled());   // inside the archive
    QVERIFY(menus->FolderAction(Side::Old)->isEnabled());  // the archive's folder
    QVERIFY(!menus->FileAction(Side::New)->isEnabled());   // the row has no New file
    menus->FolderAction(Side::Old)->trigger();
    f.PopupMenu()->close();
  });
  QTRY_VERIFY(!asked.empty());
  QCOMPARE(asked.front(), QUrl::fromLocalFile("/data/sets/"));
  QCOMPARE(asked.front().toString(), QString("file:///data/sets/"));
  // A name with spaces and accents is one encoded path, not shell words.
  const int32_t added = GridRowOf(f, "a.txt");
  f.SetCurrentRow(added);
  asked.clear();
  f.EditOpenMenus()->SetOpener([&](const QUrl& url) {
    asked.push_back(url);
    return true;
  });
  f.EditOpenMenus()->Refresh();
  f.EditOpenMenus()->FileAction(Side::New)->trigger();
  QCOMPARE(asked, std::vector<QUrl>{Local(std::string(kSpacedDir) + "/a.txt")});
  QCOMPARE(asked.front().toLocalFile(), QString::fromStdString(std::string(kSpacedDir) + "/a.txt"));
}

QTEST_MAIN(DesktopHabitsTest)
#include "desktop_habits_test.moc"
