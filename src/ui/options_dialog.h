// TOptionsDlg, the options dialog: seven pages (Scanning, User, Layout, Printing, Display,
// Batch, Filters) of every option, with OK (apply for this run), Save (apply and write the
// settings file) and Cancel. Created once and shown again at each use; the filter view,
// the "Any difference" box and the enabled state of the difference boxes last for the run.
// Every control carries its form name as its object name.
#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "engine/options_apply.h"
#include "model/app_state.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vantorel {

class TOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  TOptionsDlg(AppState& state, QWidget* parent = nullptr);

  // The page names, in page order.
  static const std::array<const char*, 7>& PageNames();

  // Selects the tab of page (0 Scanning .. 6 Filters); the dialog shows that page.
  void SelectPage(int page);
  int CurrentPage() const;

  // Shows the dialog modally (through the program's modal runner); the controls are
  // reloaded first. Returns the dialog's result.
  int Execute();

  // What the last OK or Save asked of the main window.
  const ApplyOutcome& LastOutcome() const { return outcome_; }

  // Controls of the dialog that tests and the main window reach directly.
  QPushButton* OkButton() const { return OKBtn; }
  QPushButton* CancelButton() const { return CancelBtn; }
  QPushButton* SaveButton() const { return SaveBtn; }
  QPushButton* SwitchButton() const { return SwitchBtn; }

 protected:
  void reject() override;

 private:
  struct Spin {
    QWidget* Frame = nullptr;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
  };

  void BuildScanningPage(QWidget* page);
  void BuildUserPage(QWidget* page);
  void BuildLayoutPage(QWidget* page);
  void BuildPrintingPage(QWidget* page);
  void BuildDisplayPage(QWidget* page);
  void BuildBatchPage(QWidget* page);
  void BuildFiltersPage(QWidget* page);
  Spin MakeSpin(const char* name, QWidget* parent);

  // Showing and applying.
  void LoadControls();
  void ReadControls(OptionsForm& form);
  void ApplyControls();
  void OkClick();
  void SaveClick();
  void HelpClick();
  void PageChanged();

  // Filters page.
  FilterBoxes FilterBoxStates() const;
  void SetFilterBoxStates(const FilterBoxes& boxes);
  void InvertFilterBoxStates();
  void DifferentClick();
  void SwitchClick();
  void UpdateFilterTexts();

  // Samples.
  void RebuildLayoutSample();
  void RebuildBatchSample();
  void RefreshPrinterSample();
  void RefreshDisplaySample();

  // Printing page.
  int ChosenStyleSet() const;
  uint8_t SelectedStyle() const;
  void StyleSetClick();
  void PrinterStatusClick();
  void StyleBoxClick(QCheckBox* box, uint8_t style);
  void StyleResetClick();
  void PrinterSetupClick();
  void ShowPrinterOrientation();

  // Display page.
  int ChosenColourSet() const;
  void ColourSetClick();
  void ChooseColourClick(bool foreground);
  void ColourResetClick();
  void SpinClick(QComboBox* size, bool up, bool printer);

  AppState& state_;
  bool loading_ = false;
  ApplyOutcome outcome_;
  std::array<uint32_t, 8> workFore_{}, workBack_{};
  std::array<uint8_t, 8> workStyles_{};

 public:
  // Controls, by their form names.
  QStackedWidget* Notebook;
  QTabBar* TabSet;
  QWidget* ButtonPanel;
  QPushButton *OKBtn, *CancelBtn, *SaveBtn, *BitBtn2, *SwitchBtn;

  QLineEdit *WildInclude, *WildExclude;
  QCheckBox *CheckSubDir, *CheckCRC, *CheckIgnorePath, *CheckPause, *CheckSys, *CheckHid, *CheckAlsoArc,
      *CheckHidDirs, *CheckSkipAll, *CheckErrExclude, *CheckVol, *CheckMoved;
  QSpinBox* SpinStrip = nullptr;
  QPlainTextEdit* ExcludePaths = nullptr;  // the paths left out, one pattern a line
  QCheckBox* CheckExcludeVCS = nullptr;
  QCheckBox* CheckIgnoreCase = nullptr;

  QCheckBox *OptCloseProgress, *OptShowStatus, *OptStartCmdLine, *OptShowHelpBubbles, *OptSaveWindowPos,
      *OptSaveHistory, *cbConfirmOverwrite, *cbQuitSave, *OptFilterClear, *optFilterSave, *OptFilterPrint;
  QLineEdit* ExternalCompare = nullptr;  // the outside compare program of the file view

  QCheckBox *cbDblColumn, *cbDatimStatus, *cbShortStatus, *cbSizeStatus, *cbIncSize, *cbIncCRC, *cbIncDate,
      *cbAppendStatus;
  std::array<QLabel*, 6> LS{};  // LS10 .. LS15

  QLabel *LPrinterName, *LOrientation;
  QPushButton* Button1;
  QComboBox *CBPFontName, *CBPFontSize;
  Spin SBPFontSize;
  QRadioButton *rbPNone, *rbPStandard, *rbPCustom;
  QListWidget* lbPStyles;
  QCheckBox *cbBold, *cbItalic, *cbUnderline, *cbStrikeout;
  QPushButton* lbPReset;
  QLabel* LPFontSample;

  QGroupBox* CountryGroup1;
  std::array<QRadioButton*, 3> CountryButtons{};
  QComboBox *CFontName, *CFontSize;
  Spin SpinButton1;
  QRadioButton *cbWindows, *cbDOS, *cbCustom;
  QListWidget* lbStyles;
  QPushButton *bnForeColor, *bnBackColor, *bnResetColor;
  QLabel* LFontSample;

  QLineEdit *LOutput, *OBatchBefore, *OBatchAfter;
  QCheckBox *OBatchDrive, *OBatchExt, *OBatchPath;
  QRadioButton *OBatchFull, *OBatchRelative;
  QLabel* OBatchSample;

  QGroupBox* GroupBox6;
  QCheckBox *OIdentical, *ODifferent, *OCRCDifferent, *OInserted, *ODeleted, *ONewer, *OOlder, *OBigger,
      *OSmaller;
  QCheckBox *iCRC, *iDate, *iSize;
  QLabel* LNoFilters;
};

}  // namespace vantorel
