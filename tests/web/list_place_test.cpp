// The page list in a real browser against a real `zenip server run`, at 1400, 900 and
// 390 px: a deep page of a large book (a long list of pages and folders, drawn in runs)
// opened by its address has its row in view of the list, also in the drawer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TEST(PageListInTheBrowser, TheRowOfThePageShownIsInViewWhenItOpens) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("guide");
  std::filesystem::create_directories(book);
  zenip::testing::write_text(book / "index.md", "# The guide\n\nWhere it starts.\n");
  // A long first list: pages of one line and of several, then folders of folders.
  for (int n = 1; n <= 90; ++n) {
    const std::string title = n % 3 == 0 ? "A page whose title is long enough to wrap over two or three lines of the list " + std::to_string(n)
                                         : "Page " + std::to_string(n);
    zenip::testing::write_text(book / ("a" + two_digits(n) + "-page.md"), "# " + title + "\n\nThe text of page " + std::to_string(n) + ".\n");
  }
  for (int folder = 1; folder <= 15; ++folder) {
    for (int sub = 1; sub <= 4; ++sub) {
      const auto place = book / ("z" + two_digits(folder) + "-part") / ("s" + std::to_string(sub) + "-chapter");
      std::filesystem::create_directories(place);
      for (int page = 1; page <= 3; ++page) {
        zenip::testing::write_text(place / ("p" + std::to_string(page) + "-topic.md"),
                                   "# Topic " + std::to_string(page) + " of chapter " + std::to_string(sub) + " of part " +
                                       std::to_string(folder) + "\n\nWhat it says.\n");
      }
    }
  }
  const std::string id = server.open(book, "list");
  std::filesystem::create_directories(build_folder() / "screenshots");
  const std::vector<std::string> keys = {"z14-part/s3-chapter/p2-topic", "a75-page", "z08-part/s4-chapter/p3-topic"};
  std::vector<std::string> arguments = {server.url, (build_folder() / "screenshots").string(), id};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  auto seen = run_browser_script("list_place.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    for (auto key : keys) {
      for (char& c : key) c = c == '/' ? '_' : c;
      cases.push_back({"row_in_view_" + key + "_" + width, "true"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
