// What the floating boxes, the conversations panel and the peek leave in reach, in a real
// browser against a real `zenip server run` at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844, on a page with a long "On this page", two agents and a permission request
// waiting: "Waiting for you" shows its heading and its request beside the contents
// column; a block's conversation number beside the text opens its conversation where it
// shows; a conversation begun with "+" opens with its field focused and in view;
// "Start an agent…" brings its form into view; a file of a message opens in the peek next
// to the conversation. Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "guide_book.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

bool beside_the_text(const std::string& size) { return size == "1400x900" || size == "1280x720" || size == "1920x1080"; }

// The guide: thirty sections of a paragraph each, a conversation on the fifth paragraph
// (c1) and one whose message points at a file of the project (c2); a lead outside
// herdr and its delegate in herdr pane w1:p7, whose permission request the script makes.
struct Guide : GuideBook {
  Guide() {
    attach_delegate();
    ask_about_paragraph_5();
    point_at_the_library();
  }

  json::value run(const std::string& part) {
    return run_browser_script("boxes_reach.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                  (build_folder() / "screenshots").string(), part});
  }
};

TEST(BoxesInReachInTheBrowser, WaitingForYouShowsItsHeadingAndRequestBesideTheContents) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  auto seen = guide.run("waiting");
  std::vector<StepSeen> cases;
  for (const auto& size : window_sizes) {
    cases.push_back({"waiting_" + size, beside_the_text(size)
                                            ? R"({"heading":true,"request":true,"allow":true,"message_field":true,)"
                                              R"("conversations_button":true,"folded_where_it_shows":true})"
                                            : R"({"badge_pressed":true,"heading":true,"request":true,"allow":true,)"
                                              R"("message_field":true,"conversations_button":true})"});
  }
  expect_steps(seen, cases);
}

TEST(BoxesInReachInTheBrowser, AConversationNumberBesideTheTextOpensWhereItShows) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("marks"), each_size("marks", window_sizes, R"({"pressed":true,"opened":true})"));
}

TEST(BoxesInReachInTheBrowser, ANewConversationOpensWithItsFieldInViewAndFocused) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("new"), each_size("new", window_sizes, R"({"focused":true,"field":true,"send":true,"sent":true})"));
}

TEST(BoxesInReachInTheBrowser, StartAnAgentBringsItsFormIntoViewFocused) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  // The agent tools the form offers: the stand-ins.
  zenip::testing::ScopedEnv tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH"));
  Guide guide;
  expect_steps(guide.run("start"), each_size("start", window_sizes, R"({"focused":true,"first_field":true,"fields_cut":[],"message_typed":true})"));
}

TEST(BoxesInReachInTheBrowser, TheFileOfAMessageOpensInThePeekNextToTheConversation) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  auto plain = guide.run("peek");
  std::ofstream(guide.server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  auto focused = guide.run("peek_focus");
  const std::string common = R"({"chip_pressed":true,"address_kept":true,"below_the_bar":true,"bar_out_of_reach":[],"peek_close":true)";
  const std::string beside_end = R"("floating_pressed":true,"conversation_covered_floating":[],"panel_closed_where_it_shows":true})";
  std::vector<StepSeen> plain_cases;
  std::vector<StepSeen> focused_cases;
  for (const auto& size : window_sizes) {
    // Below 860 px the conversation is a sheet over the window, with no room beside it.
    const bool beside = size != "390x844";
    plain_cases.push_back({"peek_" + size, common + (beside ? R"(,"conversation_covered":[],)" + beside_end : "}")});
    focused_cases.push_back({"peek_focus_" + size, common + (beside ? R"(,"conversation_covered":[],"all_pressed":true,)"
                                                                      R"("all_shows":{"document":true,"conversation":true},)"
                                                                      R"("conversation_covered_in_all":[],)" + beside_end
                                                                    : "}")});
  }
  expect_steps(plain, plain_cases);
  expect_steps(focused, focused_cases);
}

}  // namespace
}  // namespace zenip::web::testing
