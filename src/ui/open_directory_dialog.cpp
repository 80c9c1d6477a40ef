/*
 * Lets the user browse to a directory or type one, and hands back its path. The state everything
 * shares is current_: ChangeDirectory alone sets it, after a trial listing has succeeded, and
 * Refresh then rebuilds the lists, the name field and the drive box from it. List items, history
 * entries and the drive box lead to ChangeDirectory, while OK goes through TakeTypedPath.
 * SetFileSystem must be called before Choose, because without a file system each change of
 * directory is refused.
 */
#include "ui/open_directory_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "model/user_interface.h"
#include "platform/file_system.h"
#include "ui/event_dispatch.h"
#include "ui/help_window.h"

namespace vantorel {

namespace {

// Each directory item carries its full path under this role, since its visible text is only an
// indented last name.
constexpr int kPathRole = Qt::UserRole;

// Names that differ only in case are ordered by their bytes, "Makefile" before "makefile", so the
// sorted order does not depend on the order of the listing.
bool LessNoCase(const std::string& a, const std::string& b) {
  const QString qa = QString::fromStdString(a), qb = QString::fromStdString(b);
  const int c = qa.compare(qb, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

// The root already ends in "/"; without its own case "usr" would become "//usr".
std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

// Removes repeated slashes too but keeps the first character: "/usr//" gives "/usr" and "///"
// gives "/". An empty path also gives "/".
std::string WithoutTrailingSlash(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p.empty() ? "/" : p;
}

std::string ParentDirectory(const std::string& path) {
  const std::string p = WithoutTrailingSlash(path);
  const size_t slash = p.rfind('/');
  // "/usr/lib" gives "/usr", and "/usr", whose only slash is at 0, gives "/". Each step shortens
  // the path or ends at "/", which is what stops the loop in Refresh.
  if (slash == std::string::npos || slash == 0) return "/";
  return p.substr(0, slash);
}

TOpenDirectoryDlg::TOpenDirectoryDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("OpenDirectoryDlg");
  setWindowTitle("Open Directory");

  directoryName_ = new QComboBox(this);
  directoryName_->setObjectName("DirectoryName");
  directoryName_->setEditable(true);
  // Keeps typed text out of the drop-down list, which holds only the history.
  directoryName_->setInsertPolicy(QComboBox::NoInsert);
  directoryName_->setMaxVisibleItems(10);
  // A history entry that can no longer be listed is refused, and the field shows the current
  // directory again.
  connect(directoryName_, &QComboBox::textActivated, this, [this](const QString& text) {
    RunGuarded([&] {
      if (!ChangeDirectory(text.toStdString())) directoryName_->setEditText(QString::fromStdString(current_));
    });
  });

  directoryList_ = new QListWidget(this);
  directoryList_->setObjectName("DirectoryListBox1");
  connect(directoryList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { RunGuarded([&] { ItemOpened(item); }); });
  connect(directoryList_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { RunGuarded([&] { ItemOpened(item); }); });
  directoryList_->installEventFilter(this);

  fileList_ = new QListWidget(this);
  fileList_->setObjectName("FileListBox1");
  fileList_->setEnabled(false);
  QPalette gray = fileList_->palette();
  gray.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
  fileList_->setPalette(gray);

  drives_ = new QComboBox(this);
  drives_->setObjectName("DriveComboBox1");
  drives_->addItem(style()->standardIcon(QStyle::SP_DriveHDIcon), "/", QString("/"));
  const QString home = QDir::homePath();
  // A home directory of "/" would only repeat the first entry.
  if (home != "/") drives_->addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), home, home);
  // activated is sent for the user's choice only, so setCurrentIndex in Refresh does not start
  // another change of directory.
  connect(drives_, &QComboBox::activated, this, [this](int index) {
    RunGuarded([&] { ChangeDirectory(drives_->itemData(index).toString().toStdString()); });
  });

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  buttons->button(QDialogButtonBox::Help)->setObjectName("BitBtn1");
  // Leads to the accept override below, which may refuse and keep the chooser open.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [] { RunGuarded([] { OpenHelpTopic("Open_directory"); }); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Directory name :", this), 0, 0, 1, 2);
  grid->addWidget(directoryName_, 1, 0, 1, 2);
  grid->addWidget(new QLabel("Directories :", this), 2, 0);
  grid->addWidget(new QLabel("Files (not selectable) :", this), 2, 1);
  grid->addWidget(directoryList_, 3, 0);
  grid->addWidget(fileList_, 3, 1);
  grid->addWidget(new QLabel("Drives :", this), 4, 0);
  grid->addWidget(drives_, 5, 0);
  grid->addWidget(buttons, 5, 1);
  setFixedSize(433 + 100, 256 + 120);
}

// The pointer is kept but not owned, so the file system must outlive its use here.
void TOpenDirectoryDlg::SetFileSystem(FileSystem* fs) { fs_ = fs; }
void TOpenDirectoryDlg::SetUserInterface(UserInterface* ui) { ui_ = ui; }

void TOpenDirectoryDlg::SetHistory(const std::vector<std::string>& history) {
  directoryName_->clear();
  for (const std::string& dir : history) directoryName_->addItem(QString::fromStdString(dir));
  // Has to come last: clearing and filling the box changes the text of its edit field.
  directoryName_->setEditText(QString::fromStdString(current_));
}

std::string TOpenDirectoryDlg::DirectoryName() const { return directoryName_->currentText().toStdString(); }

bool TOpenDirectoryDlg::ChangeDirectory(const std::string& path) {
  // Only absolute paths are taken here; TypedPath turns relative ones into absolute ones first.
  if (!fs_ || path.empty() || path[0] != '/') return false;
  std::vector<DirEntry> probe;
  const std::string dir = WithoutTrailingSlash(path);
  // The listing is just a test, made before current_ changes, so a failure leaves directory and
  // lists as they were.
  if (!fs_->ListDirectory(dir, probe)) return false;
  current_ = dir;
  Refresh();
  return true;
}

void TOpenDirectoryDlg::Refresh() {
  std::vector<DirEntry> entries;
  if (fs_) fs_->ListDirectory(current_, entries);
  std::vector<std::string> dirs, files;
  for (const DirEntry& e : entries) {
    // Links to directories can be opened like directories. Entries of types not named here appear
    // in neither list.
    if (e.Info.Type == EntryType::Directory || e.Info.Type == EntryType::DirectoryLink)
      dirs.push_back(e.Name);
    else if (e.Info.Type == EntryType::File)
      files.push_back(e.Name);
  }
  std::sort(dirs.begin(), dirs.end(), LessNoCase);
  std::sort(files.begin(), files.end(), LessNoCase);

  directoryList_->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // The open folders from the root down to the current directory.
  std::vector<std::string> chain;
  // Climbs from the current directory to the root. For "/usr/lib" the chain, once reversed, is
  // "/", "/usr", "/usr/lib", shown with 0, 2 and 4 spaces; the subfolders follow with 6.
  for (std::string d = current_;; d = ParentDirectory(d)) {
    chain.push_back(d);
    if (d == "/") break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  QListWidgetItem* currentItem = nullptr;
  for (const std::string& d : chain) {
    const std::string name = d == "/" ? "/" : d.substr(d.rfind('/') + 1);
    auto* item =
        new QListWidgetItem(open, QString(depth * 2, ' ') + QString::fromStdString(name), directoryList_);
    item->setData(kPathRole, QString::fromStdString(d));
    currentItem = item;
    ++depth;
  }
  for (const std::string& name : dirs) {
    auto* item =
        new QListWidgetItem(closed, QString(depth * 2, ' ') + QString::fromStdString(name), directoryList_);
    item->setData(kPathRole, QString::fromStdString(Join(current_, name)));
  }
  // The last item of the chain, the current directory itself. The chain holds at least "/", so
  // there is always one.
  directoryList_->setCurrentItem(currentItem);

  fileList_->clear();
  for (const std::string& name : files) fileList_->addItem(QString::fromStdString(name));

  directoryName_->setEditText(QString::fromStdString(current_));
  // The last matching place wins. The root matches every directory, so home, when listed, is
  // chosen only at or below it; the added "/" keeps "/home/u2" from matching "/home/u".
  int place = 0;
  for (int i = 0; i < drives_->count(); ++i) {
    const std::string p = drives_->itemData(i).toString().toStdString();
    if (current_ == p || current_.rfind(p == "/" ? p : p + "/", 0) == 0) place = i;
  }
  drives_->setCurrentIndex(place);
}

void TOpenDirectoryDlg::ItemOpened(QListWidgetItem* item) {
  if (!item) return;
  ChangeDirectory(item->data(kPathRole).toString().toStdString());
}

std::optional<std::string> TOpenDirectoryDlg::Choose(const std::string& caption, const std::string& start,
                                                     const std::vector<std::string>& history) {
  setWindowTitle(QString::fromStdString(caption));
  if (start.empty() || !ChangeDirectory(start)) {
    // An unusable start falls back to the program's current directory and then to the root.
    if (!fs_ || !ChangeDirectory(fs_->CurrentDirectory())) ChangeDirectory("/");
  }
  SetHistory(history);
  directoryList_->setFocus();
  if (ExecModal(*this) != QDialog::Accepted) return std::nullopt;
  // Returns the field, not current_: TakeTypedPath may have accepted a directory that cannot be
  // listed, and that one stands only in the field.
  return DirectoryName();
}

// From "/usr/lib" the text "../share/" becomes "/usr/lib/../share/" and then "/usr/share". An
// empty field means the current directory.
std::string TOpenDirectoryDlg::TypedPath() const {
  const QString typed = directoryName_->currentText().trimmed();
  if (typed.isEmpty()) return current_;
  const QString absolute = typed.startsWith('/') ? typed : QString::fromStdString(current_) + '/' + typed;
  return WithoutTrailingSlash(QDir::cleanPath(absolute).toStdString());
}

bool TOpenDirectoryDlg::TakeTypedPath() {
  const std::string path = TypedPath();
  // The field is rewritten even though nothing changes, because it may hold "." or a trailing
  // slash and Choose returns its text.
  if (path == current_) {
    directoryName_->setEditText(QString::fromStdString(current_));
    return true;
  }
  FileInfo info;
  const bool isDirectory = fs_ && fs_->Stat(path, info) &&
                           (info.Type == EntryType::Directory || info.Type == EntryType::DirectoryLink);
  if (!isDirectory) {
    if (ui_) ui_->MessageBox(BoxType::Error, "Directory does not exist :\r" + path, Buttons::Ok);
    // The chooser stays open with the wrong name selected, so the next key typed replaces it.
    directoryName_->setFocus();
    directoryName_->lineEdit()->selectAll();
    return false;
  }
  // A directory that exists but cannot be listed is still the choice.
  if (!ChangeDirectory(path)) directoryName_->setEditText(QString::fromStdString(path));
  return true;
}

void TOpenDirectoryDlg::accept() {
  // Stays false unless TakeTypedPath returns true, so the dialog closes only when the field holds
  // the accepted path.
  bool taken = false;
  RunGuarded([&] { taken = TakeTypedPath(); });
  if (taken) QDialog::accept();
}

bool TOpenDirectoryDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == directoryList_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter opens the folder; it must not also reach OK and close the chooser.
      RunGuarded([&] { ItemOpened(directoryList_->currentItem()); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TOpenDirectoryDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Text left over from an earlier cancelled showing is replaced by the current directory.
  directoryName_->setEditText(QString::fromStdString(current_));
}

}  // namespace vantorel
