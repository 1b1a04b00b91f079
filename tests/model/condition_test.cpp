/*
 * Pins the JSON form of conditions that are waited for and of the asks sent meanwhile. Both
 * records hold a union whose kind key selects the variant, and the variant's own keys sit beside
 * the record's instead of in a nested object. That layout decides much of what is tested: which
 * missing key is reported first, why the records refuse the array form, and which stray keys are
 * ignored. The variants are also checked alone, where arrays are allowed. Small builders supply
 * the values shared by the generic rules and the golden files.
 */
#include <gtest/gtest.h>

#include "model/shared/condition.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets both met_at and met, so the two nullable keys are present in the generic rules. It also has
// to equal the largest golden file, including the quarter second in met_at.
Condition met_pull() {
  return {.text = "pr 212 merged",
          .awaited = AwaitedPull{.repo = "octo/zenip", .number = 212, .until = PullUntil::merged},
          .met_at = at("2025-03-01T10:00:00.250Z"),
          .met = "pull request 212 was merged"};
}

// Builds a condition that has not been met: met_at and met stay unset and so leave no keys in the
// text.
Condition waiting(std::string text, Awaited awaited) {
  Condition c;
  c.text = std::move(text);
  c.awaited = std::move(awaited);
  return c;
}

// One condition of every kind, in declared order.
std::vector<Condition> every_kind() {
  // The order is that of the kind names in the error text, where a position is also the number
  // accepted for kind: queue is 0, main is 3, reply is 8. The list is compared element by element
  // with conditions.json, so a new kind belongs at the same place in both. The pid and pull
  // entries are already met; the other seven still wait.
  return {
      waiting("queue merge", AwaitedQueue{"merge"}),
      waiting("run e2e", AwaitedRun{"e2e"}),
      {.text = "pid 4711", .awaited = AwaitedPid{4711}, .met_at = at("2025-03-01T10:00:00Z"), .met = "the process ended"},
      waiting("main has feature", AwaitedMain{.branch = "feature", .repo = "/work/zenip"}),
      met_pull(),
      waiting("time 20m", AwaitedTime{at("2025-03-01T10:20:00Z")}),
      waiting("answers plan questions/1", AwaitedAnswers{.page = "plan", .block = "questions/1"}),
      waiting("plan Status=Ready", AwaitedProperty{.page = "plan", .name = "Status", .value = "Ready"}),
      waiting("reply c12", AwaitedReply{"c12"}),
  };
}

TEST(ConditionRecords, GenericRules) {
  // The key list fits a pull only, since repo, number and until come from that variant; another
  // kind would bring other keys. A condition can't be read from an array because its union's keys
  // are merged into it, hence object_only.
  test::check_record<Condition>({.name = "Condition",
                                 .keys = {"text", "kind", "repo", "number", "until", "met_at", "met"},
                                 .required = {"text", "kind", "repo", "number", "until"},
                                 .nullable = {"met_at", "met"},
                                 .object_only = true},
                                met_pull());
  // The key to is left out of the required ones: without it the record reads as an empty string.
  // It is not nullable either, so an explicit null is refused.
  test::check_record<Asked>({.name = "Asked",
                             .keys = {"kind", "n", "at", "to"},
                             .required = {"kind", "n", "at"},
                             .object_only = true},
                            Asked{.ask = AskNudge{2}, .at = at("2026-03-01T09:30:00Z"), .to = "lead"});
  // On its own the variant does have an array form, with its fields in key order. The name given
  // here is the one that appears in errors, as in "expected struct variant Awaited::Pull with 3
  // elements". std::get throws if the sample condition ever holds another kind.
  test::check_record<AwaitedPull>({.name = "variant Awaited::Pull", .keys = {"repo", "number", "until"},
                                   .required = {"repo", "number", "until"},
                                   .array_required = {"repo", "number", "until"},
                                   .enums = {"until"}},
                                  std::get<AwaitedPull>(met_pull().awaited));
  test::check_record<AwaitedMain>({.name = "variant Awaited::Main", .keys = {"branch", "repo"},
                                   .required = {"branch", "repo"}, .array_required = {"branch", "repo"}},
                                  AwaitedMain{.branch = "feature", .repo = "/work/zenip"});
  test::check_record<AwaitedProperty>({.name = "variant Awaited::Property", .keys = {"page", "name", "value"},
                                       .required = {"page", "name", "value"},
                                       .array_required = {"page", "name", "value"}},
                                      AwaitedProperty{.page = "plan", .name = "Status", .value = "Ready"});
  test::check_record<AwaitedAnswers>({.name = "variant Awaited::Answers", .keys = {"page", "block"},
                                      .required = {"page", "block"}, .array_required = {"page", "block"}},
                                     AwaitedAnswers{.page = "plan", .block = "q/1"});
  test::check_record<AwaitedTime>({.name = "variant Awaited::Time", .keys = {"at"}, .required = {"at"},
                                   .array_required = {"at"}},
                                  AwaitedTime{at("2025-03-01T10:20:00Z")});
  test::check_record<AwaitedPid>({.name = "variant Awaited::Pid", .keys = {"pid"}, .required = {"pid"},
                                  .array_required = {"pid"}},
                                 AwaitedPid{4711});
  // Three variants with a single key share one set of rules. The first entry spells out std::pair
  // so that the bare braces after it have a type to convert to.
  for (auto [name, key] : {std::pair{"Queue", "queue"}, {"Run", "run"}, {"Reply", "thread"}}) {
    test::RecordRules rules{.name = std::string("variant Awaited::") + name, .keys = {key}, .required = {key},
                            .array_required = {key}};
    // The record type is a template argument and can't come from the loop's data, so the key picks
    // the call. A key added to the list needs its own line here. Wrapping it in std::string
    // compares the text, not the pointers.
    if (std::string(key) == "queue") test::check_record<AwaitedQueue>(rules, AwaitedQueue{"merge"});
    if (std::string(key) == "run") test::check_record<AwaitedRun>(rules, AwaitedRun{"e2e"});
    if (std::string(key) == "thread") test::check_record<AwaitedReply>(rules, AwaitedReply{"c12"});
  }
  test::check_record<AskCheckIn>({.name = "variant Ask::CheckIn", .keys = {"n"}, .required = {"n"},
                                  .array_required = {"n"}},
                                 AskCheckIn{3});
  test::check_record<AskNudge>({.name = "variant Ask::Nudge", .keys = {"n"}, .required = {"n"},
                                .array_required = {"n"}},
                               AskNudge{1});
}

TEST(ConditionRecords, ConditionCases) {
  // The tail of the unknown kind message. It lists the kinds in declared order, so adding or
  // moving one changes this text.
  const std::string kinds =
      "one of `queue`, `run`, `pid`, `main`, `pull`, `time`, `answers`, `property`, `reply`";
  // Both an input and the expected output of several rows: key order, null for met_at and met,
  // unknown keys and keys of another kind make no difference to what is written.
  const std::string pid = R"({"text":"pid 4711","kind":"pid","pid":4711})";
  // Whatever the input order, text is written first, then kind with its variant's keys, then
  // met_at and met. Times are turned into UTC, so 10:00 at +01:00 becomes 09:00Z. Numbers are
  // checked against the field's own width: 4294967296 is one more than a u32 can hold and is
  // refused, as are negative and fractional values, while a pull number of 0 is accepted. A kind
  // given as a number must be 0 to 8, so 9 fails.
  const std::vector<Case> table = {
      {pid, wrote(pid)},
      {R"({"kind":"pid","pid":4711,"text":"pid 4711"})", wrote(pid)},
      {R"({"text":"pid 4711","kind":"pid","pid":4711,"met_at":null,"met":null,"note":"x"})", wrote(pid)},
      {R"({"text":"pid 4711","kind":"pid","pid":4711,"page":"p","block":"b"})", wrote(pid)},
      {R"({"met":"the queue came free","kind":"queue","queue":"merge","text":"queue merge",)"
       R"("met_at":"2025-01-01T10:00:00+01:00"})",
       wrote(R"({"text":"queue merge","kind":"queue","queue":"merge","met_at":"2025-01-01T09:00:00Z",)"
             R"("met":"the queue came free"})")},
      {R"(["pid 4711","pid",4711])", "invalid type: sequence, expected struct Condition"},
      {R"("pid 4711")", "invalid type: string \"pid 4711\", expected struct Condition"},
      {R"({"text":"pid 4711"})", "missing field `kind`"},
      {R"({"kind":"pid","pid":1})", "missing field `text`"},
      {R"({"pid":1})", "missing field `text`"},
      {R"({"text":"x","kind":"pr","number":1})", "unknown variant `pr`, expected " + kinds},
      {R"({"text":"x","kind":"reply"})", "missing field `thread`"},
      {R"({"text":"x","kind":"pull","repo":"o/r","number":212,"until":"closed"})",
       "unknown variant `closed`, expected one of `merged`, `approved`, `checks`"},
      {R"({"text":"x","kind":"pull","repo":"o/r","number":0,"until":{"checks":null}})",
       wrote(R"({"text":"x","kind":"pull","repo":"o/r","number":0,"until":"checks"})")},
      {R"({"text":"x","kind":"pull","repo":"o/r","number":-2,"until":"checks"})",
       "invalid value: integer `-2`, expected u64"},
      {R"({"text":"x","kind":"pid","pid":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"text":"x","kind":"pid","pid":1.5})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"text":"x","kind":"pid","pid":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"text":"x","kind":"main","branch":"b","repo":5})", "invalid type: integer `5`, expected path string"},
      {R"({"text":"x","kind":"time","at":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      // the kind may be the variant's number: the union's keys were set aside first
      {R"({"text":"main has b","kind":3,"branch":"b","repo":"/r"})",
       wrote(R"({"text":"main has b","kind":"main","branch":"b","repo":"/r"})")},
      {R"({"text":"x","kind":9})", "invalid value: integer `9`, expected variant index 0 <= i < 9"},
      {R"({"text":"x","kind":null})", "invalid type: null, expected variant identifier"},
      // repeated keys: of the record, of the union's tag, of the variant
      {R"({"text":"a","text":"a","kind":"run","run":"e2e"})", "duplicate field `text`",
       wrote(R"({"text":"a","kind":"run","run":"e2e"})"), "duplicate field `text`"},
      {R"({"text":"a","kind":"run","kind":"run","run":"e2e"})", "duplicate field `kind`",
       wrote(R"({"text":"a","kind":"run","run":"e2e"})"), "duplicate field `kind`"},
      {R"({"text":"a","kind":"pid","pid":1,"pid":1})", "duplicate field `pid`",
       wrote(R"({"text":"a","kind":"pid","pid":1})"), "duplicate field `pid`"},
      // a missing text is found before anything of the union
      {R"({"kind":"pr"})", "missing field `text`"},
      {R"({"text":5,"kind":"pr"})", "invalid type: integer `5`, expected a string"},
  };
  cases::check<Condition>(table);
}

TEST(ConditionRecords, AwaitedVariantsReadTheirArrayForm) {
  // The first element names the kind and is not counted in the lengths. ["main","a","b","c"] has
  // four elements but reports 3 where 2 are expected, and ["pull","o/r"] reports 1 where 3 are.
  // Too many and too few elements are worded differently.
  const std::vector<Case> table = {
      {R"(["main","feature","/work/zenip"])", wrote(R"({"kind":"main","branch":"feature","repo":"/work/zenip"})")},
      {R"(["main","a","b","c"])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["pull","o/r"])", "invalid length 1, expected struct variant Awaited::Pull with 3 elements"},
      {R"({"kind":"reply","thread":"c1","kind":"reply"})", "duplicate field `kind`",
       wrote(R"({"kind":"reply","thread":"c1"})"), "duplicate field `kind`"},
      {R"({"thread":"c1"})", "missing field `kind`"},
  };
  cases::check<Awaited>(table);
}

TEST(ConditionRecords, AskedCases) {
  const std::string nine_thirty = "2026-03-01T09:30:00Z";
  // The record's own time is checked before the union, so {"kind":"bogus","n":1} complains about
  // the missing at and not about the kind. Once at is there, a missing or unknown kind is
  // reported. An n given with expired is ignored and not written back. A space may stand for the T
  // in a time, and 09:30 at +01:00 is written as 08:30Z. As there are three kinds, 0 reads as
  // check_in and 3 is out of range.
  const std::vector<Case> table = {
      {R"({"kind":"expired","n":3,"at":"2026-03-01T09:30:00Z"})",
       wrote(R"({"kind":"expired","at":"2026-03-01T09:30:00Z","to":""})")},
      {R"({"to":"lead","at":"2026-03-01T09:30:00Z","n":2,"kind":"nudge","why":[1]})",
       wrote(R"({"kind":"nudge","n":2,"at":"2026-03-01T09:30:00Z","to":"lead"})")},
      {R"({"kind":"check_in","at":"2026-03-01T09:30:00Z","to":"lead"})", "missing field `n`"},
      {R"({"kind":"check_in","n":1})", "missing field `at`"},
      {R"({"n":1})", "missing field `at`"},
      {R"({"kind":"bogus","n":1})", "missing field `at`"},
      {R"({"at":"2026-03-01T09:30:00Z"})", "missing field `kind`"},
      {R"({"kind":"Check_in","at":"2026-03-01T09:30:00Z"})",
       "unknown variant `Check_in`, expected one of `check_in`, `nudge`, `expired`"},
      {R"({"kind":"check_in","n":1,"at":"2026-03-01 09:30:00+01:00"})",
       wrote(R"({"kind":"check_in","n":1,"at":"2026-03-01T08:30:00Z","to":""})")},
      {R"({"kind":"check_in","n":0,"at":"2026-03-01T09:30:00Z"})",
       wrote(R"({"kind":"check_in","n":0,"at":"2026-03-01T09:30:00Z","to":""})")},
      {R"({"kind":"check_in","n":-1,"at":"2026-03-01T09:30:00Z"})", "invalid value: integer `-1`, expected usize"},
      {R"({"kind":0,"n":1,"at":"2026-03-01T09:30:00Z"})",
       wrote(R"({"kind":"check_in","n":1,"at":"2026-03-01T09:30:00Z","to":""})")},
      {R"({"kind":3,"at":"2026-03-01T09:30:00Z"})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"(["check_in",1,"2026-03-01T09:30:00Z"])", "invalid type: sequence, expected struct Asked"},
      {R"({"kind":"nudge","n":1,"n":1,"at":"2026-03-01T09:30:00Z"})", "duplicate field `n`",
       wrote(R"({"kind":"nudge","n":1,"at":"2026-03-01T09:30:00Z","to":""})"), "duplicate field `n`"},
      {R"({"kind":"nudge","kind":"nudge","n":1,"at":"2026-03-01T09:30:00Z"})", "duplicate field `kind`",
       wrote(R"({"kind":"nudge","n":1,"at":"2026-03-01T09:30:00Z","to":""})"), "duplicate field `kind`"},
      {R"({"kind":"expired","at":"2026-03-01T09:30:00Z","at":"2026-03-01T09:30:00Z"})", "duplicate field `at`",
       wrote(R"({"kind":"expired","at":"2026-03-01T09:30:00Z","to":""})"), "duplicate field `at`"},
      {R"({"kind":"expired","at":"2026-03-01T09:30:00Z","to":null})", "invalid type: null, expected a string"},
  };
  cases::check<Asked>(table);
  // Starts from a built value instead of parsed text, so it checks the writer alone: the ask's
  // kind and n come before at and to.
  EXPECT_EQ(record::to_compact(Asked{.ask = AskCheckIn{2}, .at = at(nine_thirty), .to = "lead"}),
            R"({"kind":"check_in","n":2,"at":"2026-03-01T09:30:00Z","to":"lead"})");
}

TEST(ConditionRecords, AskUnitVariant) {
  // The expired variant has no fields, so its array is just the kind and one more element is
  // already too many: ["expired",1] reports length 1 where 0 are expected. In object form surplus
  // keys are skipped instead. The other two kinds need exactly one element after the kind.
  const std::vector<Case> table = {
      {R"(["expired"])", wrote(R"({"kind":"expired"})")},
      {R"({"kind":"expired","n":5,"x":{}})", wrote(R"({"kind":"expired"})")},
      {R"(["expired",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["check_in"])", "invalid length 0, expected struct variant Ask::CheckIn with 1 element"},
      {R"(["nudge",1,2])", "invalid length 2, expected 1 element in sequence"},
  };
  cases::check<Ask>(table);
}

TEST(ConditionRecords, GoldenFiles) {
  // The smallest condition is an unmet one, with text, kind and the variant's single key.
  EXPECT_EQ(test::expect_golden<Condition>(test::fixture("condition.min.json")),
            waiting("reply c12", AwaitedReply{"c12"}));
  EXPECT_EQ(test::expect_golden<Condition>(test::fixture("condition.max.json")), met_pull());
  // Reads a whole list, so the one file covers each kind of the union.
  EXPECT_EQ(test::expect_golden<std::vector<Condition>>(test::fixture("conditions.json")), every_kind());
  // The empty to is spelled out because it is written even when empty. The parentheses around the
  // value keep its commas from being taken as separate macro arguments.
  EXPECT_EQ(test::expect_golden<Asked>(test::fixture("asked.min.json")),
            (Asked{.ask = AskExpired{}, .at = at("2026-03-01T09:30:00Z"), .to = ""}));
  EXPECT_EQ(test::expect_golden<Asked>(test::fixture("asked.max.json")),
            (Asked{.ask = AskCheckIn{2}, .at = at("2026-03-01T09:30:00.500Z"), .to = "lead"}));
}

}  // namespace
}  // namespace zenip::model
