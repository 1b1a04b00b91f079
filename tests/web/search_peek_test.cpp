// The search box and the peek in a real browser against a real `zenip server run`:
// Ctrl+K finds pages, sections and conversations with the matched words marked and
// ended sessions told apart, the keys open a hit; a file reference of a message opens
// the peek with its folders, "large" said plainly, a branch menu and the editor.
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
using zenip::testing::LineClient;
using zenip::testing::ScopedEnv;
using zenip::testing::sh;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// A repository whose folder `docs` is the book, with a branch feature/x checked out in a
// second worktree.
void make_repository(const stdfs::path& repo, const stdfs::path& feature) {
  stdfs::create_directories(repo);
  stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "search" / "book", repo / "docs", stdfs::copy_options::recursive);
  write_text(repo / "docs/links.md", "# Links\n\nSee [the app on feature](branch:feature/x/src/app.txt).\n");
  write_text(repo / "src/app.txt", "main line one\nmain line two\n");
  write_text(repo / "src/big.txt", std::string(1'048'577, 'b'));
  sh(repo, "git init -q -b main && git add -A && git commit -q -m first");
  sh(repo, "git worktree add -q " + feature.string() + " -b feature/x");
  write_text(feature / "src/app.txt", "feature line\n");
  sh(feature, "git commit -q -am feature");
}

TEST(SearchAndPeekInTheBrowser, FindOpenAndPeek) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  TempDir work;
  zenip::testing::GitEnvironment git_env(work / "git-home");
  // The editor: VS Code as a stand-in `code` on PATH, recording its arguments.
  zenip::testing::write_program(work / "bin/code",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (work / "code.args").string() + "\"\n");
  ScopedEnv path("PATH", (work / "bin").string() + ":/usr/bin:/bin");

  WebServer server;
  write_text(server.home() / "config.toml", "[editors]\nenabled = true\ndefault = \"VS Code\"\n");
  const stdfs::path repo = work / "repo";
  make_repository(repo, work / "feature");
  const std::string book = server.open(repo / "docs", "fixture");

  LineClient client = LineClient::to(server.home());
  client.call("comment.add", json::object{{"document", json::value(book)},
                                          {"body", "Die Straße ist lang"},
                                          {"author", "user"},
                                          {"page", "index"},
                                          {"file", (repo / "src/app.txt").string()},
                                          {"root", repo.string()}});
  client.call("session.create", json::object{{"name", "old-work"}, {"brief", "Strasse notes"}});
  client.call("session.close", json::object{{"target", "old-work"}});

  auto seen = run_browser_script("search_peek.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  expect_steps(seen, {
      {"strasse", R"j({"groups":["Conversations (1)","Documents and sessions (1)"],)j"
                  R"j("hits":[{"kind":"conversation","title":"Die Straße ist lang","ended":false,"marks":["Straße"]},)j"
                  R"j({"kind":"session","title":"old-work","ended":true,"marks":["Strasse"]}]})j"},
      {"enter_opens_section", R"j({"path":"/d/)j" + book + R"j(/p/docs/deploy","target":"Rollback steps"})j"},
      {"peek", R"j({"name":"app.txt","text":"main line one\nmain line two\n",)j"
               R"j("folders":[")j" + repo.string() + R"j(",")j" + (repo / "src").string() + R"j("],)j"
               R"j("branches":["main","feature/x (worktree)"],"editor":"Open in VS Code"})j"},
      {"large", R"j({"withheld":"This file is large (over 1 MiB); zenip does not show it here."})j"},
      {"switched", R"j({"text":"feature line\n","branch":"on feature/x"})j"},
      {"branch_link", R"j({"text":"feature line\n","branch":"on feature/x"})j"},
      {"closed_before_the_file_comes_1400", R"({"closed":true})"},
      {"closed_before_the_file_comes_900", R"({"closed":true})"},
      {"closed_before_the_file_comes_390", R"({"closed":true})"},
  });
  client.close();
  // "Open in VS Code" started the stand-in with the file at its line (none here: the
  // last peek came from a link).
  EXPECT_TRUE(stdfs::exists(work / "code.args"));
  EXPECT_NE(zenip::testing::read_text(work / "code.args").find("app.txt"), std::string::npos);
}

// Two books open in sessions of their own; the reader reads the first. Its page's
// heading "turbofish" matches exactly; the other book's page title "Turbofishing in the
// parser" only begins with the word, which alone would rank it first.
TEST(SearchAndPeekInTheBrowser, TheBookReadRanksAboveAnotherOpenBook) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto read = server.folder("rust-book");
  const auto other = server.folder("parser-notes");
  stdfs::create_directories(read);
  stdfs::create_directories(other);
  write_text(read / "index.md", "# The book\n\nStart here.\n");
  write_text(read / "generics.md", "# Generic functions\n\nTypes are named at the call.\n\n## turbofish\n\nThe form `::<>`.\n");
  write_text(other / "index.md", "# Notes\n\nStart here.\n");
  write_text(other / "parsing.md", "# Turbofishing in the parser\n\nHow the parser reads it.\n");
  const std::string book = server.open(read, "reading");
  server.open(other, "notes");
  auto seen = run_browser_script("search_ranking.mjs", {server.url, book});
  for (const std::string width : {"1400", "390"}) {
    SCOPED_TRACE(width);
    const auto& found = seen.as_object().at("turbofish_" + width);
    ASSERT_TRUE(found.is_object()) << json::to_compact(found);
    EXPECT_EQ(json::to_compact(found.at("other_found")), "true") << json::to_compact(found);
    EXPECT_EQ(json::to_compact(found.at("first_is_this_book")), "true") << json::to_compact(found);
  }
}

}  // namespace
}  // namespace zenip::web::testing
