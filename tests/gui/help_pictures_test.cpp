// The help window shows the pictures of its topics: every <img> of every topic file in
// the help folder loads from the folders the window reads the topics from.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QtTest>

#include "platform/file_system.h"
#include "ui/help_window.h"

using namespace vantorel;

class HelpPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryPictureOfEveryTopicLoads();
};

void HelpPicturesTest::EveryPictureOfEveryTopicLoads() {
  std::unique_ptr<FileSystem> fs = CreateHostFileSystem();
  const std::vector<std::string> folders = DefaultHelpFolders();
  QString helpFolder;
  // The first folder holding an index.html is taken, and the search stops there, so the topics
  // read below come from one folder even when several exist.
  for (const std::string& folder : folders)
    if (QFile::exists(QString::fromStdString(folder + "/index.html"))) {
      helpFolder = QString::fromStdString(folder);
      break;
    }
  QVERIFY2(!helpFolder.isEmpty(), "no help folder with index.html");

  THelpWindow help;
  help.SetSource(fs.get(), folders);
  const QRegularExpression img(R"re(<img[^>]*\bsrc="([^"]+)")re");
  int pictures = 0;
  for (const QString& file : QDir(helpFolder).entryList({"*.html"}, QDir::Files)) {
    // Removes the five characters of ".html": a file "a.html" is asked for as topic "a". The index
    // has the empty name.
    const QString topic = file == "index.html" ? QString() : file.chopped(5);
    help.ShowTopic(topic.toStdString());
    QFile f(helpFolder + "/" + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // Walks over all matches in the raw HTML; group 1 is the src value as written in the page.
    for (auto m = img.globalMatch(html); m.hasNext();) {
      const QString src = m.next().captured(1);
      const QVariant resource = help.Browser()->loadResource(QTextDocument::ImageResource, QUrl(src));
      QVERIFY2(resource.isValid(), qPrintable(file + ": " + src));
      QImage image;
      // The browser may return the picture as encoded bytes or as a decoded QImage, so either form
      // passes.
      QVERIFY2(image.loadFromData(resource.toByteArray()) || !resource.value<QImage>().isNull(),
               qPrintable(file + ": " + src + " is not a picture"));
      // Counted so that a pattern that matches nothing fails at the end instead of passing without
      // a check.
      ++pictures;
    }
  }
  help.hide();
  // The legend has its picture.
  QVERIFY(pictures >= 1);
}

QTEST_MAIN(HelpPicturesTest)
#include "help_pictures_test.moc"
