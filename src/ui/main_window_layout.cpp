// The main window's client area: the speed buttons, the set labels, the grid and the
// status panel, how they follow the window's size, and the tiled background.
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "ui/artwork.h"
#include "ui/event_dispatch.h"
#include "ui/hints.h"
#include "ui/main_window.h"
#include "ui/quick_filter_bar.h"
#include "ui/result_grid.h"
#include "ui/set_drop_target.h"

namespace vantorel {

// Builds the children of area_ and fills buttons_, texts_ and the label, panel and grid pointers.
// FormResize uses these without null checks, so they must all exist before area_ receives its
// first resize event.
void TForm1::CreateControls() {
  area_ = new QWidget(this);
  area_->setObjectName("ClientArea");
  QFont formFont("Arial");
  formFont.setPointSize(8);
  area_->setFont(formFont);
  area_->setAutoFillBackground(true);
  // area_ is a plain QWidget with no overrides of its own, so its resize and paint events reach
  // the window only through eventFilter.
  area_->installEventFilter(this);
  setCentralWidget(area_);

  panel2_ = new QFrame(area_);
  panel2_->setObjectName("Panel2");
  panel2_->setFrameShape(QFrame::NoFrame);
  // Without the automatic fill the gray Window colour set below would not be painted.
  panel2_->setAutoFillBackground(true);
  QPalette gray = panel2_->palette();
  gray.setColor(QPalette::Window, QColor(192, 192, 192));
  panel2_->setPalette(gray);

  struct ButtonDesign {
    const char* Name;
    const char* Caption;
    int Width;
    Glyph Icon;
    void (TForm1::*Handler)();
    const char* Hint;
  };
  const ButtonDesign buttons[] = {
      {"NewDirBut1", "NewDir", 80, Glyph::NewDirectory, &TForm1::NewDirBut1Click,
       "Click here to specify a*New directory to scan"},
      {"NewArcBut1", "NewArc", 80, Glyph::NewArchive, &TForm1::NewArcBut1Click,
       "Click here to specify a*New archive or list to scan"},
      {"DiffBut1", "Diff", 70, Glyph::Diff, &TForm1::DiffBut1Click,
       "Click here to start comparison, once you*have specified the New and the Old set of files"},
      {"OldDirBut1", "OldDir", 80, Glyph::OldDirectory, &TForm1::OldDirBut1Click,
       "Click here to specify an*Old directory to scan"},
      {"OldArcBut1", "OldArc", 80, Glyph::OldArchive, &TForm1::OldArcBut1Click,
       "Click here to specify an*Old archive or list to scan"},
  };
  // The design name serves as object name and as key in buttons_. FormResize and CreateDropTarget
  // look buttons up with operator[], which yields a null pointer for a key that is not there, so a
  // renamed button must be renamed there too.
  for (const ButtonDesign& design : buttons) {
    auto* b = new QToolButton(panel2_);
    b->setObjectName(design.Name);
    b->setText(design.Caption);
    b->setIcon(SpeedButtonGlyph(design.Icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setFixedSize(design.Width, kPanel2Height);
    // A click leaves the keyboard focus where it was, for example on the grid's current row.
    b->setFocusPolicy(Qt::NoFocus);
    SetHint(b, design.Hint);
    // The lambda outlives the local buttons array, so it captures a copy of the member pointer
    // instead of the design reference.
    auto handler = design.Handler;
    connect(b, &QToolButton::clicked, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
    buttons_[design.Name] = b;
  }
  // Changing a copy of the button's own font keeps its family and size and alters only the weight.
  QFont bold = buttons_["DiffBut1"]->font();
  bold.setBold(true);
  buttons_["DiffBut1"]->setFont(bold);
  // Only the two New buttons have a constant place: NewArcBut1 spans 80 to 160. The other three
  // depend on the window width and are placed by FormResize.
  buttons_["NewDirBut1"]->move(0, 0);
  buttons_["NewArcBut1"]->move(80, 0);

  label1_ = new QLabel("New :", area_);
  label1_->setObjectName("Label1");
  label1_->setGeometry(8, 24, 36, 16);
  newLabel_ = new QLabel(kEmptySource, area_);
  newLabel_->setObjectName("NewLabel");
  // Plain text keeps QLabel from reading a path that contains markup characters as rich text.
  newLabel_->setTextFormat(Qt::PlainText);
  newLabel_->setGeometry(46, 24, kStartWidth - 48, 16);
  SetHint(newLabel_, "This is the current New set.*Click on NewDir or NewArc to specify it");
  label2_ = new QLabel("Old :", area_);
  label2_->setObjectName("Label2");
  label2_->setGeometry(8, 40, 36, 16);
  oldLabel_ = new QLabel(kEmptySource, area_);
  oldLabel_->setObjectName("OldLabel");
  oldLabel_->setTextFormat(Qt::PlainText);
  oldLabel_->setGeometry(46, 40, kStartWidth - 48, 16);
  SetHint(oldLabel_, "This is the current Old set.*Click on OldDir or OldArc to specify it");
  texts_[MainText::NewLabel] = newLabel_;
  texts_[MainText::OldLabel] = oldLabel_;

  grid_ = new ResultGrid(area_);
  // FormResize changes only the grid's size, so its position is fixed here: x = 3, y = 56 + 24 =
  // 80, just under the filter bar.
  grid_->move(kGridLeft, kGridTop + kFilterBarHeight);
  // While the grid is hidden, eventFilter paints the tiled background in its place.
  grid_->setVisible(false);
  connect(grid_, &ResultGrid::PopupRequested, this,
          [this](int x, int y, int32_t row, int column, QPoint screen) {
            RunGuarded([&] { OpenPopup(x, y, row, column, screen); });
          });
  // A double click or Enter on a row opens its file view.
  connect(grid_, &QAbstractItemView::activated, this,
          [this](const QModelIndex& index) { RunGuarded([&] { CompareContents(index.row() + 1); }); });
  CreateQuickFilter();

  panel1_ = new QFrame(area_);
  panel1_->setObjectName("Panel1");
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel1_->setAutoFillBackground(true);
  // The layout places the labels inside the panel, so FormResize only has to set the panel's own
  // geometry.
  auto* status = new QHBoxLayout(panel1_);
  status->setContentsMargins(4, 0, 4, 0);
  status->setSpacing(4);
  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(text, panel1_);
    l->setObjectName(name);
    return l;
  };
  status->addWidget(label("LMatchingTitle", "Files matching filter :"));
  // Labels whose text changes are registered in texts_ under their MainText key; the fixed titles
  // are not kept.
  texts_[MainText::LMatching] = label("LMatching", "0");
  status->addWidget(texts_[MainText::LMatching]);
  status->addSpacing(12);
  status->addWidget(label("Label4", "Filter:"));
  texts_[MainText::LFilterActive] = label("LFilterActive", "Inactive");
  status->addWidget(texts_[MainText::LFilterActive]);
  status->addSpacing(12);
  status->addWidget(label("Label5", "CRC: "));
  texts_[MainText::LCRCActive] = label("LCRCActive", "On");
  status->addWidget(texts_[MainText::LCRCActive]);
  // The stretch takes up the spare width and so pushes the wildcard label to the right edge.
  status->addStretch(1);
  texts_[MainText::LWildCard] = label("LWildCard", "*.*");
  texts_[MainText::LWildCard]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  texts_[MainText::LWildCard]->setTextFormat(Qt::PlainText);
  status->addWidget(texts_[MainText::LWildCard]);
}

// Drops on the window choose sets: the New buttons and label belong to the New side, the
// Old ones to the Old side, and elsewhere the upper half is New and the lower half Old.
void TForm1::CreateDropTarget() {
  DropHandlers handlers;
  handlers.Busy = [this] { return Busy(); };
  handlers.Choose = [this](const std::string& path, Side side) { ChooseDroppedSet(path, side); };
  handlers.Refuse = [this](const std::string& reason) { RefuseDrop(reason); };
  handlers.SideOf = [this](QWidget* child) -> std::optional<Side> {
    if (child == buttons_["NewDirBut1"] || child == buttons_["NewArcBut1"] || child == newLabel_ ||
        child == label1_)
      return Side::New;
    if (child == buttons_["OldDirBut1"] || child == buttons_["OldArcBut1"] || child == oldLabel_ ||
        child == label2_)
      return Side::Old;
    return std::nullopt;
  };
  // The target takes references to the window and area_, so area_ must already have been created
  // by CreateControls.
  dropTarget_ = new SetDropTarget(*this, *area_, std::move(handlers));
}

// ---- layout and painting ----

void TForm1::FormResize() {
  // The client area's size is used, not the window's, because the menu bar and frame lie outside
  // it.
  const int w = area_->width();
  const int h = area_->height();
  panel1_->setGeometry(0, h - kPanel1Height, w, kPanel1Height);
  panel2_->setGeometry(0, 0, w, kPanel2Height);
  filterBar_->setGeometry(kGridLeft, kGridTop, w - 4, kFilterBarHeight);
  // Reads the y of panel1_, so that panel must be placed first. With h = 300 it sits at 282 and
  // the grid gets 282 - 56 - 24 = 202 pixels; a very low window gives 0 instead of a negative
  // height.
  grid_->resize(w - 4, std::max(0, panel1_->y() - kGridTop - kFilterBarHeight));
  newLabel_->resize(std::max(0, w - 48), newLabel_->height());
  oldLabel_->resize(std::max(0, w - 48), oldLabel_->height());

  QToolButton* newArc = buttons_["NewArcBut1"];
  QToolButton* diff = buttons_["DiffBut1"];
  QToolButton* oldDir = buttons_["OldDirBut1"];
  QToolButton* oldArc = buttons_["OldArcBut1"];
  // Diff is centred but never overlaps NewArc. At w = 513 it goes to (513 - 70) / 2 = 221; at w =
  // 300 the centre would be 115, so the limit 160 + 2 = 162 applies.
  const int diffLeft = std::max((w - diff->width()) / 2, newArc->x() + newArc->width() + 2);
  diff->move(diffLeft, 0);
  // The Old buttons are right-aligned when there is room: at w = 513 Diff ends at 291, below 513 -
  // 160 = 353, so they go to 353 and 433. At w = 300 Diff ends at 232, past 140, so they follow it
  // at 234 and 314, and OldArc lies outside the visible area.
  if (diff->x() + diff->width() < w - 2 * oldArc->width()) {
    oldDir->move(w - 2 * oldArc->width(), 0);
    oldArc->move(w - oldArc->width(), 0);
  } else {
    oldDir->move(diff->x() + diff->width() + 2, 0);
    oldArc->move(oldDir->x() + oldDir->width(), 0);
  }
}

// Tiles the sprite from kGridTop downwards, leaving the strip with the buttons and labels alone.
// The sprite must be loaded by then, since its width and height are divisors below.
void TForm1::PaintBackground() {
  QPainter p(area_);
  const int w = bkGndSprite_.width();
  const int h = bkGndSprite_.height();
  const int width = frameGeometry().width();
  const int height = frameGeometry().height();
  // The inclusive bound adds the partly visible last tile: a width of 513 with a 64 pixel sprite
  // gives i = 0 to 8, nine columns covering 576 pixels.
  for (int i = 0; i <= width / w; ++i)
    for (int j = 0; j <= (height - kGridTop) / h; ++j) p.drawPixmap(i * w, kGridTop + j * h, bkGndSprite_);
}

// A resize is handled and then passed on. A paint is consumed while the grid is hidden, so area_
// does no painting of its own after the tiles; with the grid shown it goes the normal way.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_) {
    if (event->type() == QEvent::Resize) FormResize();
    if (event->type() == QEvent::Paint && !GridVisible()) {
      PaintBackground();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace vantorel
