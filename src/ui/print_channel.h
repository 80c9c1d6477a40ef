// The text channel to the printer: pieces of text are drawn one after the other at the
// current position in the current font, a piece that does not fit in the rest of the line
// goes on at the start of the next one, CR returns to the left margin, LF starts a new
// line whose height is that of the tallest text drawn on the line it ends, and a new page
// starts when the next line would not fit. The font (name, size, style) may change
// between pieces and affects only what is written after the change.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <cstdint>

class QPagedPaintDevice;

namespace vantorel {

class PrintChannel {
 public:
  explicit PrintChannel(QPagedPaintDevice* device) : device_(device) {}
  ~PrintChannel();
  PrintChannel(const PrintChannel&) = delete;
  PrintChannel& operator=(const PrintChannel&) = delete;

  // Starts the print job. False when the device cannot be painted on.
  bool Open();
  bool IsOpen() const { return open_; }

  void SetFont(const QString& family, int pointSize);
  // StyleBits of settings.h: bold, italic, underline, strikeout.
  void SetStyle(uint8_t styles);

  // Writes text; "\r" and "\n" in it move the position as described above.
  void Write(const QString& text);

  // Ends the print job (whatever was written is printed). False when the device reports
  // a failure.
  bool Close();

  int PagesStarted() const { return pages_; }

 private:
  void DrawPiece(const QString& piece);
  void LineFeed();
  void NewPage();
  void ApplyFont();

  QPagedPaintDevice* device_;
  QPainter painter_;
  QFont font_{QStringLiteral("Courier"), 10};
  bool open_ = false;
  qreal x_ = 0;
  qreal y_ = 0;
  qreal lineHeight_ = 0;  // the tallest text drawn on the current line
  int pages_ = 0;
};

}  // namespace vantorel
