// The floating boxes beside a long page in a real browser against a real `zenip server
// run`, at 1400x900, 1280x720 and 1920x1080 (narrower, they yield to the top bar), with
// a long "On this page", a permission request waiting and fifteen agents: with the
// conversations panel closed, the contents column, "Waiting for you", the Agents box and
// the conversations' button stand apart, each heading shows where it stands, and a wheel
// over the Agents box moves its rows; with the panel open, "Waiting for you" stands first
// in its dock and in the window, and the Agents box scrolls inside a bounded height.
// Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

const std::vector<std::string> margin_sizes = {"1400x900", "1280x720", "1920x1080"};

// Thirty sections of a paragraph each, a conversation on the fifth; a lead outside herdr,
// its delegate in herdr pane w1:p7 (whose permission request the script makes) and
// thirteen helpers more.
struct Desk : GuideBook {
  Desk() {
    attach_delegate();
    for (int helper = 1; helper <= 13; ++helper) {
      run_agent(server, {"attach", "--session", "desk", "--name", "helper-" + std::to_string(helper), "--parent", "lead"},
                "w1:p" + std::to_string(20 + helper));
    }
    ask_about_paragraph_5();
  }

  json::value run(const std::string& part) {
    return run_browser_script("margin_dock.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                  (build_folder() / "screenshots").string(), part});
  }
};

TEST(MarginDockInTheBrowser, TheBoxesAndTheContentsStandApartBesideTheText) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Desk desk;
  expect_steps(desk.run("margin"), each_size("margin", margin_sizes,
                                             R"({"overlapping":[],"agents_heading":true,"waiting_heading":true,)"
                                             R"("conversations_button":true,"wheel_moves_the_agents":true})"));
}

TEST(MarginDockInTheBrowser, WhatWaitsForTheHumanStandsFirstInTheOpenPanel) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Desk desk;
  expect_steps(desk.run("panel"), each_size("panel", margin_sizes, R"({"first":"waiting","waiting_in_the_window":true,"agents_bounded":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
