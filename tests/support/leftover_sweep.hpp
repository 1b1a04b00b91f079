#pragma once
// Ends the processes a test binary started and left running. Callable from anywhere:
// at exit, in a signal handler and in the watchdog that outlives a killed test binary,
// so it only makes system calls on fixed buffers (async-signal-safe, no allocation).
#include <sys/types.h>

namespace zenip::testing {

// Kills (SIGKILL), round after round until none is left, every process that descends
// from `root` or whose starting environment holds the entry `mark` ("NAME=value";
// null: descendants only), with the process groups they lead, but never this process,
// `root` or `spare`; reaps those that are children of this process.
void sweep_leftovers(const char* mark, pid_t root, pid_t spare);

// Whether the process `pid` is running (not ended, not a zombie).
bool process_runs(pid_t pid);

}  // namespace zenip::testing
