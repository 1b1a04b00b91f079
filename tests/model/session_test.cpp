/*
 * Checks how a session record is read from JSON and written back, along with its nested notifier,
 * watches, queues and progress runs. A minimal and a full session are the values that the golden
 * fixtures must read as, and the full one also feeds the generic rules. The case table then covers
 * defaults, nulls, repeated keys and wrong shapes by comparing the rewritten text or the refusal.
 * The last two tests look at writing alone: the key order in a larger answer, and a path that
 * cannot be written.
 */
#include <gtest/gtest.h>

#include "model/read_cases.hpp"
#include "model/sessions/session.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets just the five required fields and leaves the rest at their defaults. The golden test
// compares it with the record read from `session.min.json`, so the values here and in that fixture
// have to change together.
Session new_session() {
  Session session;
  session.id = "s1";
  session.name = "keypad-spec";
  session.cwd = "/home/ana/keypad";
  session.created_at = at("2025-03-01T09:00:00Z");
  session.updated_at = at("2025-03-01T09:00:00Z");
  return session;
}

// Gives each of the 18 keys in `session_keys` something to write. A new optional field needs a
// value here as well, or the full record no longer covers its key.
Session full_session() {
  Session session;
  session.id = "s4";
  session.name = "keypad-spec";
  session.cwd = "/home/ana/keypad";
  session.created_at = at("2025-03-01T09:00:00Z");
  session.updated_at = at("2025-03-01T10:00:00Z");
  session.closed = true;
  session.brief = "Look at the new keypad layout.";
  session.title = "Keypad";
  session.notifier = Notifier{.target = "w1:p7",
                              .kinds = {"comment_added"},
                              .agent = {.name = "lead", .pane = "w1:p7"},
                              .attached_at = at("2025-03-01T09:01:00Z"),
                              .delivered = 2,
                              .delivered_at = at("2025-03-01T09:50:00Z"),
                              .briefed = true};
  Collaborator lead;
  lead.name = "lead";
  lead.role = Role::lead;
  lead.color = "#DC2626";
  lead.joined_at = at("2025-03-01T09:30:00Z");
  session.collaborators = {lead};
  session.handed_back_at = at("2025-03-01T09:45:00Z");
  // Both flags are turned away from their defaults, true for `auto_send` and false for
  // `auto_resolve`, so a reader that ignored them would be noticed.
  session.auto_send = false;
  session.auto_resolve = true;
  session.activities = {{.document_id = "d3", .note = "Reworking the intro", .since = at("2025-03-01T09:00:00Z")}};
  session.permissions = {{.id = "p1",
                          .collaborator = "lead",
                          .tool = "Bash",
                          .asked_at = at("2025-03-01T09:30:00Z"),
                          .expires_at = at("2025-03-02T09:30:00Z")}};
  Watch watch;
  watch.id = "w3";
  watch.document_id = "d13";
  watch.created_at = at("2025-03-01T09:00:00Z");
  session.watches = {watch};
  session.queues = {{.name = "merge",
                     .entries = {{.agent = "lead", .joined_at = at("2025-03-01T09:40:00Z")}},
                     .first_since = at("2025-03-01T09:40:00Z")}};
  ProgressRun run;
  run.id = "e2e";
  run.title = "e2e";
  run.state = RunState::running;
  run.started_at = at("2025-01-01T00:00:00Z");
  run.updated_at = at("2025-01-01T00:00:01Z");
  session.progress = {run};
  return session;
}

// The order is that of the array form, where position alone names a field. A key inserted in the
// middle shifts the long array case below, and any added key changes the count of 18 in the length
// message.
const std::vector<std::string> session_keys = {
    "id",     "name",           "cwd",       "created_at", "updated_at",  "closed",      "brief",
    "title",  "notifier",       "collaborators", "handed_back_at", "auto_send", "auto_resolve", "activities",
    "permissions", "watches",   "queues",    "progress"};

TEST(SessionRecords, GenericRules) {
  // One list serves both forms, because the required keys are also the first five positions and an
  // array may stop right after them.
  const std::vector<std::string> required = {"id", "name", "cwd", "created_at", "updated_at"};
  test::check_record<Session>({.name = "Session",
                               .keys = session_keys,
                               .required = required,
                               .array_required = required,
                               .nullable = {"brief", "title", "notifier", "handed_back_at"}},
                              full_session());
}

TEST(SessionRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Session>(test::fixture("session.min.json")), new_session());
  EXPECT_EQ(test::expect_golden<Session>(test::fixture("session.max.json")), full_session());
}

TEST(SessionRecords, Cases) {
  // These are the members of an object without its braces, so that more members can be appended
  // before the object is closed.
  const std::string five = R"("id":"s1","name":"keypad-spec","cwd":"/home/ana/keypad",)"
                           R"("created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z")";
  // This is the text expected whenever nothing differs from the defaults: the three flags are
  // written all the same, while empty lists and unset fields are left out. Some cases patch it by
  // searching. The first `true` belongs to `auto_send`, since `closed` is false, and is cut out by
  // its 4 letters; `keypad-spec` first occurs as the name and is cut out by its 11.
  const std::string fresh = "{" + five + R"(,"closed":false,"auto_send":true,"auto_resolve":false})";
  // Builds input. The extra members come after the five required ones, whatever their place in the
  // written order.
  auto with = [&](const std::string& extra) { return "{" + five + "," + extra + "}"; };
  // Builds expected output, where the order of keys is fixed. A member that belongs before
  // `auto_send`, such as `title` or `notifier`, goes into the first argument, and one that belongs
  // after `auto_resolve`, such as `queues`, into the second. An empty argument adds no comma
  // either.
  auto fresh_with = [&](const std::string& before_auto_send, const std::string& at_end) {
    std::string out = "{" + five + R"(,"closed":false,)";
    if (!before_auto_send.empty()) out += before_auto_send + ",";
    out += R"("auto_send":true,"auto_resolve":false)";
    if (!at_end.empty()) out += "," + at_end;
    return out + "}";
  };
  // Leaves out `kinds`, `agent`, `delivered` and `failures`; the case that uses it expects them to
  // be written as `[]`, `{}`, 0 and 0.
  const std::string notifier = R"({"transport":"herdr","target":"w1:p7","attached_at":"2025-03-01T09:01:00Z"})";
  // Each row pairs an input with the text written back or the refusal. Rows for a repeated key
  // have three expectations because the ways of reading differ: two refuse it, and the middle one
  // keeps the last value, so `"title":"a","title":"b"` is written as `b`. Unknown keys are ignored
  // and names are case-sensitive, so `Name` does not fill `name`. In the long array the twelfth
  // element is `auto_send`, and the six keys after it take their defaults.
  cases::check<Session>({
      // the defaults: auto_send is true, the other two false
      {"{" + five + "}", wrote(fresh)},
      {with(R"("auto_send":false)"), wrote(fresh.substr(0, fresh.find("true")) + "false" +
                                           fresh.substr(fresh.find("true") + 4))},
      {with(R"("auto_send":null)"), "invalid type: null, expected a boolean"},
      {with(R"("closed":null)"), "invalid type: null, expected a boolean"},
      {with(R"("brief":null,"title":null,"notifier":null,"handed_back_at":null)"), wrote(fresh)},
      {with(R"("collaborators":[],"activities":[],"permissions":[],"watches":[],"queues":[],"progress":[])"),
       wrote(fresh)},
      {with(R"("collaborators":null)"), "invalid type: null, expected a sequence"},
      {with(R"("colour":"red","Name":"other")"), wrote(fresh)},
      {with(R"("title":"a","title":"b")"), "duplicate field `title`", wrote(fresh_with(R"("title":"b")", "")),
       "duplicate field `title`"},
      {with(R"("name":"again")"), "duplicate field `name`", wrote(fresh.substr(0, fresh.find("keypad-spec")) +
                                                                   "again" +
                                                                   fresh.substr(fresh.find("keypad-spec") + 11)),
       "duplicate field `name`"},
      // the notifier, with its own defaults
      {with(R"("notifier":)" + notifier), wrote(fresh_with(R"("notifier":{"transport":"herdr","target":"w1:p7",)"
                                                           R"("kinds":[],"agent":{},"attached_at":)"
                                                           R"("2025-03-01T09:01:00Z","delivered":0,"failures":0})",
                                                           ""))},
      {with(R"("notifier":{"transport":"herdr","attached_at":"2025-03-01T09:01:00Z"})"), "missing field `target`"},
      {with(R"("queues":[{"name":"merge"}])"), "missing field `entries`"},
      {with(R"("queues":[{"name":"merge","entries":[]}])"),
       wrote(fresh_with("", R"("queues":[{"name":"merge","entries":[]}])"))},
      {with(R"("watches":[{"id":"w1","document_id":"d1"}])"), "missing field `created_at`"},
      {R"({"id":"s1","name":"n","created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z"})",
       "missing field `cwd`"},
      {R"({"name":"n","created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z"})", "missing field `id`"},
      {R"({"Name":"n","id":"s1","cwd":"/","created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z"})",
       "missing field `name`"},
      {R"({"id":"s1","name":"n","cwd":7,"created_at":"2025-03-01T09:00:00Z","updated_at":"2025-03-01T09:00:00Z"})",
       "invalid type: integer `7`, expected path string"},
      // the array form may end after `updated_at`, its fifth element
      {R"(["s1","keypad-spec","/home/ana/keypad","2025-03-01T09:00:00Z","2025-03-01T09:00:00Z"])", wrote(fresh)},
      {R"(["s1","keypad-spec","/home/ana/keypad","2025-03-01T09:00:00Z"])",
       "invalid length 4, expected struct Session with 18 elements"},
      {R"(["s1","keypad-spec","/home/ana/keypad","2025-03-01T09:00:00Z","2025-03-01T09:00:00Z",false,null,null,)"
       R"(null,[],null,false])",
       wrote(fresh.substr(0, fresh.find("true")) + "false" + fresh.substr(fresh.find("true") + 4))},
      {R"(5)", "invalid type: integer `5`, expected struct Session"},
  });
}

TEST(SessionRecords, KeysComeFirstInTheSessionResult) {
  // The session methods answer with the session's keys, then their own.
  json::object result;
  // Puts the session's members directly into `result` rather than under a key of their own. This
  // has to come before the assignments below, since the object keeps the order of insertion and a
  // later call would leave `url` in front. Unset fields and empty lists are skipped here just as
  // in the written text.
  record::flatten_into(result, new_session());
  result["url"] = "http://127.0.0.1:4488/s/s1";
  result["documents"] = json::array();
  result["cursor"] = 5u;
  std::vector<std::string> keys;
  for (const auto& member : result) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "cwd", "created_at", "updated_at", "closed", "auto_send",
                                            "auto_resolve", "url", "documents", "cursor"}));
}

TEST(SessionRecords, WritingACwdThatIsNotUtf8Fails) {
  Session session = new_session();
  // The byte 0xFF cannot occur in valid UTF-8, yet a POSIX path may contain it.
  session.cwd = std::filesystem::path("/tmp/\xff");
  // The output starts with content so that the last check can show that a failed write leaves it
  // as it was, without half a record in it.
  std::string out = "kept";
  EXPECT_EQ(test::error_of([&] { record::write_pretty(out, session); }), "path contains invalid UTF-8 characters");
  EXPECT_EQ(out, "kept");
}

}  // namespace
}  // namespace zenip::model
