/*
 * Builds the splash, the main window and its dialogs first, and only then wires them to the
 * program state, to each other and to the Qt user interface. The main window owns the dialogs, so
 * forms_ holds plain pointers that are valid only as long as form1_ lives.
 */
#include "ui/desktop_windows.h"

#include "ui/about_box.h"
#include "ui/feature_hooks_install.h"
#include "ui/file_message_dialog.h"
#include "ui/file_type_dialog.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/msg_dialog.h"
#include "ui/open_directory_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_ui.h"
#include "ui/report_progress_dialog.h"
#include "ui/result_grid.h"
#include "ui/status_form.h"

namespace vantorel {

DesktopWindows::DesktopWindows(QtUi& ui, AppState& state, bool showSplash) : ui_(ui), state_(state) {
  splash_ = std::make_unique<TSplash>();
  forms_.Splash = splash_.get();
  // Shown before the other windows are built, so that it is on screen while they are.
  if (showSplash) splash_->ShowNow();

  // The main window first; every dialog is owned by it.
  form1_ = std::make_unique<TForm1>();
  TForm1* main = form1_.get();
  forms_.Form1 = main;
  forms_.FileTypeDlg = new TFileTypeDlg(main);
  // The options, file information, search and file operation dialogs, in the hooks.
  InstallFeatureHooks(main->Hooks(), state, main, [main] { return main->Selection(); });
  forms_.ProgressDlg = new TProgressDlg(main);
  forms_.AboutBox = new TAboutBox(main);
  forms_.StatusForm = new TStatusForm(main);
  forms_.MsgDlg = new TMsgDlg(main);
  forms_.OpenDirectoryDlg = new TOpenDirectoryDlg(main);
  forms_.FileMessageDlg = new TFileMessageDlg(main);
  forms_.PrintProgress = new TPrintProgress(main);
  forms_.HelpWindow = new THelpWindow(main);

  main->SetState(&state);
  // The address of forms_ is kept by others from here on, so this object must stay where it is.
  main->SetForms(&forms_);
  forms_.ProgressDlg->SetState(&state);
  forms_.AboutBox->SetState(&state);
  forms_.PrintProgress->SetState(&state);
  forms_.OpenDirectoryDlg->SetFileSystem(&state.Fs);
  forms_.OpenDirectoryDlg->SetUserInterface(&state.Ui);
  forms_.HelpWindow->SetSource(&state.Fs, DefaultHelpFolders());
  SetProgramHelpWindow(forms_.HelpWindow);
  ui.Attach(&state, &forms_);

  // The settings file changes only what it gives: the rest stays the window's own.
  state.SavedPlacement = main->Placement();
  state.SavedPlacement.Known = false;
  main->RefreshHookedCommands();
}

// The help window and the user interface are detached first, because resetting form1_ deletes the
// dialogs they were given.
DesktopWindows::~DesktopWindows() {
  SetProgramHelpWindow(nullptr);
  ui_.Attach(&state_, nullptr);
  form1_.reset();
  splash_.reset();
}

}  // namespace vantorel
