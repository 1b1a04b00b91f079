/*
 * Checks the JSON form of the progress records, both as read and as written. The `full_*` builders
 * fill records that the key lists, the round trips and the golden files are compared with. A table
 * of edge cases then pins exact error texts and written forms, with each input read twice:
 * straight from text, and from a value parsed first. The last tests cover the forms a run state
 * may take, the payload for an ended run, and the agreement of indented text with the value tree.
 * Key order matters throughout, because whole texts are compared and records may also be given as
 * arrays.
 */
#include <gtest/gtest.h>

#include "model/progress/progress.hpp"
#include "support/record_suite.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using test::at;

// The five counts all differ (120, 118, 40, 2, 1), so two swapped fields cannot cancel out in a
// comparison. None is zero, which keeps them apart from fields left at their default.
ProgressStep full_step() {
  return {.title = "unit tests",
          .state = RunState::running,
          .command = "npm test",
          .format = "node",
          .total = 120,
          .expected = 118,
          .passed = 40,
          .failed = 2,
          .skipped = 1,
          .current = "parser reads numbers",
          .started_at = at("2025-03-01T09:30:00Z"),
          .ended_at = at("2025-03-01T09:31:00.250Z")};
}

// The excerpt holds a line break, so writing this record also goes through string escaping.
ProgressFailure full_failure() {
  return {.name = "parser reads numbers", .file = "test/parse.js", .step = 0, .excerpt = "expected 1\ngot 2", .line = 77};
}

ProgressLine full_line() { return {.n = 3, .text = "ok 1 - parser", .tone = "pass"}; }

// Sets all twenty keys of `run_keys`. A field added to the record belongs here too, and in the
// golden file `progress_run_full.json`, which must read back equal to this run.
ProgressRun full_run() {
  ProgressRun run;
  run.id = "e2e";
  run.title = "the end-to-end suite";
  run.agent = "list-marks";
  run.thread = "c412";
  run.state = RunState::failed;
  run.started_at = at("2025-03-01T09:30:00Z");
  // The times here carry fractions of different lengths: six digits in this one, nine in
  // `ended_at`, none in the others. Reading the run back equal therefore needs nanoseconds to
  // survive.
  run.updated_at = at("2025-03-01T09:31:00.250300Z");
  run.printed_at = at("2025-03-01T09:30:59Z");
  run.ended_at = at("2025-03-01T09:31:00.000000007Z");
  // Negative on purpose: the exit code is signed, while `pid` refuses -1 in the edge cases.
  run.exit = -1;
  run.message = "the command failed";
  run.steps = {full_step()};
  run.step = 0;
  run.failures = {full_failure()};
  run.lines = {full_line()};
  run.log = "/tmp/run.log";
  run.expected_secs = 61;
  run.stop = "human";
  run.pid = 4242;
  run.reconnecting = at("2025-03-01T09:30:30Z");
  return run;
}

// The keys stand in the order they are written, which is also the order of the elements when a run
// is given as an array. `run_array` below follows the same positions.
const std::vector<std::string> run_keys = {
    "id",      "title", "agent", "thread",   "state",    "started_at",    "updated_at", "printed_at", "ended_at",
    "exit",    "message", "steps", "step", "failures", "lines", "log", "expected_secs", "stop", "pid", "reconnecting"};
// `step`, `failures` and `lines` are in neither this list nor the next: a run may leave them out
// and gets a default, but they are not nullable. Six required, eleven optional and these three
// make up the twenty keys.
const std::vector<std::string> run_required = {"id", "title", "state", "started_at", "updated_at", "steps"};
const std::vector<std::string> run_optional = {"agent", "thread",        "printed_at", "ended_at", "exit",        "message",
                                               "log",   "expected_secs", "stop",       "pid",      "reconnecting"};

// Hands each record's key lists to the shared checker, together with a filled sample. A key that
// is in `keys` but in neither `required` nor `nullable` has a default, such as `passed` in a step
// or `excerpt` in a failure.
TEST(ProgressRecords, GenericRules) {
  test::check_record<ProgressRun>({.name = "ProgressRun",
                                   .keys = run_keys,
                                   .required = run_required,
                                   .array_required = run_required,
                                   .nullable = run_optional,
                                   .enums = {"state"}},
                                  full_run());
  test::check_record<ProgressStep>(
      {.name = "ProgressStep",
       .keys = {"title", "state", "command", "format", "total", "expected", "passed", "failed", "skipped", "current",
                "started_at", "ended_at"},
       .required = {"title", "state"},
       .array_required = {"title", "state"},
       .nullable = {"command", "format", "total", "expected", "current", "started_at", "ended_at"},
       .enums = {"state"}},
      full_step());
  test::check_record<ProgressFailure>({.name = "ProgressFailure",
                                       .keys = {"name", "file", "step", "excerpt", "line"},
                                       .required = {"name"},
                                       .array_required = {"name"},
                                       .nullable = {"file", "line"}},
                                      full_failure());
  test::check_record<ProgressLine>({.name = "ProgressLine",
                                    .keys = {"n", "text", "tone"},
                                    .required = {"n", "text"},
                                    .array_required = {"n", "text"},
                                    .nullable = {"tone"}},
                                   full_line());
  test::check_record<ProgressUpdated>({.name = "variant EventPayload::ProgressUpdated",
                                       .keys = {"run"},
                                       .required = {"run"},
                                       .array_required = {"run"}},
                                      ProgressUpdated{full_run()});
  test::check_record<ProgressEnded>({.name = "variant EventPayload::ProgressEnded",
                                     .keys = {"run", "by"},
                                     .required = {"run"},
                                     .array_required = {"run"},
                                     .nullable = {"by"}},
                                    ProgressEnded{full_run(), "human"});
}

// The cases the requirements single out, each read from JSON text and from the value
// parsed from it: the error text (text errors with their position), or the record
// written back compactly.
enum class Kind { run, step, failure, line, ended };

// Gives one string for either outcome, so a single comparison covers both. The reader's error
// comes back as its text. A successful read is turned into an error as well, whose text is "wrote
// " and the compact record.
std::string read_and_write(Kind kind, const std::string& text, bool from_value) {
  return test::error_of([&] {
    // The record type appears in no argument, so it cannot be deduced and is named at each call
    // below.
    auto roundtrip = [&]<class T>() {
      T r = from_value ? record::from_value<T>(json::parse(text)) : record::from_text<T>(text);
      // Thrown on success: this is how the written record leaves through `error_of`.
      throw Error("wrote " + record::to_compact(r));
    };
    // Turns the kind, known only at run time, into a type fixed at compile time. A new kind needs
    // its own case, otherwise its rows would read nothing.
    switch (kind) {
      case Kind::run: roundtrip.template operator()<ProgressRun>(); break;
      case Kind::step: roundtrip.template operator()<ProgressStep>(); break;
      case Kind::failure: roundtrip.template operator()<ProgressFailure>(); break;
      case Kind::line: roundtrip.template operator()<ProgressLine>(); break;
      case Kind::ended: roundtrip.template operator()<ProgressEnded>(); break;
    }
  });
}

// Holds the members without the outer braces, so that callers can add further keys or nest the run
// inside another object.
const std::string required_six =
    R"("id":"e2e","title":"e2e","state":"running","started_at":"2025-01-01T00:00:00Z",)"
    R"("updated_at":"2025-01-01T00:00:01Z","steps":[])";
// What a run with only the six required keys is written as. `step` appears as 0 although the input
// lacks it, and the empty `steps` stays, while empty `failures` and `lines` and the unset optional
// keys are left out.
const std::string written_six =
    R"({"id":"e2e","title":"e2e","state":"running","started_at":"2025-01-01T00:00:00Z",)"
    R"("updated_at":"2025-01-01T00:00:01Z","steps":[],"step":0})";

// The extra keys come after the six, so an extra that repeats one of them makes a duplicate. The
// text reader stops at the second key, before its value; a parsed value has kept only the later
// one.
std::string run_with(const std::string& extra) { return "{" + required_six + "," + extra + "}"; }

// Builds a run in array form from the first `count` values. There are 21 values, one more than a
// run has fields, so `count` must not be greater than 21.
std::string run_array(std::size_t count) {
  const char* values[] = {"\"e2e\"", "\"e2e\"", "null", "null", "\"running\"", "\"2025-01-01T00:00:00Z\"",
                          "\"2025-01-01T00:00:01Z\"", "null", "null", "null", "null", "[]", "0", "[]", "[]", "null",
                          "null", "null", "null", "null", "null"};
  std::vector<std::string> elements(values, values + count);
  return test::array_text(elements);
}

// The length in an array error is the index of the first required element that is missing, not the
// size of the input. With two or three elements, `agent` and `thread` may be absent, so reading
// goes on to `state` at index 4 and reports length 4. With eleven, `steps` at index 11 is the one
// missing. Twelve are enough, since the rest have defaults or are optional.
TEST(ProgressRecords, EdgeCases) {
  const std::string all_states = "one of `waiting`, `running`, `passed`, `failed`, `stopped`, `skipped`, `lost`";
  // A row fills `from_value` only where the two readings differ by more than the position, as with
  // duplicate keys, a surplus array element or a number given as the state.
  struct Case {
    Kind kind;
    std::string input;
    std::string from_text;   // "wrote ..." or the error with its position
    std::string from_value;  // empty: the same as from_text without the position
  };
  // Columns count from 1 and mark where the reader stopped. The six required members with their
  // opening brace take 126 characters and the comma makes 127, so the key `"state"` ends at 134,
  // where the duplicate is reported. A bad number is reported at its last digit: `"pid":-1` ends
  // at 135. Changing `required_six` shifts the columns of the `run_with` rows.
  const Case cases[] = {
      {Kind::run, "{}", "missing field `id` at line 1 column 2", ""},
      {Kind::run, "{" + required_six + "}", "wrote " + written_six, ""},
      {Kind::run, R"({"id":"e2e","title":"e2e","state":"running","started_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-01T00:00:01Z"})",
       "missing field `steps` at line 1 column 116", ""},
      {Kind::run, run_array(2), "invalid length 4, expected struct ProgressRun with 20 elements at line 1 column 13", ""},
      {Kind::run, run_array(3), "invalid length 4, expected struct ProgressRun with 20 elements at line 1 column 18", ""},
      {Kind::run, run_array(11), "invalid length 11, expected struct ProgressRun with 20 elements at line 1 column 99", ""},
      {Kind::run, run_array(12), "wrote " + written_six, ""},
      {Kind::run, run_array(20), "wrote " + written_six, ""},
      {Kind::run, run_array(21), "trailing characters at line 1 column 136",
       "invalid length 21, expected fewer elements in array"},
      {Kind::run, run_with(R"("exit":-1)"), R"(wrote {"id":"e2e","title":"e2e","state":"running","started_at":"2025-01-01T00:00:00Z",)"
       R"("updated_at":"2025-01-01T00:00:01Z","exit":-1,"steps":[],"step":0})", ""},
      {Kind::run, run_with(R"("pid":-1)"), "invalid value: integer `-1`, expected u32 at line 1 column 135", ""},
      {Kind::run, run_with(R"("pid":4294967296)"),
       "invalid value: integer `4294967296`, expected u32 at line 1 column 143", ""},
      {Kind::run, run_with(R"("state":"Running")"), "duplicate field `state` at line 1 column 134",
       "unknown variant `Running`, expected " + all_states},
      {Kind::run, R"({"id":"e2e","title":"e2e","state":"Running"})",
       "unknown variant `Running`, expected " + all_states + " at line 1 column 43", ""},
      {Kind::run, R"({"id":"e2e","title":"t","title":"t"})", "duplicate field `title` at line 1 column 31", "missing field `state`"},
      {Kind::run, run_with(R"("agent":null,"thread":null,"colour":{"r":[1,2]})"), "wrote " + written_six, ""},
      {Kind::run, run_with(R"("failures":null)"), "invalid type: null, expected a sequence at line 1 column 142", ""},
      {Kind::run, run_with(R"("step":null)"), "invalid type: null, expected usize at line 1 column 138", ""},
      {Kind::run, run_with(R"("step":1.0)"), "invalid type: floating point `1.0`, expected usize at line 1 column 137", ""},
      {Kind::run, run_with(R"("expected_secs":"60")"),
       "invalid type: string \"60\", expected u64 at line 1 column 147", ""},
      {Kind::run, run_with(R"("started_at":5)"), "duplicate field `started_at` at line 1 column 139",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {Kind::run, R"({"id":"e2e","started_at":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 26", ""},
      {Kind::run, R"({"id":"e2e","started_at":"2025-13-01T00:00:00Z"})", "input is out of range at line 1 column 47", ""},
      {Kind::run, R"({"id":"e2e","state":{"stopped":null}})", "missing field `title` at line 1 column 37", ""},
      {Kind::run, R"({"id":"e2e","state":{"stopped":{}}})", "invalid type: map, expected unit at line 1 column 31", ""},
      {Kind::run, R"({"id":"e2e","state":5})", "expected value at line 1 column 21",
       "invalid type: integer `5`, expected string or map"},
      {Kind::step, R"({"title":"build","state":"waiting"})",
       R"(wrote {"title":"build","state":"waiting","passed":0,"failed":0,"skipped":0})", ""},
      {Kind::step, R"(["build"])", "invalid length 1, expected struct ProgressStep with 12 elements at line 1 column 9", ""},
      {Kind::step, R"({"title":"build","state":"waiting","total":3.0})",
       "invalid type: floating point `3.0`, expected u32 at line 1 column 46", ""},
      {Kind::failure, R"({"name":"x"})", R"(wrote {"name":"x","step":0})", ""},
      {Kind::failure, R"({"name":"x","excerpt":""})", R"(wrote {"name":"x","step":0})", ""},
      {Kind::failure, R"([])", "invalid length 0, expected struct ProgressFailure with 5 elements at line 1 column 2", ""},
      {Kind::line, R"([3,"text"])", R"(wrote {"n":3,"text":"text"})", ""},
      {Kind::line, R"({"n":3,"text":"x"})", R"(wrote {"n":3,"text":"x"})", ""},
      {Kind::line, R"({"n":4294967296,"text":"x"})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 15", ""},
      {Kind::line, R"("x")", "invalid type: string \"x\", expected struct ProgressLine at line 1 column 3", ""},
      {Kind::ended, "{\"run\":{" + required_six + "}}", "wrote {\"run\":" + written_six + "}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_and_write(c.kind, c.input, false), c.from_text);
    std::string from_value = c.from_value;
    if (from_value.empty()) from_value = c.from_text.substr(0, c.from_text.find(" at line "));
    EXPECT_EQ(read_and_write(c.kind, c.input, true), from_value);
  }
}

// Besides a plain string, a state may be a map with its spelling as the single key. A second key
// is an error even if both are known states.
TEST(ProgressRecords, RunStateIsReadFromEveryForm) {
  EXPECT_EQ(record::from_value<RunState>(json::parse(R"({"lost":null})")), RunState::lost);
  // Parsed content accepts an empty map as the state's value. Text and parsed values refuse it, as
  // the `{"stopped":{}}` row above shows.
  EXPECT_EQ(record::from_content<RunState>(json::parse_content(R"({"lost":{}})")), RunState::lost);
  EXPECT_EQ(test::error_of([] { record::from_value<RunState>(json::parse(R"({"lost":null,"passed":null})")); }),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(record::spelling(RunState::stopped), "stopped");
  EXPECT_EQ(record::to_compact(RunState::skipped), "\"skipped\"");
}

// `full_run` has one line and was stopped by "human". The payload must drop the line and take `by`
// from the run's `stop`.
TEST(ProgressRecords, EndedPayloadCarriesNoLines) {
  ProgressRun run = full_run();
  ProgressEnded ended = progress_ended(run);
  EXPECT_EQ(ended.by, "human");
  std::string text = record::to_compact(ended);
  EXPECT_EQ(text.find("\"lines\""), std::string::npos);
  EXPECT_NE(text.find("\"by\":\"human\""), std::string::npos);
  // With `stop` unset, the payload built anew has no `by`, and the key is left out rather than
  // written as null.
  run.stop.reset();
  EXPECT_EQ(record::to_compact(progress_ended(run)).find("\"by\""), std::string::npos);
  // Read back, the run has no lines and no `by` means none.
  ProgressEnded back = record::from_text<ProgressEnded>("{\"run\":{" + required_six + "}}");
  EXPECT_TRUE(back.run->lines.empty());
  EXPECT_FALSE(back.by.has_value());
}

TEST(ProgressRecords, IndentedTextAndValueAgree) {
  ProgressRun run = full_run();
  // Both lists are emptied so that the indented writer is also seen to skip them. The first
  // comparison covers key order too, since the text made through the value tree must match
  // exactly.
  run.failures.clear();
  run.lines.clear();
  std::string pretty = record::to_pretty(run);
  EXPECT_EQ(pretty, json::to_pretty(record::to_value(run)));
  EXPECT_EQ(pretty.find("\"failures\""), std::string::npos);
  EXPECT_EQ(pretty.find("\"lines\""), std::string::npos);
  EXPECT_EQ(record::from_text<ProgressRun>(pretty), run);
}

// The golden helper returns the record it read, so the contents can be checked as well as the
// text. The ended run has an agent's name in `by`, where the other tests use "human".
TEST(ProgressRecords, GoldenFiles) {
  const std::string folder = std::string(ZENIP_FIXTURES_DIR) + "/records/";
  EXPECT_EQ(test::expect_golden<ProgressRun>(folder + "progress_run_full.json"), full_run());
  ProgressRun minimal = test::expect_golden<ProgressRun>(folder + "progress_run_minimal.json");
  EXPECT_TRUE(minimal.steps.empty());
  ProgressEnded ended = test::expect_golden<ProgressEnded>(folder + "progress_ended.json");
  EXPECT_EQ(ended.by, "list-marks");
}

}  // namespace
}  // namespace zenip::model
