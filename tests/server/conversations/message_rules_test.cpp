// The small rules of conversation messages, as pure functions: suggestions, quoted
// references, shortened texts, the count that holds agents' messages back, the
// numbering of code marks, addressee names, export labels, and the parameter records
// read by key and by position.
#include <gtest/gtest.h>

#include <string>

#include "core/error.hpp"
#include "core/record.hpp"
#include "model/shared/describe.hpp"
#include "server/conversations/message_rules.hpp"
#include "model/conversations/comment_params.hpp"

namespace zenip::server {
namespace {

// Turns a refusal into its message so that it can be compared in a table; an empty string means
// that no `Error` was thrown. Exceptions of other types pass through and fail the test.
std::string failure_of(auto&& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.message();
  }
  return "";
}

TEST(MessageRules, SuggestionsAreCheckedInOrder) {
  struct Case {
    bool agent;
    std::vector<std::string> suggestions;
    std::string failure;  // empty: accepted
  };
  // Sixty letters that take two bytes each in UTF-8, 120 bytes in all. They are accepted below,
  // which shows that the limit of 60 counts characters.
  const std::string sixty_umlauts = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "ä";
    return s;
  }();
  // The limits are tried from both sides: 60 characters pass and 61 fail. A suggestion of blanks
  // alone counts as empty, and the human may not suggest anything.
  const std::vector<Case> cases = {
      {false, {}, ""},
      {false, {"yes"}, "only an agent suggests answers"},
      {true, {"a", "b", "c", "d", "e"}, "5 suggestions, at most 4 fit above the reply box"},
      {true, {"ok", "  "}, "a suggestion is empty"},
      {true, {std::string(61, 'x')}, "suggestion \"" + std::string(61, 'x') + "\" has 61 characters, at most 60"},
      {true, {std::string(60, 'x'), sixty_umlauts}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_EQ(failure_of([&] { check_suggestions(c.agent, c.suggestions); }), c.failure);
  }
  // Accepted suggestions come back without the blanks at their ends; the blank inside `Yes, go`
  // stays.
  EXPECT_EQ(check_suggestions(true, {"  Yes, go  ", "no"}), (std::vector<std::string>{"Yes, go", "no"}));
}

// A reference to a block of the page `index`. Without an excerpt the quoted form has nothing after
// the description.
model::Reference block_reference(std::uint32_t n, std::string block, std::optional<std::string> excerpt = {}) {
  model::Reference ref;
  ref.n = n;
  ref.page = "index";
  model::AnchorBlock anchor;
  anchor.block = std::move(block);
  anchor.excerpt = std::move(excerpt);
  ref.anchor = anchor;
  return ref;
}

TEST(MessageRules, QuotedReferencesOneEntryPerNumber) {
  EXPECT_EQ(quote_references({}), "");
  std::vector<model::Reference> refs = {block_reference(1, "a/1", "two\nlines"), block_reference(1, "a/2"),
                                        block_reference(2, "a/3")};
  // The second reference shares number 1 with the first and is dropped. The line break in the
  // excerpt turns into a blank, as each entry has to stay on its one quoted line. A bare `>` parts
  // the entries, and the empty line at the end closes the quote for the text that follows.
  EXPECT_EQ(quote_references(refs), "> [1] " + model::describe_reference(refs[0]) + ": two lines\n" +
                                        ">\n"
                                        "> [2] " + model::describe_reference(refs[2]) + "\n\n");
}

TEST(MessageRules, ShortTextsForNotices) {
  // Each of these letters takes three bytes in UTF-8. A limit counted in bytes would cut the text
  // at a third of its length, but it must come back whole.
  const std::string thai_600 = [] {
    std::string s;
    for (int i = 0; i < 600; ++i) s += "ก";
    return s;
  }();
  EXPECT_EQ(shorten_with_ellipsis(std::string(600, 'a')), std::string(600, 'a'));
  // The dots come on top of the limit: 601 letters are cut to 600 and then get three more
  // characters.
  EXPECT_EQ(shorten_with_ellipsis(std::string(601, 'a')), std::string(600, 'a') + "...");
  // Runs of blanks and line breaks shrink to one blank and vanish at the ends, so a text made of
  // nothing else becomes empty.
  EXPECT_EQ(shorten_with_ellipsis(" \n\t "), "");
  EXPECT_EQ(shorten_with_ellipsis("First para.\n\nSecond para."), "First para. Second para.");
  EXPECT_EQ(shorten_with_ellipsis(thai_600), thai_600);
}

model::Reply reply_by(std::string id, model::Author author, std::vector<std::string> to = {}) {
  model::Reply reply;
  reply.id = std::move(id);
  reply.author = author;
  reply.to = std::move(to);
  return reply;
}

// A released notice differs from one still holding its message only in having a time; which time
// does not matter here.
model::Notice withheld(std::string message, bool released) {
  model::Notice notice;
  notice.kind = model::NoticeKind::withheld;
  notice.message = std::move(message);
  if (released) notice.released = time::Timestamp::from_unix(1);
  return notice;
}

// Counts the agents' replies that are addressed to someone, beginning anew after each message of
// the human. A reply still held back does not count: with `r2` withheld only `r1` is left, which
// makes 1. A released one starts the count with itself: with `r2` released, `r1` drops out and
// `r2` and `r3` make 2.
TEST(MessageRules, AgentRelaysCountSinceTheHumanOrTheLastReleasedMessage) {
  using model::Author;
  struct Case {
    const char* name;
    std::vector<model::Reply> replies;
    std::vector<model::Notice> notices;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"two after the human", {reply_by("r1", Author::agent, {"b"}), reply_by("r2", Author::agent, {"a"})}, {}, 2},
      {"the human wrote again",
       {reply_by("r1", Author::agent, {"b"}), reply_by("r2", Author::agent, {"a"}), reply_by("r3", Author::user)},
       {},
       0},
      {"no addressees", {reply_by("r1", Author::agent), reply_by("r2", Author::agent, {"a"})}, {}, 1},
      {"held now", {reply_by("r1", Author::agent, {"b"}), reply_by("r2", Author::agent, {"a"})}, {withheld("r2", false)}, 1},
      {"released starts the count",
       {reply_by("r1", Author::agent, {"b"}), reply_by("r2", Author::agent, {"a"}), reply_by("r3", Author::agent, {"a"})},
       {withheld("r2", true)},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Comment thread;
    thread.id = "c1";
    thread.author = Author::user;
    thread.replies = c.replies;
    thread.notices = c.notices;
    EXPECT_EQ(agent_relay_count(thread), c.count);
  }
}

TEST(MessageRules, CodeMarksRunOnAfterReferencesAndEarlierMessages) {
  model::Comment thread;
  // Numbers start at 1 when the thread has neither references nor marks, and renumbering such a
  // thread adds none.
  EXPECT_EQ(next_mark_number(thread), 1u);
  renumber_comment_marks(thread);
  EXPECT_TRUE(thread.code_marks.empty());

  thread.refs = {block_reference(1, "a/1"), block_reference(2, "a/2")};
  // The values after `marks=` are not the numbers shown: `3,7` makes two marks, and they get 3 and
  // 4 because the thread's references already hold 1 and 2.
  thread.body = "Look:\n\n```rust marks=3,7\nfn a() {}\n```\n";
  thread.replies.push_back(reply_by("r1", model::Author::agent));
  thread.replies[0].body = "```c marks=1\nx;\n```\n";
  thread.replies.push_back(reply_by("r2", model::Author::agent));
  // The reference with number 7 leaves a gap on purpose. The mark in `r1` gets 5, but the one in
  // `r2` gets 8 and not 6, since numbering goes on from the highest number so far. The next free
  // number is then 9.
  thread.replies[1].refs = {block_reference(7, "a/3")};
  thread.replies[1].body = "```c marks=2\ny;\n```\n";
  renumber_comment_marks(thread);
  ASSERT_EQ(thread.code_marks.size(), 2u);
  EXPECT_EQ(thread.code_marks[0].n, 3u);
  EXPECT_EQ(thread.code_marks[1].n, 4u);
  ASSERT_EQ(thread.replies[0].code_marks.size(), 1u);
  EXPECT_EQ(thread.replies[0].code_marks[0].n, 5u);
  ASSERT_EQ(thread.replies[1].code_marks.size(), 1u);
  EXPECT_EQ(thread.replies[1].code_marks[0].n, 8u);
  EXPECT_EQ(next_mark_number(thread), 9u);
}

TEST(MessageRules, ContextPagesAddressesLabelsAndNames) {
  model::Comment thread;
  thread.context.push_back(model::ContextDiagram{"index"});
  // Added twice to show that a page already in the context is not added again. The entries at the
  // end are the diagram, the page `index` and the page `notes`.
  add_context_page(thread, "index");
  add_context_page(thread, "index");
  add_context_page(thread, "notes");
  EXPECT_EQ(thread.context.size(), 3u);  // a diagram entry of the same text is no page

  // Leading `@` signs and outer blanks are removed, and names left empty are dropped. Only
  // neighbours that are the same are merged: `@@a` and `a` become one, while the `a` after `b`
  // stays.
  EXPECT_EQ(clean_addressees({"@@a", "a", "", "@", " b ", "a"}), (std::vector<std::string>{"a", "b", "a"}));

  model::AgentIdentity kind;
  kind.kind = "claude";
  kind.label = "Claude Code";
  model::AgentIdentity label;
  label.label = "Codex";
  // The human is `You` even when an agent's identity is passed along. For an agent the kind wins
  // over the label, so `Claude Code` does not show, and with neither of them the bare word is
  // left.
  EXPECT_EQ(export_author_label(model::Author::user, kind), "You");
  EXPECT_EQ(export_author_label(model::Author::agent, kind), "Agent (claude)");
  EXPECT_EQ(export_author_label(model::Author::agent, label), "Agent (Codex)");
  EXPECT_EQ(export_author_label(model::Author::agent, model::AgentIdentity{}), "Agent");
  EXPECT_EQ(export_author_label(model::Author::agent, std::nullopt), "Agent");

  thread.body = std::string(60, 'w');
  EXPECT_EQ(export_thread_name(thread), std::string(60, 'w'));
  thread.body = std::string(30, 'w') + "\n\n" + std::string(30, 'v');
  // The paragraphs are joined by a blank, 30 + 1 + 30 = 61 characters. The name is cut to 60,
  // which leaves 29 of the second letter, and the dots follow. A title, once set, replaces all
  // this.
  EXPECT_EQ(export_thread_name(thread), std::string(30, 'w') + " " + std::string(29, 'v') + "...");
  thread.title = "Named";
  EXPECT_EQ(export_thread_name(thread), "Named");

  // The empty line is put only between two texts; when one of them is empty the other comes back
  // unchanged.
  EXPECT_EQ(append_paragraph("", "text"), "text");
  EXPECT_EQ(append_paragraph("body", ""), "body");
  EXPECT_EQ(append_paragraph("body", "text"), "body\n\ntext");
}

// Reads the text as a `T` and gives the message of the refusal, or an empty string when the record
// was accepted.
template <class T>
std::string reading_failure(std::string_view text) {
  return failure_of([&] { record::from_value<T>(json::parse(text)); });
}

TEST(MessageRules, ParameterRecordsByKeyAndByPosition) {
  // In a list the values go to the fields by position, and fields missing at the end get their
  // defaults: the agent as author and the whole document as anchor.
  auto add = record::from_value<model::CommentAddParams>(json::parse(R"(["d1", "hello"])"));
  EXPECT_EQ(add.author, model::Author::agent);
  EXPECT_TRUE(std::holds_alternative<model::AnchorDocument>(add.anchor));
  auto edit = record::from_value<model::CommentEditParams>(json::parse(R"(["c1", null, "text"])"));
  EXPECT_FALSE(edit.reply);
  EXPECT_EQ(edit.author, model::Author::agent);
  // A `null` anchor is fine in a reply, where the anchor is optional. The first failing case below
  // shows that a new comment refuses it.
  auto reply = record::from_value<model::CommentReplyParams>(json::parse(
      R"({"comment": "c1", "body": "x", "anchor": null, "waiting_for": 30})"));
  EXPECT_FALSE(reply.anchor);
  EXPECT_EQ(reply.waiting_for, 30u);
  // The time is given two hours ahead of UTC, so 14:32 is written back as 12:32.
  auto seen = record::from_value<model::CommentSeenParams>(json::parse(R"([[], null, "2026-09-30T14:32:00+02:00"])"));
  EXPECT_EQ(time::to_rfc3339(*seen.until), "2026-09-30T12:32:00Z");
  EXPECT_EQ(record::from_value<model::CommentListParams>(json::parse("[]")), model::CommentListParams{});
  EXPECT_EQ(record::from_value<model::ExportParams>(json::parse("{}")), model::ExportParams{});

  struct Case {
    std::string failure;
    std::string message;
  };
  // Only a part of each message is compared. A list that ends before a required field is refused
  // by its length, while `{}` for `FavoriteParams` reports `comment`, the first of its two missing
  // fields. Neither the text `"true"` nor `null` passes for a boolean.
  const std::vector<Case> cases = {
      {reading_failure<model::CommentAddParams>(R"({"document": "d1", "body": "x", "anchor": null})"),
       "internally tagged enum Anchor"},
      {reading_failure<model::CommentAddParams>(R"(["d1", "x", null, null])"), "a sequence"},
      {reading_failure<model::CommentEditParams>(R"(["c1", "r1"])"), "invalid length 2, expected struct CommentEditParams with 4 elements"},
      {reading_failure<model::CommentTitleParams>(R"(["c1"])"), "struct TitleParams with 2 elements"},
      {reading_failure<model::FavoriteParams>(R"({"comment": "c1"})"), "missing field `favorite`"},
      {reading_failure<model::FavoriteParams>(R"({})"), "missing field `comment`"},
      {reading_failure<model::FavoriteParams>(R"({"comment": "c1", "favorite": "true"})"), "a boolean"},
      {reading_failure<model::CommentContextParams>(R"({"comment": "c1", "add": null})"), "a sequence"},
      {reading_failure<model::CommentReplyParams>(R"({"comment": "c1", "body": "x", "waiting_for": 1.5})"), "u64"},
      {reading_failure<model::CommentSeenParams>(R"({"until": 5})"), "an RFC 3339 formatted date and time string"},
      {reading_failure<model::ExportParams>(R"({"include_resolved": null})"), "a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A record that was wrongly accepted leaves an empty failure, in which no expected part can be
    // found, so the case fails as it must.
    EXPECT_NE(c.failure.find(c.message), std::string::npos) << c.failure;
  }
}

}  // namespace
}  // namespace zenip::server
