// TFileInfoDlg, "File information": one row of the result grid in full, the file name,
// its status spelled out and, side by side, the New and the Old file's size, date, time,
// CRC-32 and attributes, every value that differs in bold. It only displays.
#pragma once

#include <QDialog>
#include <QPoint>

#include "engine/file_info.h"
#include "model/app_state.h"

class QLabel;
class QPushButton;

namespace vantorel {

class TFileInfoDlg : public QDialog {
  Q_OBJECT
 public:
  TFileInfoDlg(AppState& state, QWidget* parent = nullptr);

  // Fills the dialog for DisplayIndex entry index and shows it modally with its top-left
  // corner at the screen point topLeft.
  void Show(int32_t index, QPoint topLeft);
  // Fills every field (no showing).
  void Fill(const FileInfoTexts& info);

  struct SideLabels {
    QLabel *Size, *Date, *Time, *Crc, *Attr;
  };
  QLabel *LName, *LStatus;
  SideLabels New{}, Old{};
  QPushButton *BitBtn1, *BitBtn2;

 private:
  AppState& state_;
};

}  // namespace vantorel
