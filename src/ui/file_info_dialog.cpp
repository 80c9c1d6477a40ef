/*
 * Builds a fixed-size dialog that shows one result row as two columns of values, and fills it from
 * texts prepared by DescribeFileInfo. Show checks the index, has Fill set the labels, moves the
 * window and then runs it modally. The labels live on between calls, so Fill sets text, bold and
 * enabled state anew for both sides, and nothing of the previous row remains. No value is read
 * back from the dialog.
 */
#include "ui/file_info_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

// Right alignment lines up the digits of the New and Old values. The parent owns the label; the
// object name lets it be found from outside.
QLabel* ValueLabel(const char* name, const char* start, QWidget* parent) {
  auto* label = new QLabel(QString::fromLatin1(start), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setTextFormat(Qt::PlainText);
  return label;
}

void SetSide(const TFileInfoDlg::SideLabels& labels, const FileInfoSide& side) {
  labels.Size->setText(QString::fromStdString(side.Size));
  labels.Date->setText(QString::fromStdString(side.Date));
  labels.Time->setText(QString::fromStdString(side.Time));
  labels.Crc->setText(QString::fromStdString(side.Crc));
  labels.Attr->setText(QString::fromStdString(side.Attr));
  // A disabled label is drawn greyed, so a side with Enabled false stays readable but stands back.
  for (QLabel* l : {labels.Size, labels.Date, labels.Time, labels.Crc, labels.Attr})
    l->setEnabled(side.Enabled);
}

// Works on a copy of the label's font, so family and size stay. It is called with false as well as
// true, to take back the bold of an earlier row.
void SetBold(QLabel* label, bool bold) {
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
}

}  // namespace

TFileInfoDlg::TFileInfoDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName(QStringLiteral("FileInfoDlg"));
  setWindowTitle(QStringLiteral("File information"));
  // CustomizeWindowHint turns off the default title bar controls and WindowTitleHint brings back
  // the title alone, so closing is left to the Close button and Escape.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("Arial"), font().pointSize()));

  LName = new QLabel(QStringLiteral("<none>"), this);
  LName->setObjectName(QStringLiteral("LName"));
  // Plain text, because Qt would otherwise guess the format and could read a file name that looks
  // like markup as rich text.
  LName->setTextFormat(Qt::PlainText);
  QPalette blue = LName->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  LName->setPalette(blue);
  QFont bold = LName->font();
  bold.setBold(true);
  LName->setFont(bold);
  LStatus = new QLabel(QStringLiteral("<none>"), this);
  LStatus->setObjectName(QStringLiteral("LStatus"));
  LStatus->setFont(bold);
  LStatus->setTextFormat(Qt::PlainText);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("File :"), this), 0, 0);
  top->addWidget(LName, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("Status :"), this), 1, 0);
  top->addWidget(LStatus, 1, 1);
  top->setColumnStretch(1, 1);

  auto* infoPanel = new QFrame(this);
  infoPanel->setObjectName(QStringLiteral("InfoPanel"));
  infoPanel->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(infoPanel);
  auto* panel1 = new QLabel(QStringLiteral("New"), infoPanel);
  auto* panel2 = new QLabel(QStringLiteral("Old"), infoPanel);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel2->setObjectName(QStringLiteral("Panel2"));
  for (QLabel* heading : {panel1, panel2}) {
    heading->setAlignment(Qt::AlignCenter);
    heading->setFrameShape(QFrame::Panel);
    heading->setFrameShadow(QFrame::Raised);
  }
  grid->addWidget(panel1, 0, 1);
  grid->addWidget(panel2, 0, 2);
  // The starting texts are as wide as typical values. They count in the size hint taken at the end
  // of the constructor, after which the dialog no longer grows.
  New = {ValueLabel("LNSize", "0", infoPanel), ValueLabel("LNDate", "00/00/0000", infoPanel),
         ValueLabel("LNTime", "00:00:00", infoPanel), ValueLabel("LNCrc", "00000000", infoPanel),
         ValueLabel("LNAttr", "- - - -", infoPanel)};
  Old = {ValueLabel("LOSize", "0", infoPanel), ValueLabel("LODate", "00/00/0000", infoPanel),
         ValueLabel("LOTime", "00:00:00", infoPanel), ValueLabel("LOCrc", "00000000", infoPanel),
         ValueLabel("LOAttr", "- - - -", infoPanel)};
  // The three arrays run in parallel and must keep the same order. Row 0 holds the headings, so
  // entry i goes to row 1 + i: for i = 3 the CRC caption and both CRC labels land in row 4.
  const char* captions[5] = {"Size :", "Date :", "Time :", "32-bit CRC :", "Attribute :"};
  QLabel* newLabels[5] = {New.Size, New.Date, New.Time, New.Crc, New.Attr};
  QLabel* oldLabels[5] = {Old.Size, Old.Date, Old.Time, Old.Crc, Old.Attr};
  for (int i = 0; i < 5; ++i) {
    grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), infoPanel), 1 + i, 0);
    grid->addWidget(newLabels[i], 1 + i, 1);
    grid->addWidget(oldLabels[i], 1 + i, 2);
  }

  BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(QStringLiteral("&Help"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn1->setDefault(true);  // Enter anywhere closes; Escape too (the dialog's own key)
  // A push button in a dialog is auto-default unless told otherwise: with the focus on Help, Enter
  // would open the help instead of closing.
  BitBtn2->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(infoPanel, 1);
  layout->addLayout(buttons);
  // At least 276 by 242, larger where the font needs it: a hint of 300 by 200 gives 300 by 242. It
  // must come after the layout is filled, or the hint would miss the widgets.
  setFixedSize(QSize(276, 242).expandedTo(sizeHint()));

  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this,
          [this] { RunGuarded([&] { state_.Ui.ShowHelpTopic("File_information"); }); });
}

void TFileInfoDlg::Fill(const FileInfoTexts& info) {
  LName->setText(QString::fromStdString(info.Name));
  SetSide(New, info.New);
  SetSide(Old, info.Old);
  // One flag serves both sides, so a pair of values is bold together or not at all.
  SetBold(New.Crc, info.BoldCrc);
  SetBold(Old.Crc, info.BoldCrc);
  SetBold(New.Date, info.BoldDate);
  SetBold(Old.Date, info.BoldDate);
  SetBold(New.Time, info.BoldTime);
  SetBold(Old.Time, info.BoldTime);
  SetBold(New.Size, info.BoldSize);
  SetBold(Old.Size, info.BoldSize);
  SetBold(New.Attr, info.BoldAttr);
  SetBold(Old.Attr, info.BoldAttr);
  LStatus->setText(QString::fromStdString(info.Status));
}

void TFileInfoDlg::Show(int32_t index, QPoint topLeft) {
  // An index outside the list, such as -1 from the heading row, shows nothing.
  if (index < 0 || index >= state_.DisplayIndex->Count()) return;
  // Filled and moved before ExecModal, which returns only when the dialog is closed.
  Fill(DescribeFileInfo(state_, *state_.DisplayIndex->ItemAt(index)));
  move(topLeft);
  ExecModal(*this);
}

}  // namespace vantorel
