/*
 * Shows a modal dialog with seven radio buttons and turns the checked one into a SetKind value.
 * The constructor gives the buttons the ids 1 to 7, and those ids are the item numbers that
 * selecting, reading back and KindOfItem share, so captions, ids and that mapping must change
 * together. Nothing resets the group between two calls of Choose.
 */
#include "ui/file_type_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/file_set.h"
#include "ui/event_dispatch.h"
#include "ui/help_window.h"

namespace vantorel {

TFileTypeDlg::TFileTypeDlg(QWidget* parent) : QDialog(parent), group_(new QButtonGroup(this)) {
  setObjectName("FileTypeDlg");
  setWindowTitle("Choose file type");
  auto* box = new QGroupBox("File types", this);
  auto* items = new QVBoxLayout(box);
  const char* captions[] = {"ZIP",
                            "ARJ",
                            "LHA,LZH,PAK",
                            "ZOO",
                            "ARC",
                            "LST (Plexo/Vantorel list)",
                            "Other archive (tar, tar.gz, .xz, .zst, cpio, ISO, 7z, rar, .deb ...)"};
  for (int i = 0; i < 7; ++i) {
    auto* radio = new QRadioButton(captions[i], box);
    // The loop index is shifted by one: the sixth caption has i = 5 and id 6, which KindOfItem
    // turns into KindList.
    group_->addButton(radio, i + 1);
    items->addWidget(radio);
  }
  // With one button checked from the start, checkedId has an item to return and not -1.
  group_->button(1)->setChecked(true);

  auto* buttons =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this,
          [] { RunGuarded([] { OpenHelpTopic("File_types"); }); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

uint8_t TFileTypeDlg::KindOfItem(int item) {
  if (item == 6) return KindList;
  if (item == 7) return KindArchive;
  if (item >= 1 && item <= 5) return static_cast<uint8_t>(item);
  return KindNone;
}

int TFileTypeDlg::SelectedItem() const { return group_->checkedId(); }

void TFileTypeDlg::SelectItem(int item) {
  // A number without a button leaves the present choice as it is.
  if (auto* button = group_->button(item)) button->setChecked(true);
}

uint8_t TFileTypeDlg::Choose() {
  if (ExecModal(*this) != QDialog::Accepted) return KindNone;
  return KindOfItem(SelectedItem());
}

}  // namespace vantorel
