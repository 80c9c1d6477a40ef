// The outcome of reading one set: the whole set was read, the user stopped the reading,
// or the source failed as a whole. A failure carries the box type and the exact text the
// program ends with; the reader itself never ends the program.
#pragma once

#include <string>
#include <utility>

#include "model/user_interface.h"

namespace vantorel {

class [[nodiscard]] ReadStatus {
 public:
  enum class Outcome : uint8_t { Complete, Aborted, Failed };

  static ReadStatus Complete() { return ReadStatus(Outcome::Complete, BoxType::Error, {}); }
  static ReadStatus Aborted() { return ReadStatus(Outcome::Aborted, BoxType::Error, {}); }
  static ReadStatus Failed(std::string message, BoxType box = BoxType::Error) {
    return ReadStatus(Outcome::Failed, box, std::move(message));
  }

  Outcome Result() const { return outcome_; }
  bool IsFailed() const { return outcome_ == Outcome::Failed; }
  // The box and its text for a failure; empty text otherwise.
  BoxType Box() const { return box_; }
  const std::string& Message() const { return message_; }

 private:
  ReadStatus(Outcome outcome, BoxType box, std::string message)
      : outcome_(outcome), box_(box), message_(std::move(message)) {}

  Outcome outcome_;
  BoxType box_;
  std::string message_;
};

}  // namespace vantorel
