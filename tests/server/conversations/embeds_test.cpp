// Embed blocks in messages over a real server: `embeds` of comment.add and
// comment.reply become embed blocks in the body, give the block named by key an id
// marker in its page file (silently for an agent, announced for the human), and put
// the embedded pages into the thread's context. An agent's own embed blocks must name
// blocks of the book, in replies as in new threads.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// Builds one entry of `embeds`. Without a block the key is left out, not sent as `null`; the case
// that names no block depends on that. `read_only` is sent each time, also when false.
json::value embed(std::string_view page, std::optional<std::string_view> block, bool read_only = false) {
  json::object object{{"page", json::value(page)}, {"read_only", read_only}};
  if (block) object["block"] = json::value(*block);
  return object;
}

// Number of the newest event so far. Taken before an action and handed to `kinds_since`, it limits
// the answer to the events that the action caused.
std::uint64_t cursor_of(ConversationServer& server) {
  return server.call("status", nullptr).as_object().at("cursor").to_number<std::uint64_t>();
}

// The kinds of the events after `since`, in the order the server lists them. With `timeout_ms` 0
// the request does not wait, so the action must have been answered before this is called.
std::vector<std::string> kinds_since(ConversationServer& server, std::uint64_t since) {
  json::value answer =
      server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
  std::vector<std::string> kinds;
  for (const auto& event : answer.as_object().at("events").as_array()) {
    kinds.emplace_back(event.as_object().at("kind").as_string());
  }
  return kinds;
}

// Nobody is named as author, so the comments count as an agent's. The first embed names the block
// by its key and causes the marker to be written; the second names it by the new id and must leave
// the file as it is.
TEST(MessageEmbeds, AnAgentsEmbedByKeyMarksTheBlockSilentlyAndQuotesItsPage) {
  ConversationServer server;
  const std::uint64_t before = cursor_of(server);
  // The blanks around ` Look: ` are gone in the stored body, the key `welcome/1` turns into the id
  // `welcome-1`, and the `true` for read-only becomes the line `mode: read`.
  json::value added = server.call(
      "comment.add", params({{"document", "d1"}, {"body", " Look: "}, {"embeds", json::array{embed("index", "welcome/1", true)}}}));
  EXPECT_EQ(text_at(added, "body"), "Look:\n\n```embed\nsrc: index.md#welcome-1\nmode: read\n```");
  EXPECT_EQ(json::to_compact(added.at("context")), R"([{"page":"index"}])");
  EXPECT_EQ(read_text(server.book() / "index.md"),
            "# Welcome\n\n<!-- zenip: id welcome-1 -->\nThe start of the fixture book.\n");
  // The page file has changed, yet no `page_edited` event appears: the marker of an agent's embed
  // is written silently.
  EXPECT_EQ(kinds_since(server, before), std::vector<std::string>{"comment_added"});

  // The block has its id now: the next embed uses it and writes nothing.
  json::value again = server.call(
      "comment.add", params({{"document", "d1"}, {"body", ""}, {"embeds", json::array{embed("index", "welcome-1"), embed("index", "welcome")}}}));
  // With an empty body the text begins with the first block, with no blank lines ahead of it.
  // `welcome` is the heading's own name and needs no marker. Two embeds of one page still give one
  // context entry.
  EXPECT_EQ(text_at(again, "body"),
            "```embed\nsrc: index.md#welcome-1\n```\n\n```embed\nsrc: index.md#welcome\n```");
  EXPECT_EQ(json::to_compact(again.at("context")), R"([{"page":"index"}])");
  EXPECT_EQ(read_text(server.book() / "index.md"),
            "# Welcome\n\n<!-- zenip: id welcome-1 -->\nThe start of the fixture book.\n");
}

// The same kind of embed, now by the human and in a reply. The marker is announced this time, and
// the embedded page is added to the pages the thread already has.
TEST(MessageEmbeds, TheHumansEmbedIsAnnouncedAsAPageEditAndARepliesPageJoinsTheContext) {
  ConversationServer server;
  json::value added = server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"page", "index"}, {"author", "user"}}));
  // Taken after the comment was added, so that its event is not among those compared at the end.
  const std::uint64_t before = cursor_of(server);
  json::value replied = server.call("comment.reply", params({{"comment", "c1"}, {"body", "See"}, {"author", "user"},
                                                             {"embeds", json::array{embed("docs/spec", "details/1")}}}));
  // A reply is answered with the whole thread; the new message is the last of its `replies`.
  const auto& reply = replied.at("replies").as_array().back();
  EXPECT_EQ(text_at(reply, "body"), "See\n\n```embed\nsrc: docs/spec.md#details-1\n```");
  EXPECT_EQ(json::to_compact(replied.at("context")), R"([{"page":"index"},{"page":"docs/spec"}])");
  // `details/1` is the first block under the heading Details. The marker goes directly above that
  // paragraph, and the rest of the file stays byte for byte the same.
  EXPECT_EQ(read_text(server.book() / "docs" / "spec.md"),
            "# Spec\n\nWhat the system does.\n\n## Details\n\n<!-- zenip: id details-1 -->\nMore of it.\n");
  // The order is part of the check: the page is announced as edited before the reply that shows
  // its block.
  EXPECT_EQ(kinds_since(server, before), (std::vector<std::string>{"page_edited", "comment_replied"}));
}

// A request is taken as a whole or not at all. Every case fails because of its embeds, and
// afterwards the server must look as if none had been sent.
TEST(MessageEmbeds, AFailingEmbedStoresNothing) {
  ConversationServer server;
  struct Case {
    const char* name;
    json::value embeds;
    const char* message;
  };
  // A page in the archive counts as missing, with the same message as one that never existed. In
  // the last case the first embed is good and the second is not, which must still refuse the
  // comment.
  const Case cases[] = {
      {"no page", json::array{embed("nowhere", "x")}, "no page `nowhere` in the book to embed"},
      {"archived page", json::array{embed("archive/old", "x")}, "no page `archive/old` in the book to embed"},
      {"no block", json::array{embed("index", std::nullopt)}, "name the block to embed, `--embed index#<id or key>`"},
      {"unknown block", json::array{embed("index", "nothing")},
       "`index` has no block, key or heading `nothing`, `zenip page show d1 index` lists them"},
      {"second fails", json::array{embed("index", "welcome"), embed("index", "nothing")},
       "`index` has no block, key or heading `nothing`, `zenip page show d1 index` lists them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json::object error = server.error("comment.add", params({{"document", "d1"}, {"body", "x"}, {"embeds", c.embeds}}));
    EXPECT_EQ(error.at("message").as_string(), c.message);
  }
  EXPECT_EQ(server.call("comment.list", params({})).as_array().size(), 0u);
  // The first comment that succeeds gets `c1`, so the five refused ones used up no id.
  EXPECT_EQ(text_at(server.call("comment.add", params({{"document", "d1"}, {"body", "x"}})), "id"), "c1");
  EXPECT_EQ(text_at(server.error("comment.reply", params({{"comment", "c1"}, {"body", "x"}, {"embeds", json::array{embed("nowhere", "x")}}})),
                    "message"),
            "no page `nowhere` in the book to embed");
}

TEST(MessageEmbeds, AnAgentsReplyWithAnEmbedBlockNamingNoBlockIsRefused) {
  ConversationServer server;
  server.call("comment.add", params({{"document", "d1"}, {"body", "x"}, {"author", "user"}}));
  const std::string text = "Here:\n\n```embed\nsrc: index.md#nowhere\n```\n";
  // Only the beginning and the end of the message are compared, which leaves the reason in between
  // free to be worded by the check of the block.
  std::string refused(server.error("comment.reply", params({{"comment", "c1"}, {"body", json::value(text)}})).at("message").as_string());
  EXPECT_TRUE(refused.starts_with("the embed block on line 3: ")) << refused;
  EXPECT_TRUE(refused.ends_with("In a message `src` counts from the book's folder.")) << refused;
  // In an embed block written by hand the key `welcome/1` is good enough. The count of 1 also
  // shows that the refused reply was not stored.
  json::value fine = server.call("comment.reply", params({{"comment", "c1"}, {"body", "```embed\nsrc: index.md#welcome/1\n```"}}));
  EXPECT_EQ(fine.at("replies").as_array().size(), 1u);
  // The human's text is not checked.
  json::value human = server.call("comment.reply", params({{"comment", "c1"}, {"body", json::value(text)}, {"author", "user"}}));
  EXPECT_EQ(human.at("replies").as_array().size(), 2u);
}

}  // namespace
}  // namespace zenip::testing
