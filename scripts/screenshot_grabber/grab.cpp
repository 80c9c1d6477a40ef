// vantorel_grab OUT.png: saves the X screen of $DISPLAY as a PNG, cut to the rectangle
// that holds every pixel differing from the screen's background (the colour of its
// top-left corner), with a small margin.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vantorel_grab OUT.png\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QImage image = screen->grabWindow(0).toImage();
  if (image.isNull()) return 1;
  const QRgb background = image.pixel(0, 0);
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (line[x] == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  QImage cut = image;
  if (right >= 0) {
    const int margin = 8;
    const QRect box =
        QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin);
    cut = image.copy(box.intersected(image.rect()));
  }
  return cut.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
