// With the conversations panel open, in a real browser against a real `zenip server run`
// at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: a reply's suggested answers are
// pressed where they show while the peek shows a file of the conversation (below 860 px
// the panel is a sheet over the window, the peek above it), and "Agents (1)" opens its box
// with "Start an agent" in reach, wherever the badge stands. Screenshots go to
// build/screenshots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "guide_book.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The guide with its lead; a conversation (c1) whose message points at the project's
// src/lib.rs and whose agent's reply offers two answers.
struct SuggestingGuide : GuideBook {
  SuggestingGuide() {
    point_at_the_library();
    for (int reply = 1; reply <= 4; ++reply) {
      run_agent(server, {"comment", "reply", "c1", "Reply " + std::to_string(reply) + ": the library reads well, though its one function could say more of what it gives."});
    }
    run_agent(server, {"comment", "reply", "c1", "Is the library fine as it is?", "--suggest", "Fine", "--suggest", "Not fine"});
  }

  json::value run(const std::string& part) {
    return run_browser_script("panel_boxes.mjs", {server.url, book, (build_folder() / "screenshots").string(), part});
  }
};

TEST(PanelBoxesInTheBrowser, TheSuggestedAnswersArePressedWhereTheyShowBesideThePeek) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  SuggestingGuide guide;
  expect_steps(guide.run("suggested"), each_size("suggested", window_sizes, R"({"chip_pressed":true,"answers_out_of_reach":[]})"));
}

TEST(PanelBoxesInTheBrowser, TheAgentsBoxOpensOverThePanelWithStartAnAgentInReach) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  // The agent tools the form offers: the stand-ins.
  zenip::testing::ScopedEnv tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH"));
  SuggestingGuide guide;
  expect_steps(guide.run("agents"), each_size("agents", window_sizes, R"({"badge_pressed":true,"start_pressed":true,"form_shown":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
