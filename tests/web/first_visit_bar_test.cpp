// On a first visit in a new browser, the top bar stands in its first frame as tall as it
// stands once the floating boxes have come, in a real browser against a real `zenip
// server run` at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: in a session with
// agents and a conversation, a page's address (the server draws the page), the
// book's own address (the pages choose its page) and a conversation's address (the
// conversations panel open beside the page) alike, their load shifting little; and
// where the faces the bar is set in come after the style sheet, as on a busy machine,
// the first frame drawn in them. Whether the badges fit beside the tabs is up to their
// words: in sessions whose badges take a row more at 900, and in sessions whose badges
// fit beside the tabs there and in one row under them on a phone, the first frame stands
// in the rows the pages end in, every control of the bar shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guide_books.hpp"

namespace zenip::web::testing {
namespace {

// A load's answer: the bar as tall in its first frame as at the end, the load shifting
// little, the bar ending in `rows`, none of its controls covered.
std::string kept_in(const std::string& rows) {
  return R"({"bar_kept":true,"small_shift":true,"rows":")" + rows + R"(","controls_clear":true})";
}

// The rows of the bar at each size: badges that fit beside the tabs stand there where the
// window has no margin for the boxes, and on a phone they stand under the tabs.
std::vector<StepSeen> rows_at_each_size(const std::string& part, const std::string& at_900) {
  return {{part + "_1400x900", kept_in("one")}, {part + "_1280x720", kept_in("one")}, {part + "_1920x1080", kept_in("one")},
          {part + "_900x900", kept_in(at_900)}, {part + "_390x844", kept_in("many")}};
}

TEST(FirstVisitBarInTheBrowser, TheTopBarStandsInItsFirstFrameAsTallAsOnceTheBoxesHaveCome) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = write_guide(server.folder("guide"));
  // A book for each window and each address, every one with its agent and a conversation
  // the human has not read, whose badges take a row of their own at 900.
  const auto ids = open_in_sessions(server, book, "bar", 6 * window_sizes.size());
  for (const auto& id : ids) run_agent(server, {"comment", "add", id, "Is paragraph 5 clear?", "--page", "index", "--block", "section-5/1"});
  // A book for each window and each address, whose one conversation, the human's, is
  // settled ("Conversations 0"): at 900 its badges fit beside the tabs; on a phone
  // (the fifth of each round) a request waits too, and the three fit a row under them.
  const auto one_row = open_in_sessions(server, book, "fit", 6 * window_sizes.size());
  LineClient client = LineClient::to(server.home());
  for (std::size_t run = 0; run < one_row.size(); ++run) {
    const auto added = client.call("comment.add", json::object{{"document", json::value(one_row[run])}, {"body", "Paragraph 5 reads well."}, {"author", "user"}, {"page", "index"}});
    client.call("comment.resolve", json::object{{"target", added.at("result").at("id")}});
    if (run % window_sizes.size() == window_sizes.size() - 1) {
      run_agent(server, {"attach", "--session", "fit-" + std::to_string(run), "--name", "coder", "--parent", "lead"}, "w1:p" + std::to_string(run));
    }
  }
  client.close();
  const auto seen = run_browser_script("first_visit_bar.mjs", {server.url, comma_separated(ids), comma_separated(one_row), "index",
                                                               (build_folder() / "screenshots").string(), ZENIP_BINARY, server.home().string()});
  SCOPED_TRACE(json::to_compact(seen));
  std::vector<StepSeen> cases;
  for (const auto* part : {"page", "home", "page_late_faces", "home_late_faces"}) {
    const auto more = rows_at_each_size(part, "many");
    cases.insert(cases.end(), more.begin(), more.end());
  }
  // A conversation's address opens the conversations panel, beside the page at 900: the
  // boxes head its column, and the bar stands in one row.
  for (const auto* part : {"thread", "thread_late_faces"}) {
    const auto more = rows_at_each_size(part, "one");
    cases.insert(cases.end(), more.begin(), more.end());
  }
  for (const auto* part : {"one_row_page", "one_row_home", "one_row_thread", "one_row_page_late_faces", "one_row_home_late_faces", "one_row_thread_late_faces"}) {
    const auto more = rows_at_each_size(part, "one");
    cases.insert(cases.end(), more.begin(), more.end());
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
