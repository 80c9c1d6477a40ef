// Creating the long-lived objects a run's state refers to.
#pragma once

#include "model/app_state.h"

namespace vantorel {

// Creates the long-lived objects of start-up (the comparison list, scratch entry,
// display index, masks and read buffer), each with the message of its step on failure.
void CreateLongLivedObjects(AppState& state);

}  // namespace vantorel
