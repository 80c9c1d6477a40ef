// The windows of the desktop program, each created once at start-up in a fixed order
// (the main window first) and kept until the process ends.
#pragma once

namespace vantorel {

class TSplash;
class TForm1;
class TFileTypeDlg;
class TProgressDlg;
class TAboutBox;
class TStatusForm;
class TMsgDlg;
class TOpenDirectoryDlg;
class TFileMessageDlg;
class TPrintProgress;
class THelpWindow;

struct DesktopForms {
  TSplash* Splash = nullptr;
  TForm1* Form1 = nullptr;
  TFileTypeDlg* FileTypeDlg = nullptr;
  TProgressDlg* ProgressDlg = nullptr;
  TAboutBox* AboutBox = nullptr;
  TStatusForm* StatusForm = nullptr;
  TMsgDlg* MsgDlg = nullptr;
  TOpenDirectoryDlg* OpenDirectoryDlg = nullptr;
  TFileMessageDlg* FileMessageDlg = nullptr;
  TPrintProgress* PrintProgress = nullptr;
  THelpWindow* HelpWindow = nullptr;
};

}  // namespace vantorel
