// The main of every test binary: GoogleTest's, after guarding the run so that no
// process a test starts outlives the binary, with a time limit for each test, and
// naming the tests that skipped.
#include <gtest/gtest.h>

#include "requests/script_process.hpp"
#include "support/run_guard.hpp"
#include "support/skip_report.hpp"
#include "support/test_time_limit.hpp"

int main(int argc, char** argv) {
  // The request scripts a test runs come back here, in a process of their own.
  zenip::requests::serve_script_process(argc, argv);
  zenip::testing::guard_test_run();
  ::testing::InitGoogleTest(&argc, argv);
  // No test of ours takes minutes; one that does waits for something that never comes.
  zenip::testing::limit_each_test_time(std::chrono::minutes(5));
  zenip::testing::report_skipped_tests(argv[0]);
  return RUN_ALL_TESTS();
}
