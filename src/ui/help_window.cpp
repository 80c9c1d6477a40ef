/*
 * Shows help topics as HTML pages in one window and keeps a history for going back. A request,
 * whether from OpenHelpTopic, a clicked link or a button, ends in ShowTopic, which has Load read
 * the first readable file from the folders given to SetSource and build the page through
 * HelpTopicHtml. The window changes its parent as modal dialogs come and go: FollowModalDialog
 * moves it to the active dialog and watches that dialog, and eventFilter calls ReturnHome when the
 * dialog hides.
 */
#include "ui/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/file_system.h"
#include "platform/install_paths.h"
#include "reports/command_line.h"
#include "reports/help_documents.h"
#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

// A failed read gives nullopt like a failed open, so part of a file is never shown as a topic and
// ReadTopicFile goes on to the next folder. An empty file gives an empty string, which counts as
// found.
std::optional<std::string> ReadWholeFile(FileSystem& fs, const std::string& path) {
  auto file = fs.OpenRead(path);
  if (!file) return std::nullopt;
  std::string text;
  char block[16384];
  for (;;) {
    const int64_t n = file->Read(block, sizeof block);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(block, static_cast<size_t>(n));
  }
  file->Close();
  return text;
}

}  // namespace

namespace {
THelpWindow* programHelpWindow = nullptr;
}

void SetProgramHelpWindow(THelpWindow* window) { programHelpWindow = window; }

void OpenHelpTopic(const std::string& topic) {
  if (programHelpWindow) programHelpWindow->ShowTopic(topic);
}

std::string HelpTopicFileName(const std::string& topic) {
  return topic.empty() ? "index.html" : topic + ".html";
}

std::string HelpTopicHtml(const std::string& topic, const std::optional<std::string>& fileText) {
  if (!fileText) {
    if (topic == "Syntax")
      return "<html><body><h1>Command line</h1><pre>" + HtmlEscaped(SyntaxHelpText()) +
             "</pre></body></html>";
    return "<html><body><h1>Help</h1><p>The help topic <b>" + HtmlEscaped(topic.empty() ? "index" : topic) +
           "</b> could not be found.</p><p><a href=\"index.html\">Help index</a></p></body></html>";
  }
  return SyntaxTopicWithText(*fileText, SyntaxHelpText());
}

std::vector<std::string> DefaultHelpFolders() { return HelpFolders(); }

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)), home_(parent) {
  setObjectName("HelpWindow");
  setWindowTitle("Vantorel Help");
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  resize(620, 520);
  // The browser must not follow links itself: it would change the page without Load, and topic_,
  // history_ and the Back button would no longer match it.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { RunGuarded([&] { LinkClicked(url); }); });

  auto* contents = new QPushButton("&Contents", this);
  back_ = new QPushButton("&Back", this);
  auto* close = new QPushButton("Close", this);
  back_->setEnabled(false);
  connect(contents, &QPushButton::clicked, this, [this] { RunGuarded([&] { ShowTopic(""); }); });
  connect(back_, &QPushButton::clicked, this, [this] {
    RunGuarded([&] {
      // The last entry is the topic on show, and ShowTopic pushes its topic again, so both are
      // popped here. From "", "Legend", "Syntax" the pops leave just "", and ShowTopic("Legend")
      // makes it "", "Legend".
      if (history_.size() < 2) return;
      history_.pop_back();
      const std::string previous = history_.back();
      history_.pop_back();
      ShowTopic(previous);
    });
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(browser_);
}

void THelpWindow::SetSource(FileSystem* fs, std::vector<std::string> folders) {
  fs_ = fs;
  folders_ = std::move(folders);
  // Pictures of the topics ("Legend.png") are found in the same folders.
  QStringList paths;
  for (const std::string& folder : folders_) paths << QString::fromStdString(folder);
  browser_->setSearchPaths(paths);
}

std::optional<std::string> THelpWindow::ReadTopicFile(const std::string& topic) const {
  if (!fs_) return std::nullopt;
  const std::string name = HelpTopicFileName(topic);
  for (const std::string& folder : folders_) {
    if (auto text = ReadWholeFile(*fs_, folder + "/" + name)) return text;
  }
  return std::nullopt;
}

void THelpWindow::Load(const std::string& topic) {
  topic_ = topic;
  browser_->setHtml(QString::fromStdString(HelpTopicHtml(topic, ReadTopicFile(topic))));
  history_.push_back(topic);
  back_->setEnabled(history_.size() > 1);
}

void THelpWindow::ShowTopic(const std::string& topic, bool modal) {
  Load(topic);
  // A window that is already visible is not run modally, only brought forward, and the call
  // returns at once.
  if (modal && !isVisible()) {
    ExecModal(*this);
    return;
  }
  FollowModalDialog();
  show();
  raise();
  activateWindow();
}

void THelpWindow::FollowModalDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == this) return;
  // Without an active modal dialog the owner is home_, so a later ShowTopic also brings the window
  // back.
  QWidget* owner = modal ? modal : home_;
  if (parentWidget() == owner) return;
  const QRect place = geometry();
  const bool shown = isVisible();
  if (modalOwner_) modalOwner_->removeEventFilter(this);
  modalOwner_ = modal;
  // setParent hides the window and resets its position, which is why place is taken above and the
  // callers call show() afterwards. The flags are passed along because setParent without them
  // would turn the window into a plain child inside owner.
  setParent(owner, windowFlags());
  if (modalOwner_) modalOwner_->installEventFilter(this);
  if (shown) setGeometry(place);
}

void THelpWindow::ReturnHome() {
  if (!modalOwner_) return;
  modalOwner_->removeEventFilter(this);
  modalOwner_ = nullptr;
  const bool shown = isVisible();
  const QRect place = geometry();
  setParent(home_, windowFlags());
  // A window that was not on screen changes its parent but stays closed.
  if (!shown) return;
  setGeometry(place);
  // Shown again once the dialog has gone, above whatever modal dialog is still up.
  QTimer::singleShot(0, this, [this] {
    FollowModalDialog();
    show();
    raise();
    activateWindow();
  });
}

bool THelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // At once, not later: a dialog that is being destroyed hides first and takes its
  // children with it.
  if (watched == modalOwner_ && event->type() == QEvent::Hide) ReturnHome();
  return QDialog::eventFilter(watched, event);
}

void THelpWindow::LinkClicked(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    QDesktopServices::openUrl(url);
    return;
  }
  // A link to another topic: "Legend.html" or "Legend.html#section".
  std::string file = url.path().toStdString();
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  if (file.empty()) return;
  std::string topic = file;
  // "Legend.html" and "Legend.htm" both become "Legend".
  const size_t dot = topic.rfind(".htm");
  if (dot != std::string::npos) topic = topic.substr(0, dot);
  // The index goes by the empty name everywhere else; HelpTopicFileName turns it back into
  // index.html.
  if (topic == "index") topic.clear();
  ShowTopic(topic);
}

}  // namespace vantorel
