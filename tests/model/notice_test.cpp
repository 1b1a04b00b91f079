/*
 * Checks how notices are read and written, from the smallest one with only its required keys to
 * one with every key filled. Both serve as the expected contents of a golden file, and the full
 * one also goes through the generic record rules. A table of JSON texts then covers the ways a
 * kind may be given, values dropped on writing, and the array form.
 */
#include <gtest/gtest.h>

#include "model/conversations/notice.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// The smallest notice: only kind, agent and at are set, and at has to be given even here.
Notice left_notice() { return {.kind = NoticeKind::left, .agent = "tester", .at = at("2025-03-01T10:00:00Z")}; }

// Every key filled, although a posted notice fills only its kind's own.
Notice full_notice() {
  // The combination need not make sense for a switched notice; what matters is that no key stays
  // empty, since an empty one would be left out of the written text and go unchecked.
  return {.kind = NoticeKind::switched,
          .agent = "tester",
          .to = "reviewer",
          .message = "r87",
          .permission = PermissionRequest{.id = "p3",
                                          .collaborator = "tester",
                                          .tool = "Bash",
                                          .input = json::parse(R"({"command":"git push"})"),
                                          .asked_at = at("2025-03-01T09:30:00Z"),
                                          .expires_at = at("2025-03-02T09:30:00Z"),
                                          .decision = PermissionDecision{.behavior = Behavior::allow,
                                                                         .by = DecidedBy::terminal,
                                                                         .at = at("2025-03-01T09:32:00Z")}},
          .released = at("2025-03-01T09:58:00Z"),
          .rules = {{"zenit", "zenip"}, {"mermaid chart", "Mermaid chart"}},
          .change = Change{.setting = "model",
                           .from = "opus",
                           .to = "sonnet",
                           .pending = true,
                           .restarted = "claude --model sonnet",
                           .by = "lead",
                           .reason = "the pane did not answer"},
          .at = at("2025-03-01T10:00:00Z")};
}

TEST(NoticeRecords, GenericRules) {
  // One list serves both forms. Because at is the last of the nine keys, an array must run to its
  // end, whereas an object may skip what lies between.
  const std::vector<std::string> required = {"kind", "agent", "at"};
  // rules is neither required nor nullable: it may be left out, but null is an error.
  test::check_record<Notice>(
      {.name = "Notice",
       .keys = {"kind", "agent", "to", "message", "permission", "released", "rules", "change", "at"},
       .required = required,
       .array_required = required,
       .nullable = {"to", "message", "permission", "released", "change"},
       .enums = {"kind"}},
      full_notice());
}

TEST(NoticeRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Notice>(test::fixture("notice.min.json")), left_notice());
  EXPECT_EQ(test::expect_golden<Notice>(test::fixture("notice.max.json")), full_notice());
}

TEST(NoticeRecords, Cases) {
  // Kept apart because at is written last, so the rows can put it behind whatever keys they test.
  const std::string time = R"("at":"2025-03-01T10:00:00Z")";
  const std::string left = R"({"kind":"left","agent":"tester",)" + time + "}";
  // The names in the order the error message lists them. They are matched with exact case, so
  // Joined is unknown.
  const std::string kinds =
      "one of `joined`, `left`, `forwarded`, `redirected`, `withheld`, `permission`, `learned`, `not_learned`, "
      "`switched`, `stopped`, `not_switched`";
  // A kind may also come as an object with one key and a null, which an event's kind refuses.
  // Unset values and an empty rules list vanish on writing. For a short array the error gives the
  // position of the first required element missing, not the length: with two elements, positions 2
  // to 7 are optional and are passed over, and at is missed at position 8. With one element, agent
  // is already missed at position 1.
  cases::check<Notice>({
      {left, wrote(left)},
      {R"({"kind":"left","agent":"tester"})", "missing field `at`"},
      {R"({"agent":"tester",)" + time + "}", "missing field `kind`"},
      {"{}", "missing field `kind`"},
      {R"({"kind":"Joined","agent":"a",)" + time + "}", "unknown variant `Joined`, expected " + kinds},
      {R"({"kind":{"joined":null},"agent":"a",)" + time + "}", wrote(R"({"kind":"joined","agent":"a",)" + time + "}")},
      {R"({"kind":"learned","agent":"","message":"c4","rules":[],)" + time + "}",
       wrote(R"({"kind":"learned","agent":"","message":"c4",)" + time + "}")},
      {R"({"kind":"learned","agent":"","rules":null,)" + time + "}", "invalid type: null, expected a sequence"},
      {R"({"kind":"learned","agent":"","rules":[{"heard":"a"}],)" + time + "}", "missing field `correct`"},
      {R"({"kind":"withheld","agent":"a","message":"r2","released":null,"to":null,"change":null,"permission":null,)" +
           time + "}",
       wrote(R"({"kind":"withheld","agent":"a","message":"r2",)" + time + "}")},
      {R"({"at":"2025-03-01T10:00:00Z","message":"c3","to":"b","agent":"a","kind":"forwarded"})",
       wrote(R"({"kind":"forwarded","agent":"a","to":"b","message":"c3",)" + time + "}")},
      {R"({"kind":"left","agent":null,)" + time + "}", "invalid type: null, expected a string"},
      // the array form must be whole: `at` comes last
      {R"(["left","tester",null,null,null,null,[],null,"2025-03-01T10:00:00Z"])", wrote(left)},
      {R"(["left","tester"])", "invalid length 8, expected struct Notice with 9 elements"},
      {R"(["left","tester",null,null,null,null,[],null])",
       "invalid length 8, expected struct Notice with 9 elements"},
      {R"(["left"])", "invalid length 1, expected struct Notice with 9 elements"},
      {"[]", "invalid length 0, expected struct Notice with 9 elements"},
  });
  // Starts from a notice built in code instead of read from JSON, so the omission of unset values
  // is checked without the reader taking part.
  EXPECT_EQ(record::to_compact(Notice{.kind = NoticeKind::joined, .agent = "tester", .at = at("2025-03-01T10:00:00Z")}),
            R"({"kind":"joined","agent":"tester",)" + time + "}");
}

}  // namespace
}  // namespace zenip::model
