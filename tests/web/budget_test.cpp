// The pages' budget, measured in a real browser against a real server holding the
// 1,000-page benchmark book: the script and styles loaded at start, the first page on
// screen after navigating, and switching pages. The figures are printed for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

constexpr std::uint64_t main_bytes_budget = 200 * 1024;
constexpr std::uint64_t first_page_budget_ms = 1000;
constexpr std::uint64_t page_switch_budget_ms = 150;

std::uint64_t whole(const json::value& value) { return value.to_number<std::uint64_t>(); }

TEST(PageBudget, TheBenchmarkBookOpensAndTurnsWithinBudget) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto generator = benchmark_book_generator();
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << generator << " is absent: the benchmark book cannot be made";
  WebServer server;
  const std::string book = open_benchmark_book(server);

  auto seen = run_browser_script("budget.mjs", {server.url, book});
  std::cout << "page budget: " << json::to_compact(seen) << "\n";
  const auto& figures = seen.as_object();
  EXPECT_LE(whole(figures.at("main_bytes_compressed").at("total")), main_bytes_budget);
  EXPECT_LE(whole(figures.at("first_page_ms")), first_page_budget_ms);
  EXPECT_LE(whole(figures.at("next_page_ms").at("median")), page_switch_budget_ms);
  EXPECT_LE(whole(figures.at("far_page_ms").at("median")), page_switch_budget_ms);
}

}  // namespace
}  // namespace zenip::web::testing
