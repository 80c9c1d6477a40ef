// TFileTypeDlg, "Choose file type": asked when a file chosen as an archive or list has an
// extension that tells nothing. The last choice stays selected for the next time.
#pragma once

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QRadioButton;

namespace vantorel {

class TFileTypeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFileTypeDlg(QWidget* parent = nullptr);

  // Shows the dialog modally: the SetKind of the selected item with OK, 0 with Cancel.
  uint8_t Choose();

  // The selected item, 1 to 7.
  int SelectedItem() const;
  void SelectItem(int item);
  // The SetKind an item gives: item n is kind n, except the sixth, the list kind 7, and
  // the seventh, any other archive (kind 8).
  static uint8_t KindOfItem(int item);

 private:
  QButtonGroup* group_;
};

}  // namespace vantorel
