#pragma once
// A test that runs far longer than any test should is stuck: rather than hold the suite
// (and a CI run) until something outside kills it without a word, the binary names the
// test, prints every thread's stack when gdb is at hand, and aborts, which ends what
// the test started (the run guard) and fails it.
#include <sys/types.h>

#include <chrono>
#include <optional>

namespace zenip::testing {

// Once, after GoogleTest's initialisation. ZENIP_TEST_TIME_LIMIT (seconds) overrides
// the limit, 0 turns it off.
void limit_each_test_time(std::chrono::seconds limit);

// When the running test's time ends, or nothing when no limit holds: what a test waits
// on (a browser script) can then end a little earlier, saying where it stood.
std::optional<std::chrono::steady_clock::time_point> this_test_deadline();

// Prints every thread's stack of the process `pid` (this one or a child) to stderr when
// gdb is at hand, else the name and wait channel of each of its threads.
void print_threads_of(pid_t pid);

}  // namespace zenip::testing
