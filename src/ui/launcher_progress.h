// The run's progress on the desktop's task bar or launcher, where the desktop offers it:
// the Unity LauncherEntry signal (com.canonical.Unity.LauncherEntry), which KDE Plasma,
// Dock panels and others read, sent on the session bus for the program's desktop entry.
// Without a session bus (or without Qt's D-Bus module at build time) nothing is sent.
#pragma once

#include <optional>

namespace vantorel {

class LauncherProgress {
 public:
  // The desktop entry the launcher shows the program by.
  static constexpr const char* kAppUri = "application://vantorel.desktop";

  // percent of the whole run (0..100), or nullopt while the share is not known (the
  // progress is hidden then).
  void Show(std::optional<int> percent);
  // The run is over: the progress disappears.
  void Clear();

 private:
  void Send(bool visible, double progress);
  std::optional<int> shown_;
  bool visible_ = false;
};

}  // namespace vantorel
