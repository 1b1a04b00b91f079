// The conversations in a real browser against a real server: the 1,000-page benchmark
// book with 1,000 open conversations, of which 50 mark one page; that page opens, again
// and again, with its 50 marks. How fast is bench/page_budget.sh's to say: a test on a
// shared machine times nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(CommentBudget, APageWithFiftyMarksOpensWithThem) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto generator = benchmark_book_generator();
  ASSERT_TRUE(std::filesystem::exists(generator)) << generator << " is absent: the benchmark book cannot be made";
  WebServer server;
  const std::string book = open_benchmark_book(server);

  auto seen = run_browser_script("comment_budget.mjs", {server.url, book});
  std::cout << "conversation budget: " << json::to_compact(seen) << "\n";
  const auto& figures = seen.as_object();
  ASSERT_EQ(json::to_compact(figures.at("conversations")), "1000");
  EXPECT_EQ(json::to_compact(figures.at("marks")), "50");
  // Its five openings, or the error that stopped them.
  const auto* all = figures.at("open_busy_page_ms").as_object().if_contains("all");
  EXPECT_TRUE(all && all->as_array().size() == 5) << json::to_compact(figures.at("open_busy_page_ms"));
}

}  // namespace
}  // namespace zenip::web::testing
