// The animation of a working Claude Code agent in a real browser against a real `zenip
// server run` with the stand-in herdr of tests/fakes/herdr-panes, at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844: the pages draw their own, ask nothing of
// the route for the maker's app this server cannot have, and log no error doing so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AgentAnimationInTheBrowser, AWorkingAgentsAnimationAsksForNothingThatIsNotThere) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  AgentOnTheFixtureBook fixture("working", "› working\n");
  ASSERT_TRUE(fixture.attached.success()) << fixture.attached.stderr_text << fixture.attached.stdout_text;
  const std::string session = fixture.session_id();
  ASSERT_FALSE(session.empty());
  auto seen = run_browser_script("agent_animation_quiet.mjs", {fixture.server.url, fixture.book, session});
  expect_steps(seen, each_size("walk", window_sizes, R"({"animations":["own/absent"],"assets":[],"errors":[]})"));
}

}  // namespace
}  // namespace zenip::web::testing
