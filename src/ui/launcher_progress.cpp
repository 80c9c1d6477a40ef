/*
 * Sends the progress of a run to the desktop launcher over D-Bus, remembering the last state so
 * that Show and Clear send a signal only when something changes; Send is empty in a build without
 * VANTOREL_WITH_DBUS.
 */
#include "ui/launcher_progress.h"

#ifdef VANTOREL_WITH_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace vantorel {

void LauncherProgress::Show(std::optional<int> percent) {
  if (!percent) {
    Clear();
    return;
  }
  // A repeated percent sends nothing, but the first one after Clear does, even when it is equal.
  if (visible_ && shown_ == percent) return;
  shown_ = percent;
  visible_ = true;
  // The signal carries a fraction: 45 percent goes out as 0.45.
  Send(true, *percent / 100.0);
}

void LauncherProgress::Clear() {
  if (!visible_) return;
  visible_ = false;
  shown_.reset();
  Send(false, 0.0);
}

void LauncherProgress::Send([[maybe_unused]] bool visible, [[maybe_unused]] double progress) {
#ifdef VANTOREL_WITH_DBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal("/com/canonical/unity/launcherentry/vantorel",
                                                   "com.canonical.Unity.LauncherEntry", "Update");
  QVariantMap properties;
  properties.insert("progress", progress);
  properties.insert("progress-visible", visible);
  signal << QString::fromLatin1(kAppUri) << properties;
  bus.send(signal);
#endif
}

}  // namespace vantorel
