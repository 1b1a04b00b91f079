// A branch review's comment kept for the review and taken back before it is sent, and
// one sent with Send, in a real browser against a real `zenip server run` and a real
// repository, at the three widths the pages are made for: the words of the buttons agree
// with the held comment's line, and the review's conversation is named by its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewDiscardInTheBrowser, AWaitingCommentIsTakenBack) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  WebServer server;
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  std::ofstream(book_folder / "index.md") << "# Work\n\nThe work.\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command open;
  open.argv = {ZENIP_BINARY, "review", "open", book};
  open.env["ZENIP_HOME"] = server.home().string();
  open.cwd = repo.repo;
  auto opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;
  const std::string page(json::parse(opened.stdout_text).at("page").as_string());

  auto seen = run_browser_script("review_discard.mjs", {server.url, book, page, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"kept_" + width, R"j({"head":"Waiting to be sent (1)","lines":"src/app.txt:10",)j"
                                         R"j("line":"Your message waits for Send","status":["pending"],"on_the_diff":1,"fits":true,)j"
                                         R"j("composer":{"now":["Comment","Send this comment to the agent now"],)j"
                                         R"j("later":["Add to review","Keep this comment with the review until you press Send"],)j"
                                         R"j("choice":"Comment reaches the agent now; Add to review keeps it until you press Send."},)j"
                                         R"j("send":"Send"})j"});
    expected.push_back({"cancelled_" + width, R"j({"items":1,"stored":1})j"});
    expected.push_back({"discarded_" + width, R"j({"asked":"Discard this comment? It has not been sent.","waiting":0,"stored":0})j"});
    expected.push_back({"sent_" + width, R"j({"said":true,"badge":true,"property":true,"property_leads_to":true,"ids_shown":[]})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
