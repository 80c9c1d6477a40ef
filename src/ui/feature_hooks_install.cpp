/*
 * Creates the feature dialogs once and fills the hook table with lambdas that open them and pass
 * their results on to the main window. The lambdas hold plain pointers to the dialogs, the window
 * and the state, so the hooks must not be called after one of these is gone. The file operation
 * setup and the trash are shared pointers, kept alive by the hook that captures them. Steps that
 * touch the grid are skipped when the main window is not a TForm1.
 */
#include "ui/feature_hooks_install.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <memory>

#include "engine/clipboard_text.h"
#include "engine/file_operations.h"
#include "engine/options_apply.h"
#include "reports/colour_sets.h"
#include "ui/file_info_dialog.h"
#include "ui/file_op_dialogs.h"
#include "ui/hints.h"
#include "ui/main_window.h"
#include "ui/open_directory_dialog.h"
#include "ui/options_dialog.h"
#include "ui/print_report.h"
#include "ui/result_grid.h"
#include "ui/search_dialog.h"

namespace vantorel {

namespace {

// The options dialog's aftermath on the main window: filter again when a mask changed,
// then the colours in force, the grid's outside colour and a repaint.
void AfterOptions(AppState& state, TForm1* form, const TOptionsDlg& dialog, uint16_t compareBefore,
                  uint16_t showBefore) {
  const ApplyOutcome& outcome = dialog.LastOutcome();
  if (outcome.HintsChanged) PrepareHints(state.Options.ShowHelpBubbles);
  if (form && outcome.LayoutGrid && form->GridVisible()) form->LayoutGrid();
  // Runs even without a form, because filtering works on the state alone; the colours and the
  // repaint come after it, so the grid is drawn from the new result.
  RefilterAfterOptions(state, compareBefore, showBefore);
  if (!form) return;
  form->BuildCellColours();
  form->SetGridBackground(StatusPair(state.Options, state.Options.ColorSet, 0).Back);
  form->RepaintGrid();
}

}  // namespace

void InstallFeatureHooks(FeatureHooks& hooks, AppState& state, QWidget* mainWindow,
                         std::function<GridSelection()> selection) {
  TForm1* form = qobject_cast<TForm1*>(mainWindow);
  AppState* s = &state;

  auto* options = new TOptionsDlg(state, mainWindow);
  auto* fileInfo = new TFileInfoDlg(state, mainWindow);
  auto* search = new TSearchDlg(
      state,
      [form](int32_t row) {
        if (form) form->SetCurrentRow(row);
      },
      mainWindow);
  auto chooseDirectory = [s, mainWindow](const std::string& caption,
                                         const std::string& start) -> std::optional<std::string> {
    // The chooser is looked up at each call, so one added to the main window after installation is
    // found too. Without it, or without a main window, Qt's own directory dialog is used.
    if (auto* chooser = mainWindow ? mainWindow->findChild<TOpenDirectoryDlg*>() : nullptr)
      return chooser->Choose(caption, start, s->DirHistory);
    const QString dir = QFileDialog::getExistingDirectory(mainWindow, QString::fromStdString(caption),
                                                          QString::fromStdString(start));
    // Qt returns an empty string when the user cancels; callers get nullopt and can keep the
    // directory they had.
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdString();
  };
  auto* fileOp = new TFileOpDlg(state, chooseDirectory, mainWindow);
  auto* fileOp2 = new TFileOp2Dlg(state, mainWindow);
  auto setup = std::make_shared<FileOpSetup>();  // the action and options last between runs
  std::shared_ptr<Trash> trash = CreateDesktopTrash(TrashPlacesFromEnvironment());
  PrepareHints(state.Options.ShowHelpBubbles);
  InstallPrinterOutput();

  hooks.OpenOptions = [s, form, options](int page) {
    // Both masks are read before the dialog runs, since it may change them, and AfterOptions needs
    // the old values to compare with.
    const uint16_t compare = s->Comparison->CompareMask, show = s->Comparison->ShowMask;
    options->SelectPage(page);
    options->Execute();
    AfterOptions(*s, form, *options, compare, show);
  };
  hooks.ShowFileInfo = [form, fileInfo](int32_t row) {
    QPoint at(16, 0);
    if (form) {
      // The pop-up cell is in grid coordinates, so it is mapped to the screen, 16 pixels right of
      // the cell's X. Without a form the dialog opens at (16, 0).
      const PopupCellInfo cell = form->PopupCell();
      at = form->Grid()->mapToGlobal(QPoint(cell.X + 16, cell.Y));
    }
    // Grid rows start at 1 and display entries at 0: row 1 shows entry 0. Row 0 gives -1, which
    // Show ignores.
    fileInfo->Show(row - 1, at);
  };
  hooks.Search = [search] { search->Open(); };
  hooks.SearchNext = [search] { search->SearchNextRow(); };
  hooks.CopySelection = [s, selection] {
    const GridSelection cells = selection();
    CopySelection(*s, cells.Top, cells.Bottom, [](const std::string& text) {
      QClipboard* clipboard = QGuiApplication::clipboard();
      if (!clipboard) return false;
      clipboard->setText(QString::fromStdString(text));
      return true;
    });
  };
  hooks.FileOperations = [s, form, selection, fileOp, fileOp2, setup, trash] {
    const GridSelection cells = selection();
    // A new adapter for each run, around the two dialogs that are reused.
    FileOpWindowsQt windows(*fileOp, *fileOp2);
    const int32_t changed =
        RunFileOperations(*s, windows, *setup, trash.get(), cells.Left, cells.Right, cells.Top, cells.Bottom);
    if (form && changed > 0) form->MarkResultOutOfDate(changed);
  };
  hooks.PrintDiffReport = [s] { PrintDiffReport(*s); };
}

}  // namespace vantorel
