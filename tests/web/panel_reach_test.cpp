// What the conversations panel and the peek beside it bring back on a reload and leave in
// reach, in a real browser against a real `zenip server run` at 1400x900, 1280x720,
// 1920x1080, 900x900 and 390x844: a conversation closed by its × or resolved since does
// not open again; with the unread dot set to "never" nothing looks or counts unread; a
// conversation begun with "+" while the panel shows another has its field in view; the
// peek leaves the conversation's reply box, its own × and, after a reload, the session's
// "Start an agent…" in reach; "Document, conversation and code" gives each its room.
// Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "guide_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

const std::vector<std::string> beside_sizes = {"1400x900", "1280x720", "1920x1080", "900x900"};
const std::vector<std::string> wide_sizes = {"1400x900", "1280x720", "1920x1080"};

// The guide: thirty sections of a paragraph each, a conversation an agent began on the
// fifth paragraph (c1, unread, with four replies) and one whose message points at a file of the project
// (c2), in the session "desk" with its lead.
struct Guide : GuideBook {
  Guide() {
    ask_about_paragraph_5();
    // Replies enough that c1 open in the panel runs below its foot.
    for (int reply = 1; reply <= 4; ++reply) {
      run_agent(server, {"comment", "reply", "c1", "Reply " + std::to_string(reply) + ": the paragraph reads well, though its words could be fewer."});
    }
    point_at_the_library();
  }

  json::value run(const std::string& part) {
    return run_browser_script("panel_reach.mjs", {server.url, book, (build_folder() / "screenshots").string(), part});
  }
};

TEST(PanelReachInTheBrowser, AConversationClosedByItsCrossIsNotOpenedAgainByAReload) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("closed"), each_size("closed", window_sizes, R"({"opened":true,"closed":true,"after_reload":{"panel":false,"open":null}})"));
}

TEST(PanelReachInTheBrowser, AConversationResolvedSinceItWasLeftOpenIsNotOpenedAgainByAReload) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("resolved"), each_size("resolved", window_sizes, R"({"opened":true,"after_reload":{"panel":false,"open":null}})"));
}

TEST(PanelReachInTheBrowser, WithTheUnreadDotNeverNothingCountsOrLooksUnread) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  const std::string always = R"("always":{"says_unread":true,"unread_look":true,"marks_unread":true})";
  const std::string never = R"({"says_unread":false,"unread_look":false,"marks_unread":false})";
  expect_steps(guide.run("never"),
               each_size("never", window_sizes, "{" + always + R"(,"never":)" + never + R"(,"never_reloaded":)" + never + R"(,"dot":false})"));
}

TEST(PanelReachInTheBrowser, ANewConversationBesideAnOpenOneHasItsFieldInView) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("new"), each_size("new", beside_sizes, R"({"opened":true,"plus":true,"field":true,"send":true,"field_top":"in view"})"));
}

TEST(PanelReachInTheBrowser, AConversationOpenedAtItsEndStaysThereAsTheAgentsBoxComesInAboveIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("late_agents"), each_size("late_agents", window_sizes, R"({"chip":true,"send":true})"));
}

TEST(PanelReachInTheBrowser, ThePeekLeavesTheConversationItsCrossAndTheSessionInReach) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  expect_steps(guide.run("peek"), each_size("peek", window_sizes, R"({"chip_pressed":true,"covered":[],"covered_after_reload":[]})"));
}

TEST(PanelReachInTheBrowser, DocumentConversationAndCodeEachGetTheirRoom) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Guide guide;
  std::ofstream(guide.server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  expect_steps(guide.run("all"), each_size("all", wide_sizes,
                                      R"({"chip_pressed":true,"all_pressed":true,"document_room":true,"peek_room":true,)"
                                      R"("conversation_room":true,"covered":[]})"));
}

}  // namespace
}  // namespace zenip::web::testing
