#include "ui/event_dispatch.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "model/user_interface.h"

namespace vantorel {

namespace {
int dispatchDepth = 0;
ModalHandler modalHandler;
}  // namespace

EventDispatchScope::EventDispatchScope() { ++dispatchDepth; }
EventDispatchScope::~EventDispatchScope() { --dispatchDepth; }

bool InsideEventDispatch() { return dispatchDepth > 0; }

void SetModalHandler(ModalHandler handler) { modalHandler = std::move(handler); }
bool HasModalHandler() { return static_cast<bool>(modalHandler); }

int ExecModal(QDialog& dlg) {
  if (modalHandler) {
    QPointer<QDialog> guard(&dlg);
    // A copy: the handler may replace itself while it runs.
    ModalHandler handler = modalHandler;
    QTimer::singleShot(0, &dlg, [guard, handler] {
      if (guard && guard->isVisible()) handler(*guard);
    });
  }
  EventDispatchScope scope;
  return dlg.exec();
}

void EndProcessNow(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // _Exit: the windows and Qt's own objects are still alive on the stack of the event
  // loop; running static destructors under them could crash after the work is done.
  std::_Exit(code);
}

void RunGuarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    EndProcessNow(exit.Code);
  } catch (const std::exception& e) {
    // A failure nobody handled leaves the state half changed: say so and end rather
    // than go on with it.
    QMessageBox box(QMessageBox::Critical, "Error", QString::fromUtf8(e.what()), QMessageBox::Ok);
    ExecModal(box);
    EndProcessNow(1);
  }
}

}  // namespace vantorel
