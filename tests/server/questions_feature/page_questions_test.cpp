// Questions blocks in the pages of a book on a real server: the human sends the
// answers into the page file (merged with a hand edit made meanwhile), sets questions
// aside, an agent closes blocks, and `questions.open` lists what waits for the human.
#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"
#include "server/questions_feature/open_questions.hpp"
#include "support/conversation_server.hpp"
#include "support/json_keys.hpp"

namespace zenip::testing {
namespace {

// Here no option is recommended. The tests send this text as `base` with its final line feed, and
// the page's `source` comes back with one too, so no cut is needed as it is for blocks in
// messages.
const std::string kPageBlock =
    "id: fragen\n"
    "questions:\n"
    "  - id: db\n"
    "    question: Which database?\n"
    "    options:\n"
    "      - label: Postgres\n"
    "      - label: SQLite\n";

// Front matter above the block: the block's lines count from the file's first line.
std::string page_with(const std::string& block) {
  return "---\nsummary: the plan\n---\n# Plan\n\nWe decide.\n\n```questions\n" + block + "```\n\nEnd.\n";
}

ConversationServer summer_book() {
  return ConversationServer("documents/book", {{"ZENIP_NOW", "2026-06-01T08:00:00Z"}, {"TZ", "Europe/Berlin"}});
}

std::uint64_t cursor_of(ConversationServer& server) {
  return server.call("status", nullptr).as_object().at("cursor").to_number<std::uint64_t>();
}

// The questions' own events since the cursor; the file watcher's news of the test's
// own page writes may come in between and are left out.
json::array events_since(ConversationServer& server, std::uint64_t since) {
  // All events since the cursor are fetched without waiting and then filtered, so the counts and
  // positions in the tests hold no matter when the file watcher reports a write.
  json::array all = server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}))
                        .as_object()
                        .at("events")
                        .as_array();
  json::array kept;
  for (auto& event : all) {
    const std::string kind = text_at(event, "kind");
    if (kind == "questions_answered" || kind == "edit_conflict") kept.push_back(event);
  }
  return kept;
}

std::string message_of(const json::object& error) { return std::string(error.at("message").as_string()); }

// The answer stamp of the set clock, which keeps running: only the minute is compared.
std::string stamps_to_minute(std::string text) {
  // The match ends right before the seconds, and just those two digits are set to `00`. A text
  // with several stamps, such as a page with two closed blocks, is treated to its end.
  const std::string stamp = "2026-06-01T10:00:";
  for (auto at = text.find(stamp); at != std::string::npos; at = text.find(stamp, at + 1))
    text.replace(at + stamp.size(), 2, "00");
  return text;
}

// The file is written straight to disk, past the server, just as a hand edit would be. The page's
// name is the file name without `.md`.
void write_page(ConversationServer& server, const std::string& name, const std::string& text) {
  write_text(server.book() / (name + ".md"), text);
}

// Unlike an answer to a message, which gives a position, this names the block by its key. Most
// tests pass the key read with `block_key`; the default serves the refusal where the base itself
// is at fault.
json::value send_params(const std::string& base, json::value answers, const std::string& block = "plan/1") {
  return params({{"document", "d1"}, {"page", "plan"}, {"block", json::value(block)}, {"base", json::value(base)},
                 {"answers", std::move(answers)}});
}

json::value postgres() { return json::object{{"db", json::object{{"choice", json::array{"Postgres"}}}}}; }

// The key the page gives its questions block.
std::string block_key(ConversationServer& server, const std::string& page) {
  // The key is read from the server instead of being written into the tests. Blocks without a
  // plugin, or with one that is not an object, are passed over, and the first questions block
  // wins. A page without one gives an empty string, hence the `ASSERT_FALSE` in the first test.
  json::value view = server.call("page.get", params({{"document", "d1"}, {"page", json::value(page)}}));
  for (const auto& block : view.at("blocks").as_array()) {
    const auto* plugin = block.as_object().if_contains("plugin");
    if (plugin && plugin->is_object() && plugin->at("plugin") == "questions") return text_at(block, "key");
  }
  return {};
}

TEST(PageQuestions, SendingWritesTheAnswersIntoThePageFile) {
  auto server = summer_book();
  write_page(server, "plan", page_with(kPageBlock));
  const std::string key = block_key(server, "plan");
  ASSERT_FALSE(key.empty());
  // Two drafts are kept for the same page under different block ids. Only `fragen` is a block of
  // this page, so a send can be seen to clear the draft that belongs to it.
  server.call("questions.draft", params({{"document", "d1"}, {"page", "plan"}, {"id", "fragen"},
                                         {"answers", json::object{{"db", json::object{{"note", "soon"}}}}}}));
  server.call("questions.draft", params({{"document", "d1"}, {"page", "plan"}, {"id", "other"},
                                         {"answers", json::object{{"x", json::object{{"dismissed", true}}}}}}));
  // Read after the page write and the drafts, so the events below can only come from the sends.
  const auto since = cursor_of(server);

  json::value sent = server.call("questions.send", send_params(kPageBlock, postgres(), key));
  // The stamp is added below the id and the answer below the options. Unlike a message's `source`,
  // this text keeps its final line feed.
  const std::string answered_block = "id: fragen\nanswered: 2026-06-01T10:00:00+02:00\nquestions:\n  - id: db\n"
                                     "    question: Which database?\n    options:\n      - label: Postgres\n"
                                     "      - label: SQLite\n    answer: Postgres\n";
  const std::string source = text_at(sent, "source");
  EXPECT_EQ(stamps_to_minute(source), answered_block);
  // The hash is taken over the returned source, byte for byte. A 64-bit value makes 16 hex digits,
  // so the size check also catches leading zeros being dropped.
  EXPECT_EQ(text_at(sent, "hash"), text::fnv1a64_hex(source));
  EXPECT_EQ(text_at(sent, "hash").size(), 16u);
  EXPECT_EQ(sent.at("conflicts").to_number<std::uint64_t>(), 0u);
  // Only the block may change. Putting the returned source back into the same page text must give
  // the file exactly, with front matter, heading and closing line as before.
  EXPECT_EQ(read_text(server.book() / "plan.md"), page_with(source));
  // Comparing the whole object as text also fixes the order of its keys and rules out any further
  // ones, which the single checks above would not notice.
  EXPECT_EQ(json::to_compact(sent.as_object()), json::to_compact(json::object{
                                                    {"source", source}, {"hash", text_at(sent, "hash")}, {"conflicts", 0}}));

  json::array events = events_since(server, since);
  ASSERT_EQ(events.size(), 1u) << events;
  const json::value& event = events[0];
  EXPECT_EQ(text_at(event, "kind"), "questions_answered");
  EXPECT_EQ(text_at(event, "page"), "plan");
  // For a page, the event names the block by its key, where the event for a message gives a
  // position. The file's full path is included as well.
  EXPECT_EQ(text_at(event, "block"), key);
  EXPECT_EQ(text_at(event, "id"), "fragen");
  EXPECT_EQ(text_at(event, "path"), (server.book() / "plan.md").string());
  EXPECT_FALSE(event.as_object().contains("to"));
  EXPECT_FALSE(event.as_object().contains("reply_in"));
  EXPECT_FALSE(event.at("again").as_bool());

  // The block's draft went with the send; the other block's draft stays.
  json::value view = server.call("page.get", params({{"document", "d1"}, {"page", "plan"}}));
  for (const auto& block : view.at("blocks").as_array()) {
    const auto* plugin = block.as_object().if_contains("plugin");
    if (plugin && plugin->is_object() && plugin->at("plugin") == "questions") {
      // The draft is reported as null rather than left out once the block has been sent.
      EXPECT_TRUE(plugin->at("data").at("draft").is_null()) << *plugin;
    }
  }

  // Sent again from what the page now shows: `again`.
  server.call("questions.send", send_params(source, json::object{{"db", json::object{{"choice", json::array{"SQLite"}}}}}, key));
  // The cursor is still the one from before the first send, so both sends are listed and the
  // second is at position 1.
  json::array later = events_since(server, since);
  ASSERT_EQ(later.size(), 2u) << later;
  EXPECT_TRUE(later[1].at("again").as_bool());
}

TEST(PageQuestions, AHandEditMadeMeanwhileIsMergedAndAConflictReported) {
  auto server = summer_book();
  write_page(server, "plan", page_with(kPageBlock));
  const std::string key = block_key(server, "plan");

  // An edit apart from the answer's lines merges cleanly.
  std::string edited = kPageBlock;
  // 15 is the length of `Which database?`, so the question's whole text is exchanged and the lines
  // around it stay.
  edited.replace(edited.find("Which database?"), 15, "Which database, really?");
  write_page(server, "plan", page_with(edited));
  // The base is the block as it was before the hand edit, so the server has three texts to bring
  // together: the base, the file on disk and the answered block. Both changes must be in the
  // result.
  json::value sent = server.call("questions.send", send_params(kPageBlock, postgres(), key));
  EXPECT_EQ(sent.at("conflicts").to_number<std::uint64_t>(), 0u);
  const std::string source = text_at(sent, "source");
  EXPECT_NE(source.find("Which database, really?"), std::string::npos) << source;
  EXPECT_NE(source.find("    answer: Postgres\n"), std::string::npos) << source;

  // An option added where the answer goes: one conflict, then `edit_conflict`.
  write_page(server, "plan", page_with(kPageBlock));
  // The page was just set back to the base, and the cursor is read after that. The event of the
  // clean merge above is therefore not counted here.
  const auto since = cursor_of(server);
  // The new option becomes the block's last line, the very place where `answer: Postgres` is to be
  // inserted. Both sides add text at one spot, which the merge cannot put in order by itself.
  write_page(server, "plan", page_with(kPageBlock + "      - label: MySQL\n"));
  json::value clash = server.call("questions.send", send_params(kPageBlock, postgres(), key));
  EXPECT_EQ(clash.at("conflicts").to_number<std::uint64_t>(), 1u);
  json::array events = events_since(server, since);
  std::vector<std::string> kinds;
  for (const auto& event : events) kinds.push_back(text_at(event, "kind"));
  // The two checks below count back from the end of the list, which needs at least two entries.
  // They fix the order: the answer is reported first, the conflict after it.
  ASSERT_GE(kinds.size(), 2u) << events;
  EXPECT_EQ(kinds[kinds.size() - 2], "questions_answered");
  EXPECT_EQ(kinds.back(), "edit_conflict");
  EXPECT_EQ(text_at(events.back(), "page"), "plan");
}

TEST(PageQuestions, CrlfLineEndsStay) {
  auto server = summer_book();
  std::string crlf;
  // Each line feed becomes a carriage return and a line feed, so the whole page, front matter and
  // fences included, has CRLF line ends.
  for (char c : page_with(kPageBlock)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_page(server, "plan", crlf);
  const std::string key = block_key(server, "plan");
  std::string base;
  for (char c : kPageBlock) base += c == '\n' ? std::string("\r\n") : std::string(1, c);
  json::value view = server.call("page.get", params({{"document", "d1"}, {"page", "plan"}}));
  for (const auto& block : view.at("blocks").as_array()) {
    // The base becomes the source exactly as the page shows it, which replaces the one built by
    // hand above. This is the text a human's answers would be sent with.
    if (text_at(block, "key") == key) base = text_at(block.at("plugin"), "source");
  }
  json::value sent = server.call("questions.send", send_params(base, postgres(), key));
  const std::string source = text_at(sent, "source");
  EXPECT_NE(source.find("answer: Postgres\r\n"), std::string::npos) << source;
  // The first line feed must be the second half of the first CRLF pair, one character further on.
  // A bare line feed before that pair would make the two positions differ.
  EXPECT_EQ(source.find("\n"), source.find("\r\n") + 1);
  EXPECT_EQ(text_at(sent, "hash"), text::fnv1a64_hex(source));
  const std::string file = read_text(server.book() / "plan.md");
  // Every line feed in the file is checked, so lines added by the answer with another line end
  // would show up. The page starts with `---`, so there is a character before the first line feed.
  for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
    ASSERT_EQ(file[at - 1], '\r') << file;
}

TEST(PageQuestions, RefusalsOfSendAndDismiss) {
  auto server = summer_book();
  write_page(server, "plan", page_with(kPageBlock));
  struct Case {
    const char* name;
    const char* method;
    json::value params;
    const char* message;
  };
  // The first and third rows send a good base, so the refusal is about the document or the page.
  // The second row's base opens a list it does not close, and the message says what is missing and
  // on which line.
  const Case cases[] = {
      {"unknown document", "questions.send",
       params({{"document", "d9"}, {"page", "plan"}, {"block", "x"}, {"base", json::value(kPageBlock)}, {"answers", json::object{}}}),
       "unknown document `d9`"},
      {"unreadable base", "questions.send", send_params("questions: [\n", json::object{}),
       "the questions block does not read, line 1: the block asks no questions"},
      {"no such page", "questions.send",
       params({{"document", "d1"}, {"page", "nope"}, {"block", "x"}, {"base", json::value(kPageBlock)}, {"answers", json::object{}}}),
       "d1 has no page `nope`"},
      {"no such block", "questions.send", send_params("id: gone\nquestions:\n  - id: a\n    question: A?\n",
                                                      json::object{}, "plan/9"),
       "page `plan` has no block `plan/9`"},
      {"dismiss of no block", "questions.dismiss",
       params({{"document", "d1"}, {"page", "plan"}, {"block", "nothing"}}), "page `plan` has no questions block `nothing`"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(server.error(c.method, c.params)), c.message) << c.name;
  // Read once after all the refusals: had any of them written to the page, the text would differ
  // from what was put there at the start.
  EXPECT_EQ(read_text(server.book() / "plan.md"), page_with(kPageBlock));
}

TEST(PageQuestions, DismissingAPageBlockSendsItsQuestionsAsSetAside) {
  auto server = summer_book();
  write_page(server, "plan", page_with(kPageBlock));
  // The block is named by its id here, not by its key. No list of questions is sent, so the only
  // one, `db`, is set aside, and the mark is written into the file as well as the reply.
  json::value dismissed = server.call("questions.dismiss", params({{"document", "d1"}, {"page", "plan"}, {"block", "fragen"}}));
  EXPECT_NE(text_at(dismissed, "source").find("    dismissed: true\n"), std::string::npos) << dismissed;
  EXPECT_NE(read_text(server.book() / "plan.md").find("dismissed: true"), std::string::npos);
}

TEST(PageQuestions, ClosingPageBlocks) {
  auto server = summer_book();
  const std::string second = "questions:\n  - id: name\n    question: What name?\n";
  write_page(server, "plan", page_with(kPageBlock) + "\n```questions\n" + second + "```\n");
  // With no block named, every open block of the page is closed in one call, the one with an id
  // and the one without.
  json::value closed = server.call("questions.close", params({{"target", "d1"}, {"page", "plan"}, {"reason", "settled"}}));
  // Only the start of the list is compared, so the test fixes that `fragen` comes first and that
  // another entry follows, but not how the block without an id is named.
  EXPECT_EQ(json::to_compact(closed.at("closed")).find("[\"fragen\","), 0u) << closed;
  EXPECT_EQ(text_at(closed, "document"), "d1");
  EXPECT_EQ(text_at(closed, "page"), "plan");
  const std::string file = read_text(server.book() / "plan.md");
  EXPECT_NE(stamps_to_minute(file).find("id: fragen\nclosed: 2026-06-01T10:00:00+02:00\nclosed_reason: settled\n"),
            std::string::npos)
      << file;
  // In the block without an id, the closing lines stand directly above `questions:`. The second
  // block is recognised by its question id `name`.
  EXPECT_NE(stamps_to_minute(file).find("closed: 2026-06-01T10:00:00+02:00\nclosed_reason: settled\nquestions:\n  - id: name"),
            std::string::npos)
      << file;
  // The three refusals differ in what is there: blocks that are all closed by now, a page with no
  // block at all, and a name that fits none of the page's blocks.
  EXPECT_EQ(message_of(server.error("questions.close", params({{"target", "d1"}, {"page", "plan"}, {"reason", ""}}))),
            "page `plan` has no open questions block");
  EXPECT_EQ(message_of(server.error("questions.close",
                                    params({{"target", "d1"}, {"page", "index"}, {"reason", ""}}))),
            "page `index` has no questions block");
  EXPECT_EQ(message_of(server.error("questions.close",
                                    params({{"target", "d1"}, {"page", "plan"}, {"block", "zz"}, {"reason", ""}}))),
            "page `plan` has no questions block `zz`");

  // An indented fence is no fence at the start of its line: refused, the file untouched.
  const std::string indented = "# List\n\n  ```questions\n  questions:\n    - id: a\n      question: A?\n  ```\n";
  write_page(server, "list", indented);
  const std::string refusal =
      message_of(server.error("questions.close", params({{"target", "d1"}, {"page", "list"}, {"reason", ""}})));
  // Only this part of the message is compared, as the text before it says which block is meant.
  EXPECT_NE(refusal.find("is not a fenced block at the start of its lines; edit it in the page"), std::string::npos)
      << refusal;
  EXPECT_EQ(read_text(server.book() / "list.md"), indented);
}

TEST(PageQuestions, OpenListsPageAndMessageBlocksNewestFirstAndForgetsGoneOnes) {
  auto server = summer_book();
  write_page(server, "plan", page_with(kPageBlock));
  // The page file was written just now; the message comes a minute later by the clock.
  server.call("clock.advance", params({{"by", "60s"}}));
  const std::string message_block = "questions:\n  - id: color\n    question: Which color?\n";
  server.call("comment.add", params({{"document", "d1"}, {"body", json::value("Pick.\n\n```questions\n" + message_block + "```\n")}}));

  json::value open = server.call("questions.open", params({{"document", "d1"}}));
  json::array blocks = open.at("blocks").as_array();
  ASSERT_EQ(blocks.size(), 2u) << open;
  EXPECT_EQ(text_at(blocks[0], "comment"), "c1");
  EXPECT_EQ(text_at(blocks[0], "message"), "c1");
  // The index counts from zero, in the same way as the position that answering and dismissing
  // take.
  EXPECT_EQ(blocks[0].at("index").to_number<std::uint64_t>(), 0u);
  // This block has no title of its own, so its first question stands in for one.
  EXPECT_EQ(text_at(blocks[0], "title"), "Which color?");
  EXPECT_EQ(text_at(blocks[1], "page"), "plan");
  EXPECT_EQ(text_at(blocks[1], "id"), "fragen");
  // `open` and `total` count the questions inside the block, not the blocks: `fragen` asks one,
  // and it is still unanswered.
  EXPECT_EQ(blocks[1].at("open").to_number<std::uint64_t>(), 1u);
  EXPECT_EQ(blocks[1].at("total").to_number<std::uint64_t>(), 1u);
  EXPECT_FALSE(blocks[1].as_object().contains("comment"));
  EXPECT_FALSE(blocks[1].as_object().contains("agent"));
  // Kept to tell the two returns below apart: the same time means that the block was remembered,
  // another one that it counts as new.
  const std::string first_seen = text_at(blocks[1], "at");

  // The block answered on disk leaves the list; its seen entry stays (the exact
  // 600 s edge is the unit test below: this clock keeps running).
  write_page(server, "plan", "# Plan\n\nNo questions now.\n");
  EXPECT_EQ(server.call("questions.open", params({{"document", "d1"}})).at("blocks").as_array().size(), 1u);
  // 590 s leaves ten seconds for the clock, which runs on while the test works, before the entry
  // would be forgotten.
  server.call("clock.advance", params({{"by", "590s"}}));
  write_page(server, "plan", page_with(kPageBlock));
  json::value back = server.call("questions.open", params({{"document", "d1"}}));
  ASSERT_EQ(back.at("blocks").as_array().size(), 2u) << back;
  EXPECT_EQ(text_at(back.at("blocks").at(1), "at"), first_seen) << "kept: the old first-seen time";

  // Gone again, and 601 s later forgotten: its return is new.
  write_page(server, "plan", "# Plan\n\nNo questions now.\n");
  // The result is not needed. The call lets the server notice that the block is gone before the
  // clock jumps, since the 600 s count from that moment. The call after the jump then finds the
  // entry too old.
  server.call("questions.open", params({{"document", "d1"}}));
  server.call("clock.advance", params({{"by", "601s"}}));
  server.call("questions.open", params({{"document", "d1"}}));
  write_page(server, "plan", page_with(kPageBlock));
  json::value renewed = server.call("questions.open", params({{"document", "d1"}}));
  json::array listed = renewed.at("blocks").as_array();
  ASSERT_EQ(listed.size(), 2u) << renewed;
  // The message was added one minute in, while the block came back after jumps of 590 s and 601 s
  // more. As the newest comes first, the page's block has moved from the second place to the
  // first.
  EXPECT_EQ(text_at(listed[0], "page"), "plan") << "a new first-seen time, newer than the message";
  EXPECT_NE(text_at(listed[0], "at"), first_seen);
}

TEST(QuestionsSeen, AGoneBlockIsKeptFor600SecondsAndForgottenAfter) {
  using time::Timestamp;
  const Timestamp since = Timestamp::from_unix(1'000);
  const Timestamp gone = Timestamp::from_unix(2'000);
  // Both entries are missing from the empty list passed below, but only `d1` is refreshed. The
  // entry of `d2` must stay without a gone mark, as a call touches nothing but its own document.
  std::vector<model::QuestionsSeen> seen{{"d1", "fragen", since, gone}, {"d2", "other", since, std::nullopt}};
  // The block was gone at 2000, so at 2600 exactly 600 s have passed and the entry is kept. False
  // says that nothing in the list changed.
  EXPECT_FALSE(server::refresh_questions_seen(seen, "d1", {}, Timestamp::from_unix(2'600)));
  ASSERT_EQ(seen.size(), 2u) << "at 600 s the entry stays";
  EXPECT_TRUE(server::refresh_questions_seen(seen, "d1", {}, Timestamp::from_unix(2'600, 1)));
  ASSERT_EQ(seen.size(), 1u) << "600 s and a nanosecond later it is gone";
  EXPECT_EQ(seen[0].document, "d2");

  // A block that comes back loses its mark and keeps its first-seen time; a new one is added.
  std::vector<model::QuestionsSeen> back{{"d1", "fragen", since, gone}};
  // The map gives the time for each block found now. For `fragen` the 3000 must be ignored,
  // because the entry already has 1000 as its first-seen time. `neu` is unknown and takes 2100
  // from here, not the 2200 of the call.
  const std::map<std::string, Timestamp> current{{"fragen", Timestamp::from_unix(3'000)}, {"neu", Timestamp::from_unix(2'100)}};
  EXPECT_TRUE(server::refresh_questions_seen(back, "d1", current, Timestamp::from_unix(2'200)));
  ASSERT_EQ(back.size(), 2u);
  // The mark has to go when the block returns, otherwise a later refresh would count the 600 s
  // from the old loss and drop a block that is still there.
  EXPECT_FALSE(back[0].gone);
  EXPECT_EQ(back[0].since, since);
  EXPECT_EQ(back[1].block, "neu");
  EXPECT_EQ(back[1].since, Timestamp::from_unix(2'100));
}

// Each entry is the block's body as found (no line feed after its last line, as an
// answer's `base` is compared) and its JSON form; other info words are not listed.
TEST(PageQuestions, ReadGivesEveryBlockOfAText) {
  auto server = summer_book();
  json::value read = server.call(
      "questions.read", params({{"body", json::value("a\n\n```mermaid\ngraph TD\n```\n\n```questions\n" + kPageBlock +
                                                     "```\n\n```Questions\nquestions:\n```\n\n```questions\nquestions:\n```\n")}}));
  json::array blocks = read.at("blocks").as_array();
  // Of the four fenced blocks two are listed: `mermaid` is another word, and `Questions` differs
  // by its capital letter, so the info word must match exactly.
  ASSERT_EQ(blocks.size(), 2u) << read;
  for (const auto& block : blocks) EXPECT_EQ(test::keys_of(block), (std::vector<std::string>{"source", "data"}));
  EXPECT_EQ(text_at(blocks[0], "source"), kPageBlock.substr(0, kPageBlock.size() - 1));
  EXPECT_EQ(text_at(blocks[0].at("data"), "id"), "fragen");
  // An unanswered block has the key with a null value. The list of keys below shows the same for
  // `closed`, `closed_reason` and `draft`: a reader can count on all six being there.
  EXPECT_TRUE(blocks[0].at("data").at("answered").is_null());
  EXPECT_EQ(text_at(blocks[0].at("data").at("questions").at(0), "question"), "Which database?");
  EXPECT_EQ(test::keys_of(blocks[0].at("data")),
            (std::vector<std::string>{"id", "answered", "closed", "closed_reason", "questions", "draft"}));
  // A block that asks nothing is still listed, with its one line as the source, whereas
  // `questions.send` refuses a base without questions.
  EXPECT_EQ(text_at(blocks[1], "source"), "questions:");
}

}  // namespace
}  // namespace zenip::testing
