/*
 * Paints each picture at run time with QPainter on a new QPixmap and returns it by value, so calls
 * share no state but the two side colours. Small helpers draw a sheet, a folder and an archive
 * into a rectangle the caller gives; the program icon and the button glyphs are put together from
 * them, and the animation picture contains a small program icon in turn. Later strokes cover
 * earlier ones, so the order of drawing matters throughout. A QPixmap needs a running Qt GUI
 * application, so one must exist before a call.
 */
#include "ui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace vantorel {

namespace {

const QColor kNewColour(0xE8, 0xB0, 0x20);  // the New side: amber
const QColor kOldColour(0x3C, 0x78, 0xC8);  // the Old side: blue

// A new QPixmap has undefined content, so without the fill stray pixels would show around the
// shapes.
QPixmap Blank(int w, int h) {
  QPixmap p(w, h);
  p.fill(Qt::transparent);
  return p;
}

// The upper right corner is cut off at 28% of the width, and closeSubpath supplies the left edge.
void DrawSheet(QPainter& p, const QRectF& r, const QColor& colour) {
  QPainterPath path;
  const qreal fold = r.width() * 0.28;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(colour.darker(170), 1.5));
  p.setBrush(colour);
  p.drawPath(path);
  p.setPen(QPen(colour.darker(140), 1.2));
  for (int i = 1; i <= 4; ++i) {
    // The lines lie at 40, 55, 70 and 85% of the height, and one too near the bottom edge is
    // dropped: a sheet 12 high with its top at 1 would have its last at 11.2, past the limit of
    // 11, and shows three.
    const qreal y = r.top() + r.height() * (0.25 + 0.15 * i);
    if (y < r.bottom() - 2) p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
  }
}

// The tab reaches down to 30% of the height and the body starts at 20%, so the body must be drawn
// second to hide the tab's lower edge.
void DrawFolder(QPainter& p, const QRectF& r, const QColor& colour) {
  QPainterPath tab;
  tab.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.45, r.height() * 0.3), 1.5, 1.5);
  p.setPen(QPen(colour.darker(170), 1));
  p.setBrush(colour.darker(115));
  p.drawPath(tab);
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.8), 1.5, 1.5);
}

void DrawArchive(QPainter& p, const QRectF& r, const QColor& colour) {
  p.setPen(QPen(colour.darker(170), 1));
  p.setBrush(colour);
  p.drawRoundedRect(r, 1.5, 1.5);
  p.setPen(QPen(Qt::black, 1));
  const qreal x = r.center().x();
  // For the 12 x 14 glyph at (3, 1) this gives short strokes at y = 2.5, 5, 7.5 and 10, stopping
  // above the bottom edge.
  for (qreal y = r.top() + 1.5; y < r.bottom() - 3; y += 2.5)
    p.drawLine(QPointF(x - 1, y), QPointF(x + 1, y));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x - 2, r.bottom() - 4.5, 4, 3));
}

}  // namespace

QPixmap ProgramIconPicture(int size) {
  QPixmap pix = Blank(size, size);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  // Coordinates below are on a 64 x 64 grid; a size of 40 gives s = 0.625.
  const qreal s = size / 64.0;
  QRadialGradient back(QPointF(22 * s, 18 * s), 60 * s);
  back.setColorAt(0, QColor(0x5A, 0x9E, 0xE8));
  back.setColorAt(1, QColor(0x1C, 0x3C, 0x78));
  p.setPen(QPen(QColor(0x10, 0x20, 0x40), 1.5 * s));
  p.setBrush(back);
  p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 10 * s, 10 * s);
  DrawSheet(p, QRectF(10 * s, 10 * s, 26 * s, 34 * s), QColor(0xFF, 0xF4, 0xC0));
  DrawSheet(p, QRectF(28 * s, 20 * s, 26 * s, 34 * s), QColor(0xD8, 0xEC, 0xFF));
  p.setPen(QPen(QColor(0xE0, 0x30, 0x30), 3.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // DrawSheet leaves its brush set, and drawPath would fill the open arrow head with it.
  p.setBrush(Qt::NoBrush);
  QPainterPath arrows;
  arrows.moveTo(20 * s, 52 * s);
  arrows.lineTo(44 * s, 52 * s);
  arrows.moveTo(38 * s, 47 * s);
  arrows.lineTo(44 * s, 52 * s);
  arrows.lineTo(38 * s, 57 * s);
  p.drawPath(arrows);
  return pix;
}

QPixmap LogoPicture(int width, int height) {
  QPixmap pix = Blank(width, height);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient plate(0, 0, 0, height);
  plate.setColorAt(0, QColor(0xF4, 0xF8, 0xFF));
  plate.setColorAt(1, QColor(0xC8, 0xD8, 0xF0));
  p.setPen(QPen(QColor(0x40, 0x58, 0x88), 1));
  p.setBrush(plate);
  // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it sharp and
  // inside the pixmap.
  p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 6, 6);
  QFont font("DejaVu Serif");
  font.setBold(true);
  font.setItalic(true);
  // Only the height sets the letter size, so the caller must give a width that holds the word.
  font.setPixelSize(static_cast<int>(height * 0.58));
  p.setFont(font);
  const QRect area(0, 0, width, height);
  // The translucent shadow goes first, so that the word covers all but its offset edge.
  p.setPen(QColor(0, 0, 0, 90));
  p.drawText(area.translated(2, 2), Qt::AlignCenter, "Vantorel");
  QLinearGradient ink(0, height * 0.2, 0, height * 0.8);
  ink.setColorAt(0, QColor(0x20, 0x50, 0xB0));
  ink.setColorAt(1, QColor(0xB0, 0x20, 0x30));
  // Text is drawn with the pen, so the gradient has to be passed as the pen's brush.
  p.setPen(QPen(QBrush(ink), 1));
  p.drawText(area, Qt::AlignCenter, "Vantorel");
  return pix;
}

QPixmap AnimationPicture() {
  const int w = 250, h = 180;
  QPixmap pix(w, h);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h * 0.6);
  sky.setColorAt(0, QColor(0x10, 0x18, 0x50));
  sky.setColorAt(1, QColor(0xF0, 0x80, 0x40));
  // This covers the whole pixmap, which is why no initial fill is needed.
  p.fillRect(0, 0, w, h, sky);
  QRadialGradient sun(QPointF(w * 0.68, h * 0.52), 34);
  sun.setColorAt(0, QColor(0xFF, 0xF8, 0xC0));
  // Alpha 0 at the rim lets the glow fade into the sky.
  sun.setColorAt(1, QColor(0xFF, 0x90, 0x30, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(w * 0.68, h * 0.52), 34, 34);
  QPainterPath hills;
  hills.moveTo(0, h * 0.6);
  // The sum of two sines can dip below the horizon, at x = 150 by about 10 pixels; the sea,
  // painted afterwards, hides that part.
  for (int x = 0; x <= w; x += 5)
    hills.lineTo(x, h * 0.6 - 18 * std::sin(x / 31.0) - 9 * std::sin(x / 11.0 + 1));
  hills.lineTo(w, h * 0.6);
  hills.closeSubpath();
  p.setBrush(QColor(0x30, 0x20, 0x48));
  p.drawPath(hills);
  QLinearGradient sea(0, h * 0.6, 0, h);
  sea.setColorAt(0, QColor(0x40, 0x50, 0x90));
  sea.setColorAt(1, QColor(0x08, 0x10, 0x30));
  p.fillRect(QRectF(0, h * 0.6, w, h * 0.4), sea);
  p.setPen(QPen(QColor(0xFF, 0xC0, 0x70, 160), 1));
  for (int i = 0; i < 9; ++i) {
    // The sun's reflection: the streaks go from y = 113.4 to 169.4 while their half width shrinks
    // from 30 to 10.
    const qreal y = h * 0.63 + i * 7;
    const qreal half = 30 - i * 2.5;
    p.drawLine(QPointF(w * 0.68 - half, y), QPointF(w * 0.68 + half, y));
  }
  p.drawPixmap(8, 8, ProgramIconPicture(40));
  return pix;
}

QPixmap BackgroundTile() {
  const int w = 193, h = 49;
  QPixmap pix(w, h);
  pix.fill(QColor(0xBC, 0xC6, 0xD4));
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font("DejaVu Serif");
  font.setBold(true);
  font.setItalic(true);
  font.setPixelSize(26);
  p.setFont(font);
  // The lighter copy, one pixel down and right, stays visible beside the darker word as a raised
  // edge.
  p.setPen(QColor(0xC6, 0xCF, 0xDC));
  p.drawText(QRect(1, 1, w, h), Qt::AlignCenter, "Vantorel");
  p.setPen(QColor(0xB0, 0xBB, 0xCB));
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, "Vantorel");
  return pix;
}

QIcon SpeedButtonGlyph(Glyph glyph) {
  QPixmap pix = Blank(18, 16);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case Glyph::NewDirectory: DrawFolder(p, QRectF(1, 2, 16, 12), kNewColour); break;
    case Glyph::OldDirectory: DrawFolder(p, QRectF(1, 2, 16, 12), kOldColour); break;
    case Glyph::NewArchive: DrawArchive(p, QRectF(3, 1, 12, 14), kNewColour); break;
    case Glyph::OldArchive: DrawArchive(p, QRectF(3, 1, 12, 14), kOldColour); break;
    case Glyph::Diff:
      // The sheets overlap by 2 pixels, with the Old one in front.
      DrawSheet(p, QRectF(1, 1, 9, 12), kNewColour.lighter(130));
      DrawSheet(p, QRectF(8, 3, 9, 12), kOldColour.lighter(150));
      break;
  }
  return QIcon(pix);
}

}  // namespace vantorel
