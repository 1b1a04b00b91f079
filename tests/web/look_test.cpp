// The pages as one product, in a real browser against a real `zenip server run` and a
// real repository under review: the start page (its folder field completed from the
// server's listing where no folder dialog may open), the settings (a switch, a choice
// and a number saved on change and held by the server; a value the environment sets
// said as such), a review page submitted, and every page at 1400, 900 and 390 px in
// light and dark with nothing wider than the window, no two panels over each other and
// only the design system's controls. Screenshots go to build/screenshots/.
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

TEST(LookInTheBrowser, EveryPageIsLaidOutWithTheSameControls) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  WebServer server({{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_CHOOSE_FOLDER", std::nullopt}, {"ZENIP_PERMISSION_WAIT", std::nullopt}});
  const auto layout = server.folder("layout");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "layout" / "book", layout,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(layout, "layout");
  const auto work = server.folder("work");
  std::filesystem::create_directories(work);
  std::ofstream(work / "index.md") << "# Work\n\nThe work.\n";
  const std::string review_book = server.open(work, "work");
  const auto notes = server.folder("notes");
  std::filesystem::create_directories(notes);
  std::ofstream(notes / "index.md") << "# Loose notes\n\nNotes.\n";

  process::Command open;
  open.argv = {ZENIP_BINARY, "review", "open", review_book};
  open.env["ZENIP_HOME"] = server.home().string();
  open.cwd = repo.repo;
  auto opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;
  const std::string review_page(json::parse(opened.stdout_text).at("page").as_string());
  // An agent of the session: its box stands beside the review or in the top bar, never over it.
  process::Command attach;
  attach.argv = {ZENIP_BINARY, "attach", "--session", "work", "--name", "lead"};
  attach.env["ZENIP_HOME"] = server.home().string();
  attach.env["HERDR_ENV"] = "1";
  attach.env["HERDR_PANE_ID"] = "w1:p7";
  auto attached = process::run(attach);
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  const auto shots = build_folder() / "screenshots";
  auto seen = run_browser_script("look.mjs", {server.url, book, review_book, review_page, notes.string(), shots.string()});
  const std::string fits =
      R"({"page_scrolls_sideways":false,"wider_than_the_window":[],"overlapping":[],"controls":true,)"
      R"("without_the_class":[],"with_the_browsers_look":[],"agents_shown":true})";
  // One line a row: the navigation's own layout, made so by its own change.
  const std::string one_line = R"({"rows":true,"taller_than_a_line":[]})";
  std::vector<StepSeen> cases = {
      {"start_says_what_zenip_is", R"({"title":"zenip","lead":true,"parts":["A new document","Open a folder","Learn zenip"]})"},
      {"start_folder_field",
       R"({"said":"No folder dialog: desktop actions are off","completes":true,"opened":"Loose notes"})"},
      {"settings_switch", R"({"said":"Saved","value":false,"source":"file"})"},
      {"settings_choice", R"({"said":"Saved","value":"wide","source":"file"})"},
      {"settings_number", R"({"unit":"seconds","said":"Saved","value":512,"source":"file"})"},
      {"every_setting_has_words", "[]"},
      {"settings_set_by_the_environment",
       R"({"said":"Set by the environment variable ZENIP_NO_BROWSER, so it cannot be changed here.","locked":true,)"
       R"("label":"Open the browser"})"},
      {"review_submitted", R"({"said":true,"summary_sent":true})"},
      {"empty_conversations_panel",
       R"({"agents":true,"narrower":true,"at_most_a_fifth":true,)"
       R"("said":"No conversation on this page yet. Select text, or press + beside a block, to start one."})"},
  };
  for (const char* width : {"1400", "900", "390"}) {
    for (const char* scheme : {"light", "dark"}) {
      cases.push_back({std::string("look_") + width + "_" + scheme, fits});
      cases.push_back({std::string("navigation_rows_") + width + "_" + scheme, one_line});
    }
  }
  expect_steps(seen, cases);
  for (const char* which : {"start", "settings", "review", "reading"}) {
    for (const char* shot : {"1400-light", "390-dark"}) {
      EXPECT_TRUE(std::filesystem::exists(shots / (std::string("look-") + which + "-" + shot + ".png"))) << which << " " << shot;
    }
  }
}

}  // namespace
}  // namespace zenip::web::testing
