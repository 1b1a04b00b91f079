/*
 * Pins down how the dictation records are read from JSON and written back, including the exact
 * error text and column for refused input. Two builders supply one filled question and one filled
 * verdict, which the generic checks, the golden files and the non-finite test share, so changing a
 * builder means changing its fixture too. The case tables pair an input with either the text
 * written after a good read or the error expected. The tests keep no state between them and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/dictation/dictation.hpp"
#include "record_cases.hpp"

namespace zenip::model::dictation {
namespace {

// The two numbers differ, so a mix-up of `score` and `ambiguous` would show. `message` is the one
// member that a verdict does not have.
RuleQuestion question() {
  return {.message = "r87", .heard = "Zennip", .correct = "zenip", .score = 0.93, .ambiguous = 0.75};
}

// Sets each member, with `asked` true because a verdict read without that key gets false; a lost
// `asked` would therefore be noticed. `at` is plain text already in the written form, with a
// fraction and a `+00:00` offset.
Verdict verdict() {
  return {.heard = "Zennip",
          .correct = "zenip",
          .score = 0.93,
          .ambiguous = 0.75,
          .taken = true,
          .asked = true,
          .at = "2025-03-01T09:30:00.250+00:00"};
}

TEST(DictationRecords, GenericRules) {
  test::check_record<Replacement>({.name = "Replacement",
                                   .keys = {"heard", "correct"},
                                   .required = {"heard", "correct"},
                                   .array_required = {"heard", "correct"}},
                                  Replacement{"Zennip", "zenip"});
  // One list serves as keys, required keys and required array elements, since a question has no
  // optional member. The order matters: it is the order in which the keys are written and the
  // position of each element in the array form.
  const std::vector<std::string> question_keys = {"message", "heard", "correct", "score", "ambiguous"};
  test::check_record<RuleQuestion>(
      {.name = "RuleQuestion", .keys = question_keys, .required = question_keys, .array_required = question_keys},
      question());
  // Leaves out `asked`, the one member that may be missing. Because `at` stands after it and is
  // required, the array form still needs all seven elements.
  const std::vector<std::string> verdict_required = {"heard", "correct", "score", "ambiguous", "taken", "at"};
  test::check_record<Verdict>({.name = "Verdict",
                               .keys = {"heard", "correct", "score", "ambiguous", "taken", "asked", "at"},
                               .required = verdict_required,
                               .array_required = verdict_required},
                              verdict());
}

// The first three records are read from their fixture and compared with the value built here.
// `LearnAnswer` is compared in the writing direction only, once empty and once with two learned
// rules and a question.
TEST(DictationRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Replacement>(test::fixture("replacement.json")), (Replacement{"Zennip", "zenip"}));
  EXPECT_EQ(test::expect_golden<RuleQuestion>(test::fixture("rule_question.json")), question());
  EXPECT_EQ(test::expect_golden<Verdict>(test::fixture("dictation_verdict.json")), verdict());
  test::expect_written_golden(LearnAnswer{}, test::fixture("learn_answer.min.json"));
  test::expect_written_golden(
      LearnAnswer{.learned = {{"Zennip", "zenip", Kind::exact}, {"Herder", "herdr", Kind::ambiguous}},
                  .questions = {{"Mira", "mira", 0.81, 0.7}}},
      test::fixture("learn_answer.max.json"));
}

TEST(DictationRecords, ReplacementCases) {
  // Columns count from 1 and point at the character where reading stopped. `{"heard":"a"}` has 13
  // characters, so the missing `correct` is noticed at the closing brace, column 13. Unknown keys
  // such as `seen` are skipped, and the output follows the declared order whatever the order of
  // the input.
  test::check_reads<Replacement>({
      {R"({"heard":"a"})", "missing field `correct` at line 1 column 13"},
      {R"(["a","b"])", R"(wrote {"heard":"a","correct":"b"})"},
      {R"(["a"])", "invalid length 1, expected struct Replacement with 2 elements at line 1 column 5"},
      {R"({"correct":"b","heard":"a","seen":3})", R"(wrote {"heard":"a","correct":"b"})"},
      {R"({"heard":null,"correct":"b"})", "invalid type: null, expected a string at line 1 column 13"},
  });
}

TEST(DictationRecords, RuleQuestionCases) {
  // The head is 42 characters long and `"score":` adds 8, so a score value starts at column 51.
  // That gives column 54 for `null` and 55 for `"0.9"` or `1e999`. Changing the head shifts all of
  // these columns.
  const std::string head = R"({"message":"c4","heard":"a","correct":"b",)";
  // Whole numbers are accepted and come out as floating point, 1 as `1.0`. No range is enforced,
  // so -2 passes, but `1e999` is beyond the largest double and is refused while the number itself
  // is parsed.
  test::check_reads<RuleQuestion>({
      {head + R"("score":1,"ambiguous":0})",
       R"(wrote {"message":"c4","heard":"a","correct":"b","score":1.0,"ambiguous":0.0})"},
      {head + R"("score":-2,"ambiguous":0.5})",
       R"(wrote {"message":"c4","heard":"a","correct":"b","score":-2.0,"ambiguous":0.5})"},
      {head + R"("score":"0.9","ambiguous":0})", "invalid type: string \"0.9\", expected f64 at line 1 column 55"},
      {head + R"("score":null,"ambiguous":0})", "invalid type: null, expected f64 at line 1 column 54"},
      {head + R"("score":0.5})", "missing field `ambiguous` at line 1 column 54"},
      {head + R"("score":1e999,"ambiguous":0})", "number out of range at line 1 column 55",
       "number out of range at line 1 column 55", "number out of range at line 1 column 55"},
      {R"(["c4","a","b",0.5])", "invalid length 4, expected struct RuleQuestion with 5 elements at line 1 column 18"},
      {R"(["c4","a","b",0.5,0.25])",
       R"(wrote {"message":"c4","heard":"a","correct":"b","score":0.5,"ambiguous":0.25})"},
  });
}

// A score that is not a finite number never gets into a record: it would be written
// as null and the record could not be read back.
TEST(DictationRecords, NonFiniteScoresAreRefused) {
  // JSON text has no spelling for these three, so the test has to plant them in an already built
  // value instead of parsing them.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  // Three numbers times two keys make six passes, each with five reads that must all fail with the
  // same message, naming the key at fault.
  for (double x : bad) {
    for (std::string key : {"score", "ambiguous"}) {
      SCOPED_TRACE(key + " " + std::to_string(x));
      // Starts from a good record on each pass, so the planted number is the only thing wrong and
      // the error cannot come from an earlier pass.
      json::value q = record::to_value(question());
      // Assigning to a key that exists replaces its value in place. The array form built below
      // depends on that, as it takes the members in their stored order.
      q.get_object()[key] = x;
      EXPECT_EQ(test::error_of([&] { record::from_value<RuleQuestion>(q); }), key + " must be a finite number");
      json::value v = record::to_value(verdict());
      v.get_object()[key] = x;
      EXPECT_EQ(test::error_of([&] { record::from_value<Verdict>(v); }), key + " must be a finite number");
      // Inside a list, from the content built from such a value, and in the array form.
      json::value list{q};
      EXPECT_EQ(test::error_of([&] { record::from_value<std::vector<RuleQuestion>>(list); }),
                key + " must be a finite number");
      EXPECT_EQ(test::error_of([&] { record::from_content<RuleQuestion>(json::to_content(q)); }),
                key + " must be a finite number");
      // The array form carries no keys, yet the error must still name the member, so the name has
      // to come from the element's position.
      json::array elements;
      for (const auto& member : q.get_object()) elements.push_back(member.value());
      EXPECT_EQ(test::error_of([&] { record::from_value<RuleQuestion>(json::value(elements)); }),
                key + " must be a finite number");
    }
  }
}

TEST(DictationRecords, RuleKind) {
  // Shared tail of the unknown-word message. With more than two words the message lists them after
  // `one of`.
  const std::string four = "one of `exact`, `ambiguous`, `regex`, `never`";
  // A kind can be given as a bare word or as a map with that word as its single key and null as
  // its value. Case matters, and a payload other than null is refused: in `{"exact":1}` the error
  // stands at column 10, on the 1. Either form is written back as the bare word.
  test::check_reads<Kind>({
      {R"("exact")", R"(wrote "exact")"},
      {R"("regex")", R"(wrote "regex")"},
      {R"({"never":null})", R"(wrote "never")"},
      {R"("Exact")", "unknown variant `Exact`, expected " + four + " at line 1 column 7"},
      {R"({})", "", "invalid value: map, expected map with a single key"},
      {R"({"exact":null,"never":null})", "", "invalid value: map, expected map with a single key"},
      {R"({"exact":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"(5)", "expected value at line 1 column 1", "invalid type: integer `5`, expected string or map"},
  });
}

TEST(DictationRecords, VerdictCases) {
  // Has no `asked`, so it reads as false and appears in the text below, between `taken` and `at`.
  const std::string line = R"({"heard":"a","correct":"b","score":0.5,"ambiguous":0.25,"taken":false,"at":"2025-03-01T09:30:00+00:00"})";
  const std::string written =
      R"(wrote {"heard":"a","correct":"b","score":0.5,"ambiguous":0.25,"taken":false,"asked":false,"at":"2025-03-01T09:30:00+00:00"})";
  // The length in an array error is the position, counted from zero, of the first required element
  // that is absent, not the size of the input. With five elements `asked` falls back to false and
  // `at`, at position 6, is missing, so the message says 6, just as it does for six elements.
  test::check_reads<Verdict>({
      {line, written},
      {R"({"heard":"a","correct":"b","score":0.5,"ambiguous":0.25,"at":"x"})",
       "missing field `taken` at line 1 column 65"},
      {R"(["a","b",0.5,0.25,false])", "invalid length 6, expected struct Verdict with 7 elements at line 1 column 24"},
      {R"(["a","b",0.5,0.25,false,true])",
       "invalid length 6, expected struct Verdict with 7 elements at line 1 column 29"},
      {R"(["a","b",0.5,0.25,false,false,"2025-03-01T09:30:00+00:00"])", written},
      {R"({"heard":"a","correct":"b","score":0.5,"ambiguous":0.25,"taken":false,"at":5})",
       "invalid type: integer `5`, expected a string at line 1 column 76"},
  });
  // One line of the verdict file.
  EXPECT_EQ(record::to_compact(verdict()),
            R"({"heard":"Zennip","correct":"zenip","score":0.93,"ambiguous":0.75,"taken":true,"asked":true,)"
            R"("at":"2025-03-01T09:30:00.250+00:00"})");
}

// Times are written in UTC with `+00:00`, never `Z`, so 11:30 at `+02:00` becomes 09:30. The
// fraction is dropped when zero and otherwise takes as many digits as the case needs: three for
// 250 milliseconds, nine for 7 nanoseconds.
TEST(DictationRecords, VerdictTime) {
  struct Case {
    std::string timestamp;
    std::string written;
  };
  const Case cases[] = {
      {"2025-01-01T00:00:00Z", "2025-01-01T00:00:00+00:00"},
      {"2025-03-01T09:30:00.250Z", "2025-03-01T09:30:00.250+00:00"},
      {"2025-03-01T09:30:00.000000007Z", "2025-03-01T09:30:00.000000007+00:00"},
      {"2025-03-01T11:30:00+02:00", "2025-03-01T09:30:00+00:00"},
  };
  // The parse result is dereferenced without a check, so each timestamp in the table has to be
  // valid RFC 3339.
  for (const auto& c : cases) EXPECT_EQ(verdict_time(*time::parse_rfc3339(c.timestamp)), c.written);
}

TEST(DictationRecords, WrittenOnly) {
  // Empty lists are written as `[]` and not left out, so a reader finds both keys in either
  // answer. The questions here have no `message`, unlike `RuleQuestion`.
  test::check_writes<LearnAnswer>({
      {{}, R"({"learned":[],"questions":[]})"},
      {{.learned = {{"a", "b", Kind::never}}, .questions = {{"c", "d", 1, 0.5}}},
       R"({"learned":[{"heard":"a","correct":"b","kind":"never"}],)"
       R"("questions":[{"heard":"c","correct":"d","score":1.0,"ambiguous":0.5}]})"},
  });
}

}  // namespace
}  // namespace zenip::model::dictation
