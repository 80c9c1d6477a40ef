// The scope that marks a main-window handler as in progress (the commands that change
// the sets or the rows are disabled meanwhile).
#pragma once

#include "ui/main_window.h"

namespace vantorel {

// Marks a handler that changes the sets or the rows as in progress.
class TForm1::BusyScope {
 public:
  explicit BusyScope(TForm1& form) : form_(form) {
    ++form_.busy_;
    form_.UpdateCommandStates();
  }
  ~BusyScope() {
    --form_.busy_;
    form_.UpdateCommandStates();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TForm1& form_;
};

}  // namespace vantorel
