// The peek at a file that only another branch holds, in a real browser against a real
// `zenip server run` and a real git repository, at 1400x900, 1280x720, 1920x1080,
// 900x900 and 390x844: the branch picked in the peek's menu shows the file there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "git/fixture.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::sh;
using zenip::testing::write_text;

TEST(PeekOtherBranchInTheBrowser, AFileOnlyAnotherBranchHoldsIsShownThere) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir work;
  zenip::testing::GitEnvironment git_env(work / "git-home");
  WebServer server;
  // master with src/main.rs; the branch feat adds src/lib.rs, where an agent names it.
  const stdfs::path repo = work / "repo";
  write_text(repo / "docs/index.md", "# Home\n\nThe crate's notes.\n");
  write_text(repo / "src/main.rs", "fn main() {}\n");
  sh(repo, "git init -q -b master && git add -A && git commit -q -m first");
  sh(repo, "git checkout -q -b feat");
  write_text(repo / "src/lib.rs", "pub fn count() -> usize {\n    3\n}\n");
  sh(repo, "git add -A && git commit -q -m lib");
  const std::string book = server.open(repo / "docs", "crate");

  zenip::testing::LineClient client = zenip::testing::LineClient::to(server.home());
  auto added = client.call("comment.add", json::object{{"document", json::value(book)},
                                                       {"body", "The count lives here."},
                                                       {"author", "agent"},
                                                       {"page", "index"},
                                                       {"file", (repo / "src/lib.rs").string()},
                                                       {"root", repo.string()}});
  ASSERT_TRUE(added.as_object().contains("result")) << json::to_compact(added);
  const std::string thread(added.at("result").at("id").as_string());
  // The reply was written on feat; master is checked out since.
  sh(repo, "git checkout -q master");
  ASSERT_FALSE(stdfs::exists(repo / "src/lib.rs"));

  auto seen = run_browser_script("peek_other_branch.mjs", {server.url, book, thread, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("other_branch", window_sizes,
                               R"({"missing":"…/src/lib.rs does not exist","menu_in_reach":true,)"
                               R"("asked":["peek.file","peek.switch"],"name":"lib.rs","branch":"on feat",)"
                               R"("text":"pub fn count() -> usize {\n    3\n}\n","status":"","picked":"feat"})"));
}

}  // namespace
}  // namespace zenip::web::testing
