// The order in which dates show their day, month and year. The host's locale decides the
// default (config_paths.h); the settings may choose another.
#pragma once

#include <cstdint>

namespace vantorel {

enum class DateOrder : uint8_t { USA = 0, Europe = 1, Japan = 2 };

}  // namespace vantorel
