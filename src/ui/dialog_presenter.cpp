/*
 * Keeps one flag, hidePending_, for a hide that was asked for but not yet carried out. Hide sets
 * it and queues a zero timer; ShowWorking and ShowFinal clear it, so a timer that still fires
 * finds nothing to do in FinishHide. Presenters are listed from construction to destruction, so
 * that their pending hides can be finished together.
 */
#include "ui/dialog_presenter.h"

#include <QDialog>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "ui/event_dispatch.h"

namespace vantorel {

namespace {
std::vector<DialogPresenter*>& Presenters() {
  static std::vector<DialogPresenter*> presenters;
  return presenters;
}
}  // namespace

DialogPresenter::DialogPresenter(QDialog& dialog) : dialog_(dialog) { Presenters().push_back(this); }

DialogPresenter::~DialogPresenter() {
  auto& all = Presenters();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void DialogPresenter::ShowWorking() {
  hidePending_ = false;
  // Qt applies a change of modality only when a window is next shown, so it is set beforehand.
  if (!dialog_.isVisible()) dialog_.setWindowModality(Qt::ApplicationModal);
  dialog_.show();
  dialog_.raise();
  dialog_.activateWindow();
  // Paints at once, without waiting for the event loop.
  dialog_.repaint();
}

void DialogPresenter::Hide() {
  if (!dialog_.isVisible()) return;
  if (hidePending_) return;
  hidePending_ = true;
  QTimer::singleShot(0, &timerContext_, [this] { FinishHide(); });
}

void DialogPresenter::FinishHide() {
  if (!hidePending_) return;
  hidePending_ = false;
  dialog_.hide();
}

int DialogPresenter::ShowFinal() {
  hidePending_ = false;
  if (!dialog_.isVisible()) {
    // Not up: exec maps it as a modal window for the first time.
    dialog_.setWindowModality(Qt::ApplicationModal);
  } else {
    dialog_.raise();
    dialog_.activateWindow();
  }
  return ExecModal(dialog_);
}

void DialogPresenter::FinishAllPendingHides() {
  // A copy: hiding may run code that creates or ends a presenter.
  const std::vector<DialogPresenter*> all = Presenters();
  for (DialogPresenter* p : all) p->FinishHide();
}

}  // namespace vantorel
