/*
 * Checks how JSON becomes the model's records and goes back to text, and what the functions built
 * on that reading do when it fails. The DecodedRecords tests first hand a record's key lists and a
 * filled sample to a generic check, then run tables that pair an input with the compact text
 * written back or with the exact failure message. The DecodedCallers tests call the wrappers,
 * where a failed reading turns into a prefixed exception, an answer with a code, or an empty
 * optional. The samples and constants are shared but not changed, so the tests do not depend on
 * their order.
 */
#include <gtest/gtest.h>

#include "model/decoded/decoded.hpp"
#include "read_cases.hpp"
#include "record_cases.hpp"
#include "server/api/answer.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

using test::at;

// Sets all fifteen keys, the optional ones too, so that writing the sample has to produce each of
// them. local_url and app_key_required differ from what a missing key gives ("" and false), so
// losing either one on the way through would change the result.
StatusResult full_status() {
  return {.version = "0.7.1",
          .commit = "4f1c2e9",
          .committed = 1740787200,
          .pid = 4242,
          .url = "http://127.0.0.1:7700",
          .local_url = "http://notes.local",
          .socket = "/home/ana/.zenip/zenip.sock",
          .sessions = 2,
          .documents = 5,
          .open_comments = 3,
          .listeners = 1,
          .notifiers = 0,
          .cursor = 812,
          .started_at = at("2025-03-01T09:00:00Z"),
          .app_key_required = true};
}

// The initializer is positional: id, name, path, mime type, size. The first four are all text, so
// a swapped pair would still compile. The Thread and OldReply samples both use it.
Attachment marked_picture() { return {"a4", "shot.png", "/home/ana/.zenip/attachments/00ff-shot.png", "image/png", 2048}; }

// Holds two anchors of different kinds, a node and a block, so the list is tested with elements of
// unlike shape. It serves as a sample by itself and again nested in the refs of OldReply.
Selection selection() { return {"guide", {Anchor{AnchorNode{"db"}}, Anchor{AnchorBlock{.block = "guide/2"}}}}; }

// A key in required must be present, and a key in nullable may be null or absent. A key in neither
// list falls back to a default when absent but refuses null: Place without lead reads as false,
// while "lead":null fails with "expected a boolean", as AnswerCases shows. A new member therefore
// means changing keys, the fitting lists and the sample together; most samples are positional, so
// the order of members counts as well.
TEST(DecodedRecords, GenericRules) {
  test::check_record<ErrorBody>(
      {.name = "ErrorBody", .keys = {"code", "message"}, .required = {"code", "message"}, .array_required = {"code", "message"}},
      ErrorBody{"invalid_params", "missing field `id`"});
  // Eleven of the fifteen keys. commit and committed are left out because they may be null,
  // local_url and app_key_required because they have defaults. One vector serves objects and
  // arrays, since the same members are mandatory in both forms.
  const std::vector<std::string> status_required = {"version",       "pid",       "url",       "socket",
                                                    "sessions",      "documents", "open_comments", "listeners",
                                                    "notifiers",     "cursor",    "started_at"};
  test::check_record<StatusResult>(
      {.name = "StatusResult",
       .keys = {"version", "commit", "committed", "pid", "url", "local_url", "socket", "sessions", "documents",
                "open_comments", "listeners", "notifiers", "cursor", "started_at", "app_key_required"},
       .required = status_required,
       .array_required = status_required,
       .nullable = {"commit", "committed"}},
      full_status());
  // lead and subagent appear in neither required nor nullable: they default to false. The sample
  // gives them different values, so exchanging the two would be noticed.
  test::check_record<Place>({.name = "Place",
                             .keys = {"session", "name", "lead", "subagent", "thread", "title", "document"},
                             .required = {"session", "name"},
                             .array_required = {"session", "name"},
                             .nullable = {"thread", "title", "document"}},
                            Place{"s1", "lead", true, false, "c3", "Why?", "d2"});
  test::check_record<Unanswered>({.name = "Unanswered",
                                  .keys = {"id", "title", "waited"},
                                  .required = {"id"},
                                  .array_required = {"id"},
                                  .nullable = {"title", "waited"}},
                                 Unanswered{"c3", "Why?", "the build"});
  test::check_record<Held>({.name = "Held",
                            .keys = {"session", "name", "threads"},
                            .required = {"session", "name", "threads"},
                            .array_required = {"session", "name", "threads"}},
                           Held{"s1", "lead", {Unanswered{"c3", std::nullopt, "the build"}}});
  // Nothing is required here, so both {} and [] are complete inputs. The sample's data has its
  // keys out of alphabetical order and a null inside a list; both must survive, because only a
  // null for data as a whole counts as absent.
  test::check_record<Rendered>({.name = "Rendered",
                                .keys = {"html", "data", "parts", "diagnostics"},
                                .nullable = {"html", "data"}},
                               Rendered{"<svg/>", json::parse(R"({"z":[null],"a":1})"), {PluginPart{"a", "A"}},
                                        {Diagnostic{Severity::error, "bad", 2}}});
  test::check_record<Presence>({.name = "Presence", .keys = {"focused", "visible"}}, Presence{true, true});
  // steps is neither required nor nullable: left out, it reads as an empty list, and it is written
  // as [] even then.
  test::check_record<Start>({.name = "Start",
                             .keys = {"id", "title", "steps", "step", "command", "format", "thread", "pid"},
                             .required = {"id"},
                             .array_required = {"id"},
                             .nullable = {"title", "step", "command", "format", "thread", "pid"}},
                            Start{"e2e", "End to end", {"build", "test"}, 1, "npm test", "node", "c3", 4242});
  // The sample's exit is negative because that member is signed, unlike step, which refuses -1.
  // The enums entry marks state as a key whose text must be one of a fixed set.
  test::check_record<End>({.name = "End",
                           .keys = {"id", "step", "state", "exit", "message", "tail"},
                           .required = {"id", "state"},
                           .array_required = {"id", "state"},
                           .nullable = {"step", "exit", "message", "tail"},
                           .enums = {"state"}},
                          End{"e2e", 1, RunState::failed, -2, "the command failed", "FAIL a.test"});
  // once and caller have defaults, false and an identity with nothing in it, which is why only
  // document is required. The sample sets both to something else.
  test::check_record<WatchAddParams>(
      {.name = "WatchAddParams",
       .keys = {"document", "page", "block", "property", "diagram", "node", "once", "caller", "as"},
       .required = {"document"},
       .array_required = {"document"},
       .nullable = {"page", "block", "property", "diagram", "node", "as"}},
      WatchAddParams{"d1", "guide", "guide/2", "Status", "flow.mmd", "db", true,
                     AgentIdentity{.label = "Claude Code", .pid = 7}, "tester"});
  // anchor is the only mandatory member but stands third, so the array form needs two elements
  // before it, null if there is nothing to say. An array that stops after those two fails with
  // length 2.
  test::check_record<Thread>({.name = "Thread",
                              .keys = {"page", "diagram", "anchor", "position", "marked"},
                              .required = {"anchor"},
                              .array_required = {"anchor"},
                              .nullable = {"page", "diagram", "position", "marked"}},
                             Thread{"guide", "flow.mmd", Anchor{AnchorNode{"db"}}, Position{.block = "guide/2", .line = 4},
                                    marked_picture()});
  test::check_record<Selection>({.name = "Selection",
                                 .keys = {"page", "anchors"},
                                 .required = {"page", "anchors"},
                                 .array_required = {"page", "anchors"}},
                                selection());
  // No key is required: regions and refs default to empty lists, and only marked may be null.
  test::check_record<OldReply>({.name = "OldReply", .keys = {"regions", "marked", "refs"}, .nullable = {"marked"}},
                               OldReply{{Region{.x = 0.1, .y = 0.2, .w = 0.3, .h = 0.4}}, marked_picture(), {selection()}});
}

// The inside of an object, without braces, so that a test can close it as it is or append keys
// through status_with. It holds exactly the eleven required keys; dropping one would turn the rows
// that expect success into "missing field" failures.
const std::string status_body =
    R"("version":"0.7.1","pid":1,"url":"http://127.0.0.1:7700","socket":"/s","sessions":0,"documents":0,)"
    R"("open_comments":0,"listeners":0,"notifiers":0,"cursor":0,"started_at":"2025-01-01T00:00:00Z")";
// The extra text must be one or more key and value pairs without a leading comma. It should not
// name a key that status_body already has, since that would make a repeated key.
std::string status_with(const std::string& extra) { return "{" + status_body + "," + extra + "}"; }
// What status_body gives after reading and writing. local_url and app_key_required show up with
// their defaults, while commit and committed stay out because absent values are not written. The
// StatusResultCases test cuts this text at a fixed offset, so the opening brace and the version
// pair must keep their length.
const std::string status_written =
    R"({"version":"0.7.1","pid":1,"url":"http://127.0.0.1:7700","local_url":"","socket":"/s","sessions":0,)"
    R"("documents":0,"open_comments":0,"listeners":0,"notifiers":0,"cursor":0,"started_at":"2025-01-01T00:00:00Z",)"
    R"("app_key_required":false})";

// Gives the first count values in member order, as a JSON array. The two nulls stand at the places
// of commit and committed. There are sixteen values, one more than the record has members, to test
// a surplus element; a larger count would read past the end of the table.
std::string status_array(std::size_t count) {
  const char* values[] = {R"("0.7.1")", "null", "null", "1", R"("http://127.0.0.1:7700")", R"("")", R"("/s")", "0", "0",
                          "0", "0", "0", "0", R"("2025-01-01T00:00:00Z")", "false", "true"};
  return test::array_text(std::vector<std::string>(values, values + count));
}

TEST(DecodedRecords, StatusResultCases) {
  const std::string len = "invalid length ";
  // The number in a short array's message is the index of the first mandatory member without a
  // value, not the number of elements given. One element yields 3, because commit (1) and
  // committed (2) may be missing and pid (3) may not. Five elements yield 6: local_url (5) falls
  // back to "", then socket (6) fails. Fourteen elements are enough, since the last member,
  // app_key_required, defaults to false.
  const std::string expecting = ", expected struct StatusResult with 15 elements";
  // A bad value is reported before missing keys are looked for, so {"sessions":-1} complains about
  // -1 although the other mandatory keys are absent too. substr(19) drops the opening brace and
  // the version pair with its comma (1 + 17 + 1 characters), which lets committed be put in its
  // place before pid. The pid 4294967296 is one above the largest u32. The last row has three
  // messages because a surplus element is worded differently depending on how the input is read.
  cases::check<StatusResult>({
      {"{" + status_body + "}", wrote(status_written)},
      {R"({"version":"0.7.1","url":"u"})", "missing field `pid`"},
      {status_with(R"("committed":-5)"), wrote(R"({"version":"0.7.1","committed":-5,)" + status_written.substr(19))},
      {status_with(R"("committed":1.5)"), "invalid type: floating point `1.5`, expected i64"},
      {status_with(R"("commit":null,"committed":null)"), wrote(status_written)},
      {R"({"sessions":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"notifiers":"3"})", "invalid type: string \"3\", expected usize"},
      {R"({"cursor":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"socket":5})", "invalid type: integer `5`, expected path string"},
      {R"({"started_at":5})", "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {status_with(R"("local_url":null)"), "invalid type: null, expected a string"},
      {status_with(R"("app_key_required":null)"), "invalid type: null, expected a boolean"},
      {status_array(14), wrote(status_written)},
      {status_array(15), wrote(status_written)},
      {status_array(0), len + "0" + expecting},
      {status_array(1), len + "3" + expecting},
      {status_array(2), len + "3" + expecting},
      {status_array(3), len + "3" + expecting},
      {status_array(4), len + "4" + expecting},
      {status_array(5), len + "6" + expecting},
      {status_array(6), len + "6" + expecting},
      {status_array(7), len + "7" + expecting},
      {status_array(13), len + "13" + expecting},
      {status_array(16), "trailing characters", "invalid length 16, expected fewer elements in array",
       "invalid length 16, expected 15 elements in sequence"},
  });
}

TEST(DecodedRecords, AnswerCases) {
  // The unknown key hint is skipped, whatever it holds, and does not come back in the written
  // text. An input that is neither object nor array fails with the record's name instead of a
  // field's.
  cases::check<ErrorBody>({
      {R"({"code":"busy","message":"try again","hint":{"x":1}})", wrote(R"({"code":"busy","message":"try again"})")},
      {R"({"code":5,"message":"m"})", "invalid type: integer `5`, expected a string"},
      {R"({"message":"m"})", "missing field `code`"},
      {R"(["busy"])", "invalid length 1, expected struct ErrorBody with 2 elements"},
      {R"("busy")", "invalid type: string \"busy\", expected struct ErrorBody"},
  });
  // Null is refused for lead but accepted for thread, where it means the same as leaving the key
  // out. Two array elements are enough, as everything after name can be absent.
  cases::check<Place>({
      {R"({"session":"s1","name":"lead"})", wrote(R"({"session":"s1","name":"lead","lead":false,"subagent":false})")},
      {R"({"session":"s1","name":"lead","lead":null})", "invalid type: null, expected a boolean"},
      {R"({"session":"s1","name":"lead","thread":null})",
       wrote(R"({"session":"s1","name":"lead","lead":false,"subagent":false})")},
      {R"(["s1"])", "invalid length 1, expected struct Place with 7 elements"},
      {R"(["s1","lead"])", wrote(R"({"session":"s1","name":"lead","lead":false,"subagent":false})")},
  });
  // An empty threads list is a valid value and is written back as [], while a missing one is a
  // failure. One bad element fails the whole record: the second thread has no id, and the good
  // first one does not help.
  cases::check<Held>({
      {R"({"session":"s1","name":"lead","threads":[]})", wrote(R"({"session":"s1","name":"lead","threads":[]})")},
      {R"({"session":"s1","name":"lead"})", "missing field `threads`"},
      {R"({"session":"s1","name":"lead","threads":[{"id":"c1"},{"title":"t"}]})", "missing field `id`"},
      {R"(["s1","lead"])", "invalid length 2, expected struct Held with 3 elements"},
  });
  cases::check<Unanswered>({
      {"[]", "invalid length 0, expected struct Unanswered with 3 elements"},
      {R"(["c1"])", wrote(R"({"id":"c1"})")},
  });
  // The written form of a record in which nothing was set: both lists appear although empty, html
  // and data do not.
  const std::string nothing_drawn = R"({"parts":[],"diagnostics":[]})";
  // data takes any JSON value, so the number 0 must be kept and not taken for absent; only null
  // is. In the nested object the inner null stays and b remains ahead of a, so keys are not
  // sorted. In the last row null fills the place of data in an array, followed by one element too
  // many.
  cases::check<Rendered>({
      {"{}", wrote(nothing_drawn)},
      {"[]", wrote(nothing_drawn)},
      {R"({"data":0})", wrote(R"({"data":0,"parts":[],"diagnostics":[]})")},
      {R"({"data":null})", wrote(nothing_drawn)},
      {R"({"data":{"b":[null],"a":"x"},"html":"<p/>"})",
       wrote(R"({"html":"<p/>","data":{"b":[null],"a":"x"},"parts":[],"diagnostics":[]})")},
      {R"({"parts":null})", "invalid type: null, expected a sequence"},
      {R"({"parts":[{"key":"a"}]})", "missing field `label`"},
      {R"({"diagnostics":[{"severity":"fatal","message":"x"}]})",
       "unknown variant `fatal`, expected `error` or `warning`"},
      {R"(["<p/>",null,[],[],1])", "trailing characters", "invalid length 5, expected fewer elements in array",
       "invalid length 5, expected 4 elements in sequence"},
  });
  // The message's own type key is unknown to the record and is passed over, so the whole message
  // can be read without removing it first.
  cases::check<Presence>({
      {R"({"type":"presence"})", wrote(R"({"focused":false,"visible":false})")},
      {R"({"type":"presence","visible":true})", wrote(R"({"focused":false,"visible":true})")},
      {R"({"focused":"yes"})", "invalid type: string \"yes\", expected a boolean"},
      {"[]", wrote(R"({"focused":false,"visible":false})")},
  });
}

TEST(DecodedRecords, ParameterCases) {
  // The list is spelled out in the order the message gives it, so adding, renaming or reordering a
  // state changes this text.
  const std::string all_states = "one of `waiting`, `running`, `passed`, `failed`, `stopped`, `skipped`, `lost`";
  // 1.0 is refused although it is a whole number: the check goes by the JSON form, not by the
  // value. In steps, one element of the wrong type fails the whole record.
  cases::check<Start>({
      {"{}", "missing field `id`"},
      {R"({"id":"e2e"})", wrote(R"({"id":"e2e","steps":[]})")},
      {R"({"id":"e2e","steps":["build",3]})", "invalid type: integer `3`, expected a string"},
      {R"({"id":"e2e","step":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"id":"e2e","step":1.0})", "invalid type: floating point `1.0`, expected usize"},
      {R"({"id":"e2e","pid":-1})", "invalid value: integer `-1`, expected u32"},
      {"[]", "invalid length 0, expected struct Start with 8 elements"},
      {R"(["e2e"])", wrote(R"({"id":"e2e","steps":[]})")},
  });
  // State names match by exact case, and the form {"stopped":null} is read like the plain text but
  // written as plain text. Both ["e2e"] and ["e2e",null] report length 2: step (1) may be absent,
  // state (2) may not. The exit 2147483648 is one above the largest i32.
  cases::check<End>({
      {R"({"id":"e2e","state":"Running"})", "unknown variant `Running`, expected " + all_states},
      {R"({"id":"e2e","state":{"stopped":null}})", wrote(R"({"id":"e2e","state":"stopped"})")},
      {R"({"id":"e2e"})", "missing field `state`"},
      {R"(["e2e"])", "invalid length 2, expected struct End with 6 elements"},
      {R"(["e2e",null])", "invalid length 2, expected struct End with 6 elements"},
      {"[]", "invalid length 0, expected struct End with 6 elements"},
      {R"(["e2e",null,"passed"])", wrote(R"({"id":"e2e","state":"passed"})")},
      {R"({"id":"e2e","state":"failed","exit":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"id":"e2e","state":"failed","exit":-1})", wrote(R"({"id":"e2e","state":"failed","exit":-1})")},
      {R"({"id":"e2e","state":"failed","step":"1"})", "invalid type: string \"1\", expected usize"},
  });
  // A missing caller reads as an empty identity and is written as {}, but an explicit null is
  // refused. A caller who has no identity to give must leave the key out.
  cases::check<WatchAddParams>({
      {R"({"document":"d1"})", wrote(R"({"document":"d1","once":false,"caller":{}})")},
      {R"({"document":"d1","caller":null})", "invalid type: null, expected struct AgentIdentity"},
      {R"({"document":"d1","caller":{"pid":7},"as":"t","once":true})",
       wrote(R"({"document":"d1","once":true,"caller":{"pid":7},"as":"t"})")},
      {R"({"page":"p"})", "missing field `document`"},
      {"[]", "invalid length 0, expected struct WatchAddParams with 9 elements"},
  });
}

TEST(DecodedRecords, OldStoreCases) {
  cases::check<Thread>({
      // A whole stored conversation: the keys a thread does not know are skipped.
      {R"({"id":"c1","body":"Why?","replies":[{"body":"x"}],"page":"guide","anchor":{"type":"node","key":"db"}})",
       wrote(R"({"page":"guide","anchor":{"type":"node","key":"db"}})")},
      {R"({"id":"c1","page":"guide"})", "missing field `anchor`"},
      {R"(["guide",null])", "invalid length 2, expected struct Thread with 5 elements"},
      {R"({"anchor":{"type":"nowhere"}})",
       "unknown variant `nowhere`, expected one of `node`, `edge`, `point`, `source`, `block`, `message`, `document`"},
  });
  // The length 1 in the third row belongs to the inner selection ["p"], not to the reply: a nested
  // failure is passed on without naming the key it sits under.
  cases::check<OldReply>({
      {R"({"id":"r1","body":"ok"})", wrote(R"({"regions":[],"refs":[]})")},
      {R"({"refs":[{"page":"p"}]})", "missing field `anchors`"},
      {R"({"refs":[["p"]]})", "invalid length 1, expected struct Selection with 2 elements"},
      {R"({"regions":[{"x":0.5}]})", "missing field `y`"},
  });
}

// ---- what the callers make of a reading

TEST(DecodedCallers, ReplyError) {
  // An answer that reads well gives an error with the answer's own message and keeps the body, so
  // its code can be looked at. If the answer cannot be read, the reading failure becomes the
  // message and there is no body; the "m" in the input is lost.
  Error readable = reply_error(json::parse(R"({"code":"not_found","message":"no document `d9`","extra":1})"));
  EXPECT_EQ(readable.message(), "no document `d9`");
  ASSERT_TRUE(readable.body().has_value());
  EXPECT_EQ(readable.body()->code, "not_found");
  Error unreadable = reply_error(json::parse(R"({"code":5,"message":"m"})"));
  EXPECT_EQ(unreadable.message(), "invalid type: integer `5`, expected a string");
  EXPECT_FALSE(unreadable.body().has_value());
}

TEST(DecodedCallers, Status) {
  EXPECT_EQ(decode_status(json::parse("{" + status_body + "}")).pid, 1u);
  // The prefix tells a reader that the server's answer was at fault, and the record's own message
  // follows unchanged. The object and the array form go through the same wrapping.
  EXPECT_EQ(test::error_of([] { decode_status(json::parse(R"({"version":"0.7.1"})")); }),
            "decoding server response: missing field `pid`");
  EXPECT_EQ(test::error_of([] { decode_status(json::parse("[]")); }),
            "decoding server response: invalid length 0, expected struct StatusResult with 15 elements");
}

TEST(DecodedCallers, QuestionPlace) {
  // A place is found only if handled is the boolean true and place reads in full. The text "true",
  // a missing handled and a place without a name all give an empty result, and none of them
  // throws.
  const std::pair<const char*, bool> table[] = {
      {R"({"handled":true,"place":{"session":"s1","name":"lead"}})", true},
      {R"({"handled":false,"place":{"session":"s1","name":"lead"}})", false},
      {R"({"handled":"true","place":{"session":"s1","name":"lead"}})", false},
      {R"({"place":{"session":"s1","name":"lead"}})", false},
      {R"({"handled":true})", false},
      {R"({"handled":true,"place":{"session":"s1"}})", false},
      {R"([true])", false},
  };
  for (const auto& [answer, found] : table) {
    EXPECT_EQ(question_place(json::parse(answer)).has_value(), found) << answer;
  }
  // The first row is the one that succeeds, and it is looked up by index here, so it must stay
  // first in the table.
  EXPECT_EQ(question_place(json::parse(table[0].first))->name, "lead");
}

TEST(DecodedCallers, HeldThreads) {
  // An empty threads list counts as nothing held, although the record itself reads fine.
  // Unreadable answers give the same empty result, so a caller cannot tell the two apart.
  const std::pair<const char*, bool> table[] = {
      {R"({"session":"s1","name":"lead","threads":[{"id":"c1"}]})", true},
      {R"({"session":"s1","name":"lead","threads":[]})", false},
      {R"({"session":"s1","name":"lead"})", false},
      {R"({"session":"s1","name":"lead","threads":[{"title":"no id"}]})", false},
  };
  for (const auto& [answer, found] : table) EXPECT_EQ(held_threads(json::parse(answer)).has_value(), found) << answer;
}

TEST(DecodedCallers, PluginAnswer) {
  // The plugin's name is used only for the failure message, where it says whose answer was
  // refused. A bare number fails on the record as a whole, a wrong parts on the value.
  EXPECT_EQ(decode_rendered("graphviz", json::parse(R"({"html":"<p/>"})")).html, "<p/>");
  EXPECT_EQ(test::error_of([] { decode_rendered("graphviz", json::parse(R"({"parts":"a"})")); }),
            "plugin `graphviz` answered in a shape zenip does not read: invalid type: string \"a\", expected a sequence");
  EXPECT_EQ(test::error_of([] { decode_rendered("x", json::parse("7")); }),
            "plugin `x` answered in a shape zenip does not read: invalid type: integer `7`, expected struct Rendered");
}

TEST(DecodedCallers, PresenceMessage) {
  // A key left out reads as false, so this message says focused and not visible. The last check
  // sends the number 1 for visible: it is not taken as true, and the whole message is dropped
  // without an exception.
  auto seen = decode_presence(json::parse(R"({"type":"presence","focused":true})"));
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->focused);
  EXPECT_FALSE(seen->visible);
  EXPECT_FALSE(decode_presence(json::parse(R"({"type":"presence","visible":1})")).has_value());
}

TEST(DecodedCallers, MethodParameters) {
  struct Case {
    std::string params;
    std::string message;  // "(ok)" or the answer's message, whose code is invalid_params
  };
  // Null parameters behave like an empty object: the message is about the missing id, not about a
  // wrong type. Other inputs that are not objects, such as a text, still fail on their type.
  const Case table[] = {
      {"null", "missing field `id`"},
      {"{}", "missing field `id`"},
      {R"({"id":"e2e"})", "(ok)"},
      {R"({"id":"e2e","steps":[1]})", "invalid type: integer `1`, expected a string"},
      {R"("e2e")", "invalid type: string \"e2e\", expected struct Start"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.params);
    // Reaching the line after the call means that nothing was thrown, so a row that expects a
    // message fails there. In the catch branch the body must exist before its code is read; that
    // ASSERT leaves the whole test, while the EXPECT lines let later rows run.
    try {
      server::api::read_params<Start>(json::parse(c.params));
      EXPECT_EQ("(ok)", c.message);
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), c.message);
      ASSERT_TRUE(error.body().has_value());
      EXPECT_EQ(error.body()->code, "invalid_params");
    }
  }
  EXPECT_EQ(server::api::read_params<End>(json::parse(R"({"id":"a","state":"lost"})")).state, RunState::lost);
  // Only document is given, so this shows that the default caller also holds no pid after going
  // through read_params.
  EXPECT_FALSE(server::api::read_params<WatchAddParams>(json::parse(R"({"document":"d1"})")).caller.pid.has_value());
}

TEST(DecodedCallers, OldStore) {
  struct Case {
    std::string input;
    std::string thread;  // "(ok)" or the failure
    std::string reply;
  };
  // Each input goes through both readers, as unknown keys are skipped and one object can serve as
  // thread and reply. An array or null is turned away before the record is read, which is why
  // those messages have no "reading a ..." prefix and why the array form that the records accept
  // is not open here.
  const Case table[] = {
      {R"({"anchor":{"type":"document"}})", "(ok)", "(ok)"},
      {"[]", "a comment is an object", "a reply is an object"},
      {"null", "a comment is an object", "a reply is an object"},
      {R"({"page":"p"})", "reading a thread of the old store: missing field `anchor`", "(ok)"},
      {R"({"anchor":{"type":"document"},"regions":5})", "(ok)",
       "reading a reply of the old store: invalid type: integer `5`, expected a sequence"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(test::error_of([&] { read_old_thread(json::parse(c.input)); }), c.thread);
    EXPECT_EQ(test::error_of([&] { read_old_reply(json::parse(c.input)); }), c.reply);
  }
}

}  // namespace
}  // namespace zenip::model
