// GitHub in a real browser against a real `zenip server run`, the gh stand-in first on
// PATH and a real clone whose origin stands in for github.com/acme/tool: a page's pull
// request card, the cards its properties name, a message of a pull request review sent to the human's pending
// GitHub review, listed and taken back, and a comment written on lines of the diff straight for that pending
// review: previewed, refused while gh fails (the text kept), sent, listed and taken back; sent as a
// diff and as an answer in the GitHub thread on its lines. A `pr` block in a message is
// drawn as the card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "review/review_fixture.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::ScopedEnv;

TEST(GithubInTheBrowser, CardAndPendingReview) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  zenip::testing::sh(repo.repo, "git push -q origin feature/x:refs/pull/7/head feature/x:refs/heads/topic");
  zenip::testing::sh(repo.repo, "git config --global url." + repo.origin.string() + ".insteadOf https://github.com/acme/tool.git");
  zenip::testing::sh(repo.repo, "git remote set-url origin https://github.com/acme/tool.git");
  ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + std::getenv("PATH"));
  ScopedEnv path_only("ZENIP_PATH_ONLY", "1");
  ScopedEnv state("GH_STATE", repo.dir.path().string());
  ScopedEnv log("ZENIP_GH_LOG", (repo.dir / "gh.log").string());
  WebServer server;
  std::ofstream(server.home() / "config.toml", std::ios::app) << "\n[github]\nenabled = true\n";
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  std::ofstream(book_folder / "index.md") << "# Work\n\nThe work.\n";
  std::ofstream(book_folder / "pulls.md") << "# Pulls\n\n```github\nacme/tool#7\n```\n";
  std::ofstream(book_folder / "named.md") << "---\nPR: acme/tool#7\n---\n\n# Named\n\nA page about a pull request.\n";
  const std::string book = server.open(book_folder, "fixture");

  auto client = zenip::testing::LineClient::to(server.home());
  const auto call = [&](std::string_view method, json::object params) {
    auto answer = client.call(method, params);
    if (!answer.as_object().contains("result")) throw std::runtime_error(json::to_compact(answer));
    return answer.at("result");
  };
  call("comment.add", {{"document", book}, {"body", "Reviewing #7"}, {"author", "user"}});
  auto opened = call("review.open", {{"document", book}, {"repo", repo.repo.string()}, {"pr", "acme/tool#7"}, {"thread", "c1"}});
  const std::string review(opened.at("page").as_string());
  const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";
  call("comment.reply", {{"comment", "c1"},
                         {"body", "Why ten?"},
                         {"author", "user"},
                         {"file", (worktree / "src/app.txt").string()},
                         {"anchor", json::object{{"type", "source"}, {"start_line", 10}, {"end_line", 11}, {"side", "new"},
                                                 {"commit", repo.head()}}}});

  auto pull_thread = call("comment.add", {{"document", book},
                                          {"body", "Where it stands:\n\n```pr\nacme/tool#7\n```\n"},
                                          {"author", "user"},
                                          {"page", "index"}});
  auto seen = run_browser_script("github.mjs", {server.url, book, review, repo.dir.path().string(),
                                                std::string(pull_thread.at("id").as_string()),
                                                (build_folder() / "screenshots").string()});
  const std::string blob = "https://github.com/acme/tool/blob/" + repo.head() + "/src/app.txt#L12-L13";
  const std::string pull_in_message = R"j({"title":"#7 Add the topic","state":"Approved","code_shown":0,"inside":true})j";
  expect_steps(seen, {
      {"card", R"j({"title":"#7 Add the topic","state":"Approved","checks":["lint","unit"],"ask":1})j"},
      {"page_pulls", R"j(["PR: acme/tool#7 = #7 Add the topic"])j"},
      {"pull_in_a_message_1400", pull_in_message},
      {"pull_in_a_message_900", pull_in_message},
      {"pull_in_a_message_390", pull_in_message},
      {"previewed", R"j("Rename ten, @someone: _(picture in zenip: shot)_")j"},
      {"excerpts", R"j(["line ten\nline 11"])j"},
      {"sent", R"j(["r1 · src/app.txt:10-11 (on the file)"])j"},
      {"taken_back", "1"},
      {"lines_previewed", R"j({"markdown":"Keep ([src/app.txt lines 12 to 13]()j" + blob + R"j()).","excerpts":["line 12\nline 13"]})j"},
      {"lines_refused", R"j({"error":"gh: gh: made to fail","kept":"Keep [1].","drafts":0})j"},
      {"lines_sent", R"j({"drafts":["r2 · src/app.txt:12-13"],"mutation":["body=Keep ([src/app.txt lines 12 to 13]()j" + blob +
                         R"j()).","line=13","side=RIGHT","startLine=12","startSide=RIGHT"]})j"},
      {"lines_taken_back", R"j({"drafts":0,"deleted":["comment=PRRC_1","comment=PRRC_2"]})j"},
      {"lines_as_diff_in_a_thread",
       R"j({"before":"suggestion","asDiff":"diff","label":"Answer in me's thread","kept":{"as_diff":true,"in_thread":true,"preview":true},"thread":["thread=PRRT_3"],"diff":true})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
