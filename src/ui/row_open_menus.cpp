/*
 * Creates two sub-menus whose four items open a side of the current grid row, or its folder, on
 * the desktop. The row is asked for through callbacks whenever it is needed, so no row pointer is
 * kept between calls. Showing a menu runs Refresh, which enables an item when Target yields a
 * path. Triggering an item runs Open, which asks Target again and hands the result to the opener
 * as a URL.
 */
#include "ui/row_open_menus.h"

#include <QDesktopServices>
#include <QMenu>

#include "engine/row_locations.h"
#include "ui/event_dispatch.h"

namespace vantorel {

RowOpenMenus::RowOpenMenus(QWidget* parent, std::function<const AppState*()> state,
                           std::function<const FileEntry*()> row, const QString& nameSuffix)
    : QObject(parent),
      state_(std::move(state)),
      row_(std::move(row)),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  folderMenu_ = new QMenu("Open containing f&older", parent);
  folderMenu_->setObjectName("OpenFolderMenu" + nameSuffix);
  fileMenu_ = new QMenu("Open with default a&pplication", parent);
  fileMenu_->setObjectName("OpenFileMenu" + nameSuffix);
  auto item = [this](QMenu* menu, const QString& name, const char* caption, bool folder, Side side) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // folder and side are captured by value because the connection outlives this call.
    connect(action, &QAction::triggered, this,
            [this, folder, side] { RunGuarded([&] { Open(folder, side); }); });
    return action;
  };
  newFolder_ = item(folderMenu_, "OpenNewFolder" + nameSuffix, "&New side", true, Side::New);
  oldFolder_ = item(folderMenu_, "OpenOldFolder" + nameSuffix, "&Old side", true, Side::Old);
  newFile_ = item(fileMenu_, "OpenNewFile" + nameSuffix, "&New side", false, Side::New);
  oldFile_ = item(fileMenu_, "OpenOldFile" + nameSuffix, "&Old side", false, Side::Old);
  for (QMenu* menu : {folderMenu_, fileMenu_})
    connect(menu, &QMenu::aboutToShow, this, [this] { Refresh(); });
}

std::optional<std::string> RowOpenMenus::Target(bool folder, Side side) const {
  const AppState* state = state_();
  // row_ is called only when there is a state; without one the answer is the same as for no row.
  const FileEntry* row = state ? row_() : nullptr;
  if (!row) return std::nullopt;
  return folder ? RowContainingFolder(*state, *row, side) : RowFileOnDisk(*state, *row, side);
}

void RowOpenMenus::Refresh() {
  for (Side side : {Side::New, Side::Old}) {
    FolderAction(side)->setEnabled(Target(true, side).has_value());
    FileAction(side)->setEnabled(Target(false, side).has_value());
  }
}

void RowOpenMenus::Open(bool folder, Side side) {
  const auto target = Target(folder, side);
  // The row can change after the items were enabled, so the target is worked out anew. An empty
  // opener_ must be caught here too, since calling an empty std::function throws.
  if (!target || !opener_) return;
  opener_(QUrl::fromLocalFile(QString::fromStdString(*target)));
}

}  // namespace vantorel
