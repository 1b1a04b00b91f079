// A reload in a real browser against a real `zenip server run`, at 1400, 900 and 390 px:
// places near the top of a long page (in its title's properties, between two blocks),
// in its middle and at its end come back exactly, on a page the server draws in parts
// and on one only the pages can draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "real_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReloadingInTheBrowser, ComesBackExactlyToPlacesAtTheTopTheMiddleAndTheEnd) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("book");
  write_real_book(folder);
  const std::string book = server.open(folder, "reload");
  const std::vector<std::string> pages = {real_book_long, real_book_html};
  std::vector<std::string> arguments = {server.url, book};
  arguments.insert(arguments.end(), pages.begin(), pages.end());
  auto seen = run_browser_script("reloading.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const auto& page : pages) cases.push_back({"reload_" + page + "_" + width, R"({"off":{}})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
