/*
 * Checks how a setting gets its value: from an environment variable, else config.toml, else a
 * default. Two ways of reading the file are set against each other: load_config builds a strict
 * record and throws on an unknown key, while read_config_table accepts any valid TOML and feeds
 * the lookups, the listing and the switches. The tests also fix which callers throw on a bad file
 * and which fall back quietly, and the JSON and error texts a user sees. Each test changes its own
 * home folder and environment and then reads the settings afresh.
 */
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "settings/home.hpp"
#include "settings/settings.hpp"
#include "support/home_fixture.hpp"
#include "support/call_texts.hpp"

namespace zenip::settings {
namespace {

using Settings = testing::HomeTest;

using zenip::testing::compact;

// Reads the file anew on each call, so a test may change the file or the environment between two
// calls. The key must be a known one, because the result of setting_spec is dereferenced
// unchecked.
ResolvedSetting resolve(std::string_view key) { return resolve_setting(*setting_spec(key), read_config_table()); }

// Returns a pointer into the given list, or null when the key is not listed. The pointer is valid
// only as long as that list lives.
const ResolvedSetting* find(const std::vector<ResolvedSetting>& list, std::string_view key) {
  for (const auto& setting : list) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

TEST_F(Settings, HomeFolder) {
  EXPECT_EQ(home_folder(), home_);
  env_.unset("ZENIP_HOME");
  EXPECT_EQ(home_folder(), root_ / "user" / ".config" / "zenip");
  env_.unset("HOME");
  try {
    home_folder();
    // FAIL returns from the test, so it is reached only if home_folder did not throw.
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "HOME is not set");
  }
  EXPECT_THROW(load_config(), Error);
  // Without a home folder load_config throws, but a single lookup just finds nothing.
  EXPECT_FALSE(setting_value("server.port"));
}

// The one rule every program finds its home by: ZENIP_HOME, else the default under HOME
// (an empty variable counting as none), else none.
TEST_F(Settings, KnownAndDefaultHomeFolder) {
  EXPECT_EQ(known_home_folder(), home_);
  EXPECT_EQ(default_home_folder(), root_ / "user" / ".config" / "zenip");
  env_.set("ZENIP_HOME", "");
  EXPECT_EQ(known_home_folder(), root_ / "user" / ".config" / "zenip");
  env_.set("HOME", "");
  EXPECT_EQ(default_home_folder(), std::nullopt);
  EXPECT_EQ(known_home_folder(), std::nullopt);
  // HOME is still empty here, so ZENIP_HOME alone is enough.
  env_.set("ZENIP_HOME", home_.string());
  EXPECT_EQ(known_home_folder(), home_);
}

TEST_F(Settings, NoFileGivesDefaults) {
  EXPECT_EQ(load_config(), config::Config{});
  auto list = list_settings();
  for (const auto& setting : list) EXPECT_EQ(setting.source, "default") << setting.key;
  EXPECT_EQ(find(list, "conversations.floating_opacity"), nullptr);  // its flag is off
  EXPECT_NE(find(list, "conversations.check_ins"), nullptr);         // wait_conditions is on
  EXPECT_EQ(find(list, "shortcuts.focus_all"), nullptr);
  // Comes to 87 rows. Settings that belong to a switched-off flag are left out, so adding a
  // setting or flag, or changing a flag's default, changes this sum.
  EXPECT_EQ(list.size(), 85u - 1 - 3 + 6);
  // Flags close the list as long as the file names no agents; agents are listed after them.
  EXPECT_EQ(list.back().key, "flags.resource_edit");

  env_.set("ZENIP_PORT", "7000");
  // The temporary list lives until the end of this statement, so the pointer from find may be used
  // here but not kept.
  EXPECT_EQ(find(list_settings(), "server.port")->source, "env");
}

TEST_F(Settings, EnvironmentBeforeFileBeforeDefault) {
  write_config("[server]\nport = 5000\n");
  auto port = resolve("server.port");
  EXPECT_EQ(compact(port.value), "5000");
  EXPECT_EQ(port.source, "file");
  // The variable is named even when the value came from the file.
  EXPECT_EQ(port.env, "ZENIP_PORT");

  env_.set("ZENIP_PORT", "6000");
  port = resolve("server.port");
  EXPECT_EQ(compact(port.value), "6000");
  EXPECT_EQ(port.source, "env");
  EXPECT_EQ(compact(record::to_value(port)), R"({"key":"server.port","value":6000,"source":"env","env":"ZENIP_PORT"})");

  // A variable that is not a whole number in range counts as not set, so the file's 5000 stays.
  // The last one, about 10 to the 20th, is too large for 64 bits.
  for (const char* unusable : {"letters", " ", "", "-5", "+", "99999999999999999999"}) {
    env_.set("ZENIP_PORT", unusable);
    port = resolve("server.port");
    EXPECT_EQ(compact(port.value), "5000") << unusable;
    EXPECT_EQ(port.source, "file") << unusable;
  }
  // A leading plus sign is accepted, though "+" alone is not.
  env_.set("ZENIP_PORT", "+6001");
  EXPECT_EQ(compact(resolve("server.port").value), "6001");

  auto theme = resolve("appearance.theme");
  EXPECT_EQ(compact(record::to_value(theme)), R"({"key":"appearance.theme","value":"system","source":"default"})");
  EXPECT_EQ(compact(record::to_value(resolve("github.enabled"))),
            R"({"key":"github.enabled","value":false,"source":"default","sends":"GitHub"})");
}

TEST_F(Settings, EnvironmentConversions) {
  struct Case {
    const char* variable;
    const char* value;
    const char* key;
    const char* expected;
  };
  // Milliseconds become whole seconds, rounded down: 1999 gives 1. The unusable -1 leaves the
  // default of 300. The ZENIP_NO_ variables are inverted, so "1" gives false, and only exactly "0"
  // gives true; " 0" with its blank still turns the feature off. ZENIP_INDEX_DICTIONARY is not
  // inverted: "0" gives false and "no" gives true. Texts keep their blanks.
  const Case cases[] = {
      {"ZENIP_GITHUB_REFRESH_MS", "1999", "developer.github_refresh", "1"},
      {"ZENIP_GITHUB_REFRESH_MS", "+60000", "developer.github_refresh", "60"},
      {"ZENIP_GITHUB_REFRESH_MS", "-1", "developer.github_refresh", "300"},
      {"ZENIP_NO_BROWSER", "1", "server.open_browser", "false"},
      {"ZENIP_NO_BROWSER", "0", "server.open_browser", "true"},
      {"ZENIP_NO_BROWSER", "yes", "server.open_browser", "false"},
      {"ZENIP_NO_BROWSER", " ", "server.open_browser", "false"},
      {"ZENIP_NO_BROWSER", " 0", "server.open_browser", "false"},
      {"ZENIP_NO_DESKTOP", "1", "developer.desktop", "false"},
      {"ZENIP_NO_DESKTOP", "0", "developer.desktop", "true"},
      {"ZENIP_INDEX_DICTIONARY", "0", "dictation.index", "false"},
      {"ZENIP_INDEX_DICTIONARY", "no", "dictation.index", "true"},
      {"ZENIP_URL", " http://x ", "url", "\" http://x \""},
      {"ZENIP_LOG", "debug", "developer.log", "\"debug\""},
  };
  for (const auto& c : cases) {
    env_.set(c.variable, c.value);
    EXPECT_EQ(compact(resolve(c.key).value), c.expected) << c.variable << "=" << c.value;
    // Several rows share a key or a variable, so nothing may carry over to the next row.
    env_.unset(c.variable);
  }
}

TEST_F(Settings, SwitchesAgreeWithConfigGet) {
  // One rule for ZENIP_NO_BROWSER and ZENIP_NO_DESKTOP: unset or empty says
  // nothing, exactly "0" leaves the feature on, anything else turns it off.
  struct Case {
    std::optional<std::string> value;
    std::string file;
    bool on;
  };
  // The variable beats the file in both directions: "0" turns the desktop on although the file
  // says false. A text such as "no" in the file is not a boolean and leaves the feature on, and a
  // stray key beside the setting does not hide it.
  const Case cases[] = {
      {std::nullopt, "", true},
      {"", "", true},
      {"1", "", false},
      {"0", "", true},
      {" ", "", false},
      {"true", "", false},
      {std::nullopt, "[developer]\ndesktop = false\n", false},
      {"0", "[developer]\ndesktop = false\n", true},
      {std::nullopt, "[developer]\ndesktop = \"no\"\n", true},
      {std::nullopt, "[developer]\ndesktop = false\nstray = 1\n", false},
  };
  for (const auto& c : cases) {
    // An empty text still writes the file, which replaces the one from the row before.
    write_config(c.file);
    if (c.value) {
      env_.set("ZENIP_NO_DESKTOP", *c.value);
    } else {
      env_.unset("ZENIP_NO_DESKTOP");
    }
    EXPECT_EQ(switch_on("developer.desktop"), c.on) << c.value.value_or("(unset)") << " / " << c.file;
    json::value shown = get_setting(read_config_table(), "developer.desktop").value;
    // For the row with "no" the lookup shows the stored text rather than a boolean, so there is
    // nothing to compare with the switch.
    if (shown.is_bool()) {
      EXPECT_EQ(shown.get_bool(), c.on) << c.value.value_or("(unset)") << " / " << c.file;
    }
  }
  env_.set("ZENIP_NO_BROWSER", "0");
  EXPECT_TRUE(switch_on("server.open_browser"));
  EXPECT_EQ(env_turns_off("ZENIP_NO_BROWSER"), false);
  env_.set("ZENIP_NO_BROWSER", "1");
  EXPECT_FALSE(switch_on("server.open_browser"));
  EXPECT_EQ(env_turns_off("ZENIP_NO_BROWSER"), true);
}

// Values of the wrong type are shown as they stand in the file, so a port of "high" stays a text.
// Two are changed on the way: git.mode "path" is shown as "system", and nan becomes null because
// JSON has no such number.
TEST_F(Settings, FileValuesAsStored) {
  write_config(
      "[git]\nmode = \"path\"\n[server]\nport = \"high\"\n[developer]\nlog = nan\n"
      "[flags]\nwait_conditions = \"true\"\n");
  auto mode = resolve("git.mode");
  EXPECT_EQ(compact(mode.value), "\"system\"");
  EXPECT_EQ(mode.source, "file");
  EXPECT_EQ(compact(resolve("server.port").value), "\"high\"");
  EXPECT_EQ(compact(resolve("developer.log").value), "null");
  // The text "true" is not the boolean true, so it turns off a flag that is on by default. The
  // settings that belong to the flag then leave the listing.
  EXPECT_FALSE(flag_enabled("wait_conditions"));
  auto list = list_settings();
  EXPECT_EQ(find(list, "conversations.check_ins"), nullptr);
  EXPECT_EQ(find(list, "conversations.check_in_minutes"), nullptr);
}

TEST_F(Settings, FlagEnabled) {
  EXPECT_TRUE(flag_enabled("wait_conditions"));
  EXPECT_FALSE(flag_enabled("focus_views"));
  EXPECT_FALSE(flag_enabled("nope"));
  write_config("[flags]\nfocus_views = true\nwait_conditions = false\nnope = true\n");
  EXPECT_TRUE(flag_enabled("focus_views"));
  EXPECT_FALSE(flag_enabled("wait_conditions"));
  // An unknown flag stays off even when the file sets it to true.
  EXPECT_FALSE(flag_enabled("nope"));
  write_config("not toml [");
  // With a file that cannot be parsed, even a flag that is on by default counts as off.
  EXPECT_FALSE(flag_enabled("wait_conditions"));
}

TEST_F(Settings, StrayKeyFailsTheRecordButNotTheTable) {
  write_config("[server]\nport = 5000\nprot = 1\n");
  try {
    load_config();
    FAIL();
  } catch (const Error& error) {
    // The front of the chain is the outermost context, which names the file; the message holds the
    // cause with the unknown key.
    EXPECT_EQ(error.chain().front(), "reading " + config_file().string());
    EXPECT_NE(error.message().find("prot"), std::string::npos) << error.message();
  }
  // Falls back to the defaults as a whole: the valid port 5000 beside the stray key is lost here,
  // but the table lookups below still find it.
  EXPECT_EQ(load_config_or_default(), config::Config{});
  EXPECT_EQ(compact(*setting_value("server.port")), "5000");
  EXPECT_EQ(compact(resolve("server.port").value), "5000");
}

TEST_F(Settings, ReadFailures) {
  write_config("a = \n");
  try {
    read_config_table();
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().front(), "reading " + config_file().string());
    EXPECT_NE(error.message().find("line 1"), std::string::npos) << error.message();
  }
  // A single lookup gives nothing for an unreadable file, where read_config_table throws.
  EXPECT_FALSE(setting_value("a"));
  // The byte FF never occurs in valid UTF-8, which TOML requires, so both ways of reading must
  // refuse the file.
  write_config("url = \"\xFF\"\n");
  EXPECT_THROW(read_config_table(), Error);
  EXPECT_THROW(load_config(), Error);
}

TEST_F(Settings, SettingValueAndLookup) {
  write_config("url = \"u\"\n[server]\nport = 5000\n[a]\n\"\" = { x = [1, -2, 1979-05-27] }\n");
  EXPECT_EQ(compact(*setting_value("url")), "\"u\"");
  EXPECT_EQ(compact(*setting_value("server")), "{\"port\":5000}");
  // The path is split at each dot, so "a..x" goes through a, then the empty key, then x. The date
  // comes out as text.
  EXPECT_EQ(compact(*setting_value("a..x")), "[1,-2,\"1979-05-27\"]");
  // The path goes on below a text value, which has no keys, so the result is empty rather than an
  // error.
  EXPECT_FALSE(setting_value("url.x"));
  EXPECT_FALSE(setting_value("server.nope"));
}

TEST_F(Settings, AgentsInListingAndGet) {
  write_config("[agents.claude]\ncommand = [\"claude\", \"-p\"]\n[agents.aider]\n");
  auto list = list_settings();
  ASSERT_GE(list.size(), 2u);
  // Agents come last in the listing, aider before claude although the file names claude first. An
  // agent without a command is still listed, with null as its value.
  EXPECT_EQ(list[list.size() - 2].key, "agents.aider.command");
  EXPECT_EQ(compact(list[list.size() - 2].value), "null");
  EXPECT_EQ(compact(record::to_value(list.back())), R"({"key":"agents.claude.command","value":["claude","-p"],"source":"file"})");

  auto table = read_config_table();
  EXPECT_EQ(compact(get_setting(table, "agents.claude.command").value), "[\"claude\",\"-p\"]");
  struct Case {
    const char* key;
    const char* message;
  };
  // Three reasons to refuse a key, each with its own advice: an agent the file does not name, an
  // unknown setting, and a known setting whose flag is off.
  const Case refusals[] = {
      {"agents.codex.command", "there is no agent codex, `zenip config agents` lists the ones found"},
      {"server.prot", "there is no setting server.prot; `zenip config list` shows them all"},
      {"conversations.floating_opacity",
       "conversations.floating_opacity belongs to the experimental feature See-through floating conversation, "
       "which is off; `zenip config set flags.see_through_floating true` turns it on"},
  };
  for (const auto& c : refusals) {
    try {
      get_setting(table, c.key);
      // Unlike FAIL, this records the failure without leaving the test, so the remaining keys are
      // still tried.
      ADD_FAILURE() << c.key;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace zenip::settings
