// Preloaded (LD_PRELOAD) into the desktop program by the tests and bench/startup.sh: takes
// the place of Qt's QApplication::exec(), which the desktop start-up calls right after
// showing the main window, and ends the program there with exit code 0. A desktop run
// then ends by itself once its first window is up.
#include <unistd.h>

// QApplication::exec(), by its mangled name, so that this file needs no Qt header.
extern "C" int FirstWindowExit() __asm__("_ZN12QApplication4execEv");

extern "C" int FirstWindowExit() { _exit(0); }
