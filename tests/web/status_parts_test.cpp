// The status line's own parts in a real browser against a real `zenip server run`, at the
// three widths the pages are made for: the first progress run of a conversation, the
// "Open questions" button, an announced delegate, and (with the stand-in herdr's resting
// agent) the next check-in due.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(StatusPartsInTheBrowser, RunQuestionsAndAnnouncedDelegate) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  WebServer server(std::map<std::string, std::optional<std::string>>{{"ZENIP_NOW", "2026-12-17T18:00:00Z"}, {"TZ", "UTC"}});
  auto book_folder = server.fixture_book();
  zenip::testing::write_text(book_folder / "plan.md",
                             "# Plan\n\n```questions\nid: fragen\nquestions:\n  - id: db\n    question: Which database?\n"
                             "    options:\n      - label: Postgres\n      - label: SQLite\n```\n\nEnd.\n");
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("status_parts.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                      scratch.path().string(), (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"first_run_" + width, R"j({"line":"Agent is working on it","title":"End to end )j" + width +
                                                  R"j(","first":"1 passed, 0 failed, 0 skipped of 2","fits":true,)j"
                                                  R"j("second":"2 passed, 0 failed, 0 skipped of 2"})j"});
    expected.push_back({"open_questions_" + width, R"j({"badge":"Questions","line":"Agent waits for you: your answers on plan",)j"
                                                       R"j("fits":true,"address":true,"questions":1})j"});
    expected.push_back({"announced_" + width, R"j({"starting":"Agent starting tester)j" + width +
                                                  R"j(","line":"⚠ tester)j" + width + R"j( did not start","extra":"tester)j" +
                                                  width + R"j( not started","badge":"Not started"})j"});
  }
  expect_steps(seen, expected);
}

TEST(StatusPartsInTheBrowser, TheNextCheckInDue) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "idle";
  WebServer server({{"ZENIP_NOW", "2026-12-17T18:00:00Z"},
                    {"TZ", "UTC"},
                    {"HERDR_SCENARIO", scenario.string()},
                    {"HERDR_LOG", (scratch.path() / "herdr.log").string()}});
  // The first check-in is due as soon as the agent rests; the server records none before
  // its clock, which stands still, has run a wait minute, so the status keeps it due.
  std::ofstream(server.home() / "config.toml") << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR
                                               << "/herdr-pane/herdr\"\n\n[conversations]\ncheck_in_minutes = \"0 10 30\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("status_due.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"due_" + width, R"j({"line":"Claude got your message at 18:00 and has not answered",)j"
                                        R"j("next":"Next: check-in 1 of 3 to claude","prompt":true,"fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
