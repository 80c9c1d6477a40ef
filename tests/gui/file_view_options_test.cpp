// The external compare command on the User page of the options dialog: set there, saved
// to the settings file and read back; cleared again; a command that cannot be used is
// refused with a message and the one in force stays.
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "reports/settings_file.h"
#include "support/test_env.h"
#include "ui/event_dispatch.h"
#include "ui/options_dialog.h"

using namespace vantorel;

namespace {

constexpr int kUserPage = 1;

// Runs the dialog once on the User page; body acts on it while it is up.
int RunDialog(TOptionsDlg& dlg, const std::function<void(TOptionsDlg&)>& body) {
  dlg.SelectPage(kUserPage);
  SetModalHandler([&dlg, body](QDialog& shown) {
    if (&shown == &dlg) body(dlg);
    if (shown.isVisible()) shown.done(QDialog::Rejected);
  });
  const int result = dlg.Execute();
  SetModalHandler(nullptr);
  return result;
}

QString FileText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class FileViewOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void CommandSavedAndReadBack();
  void UnusableCommandIsRefused();
};

void FileViewOptionsTest::CommandSavedAndReadBack() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const std::string ini = (dir.path() + "/Vantorel.ini").toStdString();
  SetSettingsLocation({ini, "", DateOrder::USA});

  test::TestEnv env;
  TOptionsDlg dlg(*env.State);
  RunDialog(dlg, [](TOptionsDlg& d) {
    QCOMPARE(d.CurrentPage(), kUserPage);
    QVERIFY(d.ExternalCompare->isVisibleTo(&d));
    d.ExternalCompare->setText("  meld %1 \"%2\" ");
    d.SaveButton()->click();
  });
  QVERIFY(env.Ui.Boxes.empty());
  QCOMPARE(env.State->Options.ExternalCompare, std::string("meld %1 \"%2\""));
  const QString text = FileText(ini);
  QVERIFY2(text.contains("[FileView]") && text.contains("ExternalCompare=meld %1 \"%2\""), qPrintable(text));

  // A new run reads it back, and the dialog shows it; emptied and saved, it is gone.
  test::TestEnv again;
  LoadSettings(*again.State);
  QCOMPARE(again.State->Options.ExternalCompare, std::string("meld %1 \"%2\""));
  TOptionsDlg dlg2(*again.State);
  QString shown;
  RunDialog(dlg2, [&](TOptionsDlg& d) {
    shown = d.ExternalCompare->text();
    d.ExternalCompare->clear();
    d.SaveButton()->click();
  });
  QCOMPARE(shown, QString("meld %1 \"%2\""));
  QVERIFY(again.State->Options.ExternalCompare.empty());
  test::TestEnv third;
  LoadSettings(*third.State);
  QVERIFY(third.State->Options.ExternalCompare.empty());
}

void FileViewOptionsTest::UnusableCommandIsRefused() {
  struct Case {
    const char* Command;
    const char* Message;
  };
  const Case cases[] = {
      {"meld '%1 %2", "The external compare command has an unclosed quote."},
      {"meld %2", "The external compare command names %2 but not %1."},
      {"diff --left=%1", "The external compare command names %1 but not %2."},
      {"\"\" %1 %2", "The external compare command names no program."},
  };
  for (const Case& c : cases) {
    test::TestEnv env;
    env.State->Options.ExternalCompare = "kdiff3 %1 %2";
    TOptionsDlg dlg(*env.State);
    const int result = RunDialog(dlg, [&](TOptionsDlg& d) {
      d.ExternalCompare->setText(c.Command);
      d.OkButton()->click();
    });
    QCOMPARE(result, int(QDialog::Accepted));  // the other options are applied all the same
    QCOMPARE(env.Ui.Boxes.size(), size_t(1));
    QCOMPARE(env.Ui.Boxes[0].Type, BoxType::Error);
    QVERIFY2(env.Ui.Boxes[0].Text.rfind(c.Message, 0) == 0, env.Ui.Boxes[0].Text.c_str());
    QCOMPARE(env.State->Options.ExternalCompare, std::string("kdiff3 %1 %2"));
  }
  // Either placeholder alone inside a longer word still counts; neither is fine too.
  for (const char* good : {"meld --left=%1 --right=%2", "meld", ""}) {
    test::TestEnv env;
    TOptionsDlg dlg(*env.State);
    RunDialog(dlg, [&](TOptionsDlg& d) {
      d.ExternalCompare->setText(good);
      d.OkButton()->click();
    });
    QVERIFY2(env.Ui.Boxes.empty(), good);
    QCOMPARE(env.State->Options.ExternalCompare, std::string(good));
  }
}

QTEST_MAIN(FileViewOptionsTest)
#include "file_view_options_test.moc"
