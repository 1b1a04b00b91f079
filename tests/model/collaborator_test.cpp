/*
 * Checks the records that describe a collaborator and its control settings, and the helpers that
 * pick a colour, pick a name and find a collaborator. A minimal lead and a fully set collaborator
 * feed the generic and golden tests, and the lead is also the template for the lists given to the
 * helpers. The case tables compare what is written after a read, or the error. In the helper tests
 * a set `left_at` is what marks somebody as gone.
 */
#include <gtest/gtest.h>

#include "model/agents/collaborator.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Gives every member a value, so that each key of Control and Pending appears in the written form.
// The pending settings name just a model, which keeps a partly filled Settings in the sample.
Control full_control() {
  return {.settings = {.model = "opus", .effort = "high", .permission = "edits"},
          .pending = Pending{.settings = {.model = "sonnet"}, .by = "lead", .thread = "c12"},
          .stopped = at("2025-03-01T09:45:00Z"),
          .restarting = at("2025-03-01T09:46:00Z"),
          .switched_at = at("2025-03-01T09:44:00Z")};
}

// Sets the four required members and nothing else, which is what the smallest golden file must
// read back to.
Collaborator new_lead() {
  Collaborator lead;
  lead.name = "lead";
  lead.role = Role::lead;
  lead.color = "#DC2626";
  lead.joined_at = at("2025-03-01T09:30:00Z");
  return lead;
}

// Fills the optional members with values that differ from their defaults, because a member left at
// its default could be lost in a round trip unnoticed. The combination is a sample, not a real
// situation: this collaborator has left and still has an open request.
Collaborator full_collaborator() {
  Collaborator c;
  c.name = "tester";
  c.role = Role::delegate;
  c.parent = "lead";
  c.agent = {.label = "Claude Code", .status = "blocked", .pane = "w1:p7"};
  c.channel = Notifier{.target = "w1:p7", .attached_at = at("2025-03-01T09:30:00Z")};
  c.task = "Write the e2e tests";
  c.thread = "c12";
  c.worktree = "/home/ana/zenip-tests";
  c.subagent_id = "agent-7f";
  c.state = AgentState::asking;
  c.state_since = at("2025-03-01T09:40:00Z");
  c.starting = at("2025-03-01T09:31:00Z");
  c.woke_at = at("2025-03-01T09:35:00Z");
  c.active_at = at("2025-03-01T09:40:00Z");
  c.active_by = "herdr: blocked";
  c.context_left = 37;
  c.color = "#059669";
  c.ephemeral = true;
  c.wrote = true;
  c.joined_at = at("2025-03-01T09:30:00Z");
  c.left_at = at("2025-03-01T10:00:00Z");
  c.request = PermissionRequest{.id = "p1",
                                .collaborator = "tester",
                                .tool = "Bash",
                                .asked_at = at("2025-03-01T09:39:00Z"),
                                .expires_at = at("2025-03-02T09:39:00Z")};
  c.asking_in = "c12";
  c.done_here = at("2025-03-01T09:50:00Z");
  // Half a second after `done_here`, so the fixture also carries a time with a fraction.
  c.done_here_told = at("2025-03-01T09:50:00.500Z");
  c.control = full_control();
  return c;
}

// The order is the writer's order and also fixes the array positions, counted from 0: `color` is
// 16, `joined_at` is 19 and `control` is 25. Inserting a key in the middle shifts these positions
// and the array cases with them.
const std::vector<std::string> collaborator_keys = {
    "name",      "role",     "parent",      "agent",     "channel",   "task",           "thread",
    "worktree",  "subagent_id", "state",    "state_since", "starting", "woke_at",       "active_at",
    "active_by", "context_left", "color",   "ephemeral", "wrote",     "joined_at",      "left_at",
    "request",   "asking_in", "done_here",  "done_here_told", "control"};

TEST(CollaboratorRecords, GenericRules) {
  const std::vector<std::string> required = {"name", "role", "color", "joined_at"};
  // `nullable` lists the keys where null reads as absent. `agent`, `control`, `ephemeral` and
  // `wrote` are optional but left out of it, since for them null is an error.
  test::check_record<Collaborator>(
      {.name = "Collaborator",
       .keys = collaborator_keys,
       .required = required,
       .array_required = required,
       .nullable = {"parent", "channel", "task", "thread", "worktree", "subagent_id", "state", "state_since",
                    "starting", "woke_at", "active_at", "active_by", "context_left", "left_at", "request",
                    "asking_in", "done_here", "done_here_told"},
       .enums = {"role"}},
      full_collaborator());
  // Control has no required key, so both `{}` and `[]` are valid input for it.
  test::check_record<Control>({.name = "Control",
                               .keys = {"settings", "pending", "stopped", "restarting", "switched_at"},
                               .nullable = {"pending", "stopped", "restarting", "switched_at"}},
                              full_control());
  test::check_record<Settings>({.name = "Settings", .keys = {"model", "effort", "permission"},
                                .nullable = {"model", "effort", "permission"}},
                               full_control().settings);
  // `settings` must be present in a Pending, although it may itself be empty.
  test::check_record<Pending>({.name = "Pending", .keys = {"settings", "by", "thread"}, .required = {"settings"},
                               .array_required = {"settings"}, .nullable = {"by", "thread"}},
                              *full_control().pending);
}

TEST(CollaboratorRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Collaborator>(test::fixture("collaborator.min.json")), new_lead());
  EXPECT_EQ(test::expect_golden<Collaborator>(test::fixture("collaborator.max.json")), full_collaborator());
  EXPECT_EQ(test::expect_golden<Control>(test::fixture("control.min.json")), Control{});
  EXPECT_EQ(test::expect_golden<Control>(test::fixture("control.max.json")), full_control());
}

TEST(CollaboratorRecords, Cases) {
  // The input members without braces, so that a case can append its own keys to them.
  const std::string required =
      R"("name":"lead","role":"lead","color":"#DC2626","joined_at":"2025-03-01T09:30:00Z")";
  // What the required members alone are written as. An empty `agent` still appears as `{}`, unlike
  // an empty `control`, which is left out.
  const std::string fresh =
      R"({"name":"lead","role":"lead","agent":{},"color":"#DC2626","joined_at":"2025-03-01T09:30:00Z"})";
  // Appends the extra keys after the required ones, so the input is not in writer order and the
  // expected text also proves that the writer sorts them into place.
  auto with = [&](const std::string& extra) { return "{" + required + "," + extra + "}"; };
  // `fresh` with keys put in at their place in writer order: before `color`, between
  // `color` and `joined_at`, after `joined_at`.
  auto fresh_with = [&](const std::string& before_color, const std::string& after_joined,
                        const std::string& before_joined = "") {
    // The arguments do not follow the order of the text: the second goes at the end and the third,
    // which may be omitted, goes between `color` and `joined_at`. Empty arguments add nothing, not
    // even a comma.
    std::string out = R"({"name":"lead","role":"lead","agent":{},)";
    if (!before_color.empty()) out += before_color + ",";
    out += R"("color":"#DC2626",)";
    if (!before_joined.empty()) out += before_joined + ",";
    out += R"("joined_at":"2025-03-01T09:30:00Z")";
    if (!after_joined.empty()) out += "," + after_joined;
    return out + "}";
  };
  // Twelve nulls for array positions 4 to 15, `channel` to `context_left`. Together with the four
  // elements before them they put `color` at position 16.
  const std::string null_tail = "null,null,null,null,null,null,null,null,null,null,null,null";
  // The length in an array error is the position of the first required element that is missing,
  // not the number given. `["lead","lead"]` has two elements, but positions 2 to 15 are optional,
  // so it fails at 16. With `color` as the last element, 17 are given and the error says 19, the
  // place of `joined_at`. For `context_left` the limit is 255, and 42.0 is refused although it is
  // a whole number.
  cases::check<Collaborator>({
      {"{" + required + "}", wrote(fresh)},
      {R"({"name":"lead","role":"lead","joined_at":"2025-03-01T09:30:00Z"})", "missing field `color`"},
      {R"({"name":"lead","joined_at":"2025-03-01T09:30:00Z"})", "missing field `role`"},
      {with(R"("colour":"red","Name":"x")"), wrote(fresh)},
      {with(R"("agent":null)"), "invalid type: null, expected struct AgentIdentity"},
      {with(R"("state":"asking")"), wrote(fresh_with(R"("state":"asking")", ""))},
      {with(R"("state":"Asking")"), "unknown variant `Asking`, expected one of `working`, `asking`, `done`, `idle`"},
      {with(R"("state":null,"parent":null,"channel":null,"request":null)"), wrote(fresh)},
      {R"({"name":"lead","role":"owner","color":"#DC2626","joined_at":"2025-03-01T09:30:00Z"})",
       "unknown variant `owner`, expected one of `lead`, `delegate`, `subagent`"},
      {R"({"name":"lead","role":{"subagent":null},"color":"#DC2626","joined_at":"2025-03-01T09:30:00Z"})",
       wrote(R"({"name":"lead","role":"subagent","agent":{},"color":"#DC2626","joined_at":"2025-03-01T09:30:00Z"})")},
      {with(R"("context_left":0)"), wrote(fresh_with(R"("context_left":0)", ""))},
      {with(R"("context_left":255)"), wrote(fresh_with(R"("context_left":255)", ""))},
      {with(R"("context_left":256)"), "invalid value: integer `256`, expected u8"},
      {with(R"("context_left":300)"), "invalid value: integer `300`, expected u8"},
      {with(R"("context_left":42.0)"), "invalid type: floating point `42.0`, expected u8"},
      {with(R"("ephemeral":false,"wrote":false)"), wrote(fresh)},
      {with(R"("wrote":true,"ephemeral":true)"), wrote(fresh_with("", "", R"("ephemeral":true,"wrote":true)"))},
      {with(R"("ephemeral":null)"), "invalid type: null, expected a boolean"},
      {with(R"("thread":"c1","thread":"c1")"), "duplicate field `thread`",
       wrote(fresh_with(R"("thread":"c1")", "")), "duplicate field `thread`"},
      {with(R"("control":{})"), wrote(fresh)},
      {with(R"("control":{"settings":{}})"), wrote(fresh)},
      {with(R"("control":{"stopped":"2025-03-01T10:00:00Z"})"),
       wrote(fresh_with("", R"("control":{"stopped":"2025-03-01T10:00:00Z"})"))},
      {with(R"("control":null)"), "invalid type: null, expected struct Control"},
      {with(R"("left_at":"2025-03-01T10:00:00Z")"), wrote(fresh_with("", R"("left_at":"2025-03-01T10:00:00Z")"))},
      // the array form: required positions 0, 1, 16 and 19
      {R"(["lead","lead"])", "invalid length 16, expected struct Collaborator with 26 elements"},
      {R"(["lead"])", "invalid length 1, expected struct Collaborator with 26 elements"},
      {R"(["lead","lead",null,{},)" + null_tail + R"(,"#DC2626",false,false,"2025-03-01T09:30:00Z"])", wrote(fresh)},
      {R"(["lead","lead",null,{},)" + null_tail + R"(,"#DC2626",false,false])",
       "invalid length 19, expected struct Collaborator with 26 elements"},
      {R"(["lead","lead",null,{},)" + null_tail + R"(,"#DC2626"])",
       "invalid length 19, expected struct Collaborator with 26 elements"},
  });
}

TEST(CollaboratorRecords, ControlCases) {
  // Empty settings vanish at the top level but are kept inside `pending`, where the key is
  // required for reading the text back. The time given as 10:00 with offset +01:00 is written as
  // 09:00 in UTC.
  cases::check<Control>({
      {"{}", wrote("{}")},
      {"[]", wrote("{}")},
      {R"({"settings":{}})", wrote("{}")},
      {R"({"settings":null})", "invalid type: null, expected struct Settings"},
      {R"({"pending":null})", wrote("{}")},
      {R"({"pending":{}})", "missing field `settings`"},
      {R"({"pending":{"settings":{}}})", wrote(R"({"pending":{"settings":{}}})")},
      {R"({"pending":[]})", "invalid length 0, expected struct Pending with 3 elements"},
      {R"({"pending":[{"effort":"xhigh"}]})", wrote(R"({"pending":{"settings":{"effort":"xhigh"}}})")},
      {R"({"settings":{"model":"any text at all","effort":"xhigh"}})",
       wrote(R"({"settings":{"model":"any text at all","effort":"xhigh"}})")},
      {R"([{"model":"opus"},null,"2025-03-01T10:00:00+01:00"])",
       wrote(R"({"settings":{"model":"opus"},"stopped":"2025-03-01T09:00:00Z"})")},
      {R"([{},null,null,null,null,null])", "trailing characters", "invalid length 6, expected fewer elements in array",
       "invalid length 6, expected 5 elements in sequence"},
      {R"(5)", "invalid type: integer `5`, expected struct Control"},
  });
  // A switch that waits for the end of the turn: settings, pending, then the time.
  Control waiting{.settings = {.model = "opus", .permission = "edits"},
                  .pending = Pending{.settings = {.model = "sonnet"}, .thread = "c42"},
                  .switched_at = at("2025-03-01T09:44:00Z")};
  EXPECT_EQ(record::to_compact(waiting),
            R"({"settings":{"model":"opus","permission":"edits"},"pending":{"settings":{"model":"sonnet"},)"
            R"("thread":"c42"},"switched_at":"2025-03-01T09:44:00Z"})");
  EXPECT_TRUE(is_empty(Control{}));
  // A pending change counts even when its own settings are empty, since its presence is already
  // information that would be lost.
  EXPECT_FALSE(is_empty(Control{.pending = Pending{}}));
}

TEST(CollaboratorRecords, ColourPicker) {
  // "a" hashes to palette position 0, "lead" to 7, the empty name to 1.
  auto with_colors = [](std::initializer_list<std::string_view> colors, bool left = false) {
    // Each holder gets the same name and differs in colour alone; `left` applies to the whole
    // list, so one call gives either present or departed holders.
    std::vector<Collaborator> list;
    for (std::string_view color : colors) {
      Collaborator c = new_lead();
      c.name = "holder";  // a collaborator's own name never holds a colour against it
      c.color = std::string(color);
      if (left) c.left_at = at("2025-03-01T10:00:00Z");
      list.push_back(c);
    }
    return list;
  };
  // With nobody in the list the colour depends on the name alone, so these three lines pin the
  // hash and the palette order. A change to either moves colours that users already see.
  EXPECT_EQ(pick_collaborator_color("a", {}), "#DC2626");
  EXPECT_EQ(pick_collaborator_color("lead", {}), "#4F46E5");
  EXPECT_EQ(pick_collaborator_color("", {}), "#EA580C");
  // Position 0 is taken, so the walk moves on to position 1. In the next line the holder has left,
  // and its colour is free again.
  EXPECT_EQ(pick_collaborator_color("a", with_colors({"#DC2626"})), "#EA580C");
  EXPECT_EQ(pick_collaborator_color("a", with_colors({"#DC2626"}, true)), "#DC2626");
  // walking forward wraps from the last colour to the first
  EXPECT_EQ(pick_collaborator_color("lead", with_colors({"#4F46E5", "#9333EA", "#DB2777"})), "#DC2626");
  std::vector<Collaborator> all = with_colors({});
  // With the whole palette in use the walk finds nothing free and falls back to the colour it
  // started from, so two collaborators can share one. The result must still be a palette colour,
  // and the search must end.
  for (std::string_view color : collaborator_palette) all.push_back(with_colors({color})[0]);
  EXPECT_EQ(pick_collaborator_color("a", all), "#DC2626");
  EXPECT_EQ(pick_collaborator_color("lead", all), "#4F46E5");
  // Only another name's colour counts: an agent coming back keeps its colour.
  EXPECT_EQ(pick_collaborator_color("holder", with_colors({"#DC2626"})), pick_collaborator_color("holder", {}));
}

TEST(CollaboratorRecords, NamePicker) {
  // Builds a collaborator of the given name, departed if asked, since present and departed names
  // are treated differently below.
  auto named = [](std::string name, bool left = false) {
    Collaborator c = new_lead();
    c.name = std::move(name);
    if (left) c.left_at = at("2025-03-01T10:00:00Z");
    return c;
  };
  // A free name is returned unchanged. Otherwise numbering starts at 2 and takes the first suffix
  // that no present collaborator uses: with `tester` and `tester-2` here, the answer is
  // `tester-3`.
  EXPECT_EQ(unique_collaborator_name("tester", {}), "tester");
  EXPECT_EQ(unique_collaborator_name("tester", {named("lead")}), "tester");
  EXPECT_EQ(unique_collaborator_name("tester", {named("tester")}), "tester-2");
  EXPECT_EQ(unique_collaborator_name("tester", {named("tester"), named("tester-2")}), "tester-3");
  EXPECT_EQ(unique_collaborator_name("tester", {named("tester", true)}), "tester");
  // `tester-2` has left, so its name is given out again and the count does not go on to 3.
  EXPECT_EQ(unique_collaborator_name("tester", {named("tester"), named("tester-2", true)}), "tester-2");
}

// The one lookup by name every part of the server shares: who has not left comes first,
// else the last of that name (an agent that left twice is its latest stay).
TEST(CollaboratorRecords, FoundByName) {
  // The colour serves as a label here: it tells which of several records with the same name was
  // found.
  auto named = [](std::string name, std::string color, bool left) {
    Collaborator c = new_lead();
    c.name = std::move(name);
    c.color = std::move(color);
    if (left) c.left_at = at("2025-03-01T10:00:00Z");
    return c;
  };
  // The order in the list matters. Among those who left, the last wins, as for `a`, but among
  // those present the first wins, as for `c`, where `again` must not be returned. For `b` the
  // present one is chosen over the departed one.
  const std::vector<Collaborator> all = {named("a", "first gone", true), named("a", "second gone", true),
                                         named("b", "gone", true), named("b", "here", false),
                                         named("c", "here", false), named("c", "again", false)};
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"a", "second gone"}, {"b", "here"}, {"c", "here"}, {"d", std::nullopt}};
  for (const auto& [name, color] : cases) {
    const Collaborator* found = collaborator_named(all, name);
    // A name that nobody has, such as `d`, gives a null pointer, which is turned into an empty
    // optional here so that it can be compared without being dereferenced.
    EXPECT_EQ(found ? std::optional(found->color) : std::nullopt, color) << name;
  }
}

}  // namespace
}  // namespace zenip::model
