// Whether an X server answers at a DISPLAY address, found without any X library: the
// desktop interface's X platform ends the process when it cannot connect, so the program
// asks first and can say so plainly.
#pragma once

#include <string>

namespace vantorel {

// True when a connection to the X server that display names ("[host]:number[.screen]",
// "unix:number", a socket path followed by ":number") can be opened: the local socket
// /tmp/.X11-unix/X<number> (abstract or in the file system) for an empty host or
// "unix", TCP port 6000 + number for any other host (given up after a short wait).
// False for an empty or malformed value.
bool XDisplayReachable(const std::string& display);

// True when a Wayland compositor listens at display (WAYLAND_DISPLAY: a socket name in
// runtimeDir, XDG_RUNTIME_DIR, or an absolute path). False for an empty display.
bool WaylandDisplayReachable(const std::string& display, const std::string& runtimeDir);

}  // namespace vantorel
