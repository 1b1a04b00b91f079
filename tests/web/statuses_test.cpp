// Conversation statuses in a real browser against a real `zenip server run` with the
// stand-in herdr: the line under a thread follows the agent live (sent, quiet with a
// check-in notice), the panel and the session list count the groups, and with the flag
// off no line shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(StatusesInTheBrowser, TheLineFollowsTheAgent) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "idle";
  WebServer server({{"ZENIP_NOW", "2026-12-17T18:00:00Z"},
                    {"TZ", "UTC"},
                    {"HERDR_SCENARIO", scenario.string()},
                    {"HERDR_LOG", (scratch.path() / "herdr.log").string()}});
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("statuses.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  expect_steps(seen, {
      {"sent", R"j({"group":"working","line":"Sent to Claude","toggle":"Conversations 1 · 1 working"})j"},
      {"session_list_sent", R"j("1 working")j"},
      {"quiet", R"j({"group":"quiet","line":"Claude got your message at 18:00 and has not answered",)j"
                R"j("notice":"zenip asked claude where it stands (check-in 1 of 3)","toggle":"Conversations 1 · 1 quiet"})j"},
      {"session_list_quiet", R"j({"groups":"1 quiet","class":"home-groups"})j"},
      {"check_in_in_its_place", R"j(["c1","check-in","r1"])j"},
      {"flag_off", R"j({"lines":0,"statuses":false})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
