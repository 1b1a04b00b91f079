/*
 * Pins how a conversation and its resolved places are read from JSON and written back, down to the
 * key order and the wording of errors. Two builders supply values: one sets just five fields, the
 * other gives a value to each of the 31 keys. The same values serve the generic rules, the golden
 * files and the flattening test, so changing a builder means changing its fixture too. The case
 * tables start from JSON text instead and pair each input with its written form or its message.
 */
#include <gtest/gtest.h>

#include "model/conversations/comment.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Leaves everything else at its default, so the defaults for author, status and revision take part
// in the comparison with the smallest golden file.
Comment plain_comment() {
  Comment c;
  c.id = "c1";
  c.document_id = "d3";
  c.body = "Why is this here?";
  c.created_at = at("2025-03-01T09:05:00Z");
  c.updated_at = at("2025-03-01T09:05:00Z");
  return c;
}

// The generic rules and the largest golden file can only exercise a key that holds something here.
// A field added to the record needs a telling value in this builder, an entry in comment_keys and
// a place in the fixture.
Comment full_comment() {
  Comment c;
  c.id = "c412";
  c.document_id = "d3";
  c.session_id = "s2";
  c.context = {ContextPage{"intro"}, ContextDiagram{"modell.mmd"}};
  c.open_page = "intro";
  c.refs = {{.n = 1, .page = "intro", .anchor = AnchorBlock{.block = "intro/3", .quote = "the words"}}};
  c.code_marks = {{.n = 2, .line = 1, .block = 1}};
  c.author = Author::agent;
  c.body = "Here [1], and in the code [2].";
  c.title = "Wording of the intro";
  c.status = CommentStatus::resolved;
  // Must be true to show up in the text: a false flag is dropped when written, as the cases below
  // show for both this one and no_check_ins.
  c.auto_resolve = true;
  c.attachments = {{.id = "a12",
                    .name = "screen.png",
                    .path = "/home/ana/.config/zenip/attachments/8899aabbccddeeff-screen.png",
                    .mime = "image/png",
                    .size = 10240}};
  c.created_at = at("2025-03-01T09:05:00Z");
  // The half second exercises fractions, which are written with three digits here (.500) and left
  // out for whole seconds.
  c.updated_at = at("2025-03-01T11:00:00.500Z");
  c.revision = 7;
  c.agent = AgentIdentity{.label = "Claude Code", .pane = "w1:p7"};
  c.collaborator = "lead";
  c.to = {"tester"};
  c.reply_to = "lead";
  c.suggestions = {"Yes", "No"};
  Reply reply;
  reply.id = "r87";
  reply.author = Author::user;
  reply.body = "Looks good.";
  reply.created_at = at("2025-03-01T10:00:00Z");
  c.replies = {reply};
  c.notices = {{.kind = NoticeKind::joined, .agent = "tester", .at = at("2025-03-01T09:10:00Z")}};
  // Both numbers are exact in binary (1/2 and 3/4), so they come back from text unchanged and
  // compare equal without a tolerance.
  c.rule_questions = {{.message = "r87", .heard = "zenit", .correct = "zenip", .score = 0.5, .ambiguous = 0.75}};
  c.resolved_places = {{"r87", at("2025-03-01T10:30:00Z")}};
  c.seen_at = at("2025-03-01T10:01:00Z");
  c.edited_at = at("2025-03-01T09:06:00Z");
  c.answered_at = at("2025-03-01T09:20:00Z");
  c.resolved_at = at("2025-03-01T11:00:00.500Z");
  c.asked = {{.ask = AskCheckIn{1}, .at = at("2025-03-01T10:40:00Z"), .to = "lead"}};
  c.no_check_ins = true;
  return c;
}

// Order matters as much as the names: a conversation in array form is read by position. Counting
// from one, author is the eighth element, status the eleventh and updated_at the fifteenth; the 31
// entries match the length named in the array errors.
const std::vector<std::string> comment_keys = {
    "id",         "document_id", "session_id",   "context",     "open_page",   "refs",        "code_marks",
    "author",     "body",        "title",        "status",      "auto_resolve", "attachments", "created_at",
    "updated_at", "revision",    "agent",        "collaborator", "to",         "reply_to",    "suggestions",
    "replies",    "notices",     "rule_questions", "resolved_places", "seen_at", "edited_at", "answered_at",
    "resolved_at", "asked",      "no_check_ins"};

TEST(CommentRecords, GenericRules) {
  // Being written and being required differ: context, revision and replies are always in the
  // written text, yet input may leave them out.
  const std::vector<std::string> required = {"id", "document_id", "author", "body", "status", "created_at",
                                             "updated_at"};
  // For the nullable keys null reads the same as an absent key. Flags and lists are not among
  // them: a null auto_resolve or replies is an error.
  test::check_record<Comment>({.name = "Comment",
                               .keys = comment_keys,
                               .required = required,
                               .array_required = required,
                               .nullable = {"session_id", "open_page", "title", "agent", "collaborator", "reply_to",
                                            "seen_at", "edited_at", "answered_at", "resolved_at"},
                               .enums = {"author", "status"}},
                              full_comment());
  // Takes the first place from the full conversation, so that builder must keep at least one entry
  // in resolved_places.
  test::check_record<ResolvedPlace>({.name = "ResolvedPlace", .keys = {"message", "at"}, .required = {"message", "at"},
                                     .array_required = {"message", "at"}},
                                    full_comment().resolved_places[0]);
}

TEST(CommentRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Comment>(test::fixture("comment.min.json")), plain_comment());
  EXPECT_EQ(test::expect_golden<Comment>(test::fixture("comment.max.json")), full_comment());
}

TEST(CommentRecords, Cases) {
  const std::string times = R"("created_at":"2025-03-01T09:05:00Z","updated_at":"2025-03-01T09:05:00Z")";
  const std::string seven = R"("id":"c1","document_id":"d3","author":"user","body":"Why?","status":"open",)" + times;
  // What the seven required keys turn into when written: the empty context and replies and the
  // zero revision appear, while the other unset fields leave no key.
  const std::string plain = R"({"id":"c1","document_id":"d3","context":[],"author":"user","body":"Why?",)"
                            R"("status":"open",)" + times + R"(,"revision":0,"replies":[]})";
  // Puts the extra keys after a complete set of required ones, so an error in such a row comes
  // from the extra text alone.
  auto with = [&](const std::string& extra) { return "{" + seven + "," + extra + "}"; };
  // Keys match by exact case, so Title is ignored like any unknown key. In the array rows the
  // reported length is the position where a required element was missing, not the input's size.
  // ["c1","d3"] has two elements, but the next five may be absent, so reading stops at author,
  // index 7, and says length 7. With ten elements it stops at status, index 10; with fourteen at
  // updated_at, index 14.
  cases::check<Comment>({
      {"{" + seven + "}", wrote(plain)},
      {with(R"("future_key":{"a":[1]},"Title":"x")"), wrote(plain)},
      {with(R"("title":null,"agent":null,"seen_at":null)"), wrote(plain)},
      {with(R"("auto_resolve":null)"), "invalid type: null, expected a boolean"},
      {with(R"("no_check_ins":false,"auto_resolve":false,"refs":[],"notices":[])"), wrote(plain)},
      {with(R"("replies":null)"), "invalid type: null, expected a sequence"},
      {with(R"("revision":-1)"), "invalid value: integer `-1`, expected u64"},
      {with(R"("revision":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {with(R"("seen_at":"2025-03-01T10:00:00Z","seen_at":"2025-03-01T10:00:00Z")"), "duplicate field `seen_at`",
       wrote(plain.substr(0, plain.size() - 1) + R"(,"seen_at":"2025-03-01T10:00:00Z"})"), "duplicate field `seen_at`"},
      {R"({"id":"c1","document_id":"d3","author":"user","body":"Why?",)" + times + "}", "missing field `status`"},
      {R"({"id":"c1","document_id":"d3","author":"user","body":"Why?","status":"open"})", "missing field `created_at`"},
      {R"({"id":"c1","document_id":"d3","author":"user","body":"Why?","status":"open","created_at":"2025-03-01T09:05:00Z"})",
       "missing field `updated_at`"},
      {R"({"id":"c1","document_id":"d3","author":"user","body":"Why?","status":"closed",)" + times + "}",
       "unknown variant `closed`, expected one of `open`, `resolved`, `pending`"},
      {R"({"id":"c1","document_id":"d3","author":"human","body":"Why?","status":"open",)" + times + "}",
       "unknown variant `human`, expected `user` or `agent`"},
      {R"({"id":"c1","document_id":"d3","author":"user","body":"Why?","status":{"pending":null},)" + times + "}",
       wrote(R"({"id":"c1","document_id":"d3","context":[],"author":"user","body":"Why?","status":"pending",)" +
             times + R"(,"revision":0,"replies":[]})")},
      // fractions of a second are written in whole milliseconds, microseconds or nanoseconds
      {with(R"("resolved_at":"2025-03-01T10:00:00.5Z","seen_at":"2025-03-01T10:00:00.000Z")"),
       wrote(plain.substr(0, plain.size() - 1) +
             R"(,"seen_at":"2025-03-01T10:00:00Z","resolved_at":"2025-03-01T10:00:00.500Z"})")},
      // a bad element of any list fails the whole conversation
      {with(R"("context":[{"title":"x"}])"), "data did not match any variant of untagged enum ContextEntry"},
      {with(R"("asked":[{"kind":"check_in","at":"2025-03-01T10:00:00Z"}])"), "missing field `n`"},
      {with(R"("rule_questions":[{"message":"c1","heard":"a","correct":"b","score":0.5}])"),
       "missing field `ambiguous`"},
      {with(R"("resolved_places":[["r1"]])"), "invalid length 1, expected struct ResolvedPlace with 2 elements"},
      {with(R"("refs":[{"n":1}])"), "missing field `anchor`"},
      // the array form reaches at least `updated_at`, its fifteenth element
      {R"(["c1","d3"])", "invalid length 7, expected struct Comment with 31 elements"},
      {R"(["c1","d3",null,[],null,[],[],"user"])", "invalid length 8, expected struct Comment with 31 elements"},
      {R"(["c1","d3",null,[],null,[],[],"user","Why?",null])",
       "invalid length 10, expected struct Comment with 31 elements"},
      {R"(["c1","d3",null,[],null,[],[],"user","Why?",null,"open",false,[],"2025-03-01T09:05:00Z"])",
       "invalid length 14, expected struct Comment with 31 elements"},
      {R"(["c1","d3",null,[],null,[],[],"user","Why?",null,"open",false,[],)"
       R"("2025-03-01T09:05:00Z","2025-03-01T09:05:00Z"])",
       wrote(plain)},
      {R"(["c1","d3",null,[],null,[],[],"user","Why?",null,"open",false,[],)"
       R"("2025-03-01T09:05:00Z","2025-03-01T09:05:00Z",3])",
       wrote(R"({"id":"c1","document_id":"d3","context":[],"author":"user","body":"Why?","status":"open",)" + times +
             R"(,"revision":3,"replies":[]})")},
  });
}

TEST(CommentRecords, FlattenedIntoAnAnswer) {
  // The answers of questions.answer and questions.dismiss: the conversation's keys,
  // then the answer's own.
  json::object answer;
  // Has to come before the answer's own keys are set, since the comparison below expects url and
  // source last.
  record::flatten_into(answer, plain_comment());
  answer["url"] = "http://127.0.0.1:4488/d/d3/c/c1";
  answer["source"] = "page";
  std::vector<std::string> keys;
  for (const auto& member : answer) keys.emplace_back(member.key());
  // Comparing vectors checks order as well as presence. The outer parentheses keep the commas
  // inside the braces from splitting the macro's arguments.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "document_id", "context", "author", "body", "status", "created_at",
                                            "updated_at", "revision", "replies", "url", "source"}));
}

// A place may arrive as a pair, message first and then time, but is written as an object with
// named keys.
TEST(CommentRecords, ResolvedPlaces) {
  cases::check<ResolvedPlace>({
      {R"(["r87","2025-03-01T10:30:00Z"])", wrote(R"({"message":"r87","at":"2025-03-01T10:30:00Z"})")},
      {R"({"message":"r87"})", "missing field `at`"},
      {R"({"at":"2025-03-01T10:30:00Z"})", "missing field `message`"},
  });
}

}  // namespace
}  // namespace zenip::model
