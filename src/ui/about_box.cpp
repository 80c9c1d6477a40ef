/*
 * Builds the About dialog with its hidden animation, and the splash window. A double-click on the
 * program icon makes StartAnimation cover the panel with a drawing surface, slide a picture in and
 * start a timer, whose ticks redraw the waving picture and the scrolling text. Frames are painted
 * into bDest_ and then handed to the label bDestView_. The flag running_ ties this together: while
 * it is set, a request to close the dialog stops the animation instead.
 */
#include "ui/about_box.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "model/app_state.h"
#include "ui/artwork.h"
#include "ui/event_dispatch.h"

namespace vantorel {

namespace {

constexpr const char* kVersionText = "Version 1.1";
// The leading blanks matter to ToggleVersion, which tells the two texts apart by whether the first
// character is a V.
constexpr const char* kReleaseDate = "  08/28/97";
constexpr int kStripHeight = 2;

// The widget must already have its final size, since half of its width and height is taken off the
// centre point. The available geometry leaves out taskbars and similar areas.
void CentreOnScreen(QWidget* w) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

// QLabel has no double-click signal of its own, so the event is turned into one here.
void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

// Timer1Timer has the last index, 65, written into its wrap-around tests, so a change in the
// number of lines must be made there too. After the last line the text goes on at index 1, so
// entry 0 appears only at the start of a run.
const std::array<const char*, 66>& AboutScrollLines() {
  static const std::array<const char*, 66> lines = {
      "",
      "Vantorel",
      "",
      "Compares",
      "two sets",
      "of files",
      "",
      "",
      "Directory",
      "trees,",
      "ZIP archives",
      "and lists",
      "",
      "",
      "Identical",
      "CRC differs",
      "Inserted",
      "Deleted",
      "Newer",
      "Older",
      "Bigger",
      "Smaller",
      "",
      "",
      "Diff reports",
      "on disk",
      "and paper",
      "",
      "Lists and",
      "batch files",
      "",
      "Copy, move",
      "and delete",
      "",
      "",
      "Written in C++",
      "with Qt",
      "",
      "",
      "Thanks to",
      "everybody",
      "who sent",
      "ideas and",
      "bug reports",
      "",
      "",
      "Tip:",
      "right click",
      "a row",
      "",
      "Another tip:",
      "F3 finds",
      "the next",
      "name",
      "",
      "",
      "Still here ?",
      "",
      "Try Alt+I",
      "on OK...",
      "",
      "",
      "Vantorel v1.1",
      "",
      "Press OK",
      "",
  };
  return lines;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), timer1_(new QTimer(this)) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  // The children sit at fixed pixel positions without a layout, so the dialog must not be resized.
  setFixedSize(278, 225);

  auto* outer = new QFrame(this);
  outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  outer->setGeometry(11, 8, 256, 186);
  pnAbout_ = new QFrame(outer);
  static_cast<QFrame*>(pnAbout_)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pnAbout_->setObjectName("PnAbout");
  pnAbout_->setGeometry(1, 1, 254, 184);

  programIcon_ = new DoubleClickLabel(pnAbout_);
  programIcon_->setObjectName("ProgramIcon");
  programIcon_->setPixmap(ProgramIconPicture(64));
  programIcon_->setGeometry(12, 10, 64, 64);
  image2_ = new DoubleClickLabel(pnAbout_);
  image2_->setObjectName("Image2");
  image2_->setPixmap(LogoPicture(150, 50));
  image2_->setGeometry(90, 17, 150, 50);

  auto centredBold = [this](const char* name, const char* text, int y) {
    auto* label = new DoubleClickLabel(text, pnAbout_);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(4, y, 246, 20);
    return label;
  };
  version_ = centredBold("Version", kVersionText, 92);
  centredBold("Label3", "Archive / directory tree comparison", 120);
  centredBold("Label4", "by the Vantorel team", 146);

  // A child of the dialog and not of the panel, so hiding and showing the panel's children for the
  // animation leaves it alone.
  goodTry_ = new QLabel("Good !  try something else, now !", this);
  goodTry_->setObjectName("GoodTry");
  QPalette red = goodTry_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  goodTry_->setPalette(red);
  goodTry_->setGeometry(8, 198, 180, 20);
  goodTry_->setVisible(false);

  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("OKButton");
  QFont bold = okButton_->font();
  bold.setBold(true);
  okButton_->setFont(bold);
  okButton_->setDefault(true);
  okButton_->setGeometry(190, 197, 75, 25);
  okButton_->installEventFilter(this);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  bSrc_ = AnimationPicture();
  bDestView_ = new QLabel(pnAbout_);
  bDestView_->setObjectName("bDest");
  bDestView_->setGeometry(0, 0, pnAbout_->width(), pnAbout_->height());
  bDestView_->setVisible(false);

  // One full wave takes 64 entries: entry 16 is 1, entry 48 is -1 and entry 64 is back at about 0.
  // The table must reach past 63, because wavePhase_ can be 64 when a frame starts.
  for (int i = 0; i < 128; ++i) sine_[i] = std::sin(i * std::numbers::pi / 32.0);
  timer1_->setInterval(30);
  connect(timer1_, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(); }); });
  connect(version_, &DoubleClickLabel::DoubleClicked, this, [this] { ToggleVersion(); });
  connect(image2_, &DoubleClickLabel::DoubleClicked, this, [this] { ToggleVersion(); });
  connect(programIcon_, &DoubleClickLabel::DoubleClicked, this,
          [this] { RunGuarded([this] { StartAnimation(); }); });
}

std::string TAboutBox::VersionText() const { return version_->text().toStdString(); }
// isHidden looks at the label's own setting, whereas isVisible would also be false whenever the
// dialog itself is not on screen.
bool TAboutBox::GoodTryVisible() const { return !goodTry_->isHidden(); }

void TAboutBox::ToggleVersion() {
  version_->setText(version_->text().startsWith('V') ? kReleaseDate : kVersionText);
}

void TAboutBox::StartAnimation() {
  if (running_) return;
  // Set before the slide-in and the wait, so that a close handled during them can clear it and end
  // those loops.
  running_ = true;
  // The panel as it looks now becomes the drawing surface, so nothing seems to change
  // until the picture slides in.
  const QPixmap look = pnAbout_->grab();
  for (QWidget* child : pnAbout_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != bDestView_) child->setVisible(false);
  bDest_ = QPixmap(pnAbout_->size());
  // The copy below skips the two left columns and two top rows of the grabbed panel, which leaves
  // a strip at the right and bottom that needs a background colour.
  bDest_.fill(palette().color(QPalette::Window));
  {
    QPainter p(&bDest_);
    p.drawPixmap(0, 0, look, 2, 2, look.width() - 2, look.height() - 2);
  }
  bDestView_->setPixmap(bDest_);
  bDestView_->setVisible(true);
  bDestView_->raise();

  const int w = bSrc_.width(), h = bSrc_.height();
  // Step i puts the lowest i + 1 rows of the picture at the top of the panel, so the picture seems
  // to slide down from above. The first step shows just its last row, the final one its full
  // height.
  for (int i = 0; i < h && running_; ++i) {
    {
      QPainter p(&bDest_);
      p.drawPixmap(0, 0, bSrc_, 0, h - (i + 1), w - 1, i + 1);
    }
    bDestView_->setPixmap(bDest_);
    bDestView_->repaint();
  }
  {
    // The slide copies one column less than the picture's width; this full draw adds it.
    QPainter p(&bDest_);
    p.drawPixmap(0, 0, bSrc_);
  }
  bDestView_->setPixmap(bDest_);
  bDestView_->repaint();

  // Diagnostic mode holds the finished picture for up to two seconds before the text starts.
  // Events are handled meanwhile, so closing the dialog clears running_ and ends the wait early.
  if (state_ && state_->DiagnosticMode) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 2000 && running_) {
      EventDispatchScope scope;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(10);
    }
  }
  if (!running_) return;  // closed during the slide-in or the wait

  scrollFont_ = QFont("Times New Roman");
  scrollFont_.setPointSize(20);
  scrollFont_.setBold(true);
  // 20 + 26 gives 46 pixels per line. A surface 184 pixels high then takes 184 / 46 + 2 = 6 lines,
  // the extra two covering lines that are partly scrolled out at the top and bottom.
  lineHeight_ = scrollFont_.pointSize() + 26;
  linesPerFrame_ = bDest_.height() / lineHeight_ + 2;
  textStart_ = 0;
  scrollOffset_ = lineHeight_;
  wavePhase_ = 0;
  timer1_->start();
}

void TAboutBox::Timer1Timer() {
  if (!running_) return;
  --scrollOffset_;
  // The step to the next line is seamless: at offset 1 the second line is drawn at top 2, and on
  // the next tick it is the first line at offset 46, drawn at top 1.
  if (scrollOffset_ <= 0) {
    scrollOffset_ = lineHeight_;
    ++textStart_;
    if (textStart_ > 65) textStart_ = 1;
  }
  ++wavePhase_;
  if (wavePhase_ > 64) wavePhase_ = 0;

  QPainter p(&bDest_);
  // The strips shift sideways, so the area they uncover must be cleared of the previous frame.
  p.fillRect(bDest_.rect(), Qt::black);
  int k = wavePhase_;
  double t = 0;
  int y = 0;
  // Each strip is moved by the sine value times t, and t grows by 0.06 per strip. The top strip
  // therefore stays at -2, while over 92 strips the swing grows to about 5 pixels at the bottom.
  // Starting at wavePhase_ makes the wave travel from tick to tick.
  for (int strip = 0; strip < bDest_.height() / kStripHeight; ++strip) {
    const int x = static_cast<int>(std::lround(t * sine_[k] - 2));
    p.drawPixmap(x, y, bSrc_, 0, y, bSrc_.width(), kStripHeight);
    y += kStripHeight;
    ++k;
    if (k >= 64) k = 0;
    t += 0.06;
  }

  p.setFont(scrollFont_);
  const int ascent = QFontMetrics(scrollFont_).ascent();
  const auto& lines = AboutScrollLines();
  int line = textStart_;
  for (int j = 1; j <= linesPerFrame_; ++j) {
    // The first line starts at or above the top edge: from 1 at offset 46 up to -44 at offset 1.
    // drawText expects the baseline, hence the added ascent.
    const int top = scrollOffset_ + lineHeight_ * (j - 2) + 1;
    const QString text = QString::fromUtf8(lines[static_cast<size_t>(line)]);
    // The black copy, four pixels right and down, goes first so that the white text lies over its
    // own shadow.
    p.setPen(Qt::black);
    p.drawText(6, top + 4 + ascent, text);
    p.setPen(Qt::white);
    p.drawText(2, top + ascent, text);
    ++line;
    if (line > 65) line = 1;
  }
  // Painting must be finished before the label takes the pixmap.
  p.end();
  bDestView_->setPixmap(bDest_);
}

// Brings the panel back without closing the dialog. Clearing running_ also makes StartAnimation
// return without starting the timer if it is still in its wait.
void TAboutBox::StopAnimation() {
  timer1_->stop();
  running_ = false;
  goodTry_->setVisible(false);
  for (QWidget* child : pnAbout_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child != bDestView_) child->setVisible(true);
  bDestView_->setVisible(false);
  repaint();
}

// accept and reject both end up here, so the OK button and Escape follow the same rule.
void TAboutBox::done(int result) {
  if (running_) {
    // The first close only stops the animation.
    StopAnimation();
    return;
  }
  goodTry_->setVisible(false);
  QDialog::done(result);
}

// Closing the window itself also takes two attempts while the animation runs; ignoring the event
// keeps the dialog open.
void TAboutBox::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    StopAnimation();
    return;
  }
  QDialog::closeEvent(event);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == okButton_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      reject();
      // The key is swallowed because QDialog would otherwise reject again on the same Escape, and
      // the second call would close a dialog whose animation the first had just stopped.
      return true;
    }
    // Alt must be the sole modifier. Any other key pressed on the button hides the message again.
    goodTry_->setVisible(key->key() == Qt::Key_I && key->modifiers() == Qt::AltModifier);
  }
  return QDialog::eventFilter(watched, event);
}

TSplash::TSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("Splash");
  setWindowTitle("Splash");
  setFixedSize(230, 130);
  auto* outer = new QFrame(this);
  outer->setFrameStyle(QFrame::Panel | QFrame::Raised);
  outer->setLineWidth(3);
  auto* inner = new QFrame(outer);
  inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* image1 = new QLabel(inner);
  image1->setObjectName("Image1");
  image1->setPixmap(LogoPicture(153, 49));
  image1->setAlignment(Qt::AlignCenter);
  auto* label1 = new QLabel("Visual directory comparison", inner);
  label1->setObjectName("Label1");
  label1->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(kVersionText, inner);
  version->setObjectName("LVersion");
  version->setAlignment(Qt::AlignCenter);
  auto* innerLayout = new QVBoxLayout(inner);
  innerLayout->setContentsMargins(4, 4, 4, 4);
  innerLayout->addWidget(image1);
  innerLayout->addWidget(label1);
  innerLayout->addWidget(version);
  auto* outerLayout = new QVBoxLayout(outer);
  outerLayout->setContentsMargins(6, 6, 6, 6);
  outerLayout->addWidget(inner);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(outer);
}

// Puts the splash on screen before returning, for a caller that has not yet reached its event
// loop. Pending window events are handled here, but user input is left in the queue.
void TSplash::ShowNow() {
  CentreOnScreen(this);
  show();
  raise();
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vantorel
