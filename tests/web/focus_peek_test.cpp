// The focus views while a conversation shows a file in the peek beside it, in a real
// browser against a real `zenip server run`: Ctrl+Cmd+3 leaves the file alone across
// the window, Ctrl+Cmd+2 the conversation and the file, Ctrl+Cmd+1 everything again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "git/fixture.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::LineClient;
using zenip::testing::sh;
using zenip::testing::write_text;

TEST(FocusViewsInTheBrowser, TheFileInThePeekTakesTheRoomOfTheDocument) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir work;
  zenip::testing::GitEnvironment git_env(work / "git-home");
  const stdfs::path repo = work / "repo";
  write_text(repo / "docs/index.md", "# Guide\n\nThe guide to the library.\n");
  write_text(repo / "src/lib.rs", "pub fn one() -> u32 {\n    1\n}\n\npub fn two() -> u32 {\n    2\n}\n");
  sh(repo, "git init -q -b main && git add -A && git commit -q -m first");

  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  const std::string book = server.open(repo / "docs", "focus");
  LineClient client = LineClient::to(server.home());
  client.call("comment.add", json::object{{"document", json::value(book)},
                                          {"body", "Look at the library"},
                                          {"author", "user"},
                                          {"page", "index"},
                                          {"file", (repo / "src/lib.rs").string()},
                                          {"root", repo.string()}});
  stdfs::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("focus_peek.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    // The conversation stands beside the page from 860 px; below, it is a sheet over
    // the window that shares it with the peek, the peek above it across the window.
    const bool beside = width != "390";
    cases.push_back({"focus_" + width,
                     std::string(R"({"code":{"document":false,"conversation":false,"peek_across":true,)") +
                         R"("bar_clear":true},)" +
                         R"("conversation":{"document":false,"conversation":true,"peek_across":true,"bar_clear":true},)" +
                         R"("all":{"document":true,"conversation":true,"peek_across":)" + (beside ? "false" : "true") +
                         R"(,"bar_clear":true},)" + R"("closed":{"switch":false,"focus":null}})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
