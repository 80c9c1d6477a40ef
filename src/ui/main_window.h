// TForm1, the main window: the bar of speed buttons that choose the two sets and start
// the comparison, the labels of the New and Old set, the result grid, the status panel,
// the main menu and the grid's pop-up menu. The window holds no comparison logic: its
// handlers call the core (set selection, comparison run, list and report writers) and
// the feature hooks of the dialogs (options, file information, search, clipboard, file
// operations, printing). While a run, a report or a file operation is in progress, the
// commands that would change the sets or the rows are disabled.
//
// The window is written in five units: main_window.cpp (construction, command states,
// texts, grid, placement, closing), main_window_layout.cpp (the client area's controls,
// sizes and background), main_window_menus.cpp (the menus, their hooks and the Help
// commands), main_window_sets.cpp (choosing, comparing and saving the sets) and
// main_window_rows.cpp (sorting the grid's rows and the quick-filter bar).
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "model/app_state.h"
#include "model/row_arrangement.h"
#include "ui/desktop_forms.h"
#include "ui/feature_hooks.h"

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace vantorel {

class QuickFilterBar;
class ResultGrid;
class RowOpenMenus;
class SetDropTarget;

// The last right click on a data row: grid-relative position, grid row and column. The
// Edit menu's "Get information..." sets it to the selection's top-left cell at (0, 0).
struct PopupCellInfo {
  int X = 0;
  int Y = 0;
  int32_t Row = 0;
  int Column = 0;
};

// The home page of the product, chosen when the build is configured (VANTOREL_HOMEPAGE);
// empty when the project has none, and then the Web page command shows the help index.
#ifndef VANTOREL_HOMEPAGE
#define VANTOREL_HOMEPAGE ""
#endif
inline constexpr const char* kHomePageAddress = VANTOREL_HOMEPAGE;

// The file the Web page command looks for beside the program: the program's path with
// its extension (if any) replaced by ".htm".
std::string HomePageFileFor(const std::string& programPath);

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  void SetState(AppState* state);
  void SetForms(DesktopForms* forms) { forms_ = forms; }
  FeatureHooks& Hooks() { return hooks_; }
  // Enables or disables the commands whose feature hooks are (not) installed.
  void RefreshHookedCommands() { UpdateCommandStates(); }

  // What the core writes and switches.
  void SetMainText(MainText which, const std::string& text, TextColour colour);
  std::string MainTextOf(MainText which) const;
  QColor MainTextColour(MainText which) const;
  void SetCommandEnabled(Command command, bool enabled);
  bool CommandEnabled(Command command) const;  // as the user sees it
  void SetRunActive(bool active);
  void SetReportActive(bool active);
  bool Busy() const;

  // The result grid.
  ResultGrid* Grid() const { return grid_; }
  void HideGrid();
  void ShowGrid(int32_t rows);
  bool GridVisible() const;
  void FocusGrid();
  void BuildCellColours();
  void LayoutGrid();
  // The colour outside the cells (the options dialog sets it to the Identical background).
  void SetGridBackground(uint32_t colour);
  void RepaintGrid();
  GridSelection Selection() const;
  // Search: the grid's current row becomes row (the column stays).
  void SetCurrentRow(int32_t row);
  PopupCellInfo PopupCell() const { return popupCell_; }
  // The sort and the quick filter of the shown rows (main_window_rows.cpp).
  QuickFilterBar* FilterBar() const { return filterBar_; }
  void SortShownRows(const SortOrder& order);
  void FilterShownRows(const std::string& text);
  QMenu* PopupMenu() const { return popupMenu_; }

  // After a file operation that changed files on disk: the rows stay as they were, the
  // status bar says the result is out of date, Diff compares again and saving first
  // offers to.
  void MarkResultOutOfDate(int32_t changedFiles);
  bool ResultOutOfDate() const { return changedSinceRun_ > 0; }
  std::string OutOfDateText() const;

  void SetCaptionSuffix(const std::string& suffix);
  WindowPlacement Placement() const;
  // Moves and sizes the window as placement says (nothing when it is not Known).
  void ApplyPlacement(const WindowPlacement& placement);
  // Shows the window for the first time, in the state placement asks for.
  void ShowFirstTime(const WindowPlacement& placement);

  // The menu item or speed button of a form name ("Compare2", "SaveDifffile1", "NewDirBut1", ...).
  QAction* Action(const std::string& name) const;
  QToolButton* SpeedButton(const std::string& name) const;
  QMenu* EditMenu() const { return editMenu_; }
  // "Open containing folder" and "Open with default application": of the pop-up menu (for
  // the right-clicked row) and of the Edit menu (for the current row).
  RowOpenMenus* PopupOpenMenus() const { return popupOpen_; }
  RowOpenMenus* EditOpenMenus() const { return editOpen_; }

  // Handlers.
  void NewDirBut1Click();
  void OldDirBut1Click();
  void NewArcBut1Click();
  void OldArcBut1Click();
  void DiffBut1Click();
  void Generatelist1Click();
  void ResetForDiffClick();
  // A folder, archive or list file dropped on the window: chosen for side as the NewDir /
  // NewArc (OldDir / OldArc) dialogs would choose it.
  void ChooseDroppedSet(const std::string& path, Side side);
  // A drop that cannot be taken: says why.
  void RefuseDrop(const std::string& reason);
  SetDropTarget* DropTarget() const { return dropTarget_; }
  void SaveDifffile1Click();
  void SaveNewList1Click();
  void SaveOldList1Click();
  void SaveNewBatch1Click();
  void SaveOldBatch1Click();
  void PrintDifferences1Click();
  void Informations1Click();
  void GetInformation1Click();
  void Index1Click();
  void Status1Click();
  void WebPage1Click();
  // The Web page command for this address; an empty address opens the help index.
  void OpenHomePage(const std::string& address);
  void About1Click();
  // Opens the file view of grid row row (1..), or the outside compare program.
  void CompareContents(int32_t row);
  // The close query: false keeps the window open.
  bool FormCloseQuery();
  // The normal end after the close query (Terminate).
  void FormClose();
  // The speed buttons follow the window width.
  void FormResize();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The sizes of the fixed parts of the window.
  static constexpr int kGridTop = 56;
  static constexpr int kFilterBarHeight = 24;  // the quick-filter bar, between labels and grid
  static constexpr int kGridLeft = 3;
  static constexpr int kPanel2Height = 25;
  static constexpr int kPanel1Height = 18;
  static constexpr int kStartWidth = 513;
  static constexpr int kStartHeight = 324;

  class BusyScope;
  void CreateMenus();
  void CreateFileDialogs();
  void CreateControls();
  void CreateDropTarget();
  void CreateQuickFilter();
  // Whether the shown rows can be sorted or filtered now (not during a run).
  bool CanRearrange() const;
  // Shows the rows again after rearrange (which returns their number) sorted or
  // filtered them; the current row stays on its file when it is still shown.
  void ShowRearranged(const std::function<int32_t()>& rearrange);
  void UpdateCommandStates();
  void PaintBackground();
  QAction* AddAction(QMenu* menu, const std::string& name, const char* caption, void (TForm1::*handler)(),
                     const QKeySequence& shortcut = {});
  void ChooseDirectoryFor(Side side);
  void ChooseArchiveFor(Side side);
  // The end of a choice in the dialogs (and of a drop): remembered and chosen.
  void TakeChosenDirectory(const std::string& path, Side side);
  void TakeChosenFile(const std::string& path, Side side);
  std::optional<std::string> RunSaveDialog(const char* title, int filterIndex);
  void SaveSet(const char* title, int filterIndex, int mode);
  // Before a save of an out-of-date result: offers to compare again. False when the
  // save should not go on (nothing left to save).
  bool OfferCompareAgain(Command save);
  void ClearOutOfDate();
  void CallHook(const std::function<void()>& hook);
  void OpenPopup(int x, int y, int32_t row, int column, QPoint screen);
  QLabel* StatusLabel(MainText which) const;
  // The row that grid row row (1..) shows, or nullptr when the grid shows none there.
  const FileEntry* GridEntry(int32_t row) const;

  AppState* state_ = nullptr;
  DesktopForms* forms_ = nullptr;
  FeatureHooks hooks_;
  std::string baseCaption_ = "Vantorel v1.1";

  QWidget* area_ = nullptr;  // the client area
  QFrame* panel2_ = nullptr;
  std::map<std::string, QToolButton*> buttons_;
  QLabel* label1_ = nullptr;
  QLabel* newLabel_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* oldLabel_ = nullptr;
  ResultGrid* grid_ = nullptr;
  QuickFilterBar* filterBar_ = nullptr;
  QFrame* panel1_ = nullptr;
  std::map<MainText, QLabel*> texts_;
  QPixmap bkGndSprite_;

  std::map<std::string, QAction*> actions_;
  QMenu* editMenu_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  RowOpenMenus* popupOpen_ = nullptr;
  RowOpenMenus* editOpen_ = nullptr;
  SetDropTarget* dropTarget_ = nullptr;
  QFileDialog* openDialog1_ = nullptr;
  QFileDialog* saveDialog1_ = nullptr;

  std::map<Command, bool> enabled_;
  int busy_ = 0;
  bool runActive_ = false;
  bool reportActive_ = false;
  PopupCellInfo popupCell_;
  int32_t changedSinceRun_ = 0;
};

}  // namespace vantorel
