// Scheduling priority of the worker threads that read files while the GUI thread takes
// their results. By default they run at the priority of the program: on a busy machine
// (a nightly run beside a build) lowered workers starve and the whole run waits for
// them. A user who wants the scan to yield to everything else may ask for lower ones.
#pragma once

namespace vantorel {

// The nice levels the workers run below the program: VANTOREL_WORKER_NICE from the
// environment (0 to 19; anything else counts as 0).
int RequestedWorkerNice();

// Gives the calling thread a descriptor table of its own (a copy of the process's):
// every open and close in a process takes the lock of its table, and with a dozen
// threads opening and closing small files that lock took a third of all processor
// time. Descriptors the thread opens afterwards are its own, and those it had are
// held until it ends; so it suits a worker that opens, reads and closes its files
// itself. No effect when the system refuses.
void UseOwnDescriptorTable();

// The calling thread's nice value (0 when the system does not tell), and setting it
// (no effect when the system refuses). A thread starts with the nice value of the thread
// that started it.
int CurrentThreadNice();
void SetCurrentThreadNice(int nice);

}  // namespace vantorel
