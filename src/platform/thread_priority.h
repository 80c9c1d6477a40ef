// Scheduling priority of the calling thread, for the worker threads that read files while
// the GUI thread takes their results: they yield to it when processors are short.
#pragma once

namespace vantorel {

// Lowers the calling thread's priority by steps (nice levels); no effect when the
// system refuses.
void LowerCurrentThreadPriority(int steps);

}  // namespace vantorel
