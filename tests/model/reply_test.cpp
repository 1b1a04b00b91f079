/*
 * Checks how `Reply` and `Seen` are read and written, from the smallest reply to one with all
 * twenty keys. The two sample builders feed the golden files, and `full_reply()` the generic rules
 * as well, so their values must agree with the fixtures. The case table composes its JSON from a
 * fixed head of required members, so a row that is written back unchanged can use the same text as
 * input and as expectation.
 */
#include <gtest/gtest.h>

#include "model/read_cases.hpp"
#include "model/conversations/reply.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets just the four required members; the rest keep their defaults, and the minimal fixture must
// read back equal to this.
Reply plain_reply() {
  Reply reply;
  reply.id = "r87";
  reply.author = Author::user;
  reply.body = "Looks good.";
  reply.created_at = at("2025-03-01T10:00:00Z");
  return reply;
}

Reply full_reply() {
  Reply reply;
  reply.id = "r88";
  reply.author = Author::agent;
  reply.body = "I wait for the tests [1]; the check is at [2].";
  reply.created_at = at("2025-03-01T10:05:00.123Z");
  reply.working = true;
  reply.waiting = "e2e tests";
  reply.waiting_for = 900;
  // One condition is still open and one is met, so `met_at` and `met` are covered both absent and
  // present.
  reply.until = {{.text = "run e2e", .awaited = AwaitedRun{"e2e"}},
                 {.text = "pid 4711",
                  .awaited = AwaitedPid{4711},
                  .met_at = at("2025-03-01T10:09:00Z"),
                  .met = "the process ended"}};
  reply.within = 1800;
  reply.attachments = {{.id = "a3",
                        .name = "log.txt",
                        .path = "/home/ana/.config/zenip/attachments/0011223344556677-log.txt",
                        .mime = "text/plain",
                        .size = 2048}};
  reply.refs = {{.n = 1, .page = "plan", .anchor = AnchorBlock{.block = "plan/1"}}};
  reply.code_marks = {{.n = 2, .line = 3, .block = 1, .lang = "rust"}};
  reply.agent = AgentIdentity{.label = "Claude Code", .pane = "w1:p7"};
  reply.collaborator = "tester";
  reply.to = {"lead", "reviewer"};
  reply.reply_to = "tester";
  reply.suggestions = {"Yes", "No"};
  reply.edited_at = at("2025-03-01T10:06:00Z");
  reply.answered_at = at("2025-03-01T10:07:00Z");
  reply.github = true;
  return reply;
}

TEST(ReplyRecords, GenericRules) {
  // One list serves both forms, since the four required keys are also the first four elements of
  // the array.
  const std::vector<std::string> required = {"id", "author", "body", "created_at"};
  test::check_record<Reply>(
      {.name = "Reply",
       .keys = {"id", "author", "body", "created_at", "working", "waiting", "waiting_for", "until", "within",
                "attachments", "refs", "code_marks", "agent", "collaborator", "to", "reply_to", "suggestions",
                "edited_at", "answered_at", "github"},
       .required = required,
       .array_required = required,
       .nullable = {"waiting", "waiting_for", "within", "agent", "collaborator", "reply_to", "edited_at",
                    "answered_at"},
       .enums = {"author"}},
      full_reply());
  test::check_record<Seen>({.name = "Seen", .keys = {"comment", "seen_at"}, .required = {"comment", "seen_at"},
                            .array_required = {"comment", "seen_at"}},
                           Seen{"c412", at("2025-03-01T10:00:00.250300Z")});
}

TEST(ReplyRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Reply>(test::fixture("reply.min.json")), plain_reply());
  EXPECT_EQ(test::expect_golden<Reply>(test::fixture("reply.max.json")), full_reply());
  EXPECT_EQ(test::expect_golden<Seen>(test::fixture("seen.json")), (Seen{"c412", at("2025-03-01T10:00:00.250300Z")}));
}

TEST(ReplyRecords, Cases) {
  const std::string head = R"("id":"r1","author":"agent","body":"On it.","created_at":"2025-03-01T10:00:00Z")";
  const std::string plain = "{" + head + "}";
  // `extra` must hold at least one member, as the comma is added regardless. In an expected text
  // its members must stand in the writer's order: one row gives `collaborator` first and has it
  // written last.
  auto with = [&](const std::string& extra) { return "{" + head + "," + extra + "}"; };
  // Zero is a value for `waiting_for` and is written, unlike null or an empty `suggestions`.
  // 18446744073709551615 is 2^64-1, the largest u64, and must come back digit for digit. Keys are
  // matched with their case, so `Github` counts as unknown and is dropped. The author may also
  // come as an object with the variant as its key and null as its value. In the array form a fifth
  // element is `working`, while three elements end before the required `created_at`, index 3.
  cases::check<Reply>({
      {plain, wrote(plain)},
      {with(R"("working":true)"), wrote(with(R"("working":true)"))},
      {with(R"("collaborator":"tester","waiting_for":900,"waiting":"e2e tests")"),
       wrote(with(R"("waiting":"e2e tests","waiting_for":900,"collaborator":"tester")"))},
      {with(R"("waiting":null,"agent":null,"edited_at":null)"), wrote(plain)},
      {with(R"("until":null)"), "invalid type: null, expected a sequence"},
      {with(R"("working":null)"), "invalid type: null, expected a boolean"},
      {with(R"("waiting_for":0)"), wrote(with(R"("waiting_for":0)"))},
      {with(R"("waiting_for":1.5)"), "invalid type: floating point `1.5`, expected u64"},
      {with(R"("waiting_for":-1)"), "invalid value: integer `-1`, expected u64"},
      {with(R"("within":18446744073709551615)"), wrote(with(R"("within":18446744073709551615)"))},
      {with(R"("until":[{"text":"x","kind":"reply"}])"), "missing field `thread`"},
      {with(R"("to":["lead","reviewer"],"suggestions":[])"), wrote(with(R"("to":["lead","reviewer"])"))},
      {with(R"("Github":true)"), wrote(plain)},
      {R"({"author":"agent","body":"x"})", "missing field `id`"},
      {R"({"id":"r1","author":"agent","body":"x"})", "missing field `created_at`"},
      {R"({"id":"r1","author":"human","body":"x","created_at":"2025-03-01T10:00:00Z"})",
       "unknown variant `human`, expected `user` or `agent`"},
      {R"({"id":"r1","author":{"user":null},"body":"x","created_at":"2025-03-01T10:00:00Z"})",
       wrote(R"({"id":"r1","author":"user","body":"x","created_at":"2025-03-01T10:00:00Z"})")},
      // the array form may end after `created_at`, its fourth element
      {R"(["r1","agent","On it.","2025-03-01T10:00:00Z"])", wrote(plain)},
      {R"(["r1","agent","On it."])", "invalid length 3, expected struct Reply with 20 elements"},
      {R"(["r1","agent","On it.","2025-03-01T10:00:00Z",true])", wrote(with(R"("working":true)"))},
  });
  // Neither part is optional, so an array with just the comment fails.
  cases::check<Seen>({
      {R"(["c4","2025-03-01T10:00:00Z"])", wrote(R"({"comment":"c4","seen_at":"2025-03-01T10:00:00Z"})")},
      {R"(["c4"])", "invalid length 1, expected struct Seen with 2 elements"},
      {R"({"seen_at":"2025-03-01T10:00:00Z"})", "missing field `comment`"},
  });
}

}  // namespace
}  // namespace zenip::model
