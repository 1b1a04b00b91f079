// A person edits a page, its tasks, properties and diagrams in a real browser against
// a real `zenip server run` while the test plays the agent writing the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// One script run covers every step, so the steps share one server, one book and one plan.md; the
// table of cases holds the JSON expected of each step.
TEST(SavingInTheBrowser, EditsMergeWithTheAgentsWrites) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  // HOME is set before the server is constructed, and locals are destroyed in reverse order, so
  // the server goes before home_env and the temporary folder do.
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  WebServer server;
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  // The expected values below depend on this text: ticking the first task must give "- [x] first"
  // with the second unchanged, and the property edit turns "status: draft" into "status: done".
  zenip::testing::write_text(book_folder / "plan.md",
                             "---\nstatus: draft\n---\n# Plan\n\n- [ ] first\n- [ ] second\n\nText line one.\n\n"
                             "Text line two.\n\n```mermaid\ngraph TD\n  x --> z\n```\n");
  const std::string book = server.open(book_folder, "saving");

  auto seen = run_browser_script("saving.mjs", {server.url, book, book_folder.string()});
  // The picture steps use the raw string delimiter x because their links contain )" and would end
  // a plain R"( literal early.
  std::vector<StepSeen> cases = {
      {"tick_a_task", R"(["- [x] first","- [ ] second"])"},
      {"edit_a_property", R"({"line":"status: done","kept":{"value":"do","focused":true},"halfTypedSaved":false})"},
      {"edit_keeps_the_loaded_text_and_saves_with_ctrl_s", R"({"loaded":true,"status":"Saved"})"},
      {"the_agents_write_is_merged_into_the_open_text", R"({"open":true,"file":true})"},
      {"a_clash_is_listed_and_the_humans_line_wins",
       R"({"clash":true,"status":"Saved, 1 clash with the agent's lines","agent":false})"},
      {"an_earlier_answer_never_replaces_a_later_one", R"({"editorKept":true,"earlierDrawnAfterLater":false})"},
      {"a_write_seen_half_done_takes_nothing", R"({"clashes":0,"status":"Saved","merged":true})"},
      {"an_answer_read_before_the_save_keeps_the_saved_line", R"({"kept":true,"file":true})"},
      {"an_agents_write_while_the_save_answers_reaches_the_editor", R"({"merged":true,"file":true})"},
      {"a_broken_diagram_is_refused", R"({"refused":true,"unchanged":true})"},
      {"ask_the_agent_to_rework", R"({"saved":true,"asked":true})"},
      {"paste_a_picture", R"x({"link":"![](images/shot.png)","stored":true})x"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    // For width 390 this adds drop_a_picture_390 with the link ![](images/dropped-390.png), so
    // each width has its own step and file name.
    cases.push_back({"drop_a_picture_" + width,
                     R"x({"accepted":true,"link":"![](images/dropped-)x" + width + R"x(.png)","stored":true})x"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
