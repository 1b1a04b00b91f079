#pragma once
// Whatever a test binary starts ends with it. Every process it starts carries the
// run's mark in its environment (ZENIP_TEST_RUN, random for each run), also those that
// detach into a session of their own, like the server a `zenip` command starts in the
// background. When the binary ends they are killed: at exit, on a signal that ends it
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT, or a crash), and, when it is killed outright
// (SIGKILL, as ctest does at a time-out), by a watchdog process that waits for its end.
namespace zenip::testing {

inline constexpr const char* run_mark_variable = "ZENIP_TEST_RUN";

// Once, at the start of main, before anything is started.
void guard_test_run();

}  // namespace zenip::testing
