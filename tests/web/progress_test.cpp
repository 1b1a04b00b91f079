// The `progress` block in a real browser while a real `zenip progress run` follows a
// script against a real server: live counts and failure, the log, and the human's stop;
// and the block of a run whose command never started.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ProgressInTheBrowser, ABlockFollowsARunAndStopsIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "runs.md") << "# Runs\n\n```progress\nid: e2e\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command runner;
  runner.argv = {ZENIP_BINARY, "progress", "run", "e2e", "--title", "End to end", "--", "sh", "-c",
                 "echo '::progress 1/2 first'; echo '::fail broken'; echo waiting; echo '::progress 2/3 Step 2'; "
                 "sleep 60"};
  runner.env["ZENIP_HOME"] = server.home().string();
  const int pid = process::spawn_detached(runner, server.folder("runner.out"));

  auto seen = run_browser_script("progress.mjs", {server.url, book});
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 137);  // the stop killed the command's tree
  expect_steps(seen, {
      {"follows", R"j({"state":"running","title":"End to end","counts":"1 passed, 1 failed, 0 skipped of 3","failure":"broken",)j"
                  R"j("current":"Step 2","lines":[]})j"},
      {"log", R"j(["1  ::progress 1/2 first","2  ::fail broken","3  waiting","4  ::progress 2/3 Step 2"])j"},
      {"stopped", R"j({"state":"stopped","message":"stopped by the human","stop":"gone"})j"},
  });
}

// A run of 1,500 lines: "Show log" opens at the last 500, and the reader pages back
// through the whole log to its first line; a failure's "Show log at line" opens around
// it and pages on to the end and back to the start, at every width.
TEST(ProgressInTheBrowser, TheLogPagesBackToItsFirstLine) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "runs.md") << "# Runs\n\n```progress\nids: [long, broken]\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command runner;
  runner.argv = {ZENIP_BINARY, "progress", "run", "long", "--title", "Long", "--", "seq", "1", "1500"};
  runner.env["ZENIP_HOME"] = server.home().string();
  runner.timeout = std::chrono::seconds(120);
  const auto ran = process::run(runner);
  ASSERT_EQ(ran.exit_code, 0) << ran.stderr_text;
  // A run whose line 201 says it failed.
  runner.argv = {ZENIP_BINARY, "progress", "run", "broken", "--title", "Broken", "--", "sh", "-c",
                 "seq 1 200; echo '::fail broken'; seq 202 1500"};
  const auto failed = process::run(runner);
  ASSERT_TRUE(failed.exit_code.has_value()) << failed.stderr_text;

  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("progress_log.mjs", {server.url, book, shots.string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"paged_" + width, R"({"opened":[1001,1500],"pages":[501,1],"kept":true,"lines":1500,"in_order":true,)"
                                          R"("texts":true,"later":false,)"
                                          R"("around":{"opened":[196,695],"later":[1195,1500],"earlier":[1],"lines":1500,"in_order":true}})"});
  }
  expect_steps(seen, expected);
}

// A run an agent started, in a block that names it without its agent: the human's Stop
// stops it, and a Stop the server refuses shows its reason in the page.
TEST(ProgressInTheBrowser, AnAgentsRunStopsFromTheBlockAndARefusalShows) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "runs.md") << "# Runs\n\n```progress\nid: e2e\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("progress_agent_stop.mjs",
                                 {server.url, book, ZENIP_BINARY, server.home().string(), scratch.path().string()});
  expect_steps(seen, {
      {"stopped", R"j({"state":"stopped","message":"stopped by the human","notice":null})j"},
      {"refused", R"j({"state":"passed","notice":"no run `builder/e2e` runs"})j"},
  });
}

// A second run of a step that counted four tests last time: while its own total is
// unknown, the block shows that count as an approximate total, and beside the step's
// title the command line it runs, at every width.
TEST(ProgressInTheBrowser, AStepShowsLastRunsCountAsAnApproximateTotal) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "runs.md") << "# Runs\n\n```progress\nid: unit\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command first;
  first.argv = {ZENIP_BINARY, "progress", "run", "unit", "--title", "Unit", "--format", "node", "--", "sh", "-c",
                "printf 'TAP version 13\\nok 1 - a\\nok 2 - b\\nok 3 - c\\nok 4 - d\\n1..4\\n# tests 4\\n# pass 4\\n'"};
  first.env["ZENIP_HOME"] = server.home().string();
  first.timeout = std::chrono::seconds(60);
  const auto ran = process::run(first);
  ASSERT_EQ(ran.exit_code, 0) << ran.stderr_text;

  // The second run prints nothing until the human stops it.
  process::Command second = first;
  second.argv = {ZENIP_BINARY, "progress", "run", "unit", "--title", "Unit", "--format", "node", "--", "sleep", "60"};
  const int pid = process::spawn_detached(second, server.folder("second.out"));

  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("progress_expected.mjs", {server.url, book, shots.string()});
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    expected.push_back({"estimated_" + width, R"j({"counts":"0 passed, 0 failed, 0 skipped of about 4","meter":"4","fits":true,)j"
                                              R"j("command":"sleep 60","command_shown":true})j"});
  }
  expected.push_back({"stopped", R"j("stopped")j"});
  expect_steps(seen, expected);
}

// A command that never started: its run ends at once, failed with the reason, and the
// block says so instead of showing a run that goes on.
TEST(ProgressInTheBrowser, ACommandThatNeverStartedShowsItsRunFailed) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "runs.md") << "# Runs\n\n```progress\nid: t2\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command runner;
  runner.argv = {ZENIP_BINARY, "progress", "run", "t2", "--", "nosuch-program-here"};
  runner.env["ZENIP_HOME"] = server.home().string();
  runner.timeout = std::chrono::seconds(60);
  const auto ran = process::run(runner);
  ASSERT_EQ(ran.exit_code, 1) << ran.stderr_text;

  auto seen = run_browser_script("progress_unstarted.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"unstarted_" + width, R"j({"state":"failed","message":"starting `nosuch-program-here`: No such )j"
                                              R"j(file or directory","stop":"gone","fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
