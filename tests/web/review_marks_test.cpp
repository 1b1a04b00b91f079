// A review across a fix commit in a real browser against a real `zenip server run`, a
// real repository and the real command line, the human acting in the page: two line
// comments from the review's composer, the agent's fix commit, the agent's answer on the
// new lines with `--side new --commit`. Each conversation's mark stands where its lines
// stand now, at 1400, 900 and 390 px: the line that changed is outdated, not put on the
// line that now holds other code; the line that moved says where it was written; "Since
// last read" shows them all, the outdated one on the line last read. A click or Enter
// on a mark opens the conversation at its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The branch's first version: the sum adds with `+`, `find` answers -1 at line 14.
constexpr const char* calc_before =
    "def total(values):\n"
    "    result = 0\n"
    "    for value in values:\n"
    "        if value is None:\n"
    "            continue\n"
    "        result = result + value\n"
    "    return result\n"
    "\n"
    "\n"
    "def find(values, wanted):\n"
    "    for index, value in enumerate(values):\n"
    "        if value == wanted:\n"
    "            return index\n"
    "    return -1\n";

// The fix: a line above everything, and the sum's line written anew.
constexpr const char* calc_after =
    "def total(values):\n"
    "    \"\"\"The sum of the values, None left out.\"\"\"\n"
    "    result = 0\n"
    "    for value in values:\n"
    "        if value is None:\n"
    "            continue\n"
    "        result += value\n"
    "    return result\n"
    "\n"
    "\n"
    "def find(values, wanted):\n"
    "    for index, value in enumerate(values):\n"
    "        if value == wanted:\n"
    "            return index\n"
    "    return -1\n";

// The branch feature/x with src/calc.py in its first version, the book "work" with the
// page Work, the server that shows it, and the fix the agent will commit beside the
// repository.
struct CalcReview : ReviewBook {
  std::filesystem::path fix = repo.dir / "calc_after.py";

  CalcReview() {
    zenip::testing::write_text(repo.repo / "src/calc.py", calc_before);
    repo.commit(3, "the sum and the search");
    zenip::testing::write_text(fix, calc_after);
  }

  json::value run(const std::string& script) {
    return run_browser_script(script, {server.url, book, "review-feature-x", repo.repo.string(), fix.string(), ZENIP_BINARY,
                                       server.home().string(), (build_folder() / "screenshots").string()});
  }
};

TEST(ReviewMarksInTheBrowser, MarksStandWhereTheirLinesStandAcrossAFixCommitAndOpenTheirMessage) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  CalcReview review;
  review.zenip({"review", "open", review.book});
  if (::testing::Test::HasFatalFailure()) return;

  auto seen = review.run("review_marks.mjs");
  // What the human wrote, and the agent.
  const std::string overflow = "Can this overflow?";
  const std::string nothing = "Is -1 right when nothing is found?";
  const std::string fixed = "Now it adds in place.";
  // A mark as the script reads it: listed above the lines or on one, its side and last
  // line, what it adds to its message's words, the words of the message it opens.
  auto mark = [](bool listed, const std::string& side, int line, const std::string& note, const std::string& says) {
    return json::value(json::object{{"listed", listed}, {"side", side}, {"line", line}, {"note", note}, {"says", says}});
  };
  auto marks = [](const std::vector<json::value>& each) {
    return json::to_compact(json::value(json::array(each.begin(), each.end())));
  };
  auto lit = [](const std::string& says) {
    return json::to_compact(json::value(json::object{{"says", says}, {"in_view", true}}));
  };
  std::vector<StepSeen> cases = {
      {"commented", R"([{"line":6,"side":"new","note":""},{"line":13,"side":"new","note":""}])"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    // All changes: the changed line is outdated and stands on no line (new line 6 holds
    // `continue` now); the search's line moved down one; the agent's answer stands on 7.
    cases.push_back({"all_" + width, marks({mark(true, "new", 6, " (outdated: line 6 as written)", overflow),
                                            mark(false, "new", 14, " (moved from line 13)", nothing),
                                            mark(false, "new", 7, "", fixed)})});
    // Since last read: the outdated one on the line last read (removed now); the moved
    // one beyond the hunk, listed with its line.
    cases.push_back({"since_" + width, marks({mark(false, "old", 6, " (outdated)", overflow),
                                              mark(true, "new", 14, " (line 14, moved from line 13)", nothing),
                                              mark(false, "new", 7, "", fixed)})});
    // A click on the outdated mark, Enter on the agent's: the conversation opens at
    // that message, lit and in view.
    // No mark's words are cut by the file's edge, at 390 px neither.
    cases.push_back({"whole_" + width, "[]"});
    cases.push_back({"since_whole_" + width, "[]"});
    cases.push_back({"clicked_" + width, lit(overflow)});
    cases.push_back({"entered_" + width, lit(fixed)});
    cases.push_back({"since_clicked_" + width, lit(overflow)});
  }
  expect_steps(seen, cases);
}

// A review whose conversation is the work's own (`review open --thread`, about the page
// Work): the human's line comment waits for Send, the agent comments on lines with the
// real `comment add --page <review> --file --lines --side new --excerpt`, the human
// sends one on a blank line, then the agent commits a fix that moves them all. At 1400,
// 900 and 390 px a click on either mark opens its conversation at its message beside the
// review, whatever state the message is in, and the waiting list names the waiting
// comment's lines as they stand now.
TEST(ReviewMarksInTheBrowser, EveryMarkOpensItsConversationBesideTheReview) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  CalcReview review;
  review.zenip({"comment", "add", review.book, "Write the search.", "--page", "index"});
  review.zenip({"review", "open", review.book, "--thread", "c1"});
  if (::testing::Test::HasFatalFailure()) return;

  auto seen = review.run("review_waiting_marks.mjs");
  std::vector<StepSeen> cases = {
      // The waiting comment was written on line 13, the agent's on line 3: the fix moved
      // both down by one.
      // Right after it is sent, a comment on a blank line stands on it, not outdated.
      // Each mark says its own message's words, the replies in the work's conversation too.
      {"blank_line", R"j([{"says":"Why two blank lines?","line":8,"note":""},)j"
                     R"j({"says":"Is -1 right when nothing is found?","line":13,"note":""}])j"},
      {"waiting_line", R"j("src/calc.py:14 (moved from line 13)")j"},
      {"marks", R"j([{"says":"The loop starts at the first value.","line":4,"note":" (moved from line 3)"},)j"
                R"j({"says":"Why two blank lines?","line":9,"note":" (moved from line 8)"},)j"
                R"j({"says":"Is -1 right when nothing is found?","line":14,"note":" (moved from line 13)"}])j"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"whole_" + width, "[]"});
    cases.push_back({"waiting_opened_" + width, R"j({"says":"Is -1 right when nothing is found?","in_view":true,"page":"review-feature-x",)j"
                                                R"j("waits":"Your message waits for Send","reply_box":false})j"});
    cases.push_back({"agent_opened_" + width, R"j({"says":"The loop starts at the first value.","in_view":true,"page":"review-feature-x",)j"
                                              R"j("waits":null,"reply_box":true})j"});
  }
  expect_steps(seen, cases);
}

// A review whose conversation is the work's own and long: the agent answers on lines 3
// and 5 of the branch, then at length without lines, then commits the fix that moves
// both lines down by one. At 1400, 1280, 1920, 900 and 390 px each mark says its own
// message's words with where its line moved from, and a click on it opens the
// conversation beside the review at that message, far above the conversation's end,
// and it stays in view once the conversation is read and drawn.
TEST(ReviewMarksInTheBrowser, EachMarkSaysItsMessageAndOpensTheLongConversationThere) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  CalcReview review;
  review.zenip({"comment", "add", review.book, "Write the search.", "--page", "index"});
  review.zenip({"review", "open", review.book, "--thread", "c1"});
  const std::string head = review.repo.head();
  const std::string loop = "The loop starts at the first value.";
  const std::string skipped = "None is left out here, not counted.";
  review.zenip({"comment", "reply", "c1", loop, "--file", "src/calc.py", "--lines", "3", "--side", "new", "--commit", head});
  review.zenip({"comment", "reply", "c1", skipped, "--file", "src/calc.py", "--lines", "5", "--side", "new", "--commit", head});
  // The agent's later words, each longer than a narrow panel holds in a few lines: the
  // conversation's end stands far below the messages the marks open.
  for (int i = 1; i <= 6; ++i) {
    std::string words = "Note " + std::to_string(i) + ":";
    for (int j = 0; j < 30; ++j) words += " the sum and the search keep their names and their tests";
    review.zenip({"comment", "reply", "c1", words});
  }
  zenip::testing::write_text(review.repo.repo / "src/calc.py", calc_after);
  review.repo.commit(4, "Add in place");
  if (::testing::Test::HasFatalFailure()) return;

  auto seen = run_browser_script("review_mark_messages.mjs",
                                 {review.server.url, review.book, "review-feature-x", (build_folder() / "screenshots").string(), "src/calc.py"});
  auto says = [](const std::string& words, int line, int from) {
    return json::value(json::object{{"says", words}, {"line", line}, {"note", " (moved from line " + std::to_string(from) + ")"}});
  };
  auto opened = [](const std::string& words) {
    return json::to_compact(json::value(json::object{{"says", words}, {"in_view", true}, {"at_rest", true}}));
  };
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    cases.push_back({"marks_" + width, json::to_compact(json::value(json::array{says(loop, 4, 3), says(skipped, 6, 5)}))});
    cases.push_back({"opened_" + width + "_0", opened(loop)});
    cases.push_back({"opened_" + width + "_1", opened(skipped)});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
