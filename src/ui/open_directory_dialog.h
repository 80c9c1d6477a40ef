// TOpenDirectoryDlg, the directory chooser: a directory name field that takes a typed
// path and offers the history of recently chosen directories, a directory list to browse
// (the open folders from the root down, then the subfolders of the current one), the
// files of the current directory for orientation only, and a list of places to start
// from. OK takes the typed path when it names an existing directory (a relative one is
// taken from the current directory); otherwise it says that the directory does not exist
// and the chooser stays open. The caller sets the caption ("Open NEW directory", "Open
// OLD directory", "Select TARGET directory").
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace vantorel {

class FileSystem;
class UserInterface;

// The parent of an absolute directory path ("/" for "/" itself); no trailing "/".
std::string ParentDirectory(const std::string& path);
// path without its trailing "/" (the root stays "/").
std::string WithoutTrailingSlash(const std::string& path);

class TOpenDirectoryDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOpenDirectoryDlg(QWidget* parent = nullptr);
  void SetFileSystem(FileSystem* fs);
  // Where the message for a typed path that does not exist is shown.
  void SetUserInterface(UserInterface* ui);

  // Shows the chooser modally, starting in start (the current directory when empty or
  // not readable), with history as DirectoryName's list. The chosen directory with OK.
  std::optional<std::string> Choose(const std::string& caption, const std::string& start,
                                    const std::vector<std::string>& history);

  // Moves the directory list to path and refreshes the lists; false (nothing changes)
  // when path cannot be read.
  bool ChangeDirectory(const std::string& path);
  const std::string& CurrentDirectory() const { return current_; }
  std::string DirectoryName() const;
  void SetHistory(const std::vector<std::string>& history);

  // OK: takes the typed path, or shows "Directory does not exist :" and stays open.
  void accept() override;

  QComboBox* DirectoryNameBox() const { return directoryName_; }
  QListWidget* DirectoryListBox() const { return directoryList_; }
  QListWidget* FileListBox() const { return fileList_; }
  QComboBox* DriveComboBox() const { return drives_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void ItemOpened(QListWidgetItem* item);
  // The typed directory name as an absolute path without "." and ".." parts.
  std::string TypedPath() const;
  // True when the typed path is an existing directory; it is then the field's text.
  bool TakeTypedPath();

  FileSystem* fs_ = nullptr;
  UserInterface* ui_ = nullptr;
  std::string current_ = "/";
  QComboBox* directoryName_;
  QListWidget* directoryList_;
  QListWidget* fileList_;
  QComboBox* drives_;
};

}  // namespace vantorel
