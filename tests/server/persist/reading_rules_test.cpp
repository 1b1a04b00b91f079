// The rules every stored record is read by, shown on the store's own small records and
// a few of the records inside it: forms, defaults, numbers, enumerations and times.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/agents/control.hpp"
#include "model/shared/permission.hpp"
#include "model/shared/reference.hpp"
#include "model/sessions/session.hpp"
#include "server/state/store.hpp"
#include "server/persist/layout.hpp"

namespace zenip::server::persist {
namespace {

// "ok" or the failure's message.
template <class T>
std::string outcome(const std::string& text) {
  // Only `Error` is turned into text. Another exception would leave the helper and fail the test,
  // so it cannot pass for an expected message.
  try {
    (void)record::from_value<T>(json::parse(text));
    return "ok";
  } catch (const Error& error) {
    return error.message();
  }
}

// One row of the table. `read` is a `std::function` over text, so rows for different record types
// fit in one array, and `what` names the row when it fails.
struct RuleCase {
  const char* what;
  std::function<std::string(const std::string&)> read;
  std::string input;
  std::string expected;
};

// Counters can be left out, so `{}` and a short array both read. The old links and the neighbour
// have two required members, so an array of one is refused. An array that is too long is refused
// for either sort.
TEST(StoredReadingRules, FormsDefaultsAndMessages) {
  auto counters = outcome<Counters>;
  auto old_links = outcome<OldLinks>;
  auto neighbour = outcome<model::Neighbour>;
  auto control = outcome<model::Control>;
  auto option = outcome<model::PermissionOption>;
  // Numbers are not converted: `1.0` is refused for a whole number even though it has no fraction.
  // A null is not the same as an absent key either, since a null counter fails where `{}` is
  // accepted.
  const RuleCase cases[] = {
      {"an empty counters object", counters, "{}", "ok"},
      {"a negative counter", counters, R"({"session": -1})", "invalid value: integer `-1`, expected u64"},
      {"a counter written as a float", counters, R"({"session": 1.0})",
       "invalid type: floating point `1.0`, expected u64"},
      {"a null counter", counters, R"({"session": null})", "invalid type: null, expected u64"},
      {"counters by position", counters, "[1, 2]", "ok"},
      {"too many counters", counters, "[1, 2, 3, 4, 5, 6, 7, 8]", "invalid length 8, expected fewer elements in array"},
      {"counters as null", counters, "null", "invalid type: null, expected struct Counters"},
      {"old links without comment", old_links, R"({"reply": 1})", "missing field `comment`"},
      {"old links with another key", old_links, R"({"comment": 1, "reply": 2, "other": []})", "ok"},
      {"old links too short", old_links, "[1]", "invalid length 1, expected struct OldLinks with 2 elements"},
      {"a neighbour by position", neighbour, R"(["k", "t"])", "ok"},
      {"a neighbour missing its text", neighbour, R"(["k"])",
       "invalid length 1, expected struct Neighbour with 2 elements"},
      {"a neighbour with one too many", neighbour, R"(["k", "t", "x"])",
       "invalid length 3, expected fewer elements in array"},
      {"a repeated key keeps the last", neighbour, R"({"key": "k", "text": 1, "text": "t"})", "ok"},
      {"an empty control object", control, "{}", "ok"},
      {"an empty control array", control, "[]", "ok"},
      {"a behavior as a one-key object", option, R"({"id": "a", "label": "A", "behavior": {"allow": null}})", "ok"},
      {"a behavior object with a value", option, R"({"id": "a", "label": "A", "behavior": {"allow": 1}})",
       "invalid type: integer `1`, expected unit"},
      {"a behavior object with two keys", option,
       R"({"id": "a", "label": "A", "behavior": {"allow": null, "deny": null}})",
       "invalid value: map, expected map with a single key"},
      {"a behavior given as true", option, R"({"id": "a", "label": "A", "behavior": true})",
       "invalid type: boolean `true`, expected string or map"},
      {"a behavior of another spelling", option, R"({"id": "a", "label": "A", "behavior": "Allow"})",
       "unknown variant `Allow`, expected `allow` or `deny`"},
  };
  // The expectation does not stop the loop, so one wrong row does not hide the rows after it.
  for (const RuleCase& c : cases) EXPECT_EQ(c.read(c.input), c.expected) << c.what;
}

TEST(StoredReadingRules, KeysMatchExactlyAndRepeatedKeysKeepTheLast) {
  // `Session` with a capital is an unknown key: it is skipped without an error, and the counter
  // keeps its default of 0.
  EXPECT_EQ(record::from_value<Counters>(json::parse(R"({"Session": 3})")).session, 0u);
  EXPECT_EQ(record::from_value<Counters>(json::parse(R"({"session": 1, "session": 2})")).session, 2u);
  // The first `text` is a number and would be refused if it were read. Parsing into a tree keeps
  // just the last of the repeated keys, so the reader never meets it. Reading straight from text
  // differs: there a repeated key is an error.
  model::Neighbour n = record::from_value<model::Neighbour>(json::parse(R"({"key": "k", "text": 1, "text": "t"})"));
  EXPECT_EQ(n.text, "t");
}

TEST(StoredReadingRules, TimesAndStates) {
  // `extra` is put after a trailing comma, so it must hold at least one member and must not end
  // with a comma itself.
  auto collaborator = [](const std::string& extra) {
    return outcome<model::Collaborator>(R"({"name": "a", "role": "lead", "color": "#DC2626", )" + extra + "}");
  };
  EXPECT_EQ(collaborator(R"("joined_at": "2024-05-01 10:00:00+02:00")"), "ok");
  // A space may stand in place of the `T`, and the offset is applied: 10:00 at +02:00 is the same
  // instant as 08:00 UTC. An empty color is accepted as well.
  EXPECT_EQ(record::from_value<model::Collaborator>(
                json::parse(R"({"name": "a", "role": "lead", "color": "", "joined_at": "2024-05-01 10:00:00+02:00"})"))
                .joined_at,
            *time::parse_rfc3339("2024-05-01T08:00:00Z"));
  // A date alone ends before the time of day, so the message speaks of the end of the input and
  // not of a wrong character.
  EXPECT_EQ(collaborator(R"("joined_at": "2024-05-01")"), "premature end of input");
  // For `state` a null is accepted, unlike the null counter above, so whether null may stand for a
  // value depends on the member.
  EXPECT_EQ(collaborator(R"("joined_at": "2024-05-01T10:00:00Z", "state": null)"), "ok");
  EXPECT_EQ(collaborator(R"("joined_at": "2024-05-01T10:00:00Z", "state": "sleeping")"),
            "unknown variant `sleeping`, expected one of `working`, `asking`, `done`, `idle`");
}

TEST(StoredReadingRules, ReadingTwiceFromOneTreeGivesTheSameStore) {
  json::value root = json::parse(R"({"cursor": 4, "counters": [1, 2], "conversations": true})");
  // The copy is taken before the first reading. Comparing with it at the end shows that reading
  // leaves the tree unchanged, which two equal stores alone would not prove.
  json::value before = root;
  EXPECT_EQ(read_store(root), read_store(root));
  EXPECT_EQ(root, before);
}

}  // namespace
}  // namespace zenip::server::persist
