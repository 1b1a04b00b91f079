// Back and Forward in a real browser against a real `zenip server run`, at 1400, 900 and
// 390 px: a page comes back at the place it was left, whatever page the tab started on
// (one the server draws into the page's HTML in parts, one only the pages can draw, a
// short one), the tab's first page too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "real_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(BackAndForwardInTheBrowser, APageComesBackWhereItWasLeftWhateverPageTheTabStartedOn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("book");
  write_real_book(folder);
  const std::string book = server.open(folder, "back");
  std::filesystem::create_directories(build_folder() / "screenshots");
  const std::vector<std::string> starts = {real_book_long, real_book_html, real_book_short};
  std::vector<std::string> arguments = {server.url, book, (build_folder() / "screenshots").string(), real_book_target, real_book_other};
  arguments.insert(arguments.end(), starts.begin(), starts.end());
  auto seen = run_browser_script("going_back.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const auto& start : starts) {
      cases.push_back({"back_and_forward_from_" + start + "_" + width,
                       R"({"left_at":1800,"back":true,"forward":true,"back_again":true,"to_start":true})"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
