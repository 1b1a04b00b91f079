// What the server did with the human's edits, told in a real browser against a real
// `zenip server run` with a real watcher and a real git repository, at 1400, 900 and
// 390 px at once: an agent's write from an older version gets the human's edits put
// back, an agent's rewrite of the human's own lines stays and both sides are shown, and
// after a checkout of another branch the pages say which of zenip's writes were not put
// back and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"
#include "support/git_run.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::git_in;


// A book in a repository whose branch `other` changes the pages that link to a; plan.md,
// the page the human edits, stays out of the repository.
void write_repository_book(const std::filesystem::path& book) {
  std::filesystem::create_directories(book / "docs");
  zenip::testing::write_text(book / "index.md", "# Home\n\nRead [A](a.md) first.\n\nThen the rest.\n");
  zenip::testing::write_text(book / "b.md", "# B\n\nAs [A](a.md) says.\n\nMore of B.\n");
  zenip::testing::write_text(book / "a.md", "# A\n\nThe first page.\n");
  zenip::testing::write_text(book / "docs" / "notes.md", "# Notes\n\nWhere a goes.\n");
  zenip::testing::write_text(book / "plan.md", "# Plan\n\nFirst line.\n\nSecond line.\n\nThird line.\n");
  zenip::testing::write_text(book / ".gitignore", "plan.md\nscratch.md\n");
  git_in(book, {"init", "-q", "-b", "main"});
  git_in(book, {"add", "-A"});
  git_in(book, {"commit", "-q", "-m", "start"});
  git_in(book, {"checkout", "-q", "-b", "other"});
  zenip::testing::write_text(book / "index.md", "# Home\n\nRead [A](a.md) first.\n\nThe other branch says more.\n");
  zenip::testing::write_text(book / "b.md", "# B\n\nAs [A](a.md) says.\n\nB on the other branch.\n");
  git_in(book, {"commit", "-q", "-am", "other"});
  git_in(book, {"checkout", "-q", "main"});
}

TEST(EditNoticesInTheBrowser, ThePagesSayWhatHappenedToTheHumansEdits) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("book");
  write_repository_book(book_folder);
  const std::string book = server.open(book_folder, "notices");
  auto seen = run_browser_script("edit_notices.mjs", {server.url, book, book_folder.string(),
                                                      (build_folder() / "screenshots").string()});
  const std::string older = "An agent wrote the page plan (" + (book_folder / "plan.md").string() +
                            ") from a version older than your edits.";
  std::vector<StepSeen> steps = {
      {"put_back",
       R"j({"file":"# Plan\n\nFirst line, by the human.\n\nSecond line.\n\nThird line, by the agent.\n","shown":[")j" +
           older + R"j( zenip put your edits back into it."]})j"},
      {"agent_kept",
       R"j({"file":"# Plan\n\nFirst line, by the agent again.\n\nSecond line, by the human.\n\nThird line, by the agent.\n","shown":[")j" +
           older +
           R"j( zenip put back those of your edits that fit into its version. Where it rewrote lines you had edited, its text stays."],"places":[["Yours, not in the file: First line, by the human again.\n","The agent's, kept: First line, by the agent again.\n"]]})j"},
      {"not_merged_back",
       R"j({"clean":true,"shown":"The page index ()j" + (book_folder / "index.md").string() +
           R"j() changed on disk, and the repository's HEAD moved since zenip wrote the file (a checkout, a switch of branch or a commit): its earlier writes were not put back.","places":[["zenip's earlier write, not put back: Read [A](docs/a.md) first.\n","In the file: Read [A](a.md) first.\n"]]})j"},
      {"dismissed", R"j({"left":true})j"},
  };
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    for (const auto& step : steps) cases.push_back({step.step + "_" + width, step.json});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
