// What the floating boxes and the conversations panel's stuck parts leave whole, in a real
// browser against a real `zenip server run` at 1400, 900 and 390 px: the reply box at the
// foot of an open conversation never covers the suggested answers, the tools or a
// questions form's steps brought into view above it, and a conversation opened by its
// address opens at its end, those in view at once; "Waiting for you" and Agents grow
// to what they hold, with a permission request's buttons whole; and the Agents box says
// who follows along with `zenip wait` and shows what an agent told with `--info`.
// Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string words(const std::string& sentence, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += sentence;
  return text;
}

// A book whose first page holds a board of three columns, opened in session "desk", and
// two conversations on it: c1 long, ending in a question with suggested answers; c2 a
// message with a questions form of two questions.
std::string open_desk(WebServer& server) {
  const auto book = server.folder("desk");
  zenip::testing::write_text(book / "zenip.toml",
                             "[[properties]]\nname = \"Status\"\ntype = \"status\"\noptions = [\"Todo\", \"Doing\", \"Done\"]\n");
  zenip::testing::write_text(book / "index.md", "# Desk\n\n" + words("The work of the week, card by card. ", 20) +
                                                    "\n\n```view\nfrom: children\nlayout: board\ngroup: Status\n```\n");
  for (const char* status : {"Todo", "Doing", "Done"}) {
    for (int item = 1; item <= 3; ++item) {
      zenip::testing::write_text(book / (std::string(status) + "-" + std::to_string(item) + ".md"),
                                 std::string("---\nparent: index.md\nStatus: ") + status + "\n---\n# " + status + " item " +
                                     std::to_string(item) + "\n");
    }
  }
  const std::string id = server.open(book, "desk");
  run_agent(server, {"comment", "add", id, "Could you draw the type checking steps as a flowchart?", "--page", "index"});
  for (int reply = 1; reply <= 4; ++reply) {
    run_agent(server, {"comment", "reply", "c1", "Step " + std::to_string(reply) + ". " + words("The checker names each stage before it unifies the types. ", 14)});
  }
  run_agent(server, {"comment", "reply", "c1", "Shall I draw it now?", "--suggest", "Yes, draw it", "--suggest", "Not yet"});
  run_agent(server, {"comment", "add", id, "Which layout should the tabs take?", "--page", "index"});
  run_agent(server, {"comment", "reply", "c2",
                     "Two questions first.\n\n```questions\nid: tabs\nquestions:\n  - id: style\n    header: Tabs\n"
                     "    question: Which tab style?\n    options:\n      - label: Pills\n        recommended: true\n"
                     "      - label: Underlined\n  - id: order\n    header: Order\n    question: Which order?\n"
                     "    options:\n      - label: By name\n      - label: By date\n```\n"});
  return id;
}

TEST(NothingCoveredInTheBrowser, TheReplyBoxLeavesWhatStandsAboveItInView) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_desk(server);
  auto seen = run_browser_script("reply_box_clear.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    for (const char* view : {"sidebar", "fullscreen"}) {
      cases.push_back({std::string("clear_") + view + "_" + width, R"({"below_the_thread":[],"above_the_thread":[],"questions_form":[]})"});
    }
  }
  expect_steps(seen, cases);
}


// The lead outside herdr, with its model, effort and what else it told; a delegate in
// herdr pane w1:p7, whose permission request the browser script makes.
void attach_agents(const WebServer& server) {
  run_agent(server, {"attach", "--session", "desk", "--agent", "desk-lead", "--name", "lead", "--label", "Claude Code",
                     "--model", "opus-5", "--effort", "high", "--info", "ticket=T-1", "--info", "env=staging"});
  run_agent(server, {"attach", "--session", "desk", "--name", "coder", "--parent", "lead"}, "w1:p7");
}

TEST(NothingCoveredInTheBrowser, TheFloatingBoxesHoldWhatTheyShowWhole) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_desk(server);
  attach_agents(server);
  auto seen = run_browser_script("float_boxes.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                     (build_folder() / "screenshots").string()});
  const std::string whole = R"({"open":["agents","waiting"],"cut":[],"covered_buttons":[],"cards_covered":[]})";
  // In the open panel the two boxes stand whole under its heading, and scroll with it.
  std::vector<StepSeen> cases = {{"margin_1400", whole}, {"panel_1400", whole}};
  for (const char* width : {"900", "390"}) {
    for (const char* box : {"waiting", "agents"}) {
      cases.push_back({std::string(box) + "_" + width, std::string(R"({"open":[")") + box + R"("],"cut":[],"covered_buttons":[]})"});
    }
  }
  expect_steps(seen, cases);
}

// The conversation's tools below its messages, as the browser script names them, after
// `names`.
std::vector<std::string> and_tools(std::vector<std::string> names = {}) {
  for (const char* tool : {"Title", "Resolve", "\u2606 Favorite", "Agent may resolve", "No check-ins"}) names.emplace_back(tool);
  return names;
}

// What the browser script sees of a conversation it opened by its address: nothing
// covered, the newest message's author line and first line shown, and once the reader
// turned the wheel down to the end, all the reader needs in view there; `later` what
// is only reached that way (a newest message taller than the room opens at its
// beginning).
std::string opened_at(const std::vector<std::string>& later) {
  std::string names;
  for (const auto& name : later) names += (names.empty() ? "\"" : ",\"") + name + "\"";
  return R"({"covered":[],"out_of_view":[)" + names +
         R"(],"newest":["shown","shown"],"at_the_end":{"covered":[],"out_of_view":[]}})";
}

// A conversation opened by its address, at the window sizes people use, opens at its
// end: what its newest message asks (suggested answers, a questions form's steps), the
// conversation's Title, Resolve and switches and the reply box stand in view, and every
// control the panel shows is pressed where it stands. Beside c1 (long, two answers) and
// c2 (a questions form): c3, a short question with three answers, whose answers and
// tools lay under the reply box stuck at the panel's foot. c2's newest message is taller
// than the room beside the reply box but at 1920x1080: it opens at that message's
// beginning, and its tools, and at 1280x720 and 390x844 its "Send answers", are
// reached with the wheel.
TEST(NothingCoveredInTheBrowser, AConversationOpensAtItsEndWithNothingOverIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_desk(server);
  attach_agents(server);
  run_agent(server, {"comment", "add", book, "Should the checker retry a failed step, or stop at the first failure?", "--page", "index"});
  run_agent(server, {"comment", "reply", "c3", "A loop would retry each step up to three times, with a pause between tries. Shall I loop?",
                     "--suggest", "Yes, loop", "--suggest", "No, stop", "--suggest", "Ask me later"});
  auto seen = run_browser_script("thread_opened.mjs", {server.url, book, (build_folder() / "screenshots").string(), "c1=answers", "c2=questions",
                                                       "c3=answers"});
  std::vector<StepSeen> cases;
  for (const char* size : {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"}) {
    for (const char* thread : {"c1", "c3"}) cases.push_back({std::string(thread) + "_" + size, opened_at({})});
  }
  cases.push_back({"c2_1400x900", opened_at(and_tools())});
  cases.push_back({"c2_1280x720", opened_at(and_tools({"Send answers", "Set aside"}))});
  cases.push_back({"c2_1920x1080", opened_at({})});
  cases.push_back({"c2_900x900", opened_at(and_tools())});
  cases.push_back({"c2_390x844", opened_at(and_tools({"Send answers", "Set aside"}))});
  expect_steps(seen, cases);
}

// A conversation opened by its address whose newest message, a questions form of one
// question with six options, is about as tall as the room the panel leaves it at
// 1280x720: where it fits with the conversation's tools and the reply box below it, the
// conversation opens at its end; where it does not, at that message's beginning, its
// author line and first line right under the conversation's heading, not under it, and
// the form's "Send answers" and the tools are reached with the wheel.
TEST(NothingCoveredInTheBrowser, ATallNewestMessageOpensWithItsAuthorLineInView) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_desk(server);
  attach_agents(server);
  run_agent(server, {"comment", "add", book, "How should the checker report what it found?", "--page", "index"});
  for (int reply = 1; reply <= 3; ++reply) {
    run_agent(server, {"comment", "reply", "c3", "Finding " + std::to_string(reply) + ". " + words("The report lists each stage and what it unified. ", 8)});
  }
  run_agent(server, {"comment", "reply", "c3",
                     "One choice before I write the report.\n\n```questions\nid: report\nquestions:\n  - id: form\n    header: Report\n"
                     "    question: Which form should the report take?\n    options:\n      - label: A table\n        recommended: true\n"
                     "      - label: A list\n      - label: A diagram\n      - label: Plain text\n      - label: A chart\n"
                     "      - label: A summary\n```\n"});
  auto seen = run_browser_script("thread_opened.mjs", {server.url, book, (build_folder() / "screenshots").string(), "c3=questions"});
  expect_steps(seen, {
                         {"c3_1400x900", opened_at({})},
                         {"c3_1280x720", opened_at(and_tools({"Send answers", "Set aside"}))},
                         {"c3_1920x1080", opened_at({})},
                         {"c3_900x900", opened_at({})},
                         {"c3_390x844", opened_at(and_tools())},
                     });
}

TEST(NothingCoveredInTheBrowser, TheAgentsBoxShowsWhoFollowsAlongAndWhatAnAgentTold) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = open_desk(server);
  attach_agents(server);
  // A session no agent attached to, which an agent follows with `zenip wait`.
  const auto quiet = server.folder("quiet");
  zenip::testing::write_text(quiet / "index.md", "# Quiet\n\nNobody attached here.\n");
  const std::string quiet_book = server.open(quiet, "quiet");
  auto seen = run_browser_script("agents_box.mjs", {server.url, book, quiet_book, ZENIP_BINARY, server.home().string(),
                                                    (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    cases.push_back({std::string("identity_") + width, R"({"tool":"Claude Code","model":"opus-5, high effort","told":["env=staging","ticket=T-1"]})"});
    cases.push_back({std::string("following_") + width, R"({"text":"An agent waiting with zenip wait follows along","seen":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
