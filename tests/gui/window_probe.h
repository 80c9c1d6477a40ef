// What the window system says about the program's windows, for the GUI tests that run
// under a real X server with a window manager: whether a window is mapped, the
// manager's stacking order and its active window, read with the X tools (xwininfo,
// xprop). Offscreen there is no window system to ask; the checks of Qt's own view
// (the active modal widget, visibility) still run.
#pragma once

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <QtTest>
#include <vector>

namespace vantorel::test {

// The output of an X tool, empty when it cannot be run.
inline QString XToolOutput(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(5000) || p.exitCode() != 0) return {};
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// True on X with a window manager that keeps the EWMH stacking list.
inline bool UnderWindowManager() {
  if (QGuiApplication::platformName() != "xcb") return false;
  return XToolOutput("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

// Presses a key through the X server, to whatever window has the focus (xdotool, which
// scripts/setup.sh installs); false when the key could not be sent.
inline bool PressKeyThroughServer(const char* xName) {
  return QProcess::execute("xdotool", {"key", QString::fromLatin1(xName)}) == 0;
}

inline std::vector<qulonglong> WindowIds(const QString& text) {
  std::vector<qulonglong> ids;
  static const QRegularExpression hex("0x[0-9a-fA-F]+");
  const qsizetype hash = text.indexOf('#');
  auto it = hex.globalMatch(hash < 0 ? QString() : text.mid(hash));
  while (it.hasNext()) ids.push_back(it.next().captured().toULongLong(nullptr, 16));
  return ids;
}

// The manager's client windows, bottom to top.
inline std::vector<qulonglong> StackingOrder() {
  return WindowIds(XToolOutput("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
}

inline qulonglong ActiveWindow() {
  const auto ids = WindowIds(XToolOutput("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
  return ids.empty() ? 0 : ids.front();
}

inline bool Mapped(const QWidget& w) {
  return XToolOutput("xwininfo", {"-id", QString::number(w.winId())}).contains("Map State: IsViewable");
}

// True when above stands higher than below in the manager's stacking order.
inline bool StackedAbove(const QWidget& above, const QWidget& below) {
  const auto order = StackingOrder();
  auto at = [&](const QWidget& w) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == w.winId()) return static_cast<long>(i);
    return -1L;
  };
  const long a = at(above);
  const long b = at(below);
  return a >= 0 && b >= 0 && a > b;
}

// Waits until the window manager has mapped w, stacked it above under and given it the
// input focus (its active window; nothing to wait for offscreen). Returns false when it never happens.
inline bool WaitUntilUpOnTopAndFocused(const QWidget& w, const QWidget& under) {
  if (!UnderWindowManager()) return w.isVisible();
  for (int i = 0; i < 100; ++i) {
    if (Mapped(w) && StackedAbove(w, under) && ActiveWindow() == w.winId()) return true;
    QTest::qWait(50);
  }
  qWarning() << "window" << w.objectName() << "mapped" << Mapped(w) << "above" << StackedAbove(w, under)
             << "active" << Qt::hex << ActiveWindow() << "own" << w.winId();
  return false;
}

}  // namespace vantorel::test
