/*
 * Checks permission requests, their options and decisions, and the two event payloads that carry a
 * request, both read from and written to JSON. Two builders give the extremes: an open request
 * with little more than its required members, and a decided one with the optional members set.
 * They feed the generic rule checks and the golden files, while the case tables pin down single
 * inputs with their exact output or error. Those tables cover the object form and the array form,
 * where members are found by position.
 */
#include <gtest/gtest.h>

#include "model/shared/permission.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets just the five required members. It must equal the record read from the min fixture, so
// setting an optional member here breaks that comparison.
PermissionRequest open_request() {
  return {.id = "p1",
          .collaborator = "lead",
          .tool = "Bash",
          .asked_at = at("2025-03-01T09:30:00Z"),
          .expires_at = at("2025-03-02T09:30:00Z")};
}

// The counterpart with the optional members filled. The generic checks rely on two details: the
// option at index 1 is the one with `rule` and `place`, and `decision` is present. The decision
// time has a fraction of a second, so the max fixture also shows that milliseconds survive
// reading.
PermissionRequest decided_request() {
  return {.id = "p12",
          .key = "toolu_01",
          .collaborator = "tester",
          .thread = "c412",
          .tool = "Bash",
          .summary = "npm test",
          .input = json::parse(R"({"command":"npm test","description":"Run the tests","timeout":120000})"),
          .options = {{.id = "once", .label = "Allow once", .behavior = Behavior::allow},
                      {.id = "always-0",
                       .label = "Always allow",
                       .behavior = Behavior::allow,
                       .rule = "Bash(npm test:*)",
                       .place = "in this project"},
                      {.id = "deny", .label = "Deny", .behavior = Behavior::deny}},
          .asked_at = at("2025-03-01T09:30:00Z"),
          .expires_at = at("2025-03-02T09:30:00Z"),
          .decision = PermissionDecision{.option = "deny",
                                         .behavior = Behavior::deny,
                                         .label = "Deny",
                                         .message = "Not on main, please.",
                                         .by = DecidedBy::human,
                                         .at = at("2025-03-01T09:31:05.250Z")}};
}

TEST(PermissionRecords, GenericRules) {
  // One record supplies the samples for the option, the decision, the request and the decided
  // event.
  const PermissionRequest full = decided_request();
  // Index 1 is used because the other two options leave `rule` and `place` unset.
  test::check_record<PermissionOption>({.name = "PermissionOption",
                                        .keys = {"id", "label", "behavior", "rule", "place"},
                                        .required = {"id", "label", "behavior"},
                                        .array_required = {"id", "label", "behavior"},
                                        .nullable = {"rule", "place"},
                                        .enums = {"behavior"}},
                                       full.options[1]);
  // Dereferencing the optional is valid because the builder above always sets a decision.
  test::check_record<PermissionDecision>({.name = "PermissionDecision",
                                          .keys = {"option", "behavior", "label", "message", "by", "at"},
                                          .required = {"behavior", "by", "at"},
                                          .array_required = {"behavior", "by", "at"},
                                          .nullable = {"option", "label", "message"},
                                          .enums = {"behavior", "by"}},
                                         *full.decision);
  // The same members are required in the object and array forms. `options` is in neither this list
  // nor the nullable one: it may be missing, but an explicit null is an error, as the request
  // cases show.
  const std::vector<std::string> required = {"id", "collaborator", "tool", "asked_at", "expires_at"};
  test::check_record<PermissionRequest>(
      {.name = "PermissionRequest",
       .keys = {"id", "key", "collaborator", "thread", "tool", "summary", "input", "options", "asked_at",
                "expires_at", "decision"},
       .required = required,
       .array_required = required,
       .nullable = {"key", "thread", "summary", "input", "decision"}},
      full);
  // The name given is that of the event variant, not of the C++ type.
  test::check_record<PermissionRequested>({.name = "variant EventPayload::PermissionRequested",
                                           .keys = {"request"},
                                           .required = {"request"},
                                           .array_required = {"request"}},
                                          PermissionRequested{open_request()});
  test::check_record<PermissionDecided>({.name = "variant EventPayload::PermissionDecided",
                                         .keys = {"request"},
                                         .required = {"request"},
                                         .array_required = {"request"}},
                                        PermissionDecided{full});
}

// Here the fixture is also read into a record and compared with the builder's, so a member lost on
// reading is noticed as well as one written wrongly. The min decision has just `behavior`, `by`
// and `at`.
TEST(PermissionRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<PermissionRequest>(test::fixture("permission_request.min.json")), open_request());
  EXPECT_EQ(test::expect_golden<PermissionRequest>(test::fixture("permission_request.max.json")), decided_request());
  EXPECT_EQ(test::expect_golden<PermissionDecision>(test::fixture("permission_decision.min.json")),
            (PermissionDecision{.behavior = Behavior::deny, .by = DecidedBy::withdrawn, .at = at("2025-03-01T09:31:00Z")}));
}

TEST(PermissionRecords, OptionAndDecisionCases) {
  // Unknown keys are dropped, while unknown or differently cased enumeration names are errors. In
  // the array form `rule` and `place` may be missing from the end: three elements are enough, and
  // two fail because `behavior` is the third.
  cases::check<PermissionOption>({
      {R"({"id":"once","label":"Allow once","behavior":"allow","extra":[1]})",
       wrote(R"({"id":"once","label":"Allow once","behavior":"allow"})")},
      {R"({"id":"once","label":"Allow once","behavior":"ask"})", "unknown variant `ask`, expected `allow` or `deny`"},
      {R"({"id":"once","label":"Allow once","behavior":"Allow"})",
       "unknown variant `Allow`, expected `allow` or `deny`"},
      // an enumeration given as an object of one key
      {R"({"id":"x","label":"X","behavior":{"deny":null}})", wrote(R"({"id":"x","label":"X","behavior":"deny"})")},
      {R"({"id":"x","label":"X","behavior":{"deny":{}}})", "invalid type: map, expected unit", "",
       wrote(R"({"id":"x","label":"X","behavior":"deny"})")},
      {R"({"id":"x","label":"X","behavior":{"deny":null,"allow":null}})", "expected value",
       "invalid value: map, expected map with a single key"},
      {R"({"id":"x","label":"X","behavior":2})", "expected value", "invalid type: integer `2`, expected string or map"},
      {R"(["x","X"])", "invalid length 2, expected struct PermissionOption with 5 elements"},
      {R"(["x","X","allow"])", wrote(R"({"id":"x","label":"X","behavior":"allow"})")},
  });
  // `at` is the last member written, so this piece can close both the input and the expected text.
  const std::string time = R"("at":"2025-03-01T09:31:00Z")";
  // Nulls for optional members read as unset and are not written again. The length in an array
  // error is the position of the first required member not found, not the count of elements given.
  // For `[null,"deny"]`, positions 2 and 3 may be absent, so the read fails at `by` and reports 4;
  // for `[]` position 0 may be absent, so it reports 1.
  cases::check<PermissionDecision>({
      {R"({"behavior":"deny","by":"withdrawn",)" + time + "}",
       wrote(R"({"behavior":"deny","by":"withdrawn",)" + time + "}")},
      {R"({"behavior":"deny",)" + time + "}", "missing field `by`"},
      {R"({"behavior":"deny","by":"nobody",)" + time + "}",
       "unknown variant `nobody`, expected one of `human`, `expired`, `withdrawn`, `terminal`"},
      {R"({"option":null,"label":null,"message":null,"behavior":"allow","by":"terminal",)" + time + "}",
       wrote(R"({"behavior":"allow","by":"terminal",)" + time + "}")},
      // the array's positions: `behavior` 1, `by` 4, `at` 5
      {R"([null,"deny"])", "invalid length 4, expected struct PermissionDecision with 6 elements"},
      {R"([null,"deny",null,null,"expired"])", "invalid length 5, expected struct PermissionDecision with 6 elements"},
      {R"([])", "invalid length 1, expected struct PermissionDecision with 6 elements"},
  });
}

TEST(PermissionRecords, RequestCases) {
  const std::string times = R"("asked_at":"2025-03-01T09:30:00Z","expires_at":"2025-03-02T09:30:00Z")";
  const std::string open = R"({"id":"p1","collaborator":"lead","tool":"Bash",)" + times + "}";
  // Differs from the input above by `"input":null`: this member is written even when unset,
  // whereas `key`, `thread`, `summary` and `decision` are left out.
  const std::string open_written = R"({"id":"p1","collaborator":"lead","tool":"Bash","input":null,)" + times + "}";
  // Puts raw JSON between `tool` and the times, which is where `input` is written, so the same
  // text can serve as both input and expected output.
  auto with_input = [&](const std::string& input) {
    return R"({"id":"p1","collaborator":"lead","tool":"Bash","input":)" + input + "," + times + "}";
  };
  // `input` takes JSON of different shapes and gives it back unchanged, with the key order `z`,
  // `a`, `m` kept. An empty `options` list vanishes on writing, while null is refused. In the
  // array form `["p1"]` reports length 2, since `key` at 1 may be absent but `collaborator` at 2
  // may not. Ten elements are enough, because `decision` comes last and is optional.
  cases::check<PermissionRequest>({
      {open, wrote(open_written)},
      {with_input("null"), wrote(open_written)},
      {with_input(R"({"z":1,"a":[true,null],"m":{"k":"v"}})"), wrote(with_input(R"({"z":1,"a":[true,null],"m":{"k":"v"}})"))},
      {with_input(R"([1,"two",3.5])"), wrote(with_input(R"([1,"two",3.5])"))},
      {with_input(R"("rm -rf")"), wrote(with_input(R"("rm -rf")"))},
      {with_input("-7"), wrote(with_input("-7"))},
      {with_input("true"), wrote(with_input("true"))},
      {with_input("false"), wrote(with_input("false"))},
      {R"({"id":"p1","key":null,"thread":null,"summary":null,"decision":null,"collaborator":"lead","tool":"Bash",)" +
           times + "}",
       wrote(open_written)},
      {R"({"id":"p1","collaborator":"lead","tool":"Bash","options":null,)" + times + "}",
       "invalid type: null, expected a sequence"},
      {R"({"id":"p1","collaborator":"lead","tool":"Bash","options":[],)" + times + "}", wrote(open_written)},
      {R"({"id":"p1","collaborator":"lead","tool":"Bash","options":[{"id":"once"}],)" + times + "}",
       "missing field `label`"},
      {R"({"id":"p1","collaborator":"lead","tool":"Bash"})", "missing field `asked_at`"},
      {R"({"id":"p1","tool":"Bash"})", "missing field `collaborator`"},
      // the array's required positions: 0, 2, 4, 8, 9
      {R"(["p1"])", "invalid length 2, expected struct PermissionRequest with 11 elements"},
      {R"(["p1",null,"lead",null,"Bash",null,null,[],"2025-03-01T09:30:00Z"])",
       "invalid length 9, expected struct PermissionRequest with 11 elements"},
      {R"(["p1",null,"lead",null,"Bash",null,null,[],"2025-03-01T09:30:00Z","2025-03-02T09:30:00Z"])",
       wrote(open_written)},
      {R"(["p1",null,"lead",null,"Bash",null,null,[],"2025-03-01T09:30:00Z","2025-03-02T09:30:00Z",null])",
       wrote(open_written)},
  });
  // The extra `seq` beside the request is ignored, and the nested request follows the same writing
  // rule for `input` as on its own.
  cases::check<PermissionRequested>({
      {R"({"request":)" + open + R"(,"seq":4})", wrote(R"({"request":)" + open_written + "}")},
      {"{}", "missing field `request`"},
  });
}

}  // namespace
}  // namespace zenip::model
