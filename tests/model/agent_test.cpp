/*
 * Pins down the JSON form of an agent's identity and of the notifier that carries one, together
 * with the key that tells agents' terminals apart. Full sample records feed both the generic rule
 * checks and the golden files; tables of inputs then fix the exact error texts with their columns,
 * so a change in field order, input or wording shows up here.
 */
#include <gtest/gtest.h>

#include "model/shared/agent.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using test::at;

// Sets all nineteen fields; one left out would go unchecked in the comparison with the full golden
// file.
AgentIdentity full_identity() {
  return {.label = "Claude Code",
          .kind = "claude",
          .version = "2.1.3",
          .model = "opus",
          .effort = "high",
          .name = "builder",
          .status = "working",
          .cwd = "/home/ana/zenip",
          .repo = "zenip",
          .branch = "main",
          .workspace = "books",
          .tab = "review",
          .pane = "w1:p7",
          .title = "zenip: tests",
          .session = "5f0c1e",
          .pid = 4242,
          .terminal = "Ghostty",
          .terminal_bundle = "/Applications/Ghostty.app",
          .extra = {{"ticket", "ZEN-7"}, {"host", "mira"}}};
}

// Nests the full identity, so a change to that sample also changes what `notifier.max.json` has to
// hold.
Notifier full_notifier() {
  return {.transport = Transport::herdr,
          .target = "w1:p7",
          .kinds = {"comment_added", "watch_fired"},
          .agent = full_identity(),
          .attached_at = at("2025-03-01T09:30:00Z"),
          .delivered = 2,
          .delivered_at = at("2025-03-01T09:41:12.500Z"),
          .last_thread = "c412",
          .failures = 1,
          .last_error = "pane w1:p7 is gone",
          .skill = "3fa9c0d",
          .briefed = true};
}

// This is also the order of positions in the array form: `cwd` is the eighth name, and seven nulls
// followed by `/w` read as `cwd`.
const std::vector<std::string> identity_keys = {
    "label", "kind",      "version", "model", "effort", "name",    "status", "cwd",      "repo",            "branch",
    "workspace", "tab",   "pane",    "title", "session", "pid",    "terminal", "terminal_bundle", "extra"};

TEST(AgentRecords, GenericRules) {
  // Works only while `extra` stays last in the list. It is cut off because a null is refused
  // there: the reader expects a map, which may be empty.
  std::vector<std::string> nullable(identity_keys.begin(), identity_keys.end() - 1);  // all but `extra`
  test::check_record<AgentIdentity>({.name = "AgentIdentity", .keys = identity_keys, .nullable = nullable},
                                    full_identity());
  // Fields that are neither listed here nor nullable may be missing, yet the notifier cases below
  // refuse a null for `kinds`, `agent` and `briefed`.
  const std::vector<std::string> required = {"transport", "target", "attached_at"};
  test::check_record<Notifier>(
      {.name = "Notifier",
       .keys = {"transport", "target", "kinds", "agent", "attached_at", "delivered", "delivered_at", "last_thread",
                "failures", "last_error", "skill", "briefed"},
       .required = required,
       .array_required = required,
       .nullable = {"delivered_at", "last_thread", "last_error", "skill"},
       .enums = {"transport"}},
      full_notifier());
}

TEST(AgentRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<AgentIdentity>(test::fixture("agent_identity.min.json")), AgentIdentity{});
  EXPECT_EQ(test::expect_golden<AgentIdentity>(test::fixture("agent_identity.max.json")), full_identity());
  // `transport` is not set, so its default has to equal the one in the file.
  Notifier fresh{.target = "w1:p7", .attached_at = at("2025-03-01T09:30:00Z")};
  EXPECT_EQ(test::expect_golden<Notifier>(test::fixture("notifier.min.json")), fresh);
  EXPECT_EQ(test::expect_golden<Notifier>(test::fixture("notifier.max.json")), full_notifier());
}

TEST(AgentRecords, IdentityCases) {
  // For a bad number the column is that of its last character: `{"pid":` takes 7 characters and
  // `4294967296` ten more, hence 17. That number is one above the largest u32, which is still
  // accepted. Names are case-sensitive, so `Label` is skipped as an unknown key. A repeated record
  // field is an error in text, but for a repeated key inside `extra` the later value wins.
  test::check_reads<AgentIdentity>({
      {"{}", "wrote {}"},
      {"[]", "wrote {}"},
      {R"({"pid":42,"pane":"w1:p7"})", R"(wrote {"pane":"w1:p7","pid":42})"},
      {R"([null,null,null,null,null,null,null,"/w"])", R"(wrote {"cwd":"/w"})"},
      {R"({"pid":4294967295})", R"(wrote {"pid":4294967295})"},
      {R"({"pid":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {R"({"pid":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {R"({"pid":"42"})", "invalid type: string \"42\", expected u32 at line 1 column 11"},
      {R"({"pid":4.0})", "invalid type: floating point `4.0`, expected u32 at line 1 column 10"},
      {R"({"extra":{"zeta":"1","alpha":"2"}})", R"(wrote {"extra":{"alpha":"2","zeta":"1"}})"},
      {R"({"extra":{"a":"1","a":"2"}})", R"(wrote {"extra":{"a":"2"}})"},
      {R"({"extra":{"a":1}})", "invalid type: integer `1`, expected a string at line 1 column 15"},
      {R"({"extra":null})", "invalid type: null, expected a map at line 1 column 13"},
      {R"({"extra":{}})", "wrote {}"},
      {R"({"Label":"Claude Code"})", "wrote {}"},
      {R"({"label":5})", "invalid type: integer `5`, expected a string at line 1 column 10"},
      {R"({"cwd":3})", "invalid type: integer `3`, expected path string at line 1 column 8"},
      {R"({"label":"a","label":"b"})", "duplicate field `label` at line 1 column 20", R"(wrote {"label":"b"})",
       "duplicate field `label`"},
      {R"("w1:p7")", "invalid type: string \"w1:p7\", expected struct AgentIdentity at line 1 column 7"},
  });
}

TEST(AgentRecords, IdentityWritesOnlyWhatIsKnown) {
  // Absent fields leave no key rather than a null. `extra` comes out sorted by key, whatever order
  // it was filled in.
  test::check_writes<AgentIdentity>({
      {{}, "{}"},
      {{.pane = "w1:p7"}, R"({"pane":"w1:p7"})"},
      {{.pane = "w1:p7", .pid = 42}, R"({"pane":"w1:p7","pid":42})"},
      {{.extra = {{"zeta", "1"}, {"alpha", "2"}}}, R"({"extra":{"alpha":"2","zeta":"1"}})"},
  });
}

TEST(AgentRecords, WritingAPathThatIsNotUtf8Fails) {
  for (auto member : {&AgentIdentity::cwd, &AgentIdentity::terminal_bundle}) {
    AgentIdentity identity{.label = "x"};
    identity.*member = std::filesystem::path("/tmp/\xff");
    // Filled beforehand to show that a failed write leaves the caller's string as it was, with no
    // half-written record in it.
    std::string out = "kept";
    EXPECT_EQ(test::error_of([&] { record::write_pretty(out, identity); }), "path contains invalid UTF-8 characters");
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(test::error_of([&] { record::to_value(identity); }), "path contains invalid UTF-8 characters");
  }
}

TEST(AgentRecords, TerminalKey) {
  struct Case {
    AgentIdentity identity;
    std::optional<std::string> key;
  };
  // The first field that is set wins, in the order pane, session, pid. Being set is what counts,
  // not the content: an empty pane gives an empty key rather than `5f0c`, and pid 0 gives `0`. A
  // label and a folder alone give no key.
  const Case cases[] = {
      {{.pane = "w1:p7", .session = "5f0c", .pid = 42}, "w1:p7"},
      {{.pane = "", .session = "5f0c"}, ""},
      {{.session = "5f0c", .pid = 42}, "5f0c"},
      {{.pid = 42}, "42"},
      {{.pid = 0}, "0"},
      {{.label = "Claude Code", .cwd = "/w"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(agent_terminal_key(c.identity), c.key) << record::to_compact(c.identity);
  // Same pane, other session and process: the same agent.
  EXPECT_EQ(agent_terminal_key({.pane = "w1:p7", .session = "a", .pid = 1}),
            agent_terminal_key({.pane = "w1:p7", .session = "b", .pid = 2}));
}

TEST(AgentRecords, NotifierCases) {
  // Has no braces, so that `with` can add fields after it. The expected columns rest on its 73
  // characters: with the opening brace, a comma and `"briefed":` in front of the value, a null
  // ends at column 89 and a 1 at 86.
  const std::string required = R"("transport":"herdr","target":"w1:p7","attached_at":"2025-01-01T00:00:00Z")";
  const std::string fresh = R"(wrote {"transport":"herdr","target":"w1:p7","kinds":[],"agent":{},)"
                            R"("attached_at":"2025-01-01T00:00:00Z","delivered":0,"failures":0})";
  auto with = [&](const std::string& extra) { return "{" + required + "," + extra + "}"; };
  // Cuts off the closing brace to append one more field, which fits only a field written after
  // `failures`, as `briefed` is.
  auto fresh_with = [&](const std::string& extra) { return fresh.substr(0, fresh.size() - 1) + "," + extra + "}"; };
  // `delivered` and `failures` are written even at zero, `briefed` only when true.
  // `["herdr","w1:p7"]` fails with length 4 because `kinds` and `agent`, at positions 2 and 3, may
  // be missing while `attached_at` at 4 may not.
  test::check_reads<Notifier>({
      {"{" + required + "}", fresh},
      {R"({"target":"w1:p7","attached_at":"2025-01-01T00:00:00Z"})", "missing field `transport` at line 1 column 55"},
      {R"({"transport":"herdr","attached_at":"2025-01-01T00:00:00Z"})", "missing field `target` at line 1 column 58"},
      {R"({"transport":"herdr","target":"w1:p7"})", "missing field `attached_at` at line 1 column 38"},
      {R"({"attached_at":5})", "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 16"},
      {R"({"transport":"tmux"})", "unknown variant `tmux`, expected `herdr` at line 1 column 19"},
      {R"({"transport":"Herdr"})", "unknown variant `Herdr`, expected `herdr` at line 1 column 20"},
      {R"({"transport":{"herdr":null},"target":"w1:p7","attached_at":"2025-01-01T00:00:00Z"})", fresh},
      {with(R"("briefed":false)"), fresh},
      {with(R"("briefed":true)"), fresh_with(R"("briefed":true)")},
      {with(R"("briefed":null)"), "invalid type: null, expected a boolean at line 1 column 89"},
      {with(R"("briefed":1)"), "invalid type: integer `1`, expected a boolean at line 1 column 86"},
      {with(R"("last_error":null,"skill":null,"delivered_at":null,"last_thread":null)"), fresh},
      {with(R"("delivered":-1)"), "invalid value: integer `-1`, expected u64 at line 1 column 89"},
      {with(R"("delivered":1.5)"), "invalid type: floating point `1.5`, expected u64 at line 1 column 90"},
      {with(R"("failures":4294967296)"), "invalid value: integer `4294967296`, expected u32 at line 1 column 96"},
      {with(R"("agent":null)"), "invalid type: null, expected struct AgentIdentity at line 1 column 87"},
      {with(R"("kinds":null)"), "invalid type: null, expected a sequence at line 1 column 87"},
      // In a parsed value the later `target` has replaced the first one in its place.
      {with(R"("target":"w2:p1")"), "duplicate field `target` at line 1 column 83",
       R"(wrote {"transport":"herdr","target":"w2:p1","kinds":[],"agent":{},)"
       R"("attached_at":"2025-01-01T00:00:00Z","delivered":0,"failures":0})",
       "duplicate field `target`"},
      {R"(["herdr","w1:p7"])", "invalid length 4, expected struct Notifier with 12 elements at line 1 column 17"},
      {R"(["herdr"])", "invalid length 1, expected struct Notifier with 12 elements at line 1 column 9"},
      {R"([])", "invalid length 0, expected struct Notifier with 12 elements at line 1 column 2"},
      {R"(["herdr","w1:p7",[],{},"2025-01-01T00:00:00Z"])", fresh},
  });
}

TEST(AgentRecords, TransportForms) {
  // The variant may come as a plain string or as an object with exactly one key whose value is
  // null; both are written back as the string.
  test::check_reads<Transport>({
      {R"("herdr")", R"(wrote "herdr")"},
      {R"({"herdr":null})", R"(wrote "herdr")"},
      {R"("tmux")", "unknown variant `tmux`, expected `herdr` at line 1 column 6"},
      {R"({})", "", "invalid value: map, expected map with a single key"},
      {R"({"herdr":null,"tmux":null})", "", "invalid value: map, expected map with a single key"},
      {R"({"herdr":1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"(5)", "expected value at line 1 column 1", "invalid type: integer `5`, expected string or map"},
  });
}

}  // namespace
}  // namespace zenip::model
