// The program's own help window: shows the HTML topics of the help folder by topic name
// ("Quick_start", "Legend", "Options_Batch", ...; the empty name or context 0 is the
// index). Links between topics stay in the window; web links open in the browser. The
// "Syntax" topic carries the command-line text of the program itself, so the two never
// disagree.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QTextBrowser;
class QPushButton;
class QUrl;

namespace vantorel {

class FileSystem;

// The file name of a topic: "index.html" for "", else topic + ".html".
std::string HelpTopicFileName(const std::string& topic);

// The HTML of a topic from its file text: the "<!--SYNTAX-->" mark is replaced by the
// command-line help; a topic without a file shows a short page saying so (the Syntax
// topic still shows the command-line help).
std::string HelpTopicHtml(const std::string& topic, const std::optional<std::string>& fileText);

class THelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // The file system to read topics with and the folders to look in, first match wins.
  void SetSource(FileSystem* fs, std::vector<std::string> folders);

  // Shows topic; modal: wait until the user closes the window.
  void ShowTopic(const std::string& topic, bool modal = false);
  const std::string& CurrentTopic() const { return topic_; }
  QTextBrowser* Browser() const { return browser_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // While a modal dialog is up the window belongs to it: a window outside the modal
  // dialog would be blocked by it and kept below it. When the dialog goes away the window
  // returns to the parent it was made with and stays up.
  void FollowModalDialog();
  void ReturnHome();

  void Load(const std::string& topic);
  void LinkClicked(const QUrl& url);
  std::optional<std::string> ReadTopicFile(const std::string& topic) const;

  FileSystem* fs_ = nullptr;
  std::vector<std::string> folders_;
  QTextBrowser* browser_;
  QPushButton* back_;
  std::vector<std::string> history_;
  std::string topic_;
  QWidget* home_ = nullptr;        // the parent the window was made with
  QWidget* modalOwner_ = nullptr;  // the modal dialog the window belongs to for now
};

// The one help window of the program, used by the Help buttons of the dialogs.
void SetProgramHelpWindow(THelpWindow* window);
void OpenHelpTopic(const std::string& topic);

// The folders the help topics may be in (install_paths.h): beside the program, the
// installed share folder, and the source tree the program was built from.
std::vector<std::string> DefaultHelpFolders();

}  // namespace vantorel
