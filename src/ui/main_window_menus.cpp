// The main window's menus and the grid's pop-up menu, the hooks they call, and the
// commands of the Help menu.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QUrl>

#include "ui/about_box.h"
#include "ui/event_dispatch.h"
#include "ui/file_view_launch.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/main_window_busy.h"
#include "ui/result_grid.h"
#include "ui/row_open_menus.h"

namespace vantorel {

namespace {

// False for a folder as well as for a path whose Stat fails.
bool IsFile(FileSystem& fs, const std::string& path) {
  FileInfo info;
  return fs.Stat(path, info) && info.Type == EntryType::File;
}

}  // namespace

std::string HomePageFileFor(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  const size_t dot = programPath.rfind('.');
  // The dot counts as an extension only inside the last path component and not as its first
  // character. "/opt/app/vantorel.exe" gives "/opt/app/vantorel.htm", while "/opt/v1.1/vantorel"
  // and "/opt/app/.vantorel" just get ".htm" appended.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
    return programPath.substr(0, dot) + ".htm";
  return programPath + ".htm";
}

// Creates an action owned by the window and registers it for Action(). A null handler leaves the
// signal unconnected, so the caller must connect it.
QAction* TForm1::AddAction(QMenu* menu, const std::string& name, const char* caption,
                           void (TForm1::*handler)(), const QKeySequence& shortcut) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromStdString(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // The handler runs under RunGuarded but without a BusyScope; a handler that needs one has to
  // open it itself, unlike the hooked items, which get it from CallHook.
  if (handler)
    connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
  if (menu) menu->addAction(action);
  // Names must be unique across all menus: a second action with the same name would replace the
  // first in this map, though both would stay in their menus.
  actions_[name] = action;
  return action;
}

void TForm1::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  AddAction(file, "OpenNewDir1", "Open &New directory...", &TForm1::NewDirBut1Click, QKeySequence("Ctrl+O"));
  AddAction(file, "OpenNewArc1", "Open New &archive or list...", &TForm1::NewArcBut1Click);
  AddAction(file, "OpenOldDir1", "Open &Old directory...", &TForm1::OldDirBut1Click,
            QKeySequence("Ctrl+Shift+O"));
  AddAction(file, "OpenOldArc1", "Open Old a&rchive or list...", &TForm1::OldArcBut1Click);
  file->addSeparator();
  AddAction(file, "PrintDifferences1", "&Print Diff report", &TForm1::PrintDifferences1Click);
  AddAction(file, "SaveDifffile1", "&Save Diff report...", &TForm1::SaveDifffile1Click,
            QKeySequence("Ctrl+S"));
  file->addSeparator();
  AddAction(file, "SaveNewList1", "Save New set as &list...", &TForm1::SaveNewList1Click);
  AddAction(file, "SaveNewBatch1", "Save New set as &batch file...", &TForm1::SaveNewBatch1Click);
  AddAction(file, "SaveOldList1", "Sa&ve Old set as list...", &TForm1::SaveOldList1Click);
  AddAction(file, "SaveOldBatch1", "Save Old set as batc&h file...", &TForm1::SaveOldBatch1Click);
  file->addSeparator();
  // close() returns bool and so does not fit the handler type. Going through it sends the window a
  // close event, as the title bar's close button does.
  QAction* quit = AddAction(file, "Quit1", "&Quit", nullptr, QKeySequence("Ctrl+Q"));
  connect(quit, &QAction::triggered, this, [this] { close(); });

  QMenu* action = menuBar()->addMenu("&Action");
  AddAction(action, "Compare2", "&Compare (do diff)", &TForm1::DiffBut1Click, QKeySequence(Qt::Key_F5));
  AddAction(action, "Generatelist1", "&Generate list...", &TForm1::Generatelist1Click);
  action->addSeparator();
  AddAction(action, "ResetForDiff", "&Reset Diff", &TForm1::ResetForDiffClick);

  editMenu_ = menuBar()->addMenu("&Edit");
  editMenu_->setObjectName("Edit1");
  // For items that run through CallHook. The callback is captured by value because it must outlive
  // CreateMenus, and the callbacks test their hook when triggered, so hooks may be installed after
  // the menus are built.
  auto hooked = [this](QMenu* menu, const std::string& name, const char* caption, std::function<void()> call,
                       const QKeySequence& shortcut = {}) {
    QAction* a = AddAction(menu, name, caption, nullptr, shortcut);
    connect(a, &QAction::triggered, this, [this, call] { CallHook(call); });
    return a;
  };
  hooked(
      editMenu_, "Copy1", "C&opy",
      [this] {
        if (hooks_.CopySelection) hooks_.CopySelection();
      },
      QKeySequence("Ctrl+C"));
  hooked(
      editMenu_, "Search1", "&Search...",
      [this] {
        if (hooks_.Search) hooks_.Search();
      },
      QKeySequence("Ctrl+F"));
  hooked(
      editMenu_, "Searchnext1", "Search &next",
      [this] {
        if (hooks_.SearchNext) hooks_.SearchNext();
      },
      QKeySequence(Qt::Key_F3));
  editMenu_->addSeparator();
  hooked(
      editMenu_, "GetInformation1", "Get &information...", [this] { GetInformation1Click(); },
      QKeySequence("Alt+I"));
  hooked(editMenu_, "FileOperations1", "&File operations...", [this] {
    if (hooks_.FileOperations) hooks_.FileOperations();
  });
  // Not built with hooked: CallHook would raise busy_ first, and CompareContents returns at once
  // when Busy(), so the command would do nothing.
  QAction* compare =
      AddAction(editMenu_, "CompareContents1", "Compare con&tents", nullptr, QKeySequence("Ctrl+D"));
  connect(compare, &QAction::triggered, this,
          [this] { RunGuarded([&] { CompareContents(grid_->CurrentRow()); }); });
  // Reads state_ at the time of the call, so a state set after the menus were built is still seen.
  auto stateOf = [this]() -> const AppState* { return state_; };
  // These submenus act on the grid's current row, while the pop-up's pair below acts on the row
  // stored in popupCell_.
  editOpen_ = new RowOpenMenus(
      this, stateOf, [this] { return GridEntry(grid_->CurrentRow()); }, "2");
  editMenu_->addMenu(editOpen_->FolderMenu());
  editMenu_->addMenu(editOpen_->FileMenu());

  QMenu* options = menuBar()->addMenu("&Options");
  const char* pages[] = {"&Scanning...", "&User...",  "&Layout...", "&Printing...",
                         "&Display...",  "&Batch...", "&Filters..."};
  const char* pageNames[] = {"Scanning1", "User1", "Layout1", "Printing1", "Display1", "Batch1", "Filters1"};
  // The loop index picks the caption and the object name and is passed to OpenOptions as the page
  // number. Both arrays must therefore keep the same order and length as the hook's pages; index
  // 6, Filters, is the one that gets a shortcut.
  for (int page = 0; page < 7; ++page) {
    hooked(
        options, pageNames[page], pages[page],
        [this, page] {
          if (hooks_.OpenOptions) hooks_.OpenOptions(page);
        },
        page == 6 ? QKeySequence("Alt+T") : QKeySequence());
  }

  QMenu* help = menuBar()->addMenu("&Help");
  AddAction(help, "Index1", "&Index", &TForm1::Index1Click, QKeySequence(Qt::Key_F1));
  QAction* quick = AddAction(help, "QuickStart1", "&Quick start", nullptr);
  connect(quick, &QAction::triggered, this, [this] {
    RunGuarded([&] {
      if (state_) state_->Ui.ShowHelpTopic("Quick_start");
    });
  });
  QAction* legend = AddAction(help, "Legend1", "&Legend...", nullptr);
  connect(legend, &QAction::triggered, this, [this] {
    RunGuarded([&] {
      if (state_) state_->Ui.ShowHelpTopic("Legend");
    });
  });
  AddAction(help, "Status1", "&Status...", &TForm1::Status1Click, QKeySequence("Alt+S"));
  help->addSeparator();
  AddAction(help, "WebPage1", "Vantorel Web Page", &TForm1::WebPage1Click);
  help->addSeparator();
  AddAction(help, "About1", "&About", &TForm1::About1Click);

  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu1");
  hooked(popupMenu_, "Informations1", "&Informations...", [this] { Informations1Click(); });
  hooked(popupMenu_, "Search2", "&Search...", [this] {
    if (hooks_.Search) hooks_.Search();
  });
  popupMenu_->addSeparator();
  hooked(popupMenu_, "CopyToClipboard1", "&Copy to Clipboard", [this] {
    if (hooks_.CopySelection) hooks_.CopySelection();
  });
  popupMenu_->addSeparator();
  hooked(popupMenu_, "FileOperations2", "&File operations...", [this] {
    if (hooks_.FileOperations) hooks_.FileOperations();
  });
  popupMenu_->addSeparator();
  // The row is looked up when the entry is needed, so popupCell_ must be set before the menu is
  // used.
  popupOpen_ = new RowOpenMenus(
      this, stateOf, [this] { return GridEntry(popupCell_.Row); }, "1");
  popupMenu_->addMenu(popupOpen_->FolderMenu());
  popupMenu_->addMenu(popupOpen_->FileMenu());
}

// Grid rows count from 1 and model rows from 0, so grid row 1 is Entry(0). Without a state, a
// DisplayIndex or a visible grid, and for row 0 or a row past the last, the result is nullptr.
const FileEntry* TForm1::GridEntry(int32_t row) const {
  if (!state_ || !state_->DisplayIndex || !GridVisible()) return nullptr;
  if (row < 1 || row > grid_->Model().Rows()) return nullptr;
  return &grid_->Model().Entry(row - 1);
}

void TForm1::CallHook(const std::function<void()>& hook) {
  RunGuarded([&] {
    // The scope lies inside the guarded call, so if the hook throws, its destructor lowers busy_
    // and refreshes the command states during unwinding. busy_ is a counter, so a hook may open
    // further scopes.
    BusyScope busy(*this);
    hook();
  });
}

void TForm1::CompareContents(int32_t row) {
  // Not while a run, a report or a file operation is changing the rows.
  if (!state_ || !state_->DisplayIndex || !grid_->isVisible() || Busy() || !CommandEnabled(Command::EditMenu))
    return;
  // Needed because the row may come straight from CurrentRow() and need not be a data row. The
  // activated signal passes index.row() + 1, which the line below turns back into a model row.
  if (row < 1 || row > grid_->Model().Rows()) return;
  CompareRowContents(*state_, grid_->Model().Entry(row - 1), this);
}

// Uses find, not operator[], so an unknown name returns nullptr and adds no entry.
QAction* TForm1::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QToolButton* TForm1::SpeedButton(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}
// ---- information ----

void TForm1::Informations1Click() {
  // Shows the row held in popupCell_, which need not be the grid's current row.
  if (hooks_.ShowFileInfo) hooks_.ShowFileInfo(popupCell_.Row);
}

void TForm1::GetInformation1Click() {
  if (!hooks_.ShowFileInfo) return;
  const GridSelection s = Selection();
  // Stored before the hook runs, so that a hook reading PopupCell() sees this selection and not
  // the last right click.
  popupCell_ = {0, 0, s.Top, s.Left};
  hooks_.ShowFileInfo(s.Top);
}

void TForm1::Index1Click() {
  if (state_) state_->Ui.ShowHelpTopic("");
}

void TForm1::Status1Click() {
  if (state_) state_->Ui.ShowStatusDialog();
}

void TForm1::About1Click() {
  // The forms are set separately from the state, so the command does nothing until SetForms has
  // been called.
  if (forms_ && forms_->AboutBox) ExecModal(*forms_->AboutBox);
}

void TForm1::WebPage1Click() { OpenHomePage(kHomePageAddress); }

// Opens address in the system's browser, but only if the local page is found beside the program or
// in a help folder. That page serves just as a condition; it is not opened itself.
void TForm1::OpenHomePage(const std::string& address) {
  if (!state_) return;
  if (address.empty()) {
    // No web address to open: the help that is installed with the program stands in.
    state_->Ui.ShowHelpTopic("");
    return;
  }
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  const std::string htm = HomePageFileFor(program);
  bool found = IsFile(state_->Fs, htm);
  if (!found) {
    // The page also ships with the help topics.
    const std::string name = htm.substr(htm.rfind('/') + 1);
    // Only the file name is searched for here: "/opt/app/vantorel.htm" is tried as "vantorel.htm"
    // in each folder. If the path has no slash, npos + 1 wraps to 0 and the whole string is the
    // name.
    for (const std::string& folder : DefaultHelpFolders())
      if (IsFile(state_->Fs, folder + "/" + name)) found = true;
  }
  if (!found) {
    // The message names the path beside the program, not the help folders that were also tried,
    // and the browser is not started.
    state_->Ui.MessageBox(BoxType::Error,
                          "The following necessary file couldn't be found :\r" + htm + "\r\r" +
                              "Please re-install Vantorel from the original complete\r" +
                              "archive, VANTOREL.ZIP, which can be found at:\r\r" + address + "\r",
                          Buttons::Ok);
    return;
  }
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

}  // namespace vantorel
