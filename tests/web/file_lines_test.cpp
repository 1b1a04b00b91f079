// A message's reference to lines 3–4 of a file in a real browser against a real `zenip
// server run` and a real repository, at the three widths the pages are made for: the
// peek opens the file at those lines, marked; a reference that names a commit opens the
// file as that commit holds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "git/fixture.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::LineClient;
using zenip::testing::sh;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// A repository whose docs/ folder is the book, and the server that shows it.
struct DocsRepo {
  TempDir work;
  zenip::testing::GitEnvironment git_env{work / "git-home"};
  WebServer server;
  stdfs::path repo = work / "repo";
  DocsRepo() { write_text(repo / "docs/index.md", "# Notes\n\nAbout the app.\n"); }
};

// The book opened and the human's conversation asking `body` about lines `first`–`last`
// of src/app.txt, a committed file of 80 lines "line 1" … "line 80": long enough that
// lines far down stand out of view unless the peek goes to them.
struct LinesConversation {
  std::string book;
  std::string thread;
};

LinesConversation conversation_on_lines(DocsRepo& fixture, const std::string& body, int first, int last) {
  const stdfs::path& repo = fixture.repo;
  std::string text;
  for (int line = 1; line <= 80; ++line) text += "line " + std::to_string(line) + "\n";
  write_text(repo / "src/app.txt", text);
  sh(repo, "git init -q -b main && git add -A && git commit -q -m first");
  const std::string book = fixture.server.open(repo / "docs", "fixture");

  LineClient client = LineClient::to(fixture.server.home());
  auto added = client.call(
      "comment.add", json::object{{"document", json::value(book)},
                                  {"body", json::value(body)},
                                  {"author", "user"},
                                  {"page", "index"},
                                  {"file", (repo / "src/app.txt").string()},
                                  {"root", repo.string()},
                                  {"anchor", json::object{{"type", "source"}, {"start_line", first}, {"end_line", last}}}});
  std::string thread(added.at("result").at("id").as_string());
  client.close();
  return {book, thread};
}

TEST(FileLinesInTheBrowser, ChipOpensTheFileAtItsLinesMarked) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  DocsRepo fixture;
  const auto [book, thread] = conversation_on_lines(fixture, "Why these two lines?", 63, 64);

  auto seen = run_browser_script("file_lines.mjs", {fixture.server.url, book, thread});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back(
        {"lines_" + width,
         R"j({"label":"app.txt:63–64","marked":["63: line 63","64: line 64"],"in_view":true,"lit":true,"whole_text":81})j"});
  }
  expect_steps(seen, expected);
}

// The reference names a commit of a branch the working tree has not checked out, and the
// file is on that branch only: the chip shows the file as that commit holds it, and the
// branch menu lists the repository's branches with the commit's branch chosen.
TEST(FileLinesInTheBrowser, ChipAtACommitShowsTheFileAsTheCommitHoldsIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  DocsRepo fixture;
  WebServer& server = fixture.server;
  const stdfs::path& repo = fixture.repo;
  sh(repo, "git init -q -b main && git add -A && git commit -q -m first");
  sh(repo, "git checkout -q -b feature");
  write_text(repo / "src.rs", "fn main() {\n    let total = 0;\n    let count = 0;\n    println!(\"{}\", total / count);\n}\n");
  sh(repo, "git add -A && git commit -q -m 'the division' && git checkout -q main");
  const std::string commit = sh(repo, "git rev-parse --short=7 feature").substr(0, 7);
  ASSERT_FALSE(stdfs::exists(repo / "src.rs"));
  const std::string book = server.open(repo / "docs", "fixture");

  LineClient client = LineClient::to(server.home());
  auto added = client.call("comment.add", json::object{{"document", json::value(book)},
                                                       {"body", "Where does it divide?"},
                                                       {"author", "user"},
                                                       {"page", "index"}});
  const std::string thread(added.at("result").at("id").as_string());
  client.close();
  // The agent answers from the repository with the command line, naming the commit.
  process::Command reply;
  reply.argv = {ZENIP_BINARY, "comment", "reply", thread, "Here [1].", "--file", "src.rs", "--lines", "4", "--commit", commit};
  reply.env["ZENIP_HOME"] = server.home().string();
  reply.cwd = repo;
  auto replied = process::run(reply);
  ASSERT_TRUE(replied.success()) << replied.stderr_text << replied.stdout_text;

  auto seen = run_browser_script("file_at_commit.mjs", {server.url, book, thread, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const std::string by : {"chip", "number"}) {
      expected.push_back({by + "_" + width, R"j({"asked_at":true,"marked":["4:     println!(\"{}\", total / count);"],)j"
                                            R"j("title":"src.rs at )j" + commit + R"j(","branches":["feature","main"],"chosen":"feature","failure":""})j"});
    }
  }
  expect_steps(seen, expected);
}

// A chip for lines 5–8 of a file in the conversation opened by its address: the peek
// opens with its × in reach and the lines lit in view, the conversation's newest message
// still in reach; reloaded, the peek comes back with the same four lines lit.
TEST(FileLinesInTheBrowser, ThePeekKeepsItsCloseInReachAndItsLinesOverAReload) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  DocsRepo fixture;
  const auto [book, thread] = conversation_on_lines(fixture, "Why these four lines?", 5, 8);

  auto seen = run_browser_script("peek_lines_kept.mjs", {fixture.server.url, book, thread, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("peek", window_sizes,
                               R"({"opened":{"lit":[5,6,7,8],"lines_in_view":true,"close":"in reach","newest_message":"in reach"},)"
                               R"("reloaded":{"lit":[5,6,7,8]}})"));
}

}  // namespace
}  // namespace zenip::web::testing
