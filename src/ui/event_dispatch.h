// How the windows enter Qt's event dispatch: modal dialogs, message pumping and the
// program's event loop. The program counts how deep it is inside dispatch, because the
// way it ends depends on it: outside any dispatch (during start-up) the end is an
// exception that the program entry catches; inside, no exception may cross Qt's frames,
// so the process ends where it stands. Tests install a handler that answers each modal
// dialog as soon as it is up, so that no test ever waits for a user.
#pragma once

#include <functional>

class QDialog;

namespace vantorel {

// Marks the time spent inside Qt's event dispatch.
class EventDispatchScope {
 public:
  EventDispatchScope();
  ~EventDispatchScope();
  EventDispatchScope(const EventDispatchScope&) = delete;
  EventDispatchScope& operator=(const EventDispatchScope&) = delete;
};

// True while some frame of the program runs inside Qt's event dispatch.
bool InsideEventDispatch();

// Called with every dialog run through ExecModal once it is shown; the handler presses
// its buttons (or calls done()). Empty: the user answers.
using ModalHandler = std::function<void(QDialog&)>;
void SetModalHandler(ModalHandler handler);
bool HasModalHandler();

// Runs dlg modally (exec) inside an EventDispatchScope and returns its result.
int ExecModal(QDialog& dlg);

// Runs the body of an event handler or slot so that nothing thrown leaves it: the end
// of the program (ProgramExit) ends the process at once with its code; any other
// exception is shown in an error box and ends the process with code 1.
void RunGuarded(const std::function<void()>& body);

// Flushes every output stream and ends the process with code, without unwinding.
[[noreturn]] void EndProcessNow(int code);

}  // namespace vantorel
