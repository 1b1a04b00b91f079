// What the manual says of pointing at places and of `review show` tried on a real
// server: the anchor flags give one place and refuse a second, every `--refs` entry it
// shows is taken, and the keys of `review show` that come only at times come when it
// says.
#include <set>

#include "skill/manual_server.hpp"

namespace stdfs = std::filesystem;

namespace zenip::skill {
namespace {

// The first fenced JSON block after `after` in `page`.
json::value json_block_after(const std::string& page, std::string_view after) {
  const auto at = page.find(after);
  if (at == std::string::npos) return nullptr;
  const auto fence = page.find("```json\n", at);
  if (fence == std::string::npos) return nullptr;
  const auto end = page.find("\n```", fence + 8);
  return json::parse(page.substr(fence + 8, end - fence - 8));
}

TEST_F(ManualOnAServer, TheAnchorFlagsGiveOnePlaceAndASecondIsRefused) {
  EXPECT_TRUE(says("SKILL.md", "`--block workers/4 --edge Handler..Failed` is refused (\"cannot be used with\")"));
  EXPECT_TRUE(says("reference/conversations.md", "are refused with \"cannot be used with\" and exit code 2"));
  open_book();
  const std::string thread = human_thread("Why does the reader skip tabs?");
  for (const std::vector<std::string>& second : {std::vector<std::string>{"--edge", "Reader..Parser"},
                                                 {"--node", "Reader"},
                                                 {"--line", "3"},
                                                 {"--file", "src/reader.cpp"},
                                                 {"--message", thread}}) {
    std::vector<std::string> words{"comment", "reply", thread, "See [1].", "--page", "index", "--block", "index/1"};
    words.insert(words.end(), second.begin(), second.end());
    const Ran refused = zenip(words);
    EXPECT_EQ(refused.code, 2) << fmt_words(words) << said(refused);
    EXPECT_TRUE(holds(refused.err, "cannot be used with")) << fmt_words(words) << refused.err;
  }
}

// The list the manual shows, one entry of each anchor kind, sent as it stands (with the
// ids of the fixture's thread and reply): every entry becomes a reference of the reply.
TEST_F(ManualOnAServer, EveryRefsEntryTheManualShowsIsTaken) {
  const json::value shown = json_block_after(manual_page("reference/conversations.md"), "`--refs` names a file");
  ASSERT_TRUE(shown.is_array()) << "no JSON list after \"`--refs` names a file\"";
  std::set<std::string> kinds;
  for (const auto& entry : shown.as_array()) kinds.insert(text_of(entry.at("anchor"), "type"));
  EXPECT_EQ(kinds, (std::set<std::string>{"block", "document", "node", "edge", "point", "source", "message"}));

  // The places the examples name: the page reader, the diagram parser.mmd, 56 lines of
  // src/reader.cpp and the reply r3 of thread c12.
  write_text(repo / "docs/plan/reader.md", "# Reader\n\nIt reads.\n\nIt skips tabs.\n\nA bad token stops it.\n");
  write_text(repo / "docs/plan/parser.mmd", "flowchart LR\n  Reader --> Parser\n");
  std::string lines;
  for (int n = 1; n <= 60; ++n) lines += "int line" + std::to_string(n) + "();\n";
  write_text(repo / "src/reader.cpp", lines);
  open_book();
  const std::string reader = ok({"page", "show", "d1", "reader"}).out;
  ASSERT_TRUE(holds(reader, "\"reader/3\"")) << reader;
  const std::string thread = human_thread("Why does the reader skip tabs?");
  const json::value answered = ok({"comment", "reply", thread, "It names the line number."}).json();
  const auto& replies = answered.at("replies").as_array();
  ASSERT_FALSE(replies.empty());
  const std::string reply = text_of(replies.back(), "id");

  std::string list = json::to_compact(shown);
  for (const auto& [example, id] : {std::pair<std::string, std::string>{"\"c12\"", "\"" + thread + "\""},
                                    {"\"r3\"", "\"" + reply + "\""}}) {
    for (auto at = list.find(example); at != std::string::npos; at = list.find(example, at + id.size())) {
      list.replace(at, example.size(), id);
    }
  }
  const stdfs::path refs = dir / "more.json";
  write_text(refs, list);
  const Ran sent = ok({"comment", "reply", thread, "See [1] to [7].", "--refs", refs.string()});
  const json::value result = sent.json();
  const auto& last = result.at("replies").as_array().back();
  std::set<std::string> stored;
  for (const auto& ref : last.at("refs").as_array()) stored.insert(text_of(ref.at("anchor"), "type"));
  EXPECT_EQ(stored, kinds) << sent.out;
  EXPECT_EQ(last.at("refs").as_array().size(), shown.as_array().size()) << sent.out;
}

// A first `review show` of a review opened without a thread has none of `conversation`,
// `reviewed`, `uncommitted` and `since`; `reviewed` comes once the human marked the
// review read, `since` once the branch moved on from there, `uncommitted` while the
// branch is checked out with a file changed beside the review's own page, and
// `conversation` once the human's submission made the review's conversation.
TEST_F(ManualOnAServer, ReviewShowHasItsOccasionalKeysWhenTheManualSays) {
  EXPECT_TRUE(says("reference/review.md", "A first `review show` has no `reviewed` and no `since`."));
  EXPECT_TRUE(says("reference/review.md",
                   "four keys that are there only at times: `conversation` (the review's conversation, `c12`) only "
                   "once the review has one"));
  EXPECT_TRUE(says("reference/review.md", "`reviewed` (the `Reviewed` commit) only once the page has one"));
  EXPECT_TRUE(says("reference/questions.md", "each question under its header, one below the other"));
  open_book();
  const std::string page =
      text_of(ok({"review", "open", "d1", "--branch", "parser-split", "--base", "main"}).json(), "page");
  auto show = [&] { return ok({"review", "show", "d1", page}).json().as_object(); };
  {
    const auto first = show();
    for (const char* key : {"conversation", "reviewed", "uncommitted", "since"}) {
      EXPECT_FALSE(first.contains(key)) << key << ": " << json::to_compact(first);
    }
  }
  human("review.read", json::object{{"document", "d1"}, {"page", page}});
  EXPECT_TRUE(show().contains("reviewed"));
  EXPECT_FALSE(show().contains("conversation"));
  EXPECT_FALSE(show().contains("since"));  // nothing new since it was read
  human("comment.add", json::object{{"document", "d1"}, {"page", page}, {"body", "Name the flag."},
                                    {"author", "user"}, {"pending", true}});
  human("review.submit_page", json::object{{"document", "d1"}, {"page", page}});
  EXPECT_TRUE(eventually([&] { return show().contains("conversation"); })) << json::to_compact(show());
  using zenip::testing::sh;
  sh(repo, "git checkout -q parser-split");
  write_text(repo / "src/reader.cpp", "int read();\nint split();\nint join();\n");
  sh(repo, "git commit -q -am join");
  EXPECT_TRUE(eventually([&] { return show().contains("since"); })) << json::to_compact(show());
  EXPECT_FALSE(show().contains("uncommitted"));
  write_text(repo / "src/reader.cpp", "int read();\n");
  EXPECT_TRUE(eventually([&] { return show().contains("uncommitted"); })) << json::to_compact(show());
}

// A reply that sets a wait takes the thread on as `--working` does, as the manual says.
TEST_F(ManualOnAServer, AReplyThatWaitsIsStoredAsWorkingWithItsWaitingText) {
  EXPECT_TRUE(says("reference/conversations.md", "`--waiting` and `--until` take the thread on as `--working` does: "
                                                 "the reply is stored with `\"working\": true` and a `waiting` text"));
  open_book();
  const std::string thread = human_thread("Why does the reader skip tabs?");
  for (const std::vector<std::string>& wait : {std::vector<std::string>{"--until", "time 20m"},
                                               {"--waiting", "e2e tests"}}) {
    std::vector<std::string> words{"comment", "reply", thread, "Checking."};
    words.insert(words.end(), wait.begin(), wait.end());
    const json::value answer = ok(words).json();
    const auto& reply = answer.at("replies").as_array().back().as_object();
    EXPECT_TRUE(reply.contains("working") && reply.at("working").as_bool()) << fmt_words(words) << json::to_compact(reply);
    EXPECT_FALSE(text_of(reply, "waiting").empty()) << fmt_words(words) << json::to_compact(reply);
  }
}

// The kinds `wait --kind` must keep for the waits of `--until`: a wait whose coming
// true another event already tells comes as that event, not as `condition_met`.
TEST(ManualWaits, TheManualSaysWhichEventEachWaitComesAs) {
  EXPECT_TRUE(says("SKILL.md", "--kind questions_answered --kind branch_review_submitted --kind review_submitted "
                               "--kind condition_met --kind queue_first --kind permission_decided --kind "
                               "progress_ended`"));
  EXPECT_TRUE(says("SKILL.md", "A wait that comes true comes as `condition_met`, except where another event already "
                               "tells you the same: an `answers <page> <block>` wait on questions you asked comes as "
                               "that block's `questions_answered`, a `queue` wait as `queue_first`, and a `run` wait "
                               "on a run of your own as its `progress_ended`."));
}

}  // namespace
}  // namespace zenip::skill
