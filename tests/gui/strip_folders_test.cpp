// "Ignore the top N folders" of the open dialog: a tarball whose entries all lie under
// project-1.4/ chosen with 1 meets the tree of the same files row for row; the value
// shown is the one in force.
#include <QFileDialog>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/file_entry.h"
#include "test_desktop.h"

using namespace vantorel;

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

constexpr int64_t kTime = 1700000000;

}  // namespace

class StripFoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void ChosenArchiveLosesItsTopFolder();
};

void StripFoldersTest::ChosenArchiveLosesItsTopFolder() {
  // The tarball is made by tar from a real tree and mirrored into the program's file
  // system at the same path (the dialog itself lists the real folder).
  QTemporaryDir real;
  QVERIFY(real.isValid());
  const std::string folder = real.path().toStdString();
  const std::string tree = folder + "/project-1.4";
  QVERIFY(QDir().mkpath(QString::fromStdString(tree + "/src")));
  std::ofstream(tree + "/README") << "read me\n";
  std::ofstream(tree + "/src/main.c") << "int main(void) { return 0; }\n";
  const std::string archive = folder + "/project-1.4.tar.gz";
  const std::string make =
      "cd '" + folder + "' && touch -d @" + std::to_string(kTime) +
      " project-1.4/README project-1.4/src/main.c && tar -czf project-1.4.tar.gz project-1.4";
  QCOMPARE(std::system(make.c_str()), 0);

  test::TestDesktop d(
      [&](MemoryFileSystem& fs) {
        fs.AddFile("/data/new/README", "read me\n", kTime);
        fs.AddFile("/data/new/src/main.c", "int main(void) { return 0; }\n", kTime);
        fs.AddDirectory(folder);
        fs.AddFile(archive, ReadBytes(archive), kTime);
      },
      false);
  d.state->Options.CloseProgressDlg = true;
  d.state->Options.Recurse = true;
  ChooseDirectory(*d.state, "/data/new", Side::New);

  int shownValue = -1;
  int setValue = 1;
  SetModalHandler([&](QDialog& dlg) {
    auto* file = qobject_cast<QFileDialog*>(&dlg);
    if (!file) {
      if (auto* box = qobject_cast<QMessageBox*>(&dlg)) qWarning("box: %s", qPrintable(box->text()));
      dlg.reject();
      return;
    }
    auto* strip = file->findChild<QSpinBox*>("StripFolders");
    QVERIFY(strip);
    shownValue = strip->value();
    strip->setValue(setValue);
    file->setDirectory(real.path());
    file->selectFile(QString::fromStdString(archive));
    static_cast<QDialog*>(file)->accept();
  });

  d.form().OldArcBut1Click();
  QCOMPARE(shownValue, 0);
  QCOMPARE(d.state->Options.StripComponents, 1);
  QCOMPARE(d.state->OldSet.Kind, uint8_t(KindArchive));
  d.form().DiffBut1Click();
  QCOMPARE(d.state->DisplayIndex->Count(), 2);
  for (int32_t i = 0; i < d.state->DisplayIndex->Count(); ++i) {
    const FileEntry* row = d.state->DisplayIndex->ItemAt(i);
    QVERIFY2((row->Status & Identical) != 0, std::string(row->Name).c_str());
  }

  // Chosen again with 0 (after a comparison both sides are chosen anew), the names keep
  // project-1.4/: nothing pairs any more.
  setValue = 0;
  ChooseDirectory(*d.state, "/data/new", Side::New);
  d.form().OldArcBut1Click();
  QCOMPARE(shownValue, 1);
  QCOMPARE(d.state->Options.StripComponents, 0);
  d.form().DiffBut1Click();
  QCOMPARE(d.state->DisplayIndex->Count(), 4);
  for (int32_t i = 0; i < d.state->DisplayIndex->Count(); ++i) {
    const FileEntry* row = d.state->DisplayIndex->ItemAt(i);
    QVERIFY((row->Status & (Inserted | Deleted)) != 0);
  }
}

QTEST_MAIN(StripFoldersTest)
#include "strip_folders_test.moc"
