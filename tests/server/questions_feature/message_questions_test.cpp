// Questions blocks in agents' messages on a real server: the human answers one, the
// agent closes them, from the socket and from the command line.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// The block has an id, so events and the close result name it `fragen`. It ends with a line feed,
// which `message_with` needs to put the closing fence on its own line and `body_of` cuts off
// again.
const std::string kBlock =
    "id: fragen\n"
    "questions:\n"
    "  - id: db\n"
    "    question: Which database?\n"
    "    options:\n"
    "      - label: Postgres\n"
    "        recommended: true\n"
    "      - label: SQLite\n";

std::string message_with(const std::string& block) {
  // The block is the message's first, so the tests reach it at position 0. A block passed in
  // without a final line feed would run into the closing fence and leave it open.
  return "I need a decision.\n\n```questions\n" + block + "```\n\nThanks.";
}

// The block's body as the pages send it: its lines without a line feed after the last.
std::string body_of(const std::string& block) { return block.substr(0, block.size() - 1); }

// A summer instant in Berlin, so the answer time carries +02:00.
ConversationServer summer_server() {
  // Berlin is at UTC+2 in June, so 08:00:00Z is written into a block as
  // `2026-06-01T10:00:00+02:00`. The expected texts below rely on both settings.
  return ConversationServer("documents/book", {{"ZENIP_NOW", "2026-06-01T08:00:00Z"}, {"TZ", "Europe/Berlin"}});
}

json::array logged_events(ConversationServer& server, std::uint64_t since) {
  // With a timeout of 0 the call does not wait for news, so a test can also use it to show that
  // nothing was logged after `since`.
  return server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}))
      .as_object()
      .at("events")
      .as_array();
}

std::uint64_t cursor(ConversationServer& server) {
  return server.call("status", nullptr).as_object().at("cursor").to_number<std::uint64_t>();
}

// `block` counts from zero, while events and error texts count from one: position 2 is refused as
// `questions block 3`. `base` is the block's body as the page last showed it, and `answers` is
// keyed by question id.
json::value answer_params(const std::string& message, std::uint64_t block, const std::string& base,
                          json::value answers) {
  return params({{"comment", "c1"}, {"message", json::value(message)}, {"block", block},
                 {"base", json::value(base)}, {"answers", std::move(answers)}});
}

std::string error_text(const json::object& error) { return std::string(error.at("message").as_string()); }

// The clock set by ZENIP_NOW keeps running, so a slow machine may stamp a few seconds
// past ten; the stamps below are compared to the minute.
std::string to_the_minute(std::string text) {
  // The stamp stops after the minute's colon, so the two characters that follow are the seconds:
  // `10:00:07+02:00` becomes `10:00:00+02:00`. UTC times starting with `08:00` do not match and
  // stay as they are, and so does a stamp from 10:01 on.
  const std::string stamp = "2026-06-01T10:00:";
  for (auto at = text.find(stamp); at != std::string::npos; at = text.find(stamp, at + 1))
    text.replace(at + stamp.size(), 2, "00");
  // The loop replaces two characters by two, so positions stay valid, and searching on from `at +
  // 1` handles a text with several stamps, as when two blocks are closed at once.
  return text;
}

TEST(MessageQuestions, AnsweringWritesTheBlockAndTellsTheAgent) {
  auto server = summer_server();
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(message_with(kBlock))}}));
  // The cursor is taken after the message is added, so the event of that addition is not among
  // those counted below.
  const auto since = cursor(server);
  json::value answered = server.call(
      "questions.answer", answer_params("c1", 0, body_of(kBlock), json::object{{"db", json::object{{"choice", json::array{"Postgres"}}}}}));
  // Answering only adds lines: the stamp goes between `id` and `questions`, the answer below the
  // options of its question. The lines already there keep their text and order.
  const std::string expected_block = "id: fragen\nanswered: 2026-06-01T10:00:00+02:00\nquestions:\n  - id: db\n"
                                     "    question: Which database?\n    options:\n      - label: Postgres\n"
                                     "        recommended: true\n      - label: SQLite\n    answer: Postgres\n";
  const std::string source = text_at(answered, "source");
  // `source` is the block's body without its final line feed, so it can serve as the `base` of the
  // next answer. `body` is the whole message, where the block still ends with one.
  EXPECT_EQ(to_the_minute(source), body_of(expected_block));
  EXPECT_EQ(to_the_minute(text_at(answered, "body")), message_with(expected_block));
  // This time is in UTC, which `to_the_minute` does not touch. Leaving out the last digit of the
  // seconds gives the running clock up to 08:00:09.
  EXPECT_TRUE(text_at(answered, "answered_at").starts_with("2026-06-01T08:00:0")) << answered;
  // The path is ten characters long, so finding it last at size minus 10 means that the address
  // ends with it, whatever host and port come before.
  EXPECT_EQ(text_at(answered, "url").rfind("/d/d1/c/c1"), text_at(answered, "url").size() - 10);

  json::array events = logged_events(server, since);
  ASSERT_EQ(events.size(), 2u) << events;
  EXPECT_EQ(text_at(events[0], "kind"), "comment_updated");
  const json::value& event = events[1];
  EXPECT_EQ(text_at(event, "kind"), "questions_answered");
  EXPECT_EQ(text_at(event, "id"), "fragen");
  // Position 0 of the request is reported as block 1.
  EXPECT_EQ(text_at(event, "block"), "1");
  EXPECT_EQ(text_at(event, "thread"), "c1");
  // The message that opens a thread shares the thread's id, so both fields say `c1`.
  EXPECT_EQ(text_at(event, "message"), "c1");
  EXPECT_FALSE(event.as_object().at("again").as_bool());
  // The event's text marks a recommended option, although the block itself stores only `answer:
  // Postgres`. SQLite, chosen further down, has no such mark and is reported bare.
  EXPECT_EQ(text_at(event.at("answers").at(0), "text"), "Postgres (recommended)");

  // The same block again, from what the page now shows: `again`, and only changes reported.
  server.call("questions.answer",
              answer_params("c1", 0, source, json::object{{"db", json::object{{"choice", json::array{"SQLite"}}}}}));
  // The first answer logged two events, so `since + 2` starts right after them and leaves just the
  // two of the second answer.
  json::array later = logged_events(server, since + 2);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_TRUE(later[1].as_object().at("again").as_bool());
  EXPECT_EQ(text_at(later[1].at("answers").at(0), "text"), "SQLite");
}

TEST(MessageQuestions, RefusesWhatCannotBeAnswered) {
  auto server = summer_server();
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(message_with(kBlock))}}));
  // This reply gets the id `r1` and is the human's own message for the case below. It is written
  // before the cursor is read, so its event does not count.
  server.call("comment.reply", params({{"comment", "c1"}, {"body", "Which one?"}, {"author", "user"}}));
  const auto since = cursor(server);
  struct Case {
    const char* name;
    json::value params;
    const char* message;
  };
  // The base is compared exactly: one line feed too many is refused just like an added question.
  // Positions and ids in the other cases show which lookup fails, as `r9` does in thread `c1`.
  const Case cases[] = {
      {"base with the block's final line feed", answer_params("c1", 0, kBlock, json::object{}),
       "the agent changed the questions since you opened them, read them again"},
      {"stale base", answer_params("c1", 0, body_of(kBlock) + "\n  - id: more", json::object{}),
       "the agent changed the questions since you opened them, read them again"},
      {"human's message", answer_params("r1", 0, body_of(kBlock), json::object{}),
       "only an agent's message asks questions to answer"},
      {"no such block", answer_params("c1", 2, body_of(kBlock), json::object{}), "the message has no questions block 3"},
      {"no such message", answer_params("r9", 0, body_of(kBlock), json::object{}), "`c1` has no message `r9`"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(server.error("questions.answer", c.params)), c.message) << c.name;
  // None of the refused calls may leave an event behind, or the agent would be told of answers
  // that were not stored.
  EXPECT_TRUE(logged_events(server, since).empty());
}

// A block's position is a count: each kind of number that is none is named as such.
TEST(MessageQuestions, ABlockPositionIsAWholeNumberFromZero) {
  auto server = summer_server();
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(message_with(kBlock))}}));
  struct Case {
    const char* method;
    const char* key;
    json::value value;
    const char* message;
  };
  // The two methods name the position differently, `block` for answering and `index` for
  // dismissing. A string is refused even when it holds a valid number, as `"0"` does.
  const Case cases[] = {
      {"questions.answer", "block", -1, "invalid value: integer `-1`, expected usize"},
      {"questions.answer", "block", 1.5, "invalid type: floating point `1.5`, expected usize"},
      {"questions.answer", "block", "0", "invalid type: string \"0\", expected usize"},
      {"questions.dismiss", "index", -1, "invalid value: integer `-1`, expected usize"},
      {"questions.dismiss", "index", 1.5, "invalid type: floating point `1.5`, expected usize"},
  };
  for (const auto& c : cases) {
    // `c.method` is a plain character pointer, so one side has to be a `std::string` for the
    // comparison to look at the text instead of the address.
    json::value request = c.method == std::string("questions.answer")
                              ? answer_params("c1", 0, body_of(kBlock), json::object{})
                              : params({{"comment", "c1"}});
    // For `questions.answer` this overwrites the valid position 0, for `questions.dismiss` it adds
    // the key. The rest of the request is the same for each row of a method.
    request.as_object()[c.key] = c.value;
    const json::object error = server.error(c.method, request);
    EXPECT_EQ(error.at("code"), "invalid_params") << c.method << " " << c.value;
    EXPECT_NE(error_text(error).find(c.message), std::string::npos) << c.method << " " << c.value << ": " << error;
  }
}

TEST(MessageQuestions, ClosingMarksOpenBlocksAndRefusesAnsweredOnes) {
  auto server = summer_server();
  const std::string second = "questions:\n  - id: name\n    question: What name?\n";
  server.call("comment.add", params({{"document", "d1"},
                                     {"body", json::value(message_with(kBlock) + "\n\n```questions\n" + second + "```\n")}}));
  json::value closed = server.call("questions.close", params({{"target", "c1"}, {"reason", "settled  otherwise"}}));
  // No block is named, so both open ones are closed. The first is listed by its id, the second,
  // which has none, by its position counted from one.
  EXPECT_EQ(json::to_compact(closed.at("closed")), R"(["fragen","2"])");
  EXPECT_EQ(text_at(closed.at("comment"), "id"), "c1");
  const std::string closed_body = text_at(closed.at("comment"), "body");
  // The reason was sent with two spaces and is stored with one. Without an id, the closing lines
  // stand at the very top of the block.
  EXPECT_NE(to_the_minute(closed_body).find("closed: 2026-06-01T10:00:00+02:00\n"
                                                        "closed_reason: settled otherwise\nquestions:\n  - id: name"),
            std::string::npos);
  EXPECT_NE(text_at(closed, "url").find("/d/d1/c/c1"), std::string::npos);

  // The first `closed: ` belongs to the first block, and `closed_reason: ` does not match because
  // of its underscore. The real stamp is copied rather than written out, since its seconds vary
  // and the base must match exactly.
  const auto stamp_at = closed_body.find("closed: ");
  std::string base = kBlock;
  base.insert(base.find("questions:"), closed_body.substr(stamp_at, closed_body.find('\n', stamp_at) + 1 - stamp_at) +
                                           "closed_reason: settled otherwise\n");
  // A closed block can still be answered, and an empty set of answers is enough: the next close of
  // `fragen` is refused as answered already.
  server.call("questions.answer", answer_params("c1", 0, body_of(base), json::object{}));
  EXPECT_EQ(error_text(server.error("questions.close", params({{"target", "c1"}, {"block", "fragen"}, {"reason", ""}}))),
            "questions block fragen: the questions are answered already");
  EXPECT_EQ(error_text(server.error("questions.close", params({{"target", "c1"}, {"block", "7"}, {"reason", ""}}))),
            "the message has no questions block `7`");
  server.call("comment.reply", params({{"comment", "c1"}, {"body", "mine"}, {"author", "user"}}));
  EXPECT_EQ(error_text(server.error("questions.close", params({{"target", "c1"}, {"message", "r1"}, {"reason", ""}}))),
            "only an agent's message asks questions to close");
}

TEST(MessageQuestions, TheCommandLineClosesABlock) {
  auto server = summer_server();
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(message_with(kBlock))}}));
  // The command runs as a process of its own on the home folder of the running server. It names no
  // block, so the message's one open block is closed, and its output is read from the log after it
  // has ended.
  ServerProcess command(server.home(), {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
                        {"comment", "questions", "close", "c1", "--reason", "settled"});
  EXPECT_EQ(command.wait_exit(), 0) << command.log();
  const std::string out = command.log();
  EXPECT_NE(out.find("fragen"), std::string::npos) << out;
  EXPECT_NE(out.find("/d/d1/c/c1"), std::string::npos) << out;
}

TEST(MessageQuestions, DismissingSetsAsideTheNamedUnansweredQuestions) {
  auto server = summer_server();
  const std::string block = "questions:\n  - id: a\n    question: First?\n  - id: b\n    question: Second?\n";
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value(message_with(block))}}));
  json::value dismissed =
      server.call("questions.dismiss", params({{"comment", "c1"}, {"questions", json::array{"b"}}}));
  // Only `b` is marked, while `a` stays without answer or mark. The block as a whole still gets
  // its `answered` stamp. No index was sent, which means the first block.
  EXPECT_EQ(to_the_minute(text_at(dismissed, "source")),
            "answered: 2026-06-01T10:00:00+02:00\nquestions:\n  - id: a\n    question: First?\n  - id: b\n"
            "    question: Second?\n    dismissed: true");
  struct Case {
    const char* name;
    json::value params;
    const char* message;
  };
  // The first three rows show what a request must hold: a page or a conversation, then the page's
  // document, then its block. In the last two, index 1 is reported as block 2 and a left-out index
  // as block 1.
  const Case cases[] = {
      {"neither page nor conversation", json::object{}, "dismiss needs a page or a conversation"},
      {"page without document", params({{"page", "index"}}), "a page's questions need their document"},
      {"page without block", params({{"page", "index"}, {"document", "d1"}}), "which questions block of page `index`?"},
      {"no such block", params({{"comment", "c1"}, {"index", 1}}), "`c1` has no questions block 2 in `c1`"},
      {"no such thread", params({{"comment", "c9"}}), "`c9` has no questions block 1 in `c9`"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(server.error("questions.dismiss", c.params)), c.message) << c.name;
}

TEST(MessageQuestions, DraftsAreKeptForTheirDocument) {
  auto server = summer_server();
  // A draft may be unfinished: one question has only a note, the other nothing at all, and both
  // are accepted.
  json::value answers = json::object{{"q", json::object{{"note", "half"}}}, {"r", json::object{}}};
  EXPECT_EQ(json::to_compact(server.call("questions.draft", params({{"document", "d1"}, {"page", "index"},
                                                                    {"id", "fragen"}, {"answers", answers}}))),
            R"({"saved":true})");
  EXPECT_EQ(error_text(server.error("questions.draft", params({{"document", "d9"}, {"page", "index"}, {"id", "x"},
                                                               {"answers", json::object{}}}))),
            "unknown document `d9`");
}

}  // namespace
}  // namespace zenip::testing
