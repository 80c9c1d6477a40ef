// Shows a progress dialog through the states of a long task: up while the task works,
// hidden, and up again modally with the final text until the user closes it.
//
// Under a window manager, unmapping a window and mapping it again straight away can lose
// the second map: the manager is still withdrawing the window when the new map request
// arrives, and the dialog's modal loop then runs on a window nobody can see, with every
// other window blocked. So the same window is never hidden and shown again in one go:
// the dialog is application modal from its first showing (its window is mapped as a
// modal one), a hide takes effect when the event loop next runs or before another window
// is shown, and the final modal showing of a dialog that is still up runs its modal loop
// on the window already on screen.
#pragma once

#include <QObject>

class QDialog;

namespace vantorel {

class DialogPresenter {
 public:
  explicit DialogPresenter(QDialog& dialog);
  ~DialogPresenter();
  DialogPresenter(const DialogPresenter&) = delete;
  DialogPresenter& operator=(const DialogPresenter&) = delete;

  // Shows the dialog (application modal, raised) while the task goes on; the caller
  // keeps pumping messages.
  void ShowWorking();
  // Hides the dialog when the event loop next runs, unless ShowFinal or ShowWorking
  // comes first.
  void Hide();
  // Shows the dialog modally until it is closed; returns its result.
  int ShowFinal();

  bool HidePending() const { return hidePending_; }
  // Carries out a pending hide now.
  void FinishHide();

  // Carries out the pending hides of every presenter: called before another window is
  // shown, so that no hidden-to-be dialog sits in front of it or becomes its parent.
  static void FinishAllPendingHides();

 private:
  QDialog& dialog_;
  QObject timerContext_;  // ends the pending hide's timer with the presenter
  bool hidePending_ = false;
};

}  // namespace vantorel
