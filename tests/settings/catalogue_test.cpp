/*
 * Pins the table of built-in settings and the list of feature flags: their order, their defaults,
 * lookup by key or name, and how strictly the flag catalogue is read. Each flag also appears as a
 * setting whose key is "flags." and its name, so the two lists share one order. Counts and
 * positions are written out, so adding, removing or moving a row means changing the numbers here
 * too.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/error.hpp"
#include "flags/flags.hpp"
#include "settings/catalogue.hpp"

namespace zenip::settings {
namespace {

TEST(Catalogue, EightyFiveUniqueRowsInOrder) {
  auto rows = builtin_settings();
  ASSERT_EQ(rows.size(), 85u);
  std::set<std::string> keys;
  // insert reports false in second when the key is already there, so a duplicate fails with its
  // key in the message.
  for (const auto& row : rows) EXPECT_TRUE(keys.insert(row.key).second) << row.key;
  // These positions mark places along the table. A row inserted early shifts the later ones, and
  // also the positions 76 and 83 used in the next test.
  EXPECT_EQ(rows[0].key, "url");
  EXPECT_EQ(rows[11].key, "appearance.sections");
  EXPECT_EQ(rows[19].key, "shortcuts.pick");
  EXPECT_EQ(rows[41].key, "shortcuts.focus_code");
  EXPECT_EQ(rows[76].key, "server.port");
  EXPECT_EQ(rows[84].key, "developer.desktop");
}

TEST(Catalogue, RowsCarryTheirFields) {
  const SettingSpec* port = setting_spec("server.port");
  ASSERT_NE(port, nullptr);
  // Compares addresses, not values: the lookup must hand out the row in the table itself, not a
  // copy.
  EXPECT_EQ(port, &builtin_settings()[76]);
  EXPECT_EQ(port->kind, SettingKind::integer);
  // std::get throws when the variant holds another type, so this checks the type of the default as
  // well as its value.
  EXPECT_EQ(std::get<std::uint64_t>(port->default_value), 4488u);
  EXPECT_EQ(port->env, "ZENIP_PORT");

  const SettingSpec* refresh = setting_spec("developer.github_refresh");
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh, &builtin_settings()[83]);
  EXPECT_EQ(std::get<std::uint64_t>(refresh->default_value), 300u);
  EXPECT_EQ(refresh->env, "ZENIP_GITHUB_REFRESH_MS");

  const SettingSpec* opacity = setting_spec("conversations.floating_opacity");
  EXPECT_EQ(opacity->kind, SettingKind::bounded_integer);
  EXPECT_EQ(opacity->lower_bound, 10u);
  // The gate is the flag's bare name, without the "flags." prefix that its settings key has.
  EXPECT_EQ(opacity->gate, "see_through_floating");

  const SettingSpec* sections = setting_spec("appearance.sections");
  EXPECT_EQ(sections->choices.size(), 6u);
  // By default every choice is on, in the order in which the choices are listed.
  EXPECT_EQ(std::get<std::vector<std::string>>(sections->default_value), sections->choices);

  EXPECT_EQ(std::get<std::vector<std::string>>(setting_spec("gitlab.hosts")->default_value),
            std::vector<std::string>{"gitlab.com"});
  EXPECT_EQ(setting_spec("jev.enabled")->sends, std::string(jev_web_domain));
  EXPECT_EQ(setting_spec("dictation.learn")->sends, "the agent for clean up and " + std::string(jev_web_domain));
  // monostate marks a setting that has no default, as distinct from one whose default is an empty
  // text.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(setting_spec("url")->default_value));
  EXPECT_EQ(setting_spec("dictation.cleanup_agent")->kind, SettingKind::agent);
}

TEST(Catalogue, LookupIsExact) {
  // Covers wrong case, a bare group, a key with something added, an unknown flag and the empty
  // key. Each answers a null pointer, so callers must check before they use the row.
  for (const char* key : {"Server.port", "server", "server.port.x", "agents.claude.command", "flags.nope", ""}) {
    EXPECT_EQ(setting_spec(key), nullptr) << key;
  }
}

TEST(Catalogue, FlagRowsFollowBuiltInRows) {
  // Flag rows are not among the 85 built-in rows; flag_settings() lists them, yet setting_spec
  // finds both kinds.
  const SettingSpec* wait = setting_spec("flags.wait_conditions");
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->kind, SettingKind::boolean);
  EXPECT_TRUE(std::get<bool>(wait->default_value));
  // A flag's row leaves all three of these optional fields unset.
  EXPECT_FALSE(wait->env || wait->gate || wait->sends);
  EXPECT_FALSE(std::get<bool>(setting_spec("flags.focus_views")->default_value));
  auto rows = settings::flag_settings();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].key, "flags.see_through_floating");
  EXPECT_EQ(rows[5].key, "flags.resource_edit");
}

}  // namespace
}  // namespace zenip::settings

namespace zenip::flags {
namespace {

TEST(Flags, SixInOrderWithDefaults) {
  auto all = flags();
  // ASSERT stops the test on a wrong count, which keeps the loop below from indexing past the end.
  ASSERT_EQ(all.size(), 6u);
  const std::pair<const char*, bool> expected[] = {
      {"see_through_floating", false}, {"focus_views", false}, {"github_extension", false},
      {"wait_conditions", true},       {"ligatures", true},    {"resource_edit", false},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(all[i].name, expected[i].first);
    EXPECT_EQ(all[i].default_value, expected[i].second) << all[i].name;
  }
  EXPECT_EQ(all[0].title, "See-through floating conversation");
  // The literals are split before the digits because a hex escape takes in every hex digit that
  // follows: \x98 directly followed by 1 would be read as \x981.
  EXPECT_TRUE(all[1].description.ends_with("\xE2\x8C\x83\xE2\x8C\x98" "1 to \xE2\x8C\x83\xE2\x8C\x98" "3 switch."));
}

TEST(Flags, FindFlagIsExact) {
  ASSERT_NE(find_flag("wait_conditions"), nullptr);
  EXPECT_EQ(find_flag("wait_conditions")->title, "Wait conditions");
  // The title is no key, and neither is the beginning of a name; both give null.
  EXPECT_EQ(find_flag("Wait conditions"), nullptr);
  EXPECT_EQ(find_flag("wait"), nullptr);
  EXPECT_EQ(find_flag(""), nullptr);
}

TEST(Flags, CatalogueReaderIsStrict) {
  const std::string good = R"([{"name": "a", "title": "A", "description": "d", "default": true}])";
  auto read = read_flag_catalogue(good);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0].default_value);
  // A flag may also be a plain list of its values in the order name, title, description, default.
  // Spaces after the closing bracket are accepted, while an x there is refused below.
  auto as_array = read_flag_catalogue(R"([["a", "A", "d", false]]   )");
  ASSERT_EQ(as_array.size(), 1u);
  EXPECT_EQ(as_array[0].title, "A");

  // Each entry pairs a text with the start of its message; whatever the reader adds after that is
  // not compared. A repeated field is refused rather than the last one winning, and the list form
  // must have all four values.
  const std::pair<const char*, const char*> bad[] = {
      {R"([{"name": "a", "title": "A", "description": "d", "default": true, "extra": 1}])", "unknown field `extra`"},
      {R"([{"name": "a", "title": "A", "description": "d"}])", "missing field `default`"},
      {R"([{"name": "a", "name": "b", "title": "A", "description": "d", "default": true}])",
       "duplicate field `name`"},
      {R"([{"name": "a", "title": "A", "description": "d", "default": true}] x)", "trailing characters"},
      {R"([{"name": "a", "title": "A", "description": "d", "default": "yes"}])", "invalid type: string \"yes\""},
      {R"([["a", "A", "d"]])", "invalid length 3, expected struct Flag with 4 elements"},
      {R"({"name": "a"})", "invalid type: map, expected a sequence"},
  };
  for (const auto& [text, message] : bad) {
    try {
      read_flag_catalogue(text);
      // Reached only when the reader accepted a bad text. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_TRUE(error.message().starts_with(message)) << error.message();
    }
  }
}

}  // namespace
}  // namespace zenip::flags
