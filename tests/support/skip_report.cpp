/*
 * Gathers a line for each skipped test as it ends and prints them together once the whole program
 * ends, through a GoogleTest listener.
 */
#include "support/skip_report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zenip::testing {
namespace {

class SkipReport : public ::testing::EmptyTestEventListener {
 public:
  explicit SkipReport(std::string binary) : binary_(std::move(binary)) {}

  void OnTestEnd(const ::testing::TestInfo& test) override {
    const auto* result = test.result();
    if (result == nullptr || !result->Skipped()) return;
    std::string reason;
    for (int i = 0; i < result->total_part_count(); ++i) {
      const auto& part = result->GetTestPartResult(i);
      // When several parts skipped, the last message is the one kept.
      if (part.skipped() && part.message() != nullptr) reason = part.message();
    }
    // A reason of several lines stays on the report's one line.
    for (char& c : reason)
      if (c == '\n') c = ' ';
    // Gives, for example, "Suite.Name (core_test): no browser", or no colon when the reason is
    // empty.
    skipped_.push_back(std::string(test.test_suite_name()) + "." + test.name() + " (" + binary_ + ")" +
                       (reason.empty() ? "" : ": " + reason));
  }

  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    // The prefix is a string_view, so printf gets its length rather than relying on a terminator.
    for (const auto& line : skipped_) std::printf("%.*s%s\n", int(skip_report_prefix.size()), skip_report_prefix.data(), line.c_str());
    std::fflush(stdout);
  }

 private:
  std::string binary_;
  std::vector<std::string> skipped_;
};

}  // namespace

// GoogleTest's listener list owns the appended listener and deletes it.
void report_skipped_tests(const char* program) {
  const std::string binary = std::filesystem::path(program).filename().string();
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkipReport(binary));
}

}  // namespace zenip::testing
