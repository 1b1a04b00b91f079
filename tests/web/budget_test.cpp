// The pages' budget in a real browser against a real server holding the 1,000-page
// benchmark book: the script and styles loaded at start stay within their bytes, and the
// first page, the next ones and far ones open. How fast is bench/page_budget.sh's to
// say: a test on a shared machine times nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

constexpr std::uint64_t main_bytes_budget = 200 * 1024;

std::uint64_t whole(const json::value& value) { return value.to_number<std::uint64_t>(); }

TEST(PageBudget, TheBenchmarkBookLoadsWithinItsBytesAndTurns) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto generator = benchmark_book_generator();
  ASSERT_TRUE(std::filesystem::exists(generator)) << generator << " is absent: the benchmark book cannot be made";
  WebServer server;
  const std::string book = open_benchmark_book(server);

  auto seen = run_browser_script("budget.mjs", {server.url, book});
  std::cout << "page budget: " << json::to_compact(seen) << "\n";
  const auto& figures = seen.as_object();
  EXPECT_LE(whole(figures.at("main_bytes_compressed").at("total")), main_bytes_budget);
  // A step that could not open its pages answers the error that stopped it instead of a figure.
  EXPECT_TRUE(figures.at("first_page_ms").is_number()) << json::to_compact(figures.at("first_page_ms"));
  for (const auto* step : {"next_page_ms", "far_page_ms"}) {
    const auto* all = figures.at(step).as_object().if_contains("all");
    EXPECT_TRUE(all && all->as_array().size() == 5) << step << ": " << json::to_compact(figures.at(step));
  }
}

}  // namespace
}  // namespace zenip::web::testing
