// The grid's "Open containing folder" and "Open with default application" sub-menus,
// each with an item for the New and one for the Old side of a row. An item is enabled
// only when that side has something on disk to open (see engine/row_locations.h). The
// address is a file:// URL handed to the desktop (QDesktopServices::openUrl), never to
// a shell; a test replaces the opener to see the URL without launching anything.
#pragma once

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "model/app_state.h"

class QAction;
class QMenu;
class QWidget;

namespace vantorel {

class RowOpenMenus : public QObject {
  Q_OBJECT
 public:
  // state gives the program's state and row the row the menus act on (each nullptr when
  // there is none); nameSuffix tells the object names of this pair of menus apart from
  // another pair ("1", "2").
  RowOpenMenus(QWidget* parent, std::function<const AppState*()> state, std::function<const FileEntry*()> row,
               const QString& nameSuffix);

  using Opener = std::function<bool(const QUrl&)>;
  void SetOpener(Opener opener) { opener_ = std::move(opener); }

  QMenu* FolderMenu() const { return folderMenu_; }
  QMenu* FileMenu() const { return fileMenu_; }
  QAction* FolderAction(Side side) const { return side == Side::New ? newFolder_ : oldFolder_; }
  QAction* FileAction(Side side) const { return side == Side::New ? newFile_ : oldFile_; }

  // Enables the items for the current row (also done each time a menu is about to show).
  void Refresh();

 private:
  std::optional<std::string> Target(bool folder, Side side) const;
  void Open(bool folder, Side side);

  std::function<const AppState*()> state_;
  std::function<const FileEntry*()> row_;
  Opener opener_;
  QMenu* folderMenu_;
  QMenu* fileMenu_;
  QAction* newFolder_;
  QAction* oldFolder_;
  QAction* newFile_;
  QAction* oldFile_;
};

}  // namespace vantorel
