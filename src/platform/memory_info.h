// How much memory the host can still give the program, for the status dialog, and handing
// freed memory back to the host.
#pragma once

#include <cstdint>

namespace vantorel {

// The memory available for new allocations without swapping (MemAvailable of
// /proc/meminfo, else the free physical pages), in bytes; 0 when it cannot be told.
int64_t AvailableMemoryBytes();

// Gives the host back the free memory the allocator keeps, after a large temporary (the
// keys of a sort of millions of rows) was freed: the C library keeps such blocks for
// reuse once it has seen a few of them, and they would stay resident.
void ReturnFreeMemory();

}  // namespace vantorel
