// How much memory the host can still give the program, for the status dialog.
#pragma once

#include <cstdint>

namespace vantorel {

// The memory available for new allocations without swapping (MemAvailable of
// /proc/meminfo, else the free physical pages), in bytes; 0 when it cannot be told.
int64_t AvailableMemoryBytes();

}  // namespace vantorel
