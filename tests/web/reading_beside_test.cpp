// What stands beside the page in a real browser against a real `zenip server run`: the
// conversation's view, its messages' scroll and the peek opened from it come back after
// a reload, and a
// session opened in a fresh tab shows the document read last.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "git/fixture.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::LineClient;
using zenip::testing::sh;
using zenip::testing::write_text;

// Two tests prepare books and conversations through the server's line client, then let a browser
// script reload and reopen them at several window sizes. Conversations are created after their
// document is opened, because each request needs the id that open returns. Expected steps are
// built in loops, with the window size as the end of the step name, so the names here and in the
// scripts have to agree.
TEST(ReadingPlaceInTheBrowser, TheConversationItsViewAndItsPeekComeBack) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir work;
  // Set up before the first git command, so that the init and commit below already run under it.
  zenip::testing::GitEnvironment git_env(work / "git-home");
  const stdfs::path repo = work / "repo";
  write_text(repo / "docs/index.md", "# Guide\n\nThe guide to the app.\n");
  write_text(repo / "src/app.txt", "app line\n");
  write_text(repo / "src/other.txt", "other line\n");
  // Runs after both source files and the docs page are written, so that the one commit holds them
  // all. The && chain stops at the first git command that fails.
  sh(repo, "git init -q -b main && git add -A && git commit -q -m first");
  write_text(work / "notes/index.md", "# Notes\n\nNotes beside.\n");

  WebServer server;
  const std::string book = server.open(repo / "docs", "beside");
  // The same session name as for the book puts both documents side by side, which is why the
  // expected tabs further down are "notes" and "book".
  const std::string notes = server.open(work / "notes", "beside");
  LineClient client = LineClient::to(server.home());
  // This has to stay the first comment added: the expected results call it c1, and the replies
  // below go to the next one as c2. Its file lies in src, outside the docs folder that was opened
  // as the book, so root names the repository that holds both.
  client.call("comment.add", json::object{{"document", json::value(book)},
                                          {"body", "Look at the app"},
                                          {"author", "user"},
                                          {"page", "index"},
                                          {"file", (repo / "src/app.txt").string()},
                                          {"root", repo.string()}});
  // A long conversation about the notes, for the panel to scroll.
  client.call("comment.add", json::object{{"document", json::value(notes)},
                                          {"body", "Notes to go through, one by one"},
                                          {"author", "user"},
                                          {"page", "index"}});
  // The number in each body keeps the fourteen replies distinct.
  for (int reply = 1; reply <= 14; ++reply) {
    client.call("comment.reply", json::object{{"comment", "c2"},
                                              {"body", "Reply " + std::to_string(reply) +
                                                           ": a few words, then a few more, to take some room in the panel."},
                                              {"author", "user"}});
  }
  stdfs::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("reading_beside.mjs", {server.url, book, notes, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  const std::string opened = R"([{"tab":"notes","shows":"Notes","path":true},{"tab":"book","shows":"Guide","path":true}])";
  // The view differs by width: 900 expects "fullscreen", while the wider 1400 and the narrower 390
  // both expect "floating".
  for (const auto& [width, view] : std::vector<std::pair<std::string, std::string>>{
           {"1400", "floating"}, {"900", "fullscreen"}, {"390", "floating"}}) {
    // The view is spliced in twice, because the one reported before the reload must be the one
    // restored after it. For 900 the step is beside_900, and both places read "fullscreen". The
    // peek shows the text of src/other.txt, not of the app.txt the comment was made on.
    cases.push_back({"beside_" + width,
                     R"({"reported":{"view":")" + view + R"(","conversation":"c1","comment":"c1","at_place":false},)"
                     R"("restored":{"view":")" + view + R"(","pressed":true,"peek":"other line\n"},"peek_inside":true})"});
    cases.push_back({"session_opens_last_read_" + width, opened});
    cases.push_back({"messages_scroll_" + width,
                     R"({"left_at":true,"message_named":true,"restored_at_the_same":true,"end":true})"});
  }
  expect_steps(seen, cases);
}

// A conversation opened by pressing its number on a block is the reading place at once,
// at every window size: nothing else the reader does needs to follow the press.
TEST(ReadingPlaceInTheBrowser, AConversationOpenedByItsNumberIsThePlaceAtOnce) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir work;
  write_text(work / "book/index.md", "# Guide\n\nThe first words of the guide.\n\nA paragraph the reader asks about.\n\nThe last words.\n");
  WebServer server;
  const std::string book = server.open(work / "book", "marks");
  LineClient client = LineClient::to(server.home());
  // Unlike the comments of the test above, this one is anchored to a block and not just to a page,
  // which is what gives the script a number on a block to press. The server is new, so its first
  // conversation is again the c1 that the results expect.
  client.call("comment.add", json::object{{"document", json::value(book)},
                                          {"body", "What does this paragraph mean?"},
                                          {"author", "user"},
                                          {"page", "index"},
                                          {"anchor", json::object{{"type", "block"}, {"block", "guide/2"}}}});
  stdfs::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("reading_opened_by_mark.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  // Sizes are given with their height, as two of them share the width 900 only with a height
  // elsewhere, and the whole text, such as 900x900, ends the step name. Each size expects the same
  // answer.
  for (const char* size : {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"}) {
    cases.push_back({std::string("opened_by_its_number_") + size,
                     R"({"badge_free":true,"opened":"c1","page":"index","reopened":true,"closed":null})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
