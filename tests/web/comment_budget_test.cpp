// The conversations' budget in a real browser against a real server: the 1,000-page
// benchmark book with 1,000 open conversations, of which 50 mark one page; opening
// that page shows it with its marks within the budget. The figures are printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

constexpr std::uint64_t marked_page_budget_ms = 300;

TEST(CommentBudget, APageWithFiftyMarksOpensWithinBudget) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto generator = benchmark_book_generator();
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << generator << " is absent: the benchmark book cannot be made";
  WebServer server;
  const std::string book = open_benchmark_book(server);

  auto seen = run_browser_script("comment_budget.mjs", {server.url, book});
  std::cout << "conversation budget: " << json::to_compact(seen) << "\n";
  const auto& figures = seen.as_object();
  ASSERT_EQ(json::to_compact(figures.at("conversations")), "1000");
  EXPECT_EQ(json::to_compact(figures.at("marks")), "50");
  EXPECT_LE(figures.at("open_busy_page_ms").at("median").to_number<std::uint64_t>(), marked_page_budget_ms);
}

}  // namespace
}  // namespace zenip::web::testing
