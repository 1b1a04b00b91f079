#pragma once
// A test that skips (no browser, no second core, run as root) passes in ctest's eyes
// with the rest of its binary, and ctest shows no output of a binary that passed: each
// binary names its skipped tests at its end, one line each starting with
// `skip_report_prefix`, and ./test.sh gathers those lines from ctest's log into its
// summary, so that no skip goes unseen.
#include <string_view>

namespace zenip::testing {

inline constexpr std::string_view skip_report_prefix = "zenip test skipped: ";

// Once, after GoogleTest's initialisation; `program` is the binary's argv[0].
void report_skipped_tests(const char* program);

}  // namespace zenip::testing
