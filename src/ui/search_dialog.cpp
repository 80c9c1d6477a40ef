/*
 * Shows the search window and serves as the view that the search functions act on. The buttons,
 * the Enter key and SearchNextRow pass state_, position_ and the dialog itself to SearchFromStart
 * or SearchNext, and the SearchView overrides give those functions the text, the strip, the Next
 * button and the grid row. Since position_ belongs to the dialog object and not to one showing of
 * it, the object must be kept alive between searches.
 */
#include "ui/search_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/event_dispatch.h"

namespace vantorel {

namespace {
// Both codes differ from QDialog's Rejected (0) and Accepted (1), so the dialog's result tells
// which button closed it.
constexpr int kSearchResult = 6;
constexpr int kNextResult = 7;
}  // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Bar2"));
  setFixedSize(260, 5);
}

void ProgressStrip::SetPercent(int percent) {
  percent_ = std::clamp(percent, 0, 100);
  // repaint() draws before it returns. update() would wait for the event loop, to which a handler
  // that is running a scan has not yet returned.
  repaint();
}

int ProgressStrip::Fill() const { return ProgressStripFill(percent_, width()); }

void ProgressStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Both rectangles meet at x, so together they cover the whole strip without a gap.
  const int x = Fill();
  painter.fillRect(QRect(0, 0, x, height()), Qt::red);
  painter.fillRect(QRect(x, 0, width() - x, height()), palette().color(QPalette::Button));
}

TSearchDlg::TSearchDlg(AppState& state, std::function<void(int32_t)> setCurrentRow, QWidget* parent)
    : QDialog(parent), state_(state), setCurrentRow_(std::move(setCurrentRow)) {
  setObjectName(QStringLiteral("SearchDlg"));
  setWindowTitle(QStringLiteral("Search"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint);

  auto* label = new QLabel(QStringLiteral("Text to find :"), this);
  label->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setFixedWidth(264);
  // The filter sees key presses before the line edit does; eventFilter relies on this to take
  // Enter.
  Edit1->installEventFilter(this);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Panel);
  bevel->setFrameShadow(QFrame::Sunken);
  auto* bevelLayout = new QHBoxLayout(bevel);
  bevelLayout->setContentsMargins(1, 1, 1, 1);
  Bar2 = new ProgressStrip(bevel);
  bevelLayout->addWidget(Bar2);

  SearchBtn = new QPushButton(QStringLiteral("Search"), this);
  SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
  NextBtn = new QPushButton(QStringLiteral("Next"), this);
  NextBtn->setObjectName(QStringLiteral("NextBtn"));
  QFont bold = NextBtn->font();
  bold.setBold(true);
  NextBtn->setFont(bold);
  NextBtn->setEnabled(false);
  BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  // QDialog presses an auto-default button on Enter, which would run a button's action and close
  // the window. With this off, Enter is left to eventFilter.
  for (QPushButton* b : {SearchBtn, NextBtn, BitBtn1}) b->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SearchBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(Edit1);
  layout->addWidget(bevel, 0, Qt::AlignLeft);
  layout->addLayout(buttons);
  // At least 280 by 107, and more where the layout needs it: a size hint of 300 by 90 gives 300 by
  // 107.
  setFixedSize(QSize(280, 107).expandedTo(sizeHint()));

  connect(SearchBtn, &QPushButton::clicked, this, [this] {
    RunGuarded([&] {
      SearchFromStart(state_, position_, *this);
      // The dialog closes only after the scan returns, so the strip stays on screen meanwhile. An
      // exception from the scan skips this line.
      done(kSearchResult);
    });
  });
  connect(NextBtn, &QPushButton::clicked, this, [this] {
    RunGuarded([&] {
      SearchNext(state_, position_, *this);
      done(kNextResult);
    });
  });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TSearchDlg::Open() { ExecModal(*this); }

void TSearchDlg::SearchNextRow() { SearchNext(state_, position_, *this); }

void TSearchDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit1->setFocus();
  // The same dialog is shown again and again, so the strip may still hold the progress of an
  // earlier scan.
  Bar2->SetPercent(0);
}

bool TSearchDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter searches from the first row and keeps the dialog open.
      RunGuarded([&] { SearchFromStart(state_, position_, *this); });
      // Returning true ends the key press here; neither the line edit nor the dialog gets it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string TSearchDlg::SearchText() { return Edit1->text().toStdString(); }

void TSearchDlg::SetSearchText(const std::string& text) { Edit1->setText(QString::fromStdString(text)); }

void TSearchDlg::DrawProgressStrip(int percent) { Bar2->SetPercent(percent); }

void TSearchDlg::SetNextEnabled(bool enabled) { NextBtn->setEnabled(enabled); }

void TSearchDlg::SetCurrentGridRow(int32_t gridRow) {
  if (setCurrentRow_) setCurrentRow_(gridRow);
}

}  // namespace vantorel
