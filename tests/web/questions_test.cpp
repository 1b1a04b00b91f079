// The human answers questions blocks in a real browser against a real `zenip server
// run`: the form of a page's block, its draft after a reload, the answers written into
// the page file, a block an agent closed, and a block in an agent's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Writes a book with two questions pages, runs the browser script on it, then checks both what the
// script saw and what ended up in plan.md. The pages are written before the book is opened, and
// plan.md is read back only after the script has returned. The expected steps are a fixed list
// plus two for each window width.
TEST(QuestionsInTheBrowser, TheHumanAnswersInAForm) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("plans");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "# Plans\n\nThe plans.\n");
  // The expected form follows from this block: the first question has a header, so its legend is
  // "Database", while the second has none and shows its question text. The two options of the
  // first give two radios, and multi: true makes checkboxes of the other two.
  zenip::testing::write_text(book_folder / "plan.md",
                             "# Plan\n\n```questions\nid: fragen\nquestions:\n  - id: db\n    header: Database\n"
                             "    question: Which database?\n    options:\n      - label: Postgres\n"
                             "        recommended: true\n      - label: SQLite\n  - id: extras\n"
                             "    question: What else?\n    multi: true\n    options:\n      - label: Cache\n"
                             "      - label: Queue\n```\n\nEnd.\n");
  zenip::testing::write_text(book_folder / "later.md",
                             "# Later\n\n```questions\nquestions:\n  - id: go\n    question: Go on?\n    options:\n"
                             "      - label: \"Yes\"\n      - label: \"No\"\n```\n");
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("questions.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  // The j delimiter matters where an answer holds a parenthesis followed by a quote, as in
  // "Waiting for you (2)": a plain raw string would end there.
  std::vector<StepSeen> cases = {
      {"form", R"j({"legends":["Database","What else?"],"kinds":["radio","radio","checkbox","checkbox"],)j"
               R"j("recommended":["Postgres"],"fields":4})j"},
      {"waiting", R"j({"heading":"Waiting for you (2)","links":["Database plan","Go on? later"]})j"},
      {"draft_after_reload", R"j({"checked":["SQLite"],"other":"backups"})j"},
      {"sent", R"j({"state":true,"answers":["Postgres","backups"]})j"},
      {"closed_block", R"j({"closed":true,"reason":true})j"},
      {"message_block", R"j(["Blue"])j"},
      {"message_forms_stay_while_redrawn", R"j({"before_the_answer":true,"after_it":true})j"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"asked_then_answered_" + width, R"j({"status":"Agent waits for your answers",)j"
                                                     R"j("mark":{"text":" (edited by the answers)","fits":true}})j"});
    cases.push_back({"closed_question_" + width, R"j("Agent waits for your answers")j"});
  }
  expect_steps(seen, cases);
  const std::string file = zenip::testing::read_text(book_folder / "plan.md");
  // Postgres is expected although the reloaded draft had SQLite checked, since the "sent" step
  // answers with Postgres. The newline in the pattern keeps a longer value from matching.
  EXPECT_NE(file.find("    answer: Postgres\n"), std::string::npos) << file;
  EXPECT_NE(file.find("    other: backups\n"), std::string::npos) << file;
}

}  // namespace
}  // namespace zenip::web::testing
