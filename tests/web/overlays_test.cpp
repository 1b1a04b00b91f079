// What the pages float over the page (notices, a row's menu, the floating boxes, the
// conversations' summary, a block's conversation numbers) and what they may not hide,
// in a real browser against a real `zenip server run`, at 1400, 900 and 390 px and the
// heights people use: a step's notice stands above an open viewer, its "Undo" pressed
// where it shows; a row's menu near the window's foot opens where it fits; the text
// column is never covered, the boxes keep to the margin, the top bar and the panel,
// each whole; the page list ends inside the window. Screenshots go to
// build/screenshots/overlays-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// A command of an agent, in herdr pane w1:p7 unless `pane` says another (none: outside
// herdr).
void as_agent(const WebServer& server, std::vector<std::string> argv, const std::string& pane = "w1:p7") {
  run_agent(server, std::move(argv), pane);
}

std::filesystem::path screenshots() {
  auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  return shots;
}

// A book "Desk": a home page of eight sections under a long first paragraph, a folder
// "guide" of two pages, thirty pages more, so that the page list is longer than the
// window, and a resource, the run's log.
std::filesystem::path write_desk(const WebServer& server) {
  const auto book = server.folder("desk");
  zenip::testing::write_text(book / "zenip.toml", "[[resources]]\ntitle = \"Run log\"\npath = \"run.log\"\n");
  zenip::testing::write_text(book / "run.log", "step 1 passed\nstep 2 failed\n");
  std::string home = "# Desk\n\n";
  for (int sentence = 0; sentence < 12; ++sentence) home += "The work of the week, card by card, told in words that fill the column. ";
  for (int section = 1; section <= 8; ++section) {
    home += "\n\n## Section " + std::to_string(section) + "\n\nWhat this section says, in a line or two of the column, ";
    home += "told again so that it takes a line or two of the column's width.";
  }
  home += "\n";
  zenip::testing::write_text(book / "index.md", home);
  zenip::testing::write_text(book / "guide" / "setup.md", "# Setup\n\nHow to set it up.\n");
  zenip::testing::write_text(book / "guide" / "usage.md", "# Usage\n\nHow to use it.\n");
  for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu", "nu",
                           "xi"}) {
    zenip::testing::write_text(book / (std::string(name) + ".md"), std::string("# Page ") + name + "\n\nText of " + name + ".\n");
  }
  for (int note = 1; note <= 16; ++note) {
    zenip::testing::write_text(book / ("note-" + std::to_string(note) + ".md"), "# Note " + std::to_string(note) + "\n\nA note.\n");
  }
  return book;
}

TEST(OverlaysInTheBrowser, NoticesStandAboveViewersAndMenusOpenWhereTheyFit) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = write_desk(server);
  const std::string book = server.open(folder, "desk");
  auto seen = run_browser_script("overlays.mjs", {server.url, book, folder.string(), screenshots().string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"undo_over_a_viewer_" + width,
                     R"({"viewer_open":true,"notice":"Made Drafts )" + width + R"(.","undo_pressed_where_it_shows":true,"undone":true})"});
    cases.push_back({"menu_near_the_foot_" + width, R"({"steps":["Rename","Rename file…"],"out_of_reach":[]})"});
  }
  expect_steps(seen, cases);
}

// The desk's session with what floats beside its pages: five agents, three questions
// forms waiting for the human, two conversations on the home page's first paragraph
// and more on it whose states make the conversations' summary long.
std::string open_busy_desk(const WebServer& server) {
  const auto folder = write_desk(server);
  for (const char* name : {"alpha", "beta", "gamma"}) {
    zenip::testing::write_text(folder / (std::string(name) + ".md"),
                               std::string("# Page ") + name + "\n\n```questions\nid: q-" + name + "\nquestions:\n  - id: pick\n" +
                                   "    header: Pick\n    question: Which one?\n    options:\n      - label: One\n      - label: Two\n```\n");
  }
  const std::string book = server.open(folder, "desk");
  as_agent(server, {"attach", "--session", "desk", "--agent", "desk-lead", "--name", "lead", "--label", "Claude Code"}, "");
  int pane = 7;
  for (const char* name : {"coder", "tester", "reviewer", "writer"}) {
    as_agent(server, {"attach", "--session", "desk", "--name", name, "--parent", "lead"}, "w1:p" + std::to_string(pane++));
  }
  as_agent(server, {"comment", "add", book, "Is this paragraph too long?", "--page", "index", "--block", "desk/1"});
  as_agent(server, {"comment", "add", book, "A second thought on the paragraph.", "--page", "index", "--block", "desk/1"});
  as_agent(server, {"comment", "add", book, "Shall the sections be shorter?", "--page", "index"});
  as_agent(server, {"comment", "reply", "c3", "Shortening them now.", "--working"});
  as_agent(server, {"comment", "add", book, "Is the plan settled?", "--page", "index"});
  as_agent(server, {"comment", "reply", "c4", "Waiting for the build.", "--waiting", "the build"});
  return book;
}

TEST(OverlaysInTheBrowser, FloatingBoxesKeepToTheMarginsTheBarAndThePanel) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_busy_desk(server);
  auto seen = run_browser_script("margins.mjs", {server.url, book, screenshots().string()});
  std::vector<StepSeen> cases;
  for (const std::string size : {"1400x900", "1920x1080"}) cases.push_back({"contents_" + size, R"({"entries":8,"pressed":8})"});
  for (const std::string size : {"1400x900", "1280x720", "900x900"}) {
    cases.push_back({"panel_" + size, R"({"cut":[],"covered":[],"summary_whole":true})"});
  }
  for (const std::string size : {"900x900", "390x844"}) cases.push_back({"bar_" + size, R"({"top_bar_cut":[]})"});
  for (const std::string size : {"1400x900", "1280x720"}) {
    cases.push_back({"page_list_end_" + size, R"({"ends_inside":true,"last_step":"Link a file…","pressed":true})"});
  }
  for (const std::string at : {"1400x900_panel", "900x900", "390x844"}) {
    cases.push_back({"numbers_" + at, R"({"numbers":2,"pressed":2,"words_under":[]})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
