// A session's brief, title and close, set from the pages in a real browser against a
// real `zenip server run`, and the stored session read back with the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The script changes the session through the pages, then a separate command line process reads it
// back, so a change that only the page shows does not pass.
TEST(SessionsInTheBrowser, BriefTitleAndCloseFromThePages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto folder = server.folder("book");
  std::filesystem::create_directories(folder);
  // An ofstream does not create folders, hence the step before. The temporary closes at the end of
  // this statement, so the text is written out before the book is opened.
  std::ofstream(folder / "index.md") << "# Work\n\nThe work.\n";
  const std::string book = server.open(folder, "work");

  auto seen = run_browser_script("sessions.mjs", {server.url, book});
  // The title becomes "Plan" on the tab, while the question on closing still names the session
  // "work", as it was opened.
  expect_steps(seen, {
      {"brief_above_the_book", R"({"brief":"Look at the setup page first.","above":true})"},
      {"brief_by_enter_1400", R"({"dialogs":0,"field":true})"},
      {"brief_by_enter_900", R"({"dialogs":0,"field":true})"},
      {"brief_by_enter_390", R"({"dialogs":0,"field":true})"},
      {"title_on_the_tab", R"({"tab":"Plan","window":"Plan · zenip"})"},
      {"narrow_widths", "[true,true]"},
      {"brief_on_the_start_page", R"("Look at the setup page first.")"},
      {"closed_from_the_page", R"({"asked":"Close the session work? Its documents close with it.","sessions":0})"},
  });

  // Runs after the script, whose steps end with the session closed, hence --include-closed.
  process::Command list;
  list.argv = {ZENIP_BINARY, "--json", "session", "list", "--include-closed"};
  list.env["ZENIP_HOME"] = server.home().string();
  auto listed = process::run(list);
  ASSERT_TRUE(listed.success()) << listed.stderr_text;
  // A plain text search: the output must have exactly one space after the colon.
  EXPECT_NE(listed.stdout_text.find(R"("closed": true)"), std::string::npos) << listed.stdout_text;
  EXPECT_NE(listed.stdout_text.find(R"("title": "Plan")"), std::string::npos) << listed.stdout_text;
}

}  // namespace
}  // namespace zenip::web::testing
