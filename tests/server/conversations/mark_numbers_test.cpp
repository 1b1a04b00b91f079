// A reply's marks read in the conversation's numbering: rewritten when the text uses
// the reply's own numbers, left alone when it uses the conversation's, left with a
// notice when mixed; code, escapes and links are no marks.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "model/conversations/comment.hpp"
#include "server/conversations/mark_numbers.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"
#include "server/conversations/message_block_update.hpp"
#include "support/conversation_server.hpp"

namespace zenip::server {
namespace {

// `numbers` holds the conversation's numbers of the reply's references. A result without `text`
// means that the reply stays as written, and one without `notice` that there is nothing to tell
// its author.
TEST(ReplyMarks, RewritesTheRepliesOwnNumbering) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> numbers;
    std::optional<std::string> rewritten;
    std::optional<std::string> notice;
  };
  // Names the first mark that cannot be placed and the reply's own references. The case that uses
  // it passes 4, 5, 5, and the notice lists each number once.
  const std::string notice_1 =
      "[1] points at reference 1 of the conversation, your references are [4], [5]. zenip left the numbers as you "
      "wrote them.";
  // `[1]` means the smallest number, not the first in the list: with 5, 4 it becomes `[4]`. `[1]
  // and [5]` mixes both numberings, so nothing is changed and the notice explains it. `[7]` fits
  // neither and is left without a word. `[01]` counts as 1, while eleven digits make no mark. In
  // the case with the fence of four backticks, five do not close it, so `[2]` stays; the indented
  // four do, and the last `[1]` is rewritten.
  const Case cases[] = {
      {"see [1] and [2]", {5, 4}, "see [4] and [5]", std::nullopt},
      {"see [4] and [5]", {4, 5}, std::nullopt, std::nullopt},
      {"see [1] and [5]", {4, 5, 5}, std::nullopt, notice_1},
      {"see [7]", {4, 5}, std::nullopt, std::nullopt},
      {"see [1] and [2]", {1, 2}, std::nullopt, std::nullopt},
      {"no marks", {4, 5}, std::nullopt, std::nullopt},
      {"[1] twice [1]", {4, 5}, "[4] twice [4]", std::nullopt},
      {"[01] counts, [1a] and [] do not", {4, 5}, "[4] counts, [1a] and [] do not", std::nullopt},
      {"[2] but not [12345678901]", {4, 5}, "[5] but not [12345678901]", std::nullopt},
      {"[1] `[2]` \\[2] [2](x) [2][y]\n[2]: http://x\n", {4, 5}, "[4] `[2]` \\[2] [2](x) [2][y]\n[2]: http://x\n",
       std::nullopt},
      {"[1]\n```\n[2]\n```\n[2]", {4, 5}, "[4]\n```\n[2]\n```\n[5]", std::nullopt},
      {"````\n[1]\n`````\n[2]\n  ````  \n[1]", {4, 5}, "````\n[1]\n`````\n[2]\n  ````  \n[4]", std::nullopt},
      {"``a ` [1]`` [2]", {4, 5}, "``a ` [1]`` [5]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto rewrite = rewrite_reply_marks(c.text, c.numbers);
    EXPECT_EQ(rewrite.text, c.rewritten);
    EXPECT_EQ(rewrite.notice, c.notice);
  }
}


// Over a real server: replies that number their marks after their own references read
// in the conversation's numbers.
TEST(ReplyMarks, CommentReplyRewritesTheReplysMarks) {
  using zenip::testing::ConversationServer;
  using zenip::testing::params;
  ConversationServer server("conversations/book");
  // The anchor takes number 1 of the conversation. The two regions of the first reply then get 2
  // and 3, and those of the second get 4 and 5.
  server.call("comment.add", params({{"document", "d1"},
                                     {"body", "Here [1]"},
                                     {"page", "index"},
                                     {"anchor", json::object{{"type", "block"}, {"block", "welcome/2"}}}}));
  const json::array two_marks{json::object{{"x", 0.2}, {"y", 0.2}}, json::object{{"x", 0.7}, {"y", 0.7}}};
  // This reply already writes 2 and 3, the conversation's numbers; it is here to use them up.
  server.call("comment.reply", params({{"comment", "c1"}, {"body", "Marks [2] [3]"}, {"regions", two_marks}}));
  const json::value reply =
      server.call("comment.reply", params({{"comment", "c1"}, {"body", "see [1] and [2]"}, {"regions", two_marks}}));
  // Index 1 is the second reply. Its `[1]` and `[2]` became 4 and 5, the same numbers that its two
  // references carry.
  const auto& last = reply.at("replies").at(1);
  EXPECT_EQ(last.at("refs").at(0).at("n").to_number<int>(), 4);
  EXPECT_EQ(last.at("refs").at(1).at("n").to_number<int>(), 5);
  EXPECT_EQ(json::to_compact(last.at("body")), R"("see [4] and [5]")");
}

// Each case stores one thread, lets the handler replace the text of one code block, and compares
// the whole body, so that a change outside the block would show.
TEST(MessageBlockUpdate, WritesTheBlockBetweenItsFences) {
  struct Case {
    const char* name;
    std::string body;
    // Filled by position: thread, message, language, index, nth, the text the writer started from,
    // and the new text. The thread's own id as message means its opening text.
    model::MessageBlockUpdateParams params;
    std::string written;
    std::string answer;
  };
  // Two blocks with the same content, so the text cannot decide which one is meant; only the count
  // can. `HTTP` with nth 1 finds the second block because the language is compared without regard
  // to case.
  const std::string two = "Intro\n```http\nGET /a\n```\n\n```HTTP\nGET /a\n```\n";
  // In the merge case the stored third line is `THREE`, while the writer started from `three` and
  // changed only the first line to `ONE`. Both changes survive, and the answer gives the merged
  // text. In the indented case the text is passed without the list's two blanks, and they are put
  // before each written line, the added `Host: x` included.
  const Case cases[] = {
      {"nth 0", two, {"c1", "c1", "http", std::nullopt, 0, "GET /a", "GET /b"},
       "Intro\n```http\nGET /b\n```\n\n```HTTP\nGET /a\n```\n", "GET /b"},
      {"nth 1, lang in capitals", two, {"c1", "c1", "HTTP", std::nullopt, 1, "GET /a", "GET /b"},
       "Intro\n```http\nGET /a\n```\n\n```HTTP\nGET /b\n```\n", "GET /b"},
      {"index, merged with the agent's change", "```view\none\ntwo\nTHREE\n```",
       {"c1", "c1", "view", 0, 0, "one\ntwo\nthree", "ONE\ntwo\nthree"}, "```view\nONE\ntwo\nTHREE\n```",
       "ONE\ntwo\nTHREE"},
      {"indented fence", "- item\n  ```http\n  GET /a\n  ```\n", {"c1", "c1", "http", 0, 0, "GET /a", "GET /b\nHost: x"},
       "- item\n  ```http\n  GET /b\n  Host: x\n  ```\n", "GET /b\nHost: x"},
      {"crlf body comes back with line feeds", "a\r\n```http\r\nGET /a\r\n```\r\n",
       {"c1", "c1", "http", 0, 0, "GET /a", "GET /c"}, "a\n```http\nGET /c\n```\n", "GET /c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zenip::testing::TempDir dir;
    auto state = new_server_state(dir / "state.json");
    {
      // The inner scope gives the store back before the handler is called, as the handler works on
      // the same state and needs the store itself.
      auto store = state->lock_store();
      model::Comment thread;
      thread.id = "c1";
      thread.document_id = "d1";
      thread.body = c.body;
      store->comments.push_back(thread);
    }
    EXPECT_EQ(handle_message_block_update(*state, c.params), c.answer);
    auto store = state->lock_store();
    EXPECT_EQ(store->comments[0].body, c.written);
    // A changed block counts as an edit of the message.
    EXPECT_TRUE(store->comments[0].edited_at.has_value());
  }
}

// All cases share one thread, which has a single http block followed by a view block. The last
// case gives the right old text but asks for nth 1, a second http block that is not there:
// matching text does not make up for a wrong position.
TEST(MessageBlockUpdate, Refusals) {
  zenip::testing::TempDir dir;
  auto state = new_server_state(dir / "state.json");
  {
    auto store = state->lock_store();
    model::Comment thread;
    thread.id = "c1";
    thread.body = "```http\nGET /a\n```\n```view\nx\n```\n";
    store->comments.push_back(thread);
  }
  const std::pair<model::MessageBlockUpdateParams, std::string> cases[] = {
      {{"c9", "c9", "http", 0, 0, "", ""}, "unknown comment `c9`"},
      {{"c1", "r9", "http", 0, 0, "", ""}, "`c1` has no message `r9`"},
      {{"c1", "c1", "http", 1, 0, "x", "y"}, "the message has no such http block to write"},
      {{"c1", "c1", "http", std::nullopt, 1, "GET /a", "y"}, "the message has no such http block to write"},
  };
  for (const auto& [params, message] : cases) {
    try {
      handle_message_block_update(*state, params);
      ADD_FAILURE() << "no failure: " << message;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), message);
    }
  }
}

}  // namespace
}  // namespace zenip::server
