/*
 * Follows a setting from JSON text through checking, writing as TOML and reading back with its
 * source. The first tests call the checkers alone and compare the TOML a value renders to, or the
 * exact refusal message. Those built on the home fixture change a real config file and then
 * compare its text, inode, mode bits or parsed values. Messages and bytes are compared literally,
 * so a change of wording or spacing in the settings code fails here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core/error.hpp"
#include "settings/change.hpp"
#include "settings/settings.hpp"
#include "support/home_fixture.hpp"

namespace zenip::settings {
namespace {

using Change = testing::HomeTest;

// The argument is JSON, so a text needs its own quotes inside the C++ literal: "\"5000\"" is the
// JSON string 5000, while "5000" is the JSON number.
json::value raw(std::string_view json_text) { return json::parse(json_text); }

// Success becomes the text "(accepted)", so a value that should have been refused shows up as a
// plain mismatch with the expected message.
std::string message_of(std::string_view key, std::string_view json_text) {
  try {
    check_setting_value(key, raw(json_text));
  } catch (const Error& error) {
    return error.message();
  }
  return "(accepted)";
}

// Checks then writes, as `config set` does.
void set(std::string_view key, std::string_view json_text) {
  // The check runs first as the argument: when it throws, set_setting is never reached and the
  // file stays as it was.
  set_setting(key, check_setting_value(key, raw(json_text)));
}

// Conversion depends on the form given. Comma text is trimmed and loses its blank items, so
// "a,,b," gives two hosts, while items of a JSON list keep their spaces, as " a " does. The
// minutes are stored as typed, not normalised, and url loses its final line feed.
TEST(CheckSettingValue, Accepted) {
  struct Case {
    const char* key;
    const char* raw;
    std::string toml;
  };
  const Case cases[] = {
      {"server.port", "\"5000\"", "5000"},
      {"server.port", "\"+5000\"", "5000"},
      {"server.port", "5000", "5000"},
      {"server.port", "\"-0\"", "0"},
      {"appearance.glossary", "\"Yes\"", "true"},
      {"appearance.glossary", "\"off\"", "false"},
      {"appearance.glossary", "true", "true"},
      {"appearance.glossary", "1", "true"},
      {"appearance.theme", "\" dark \"", "\"dark\""},
      {"git.mode", "\"system\"", "\"system\""},
      {"conversations.floating_opacity", "10", "10"},
      {"conversations.floating_opacity", "\"100\"", "100"},
      {"conversations.check_in_minutes", "\"3 10 30\"", "\"3 10 30\""},
      {"conversations.check_in_minutes", "\"3,10,30\"", "\"3,10,30\""},
      {"conversations.check_in_minutes", "\"3, 10 ,30\"", "\"3, 10 ,30\""},
      {"appearance.sections", "\"pages, questions\"", "[\"pages\", \"questions\"]"},
      {"appearance.sections", "\"[\\\"archive\\\"]\"", "[\"archive\"]"},
      {"appearance.sections", "\"\"", "[]"},
      {"gitlab.hosts", "[\" a \", \"b\"]", "[\" a \", \"b\"]"},
      {"gitlab.hosts", "\"a,,b,\"", "[\"a\", \"b\"]"},
      {"url", "\"say \\\"hi\\\"\\n\"", "\"say \\\"hi\\\"\""},
      {"dictation.cleanup_agent", "\"\"", "\"\""},
      {"agents.claude.command", "\"claude -p\"", "[\"claude\", \"-p\"]"},
      {"flags.focus_views", "true", "true"},
  };
  // The try sits inside the loop so that one refused row is reported and the rows after it still
  // run.
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(setting_value_toml(check_setting_value(c.key, raw(c.raw))), c.toml) << c.key << " " << c.raw;
    } catch (const Error& error) {
      ADD_FAILURE() << c.key << " " << c.raw << ": " << error.message();
    }
  }
}

// The message tells a value that is no number from one out of range: "-1" parses and fails the
// range, while 9223372036854775808, one above the largest signed 64-bit value, is reported as no
// number instead of wrapping. The on/off setting lowercases the text it quotes back ("YES please"
// becomes "yes please"); the theme keeps "Dark" as typed.
TEST(CheckSettingValue, Refused) {
  struct Case {
    const char* key;
    const char* raw;
    const char* message;
  };
  const Case cases[] = {
      {"server.port", "\"5000x\"", "server.port is a number, not 5000x"},
      {"server.port", "\"+\"", "server.port is a number, not +"},
      {"server.port", "\"9223372036854775808\"", "server.port is a number, not 9223372036854775808"},
      {"server.port", "\"-1\"", "server.port is a number of 0 or more"},
      {"server.port", "null", "server.port takes a text, not null"},
      {"server.port", "{\"a\":1}", "server.port takes a text, not {\"a\":1}"},
      {"appearance.theme", "\"Dark\"", "appearance.theme is one of system, light, dark, not Dark"},
      {"git.mode", "\"path\"", "\"path\" is now \"system\"; the program is git.path."},
      {"appearance.glossary", "\"y\"", "appearance.glossary is true or false, not y"},
      {"appearance.glossary", "\"YES please\"", "appearance.glossary is true or false, not yes please"},
      {"conversations.floating_opacity", "9", "conversations.floating_opacity is a percentage from 10 to 100"},
      {"conversations.floating_opacity", "101", "conversations.floating_opacity is a percentage from 10 to 100"},
      {"conversations.floating_opacity", "\"ten\"", "conversations.floating_opacity is a number, not ten"},
      {"conversations.check_in_minutes", "\"3 10\"",
       "conversations.check_in_minutes is three numbers of minutes, `3 10 30`, not 3 10"},
      {"conversations.check_in_minutes", "\"0 10 30\"",
       "conversations.check_in_minutes is three numbers of minutes, `3 10 30`, not 0 10 30"},
      {"conversations.check_in_minutes", "\"1 2 3 4\"",
       "conversations.check_in_minutes is three numbers of minutes, `3 10 30`, not 1 2 3 4"},
      {"appearance.sections", "\"pages, pages\"", "appearance.sections names pages twice"},
      {"appearance.sections", "[\"pages\", \"Pages\"]",
       "appearance.sections names some of questions, favorites, conversations, pages, archive, resources, not "
       "Pages"},
      {"gitlab.hosts", "[\"a\", 1]", "gitlab.hosts is a list of texts"},
      {"dictation.cleanup_agent", "\"ghost\"",
       "there is no agent ghost under [agents] or found on this computer; `zenip config agents` lists the ones "
       "found, or add it with `zenip config set agents.ghost.command '...'`"},
      {"flags.nope", "true", "there is no setting flags.nope; `zenip config list` shows them all"},
      {"migrated", "true", "there is no setting migrated; `zenip config list` shows them all"},
      {"agents.claude.command", "5", "a command is a text or a list of texts, not 5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(c.key, c.raw), c.message) << c.key << " " << c.raw;
  }
  // Text that starts with a bracket is read as JSON. What follows the colon is the reason for the
  // failure, so only the first 39 characters, up to and including the colon, are compared.
  EXPECT_EQ(message_of("gitlab.hosts", "\"[1\"").substr(0, 39), "gitlab.hosts is a list like [\"a\", \"b\"]:");
}

TEST(CheckSettingValue, ListTextInJsonMustBeTexts) {
  // "[1]" is well-formed JSON, so this refusal comes from the type of the item and not from the
  // parsing.
  EXPECT_THROW(check_setting_value("gitlab.hosts", raw("\"[1]\"")), Error);
}

TEST(ParseCheckInMinutes, Cases) {
  EXPECT_EQ(parse_check_in_minutes("3 10 30"), (std::array<std::int32_t, 3>{3, 10, 30}));
  // Spaces, tabs and commas may be mixed as separators, and a leading plus is allowed.
  EXPECT_EQ(parse_check_in_minutes(" +3,\t10 , 30 "), (std::array<std::int32_t, 3>{3, 10, 30}));
  // Exactly three numbers, each at least 1, must fit a signed 32-bit integer: 2147483648 is one
  // too large.
  for (const char* bad : {"", "3 10", "3 0 30", "1 2 3 4", "3 -1 30", "3 x 30", "3 10 2147483648"}) {
    EXPECT_FALSE(parse_check_in_minutes(bad)) << bad;
  }
}

TEST_F(Change, SetGetUnsetServerPort) {
  set("server.port", "\"5000\"");
  EXPECT_EQ(read_config(), "[server]\nport = 5000\n");
  auto table = read_config_table();
  auto port = get_setting(table, "server.port");
  EXPECT_EQ(json::to_compact(port.value), "5000");
  EXPECT_EQ(port.source, "file");
  // The environment wins over the file, which still holds 5000.
  env_.set("ZENIP_PORT", "6000");
  port = get_setting(read_config_table(), "server.port");
  EXPECT_EQ(json::to_compact(port.value), "6000");
  EXPECT_EQ(port.source, "env");
  // An environment value that is no port is passed over, and the file's value counts again.
  env_.set("ZENIP_PORT", "abc");
  EXPECT_EQ(get_setting(read_config_table(), "server.port").source, "file");

  // nullopt removes the key. It was the last one in its table, so the header goes too, and a text
  // with no lines left is written as a single line feed.
  set_setting("server.port", std::nullopt);
  EXPECT_EQ(read_config(), "\n");
}

// The edit works on lines of text, so comments, quoting style and blank lines outlast it. Only the
// replaced line changes its ending: it gets a plain line feed while its neighbours keep their
// CRLF.
TEST_F(Change, HandWrittenTextSurvives) {
  const std::string text =
      "# my settings\r\nurl = 'http://x'   # literal, kept\r\n\r\n[server]\r\n# the port\r\nport = 1\r\n\r\n"
      "[appearance]\r\ntheme = \"dark\"\r\n";
  write_config(text);
  set("server.port", "5000");
  EXPECT_EQ(read_config(),
            "# my settings\r\nurl = 'http://x'   # literal, kept\r\n\r\n[server]\r\n# the port\r\nport = 5000\n\r\n"
            "[appearance]\r\ntheme = \"dark\"\r\n");
  // The comment inside [server] keeps the header in place after its only key is gone.
  set_setting("server.port", std::nullopt);
  EXPECT_EQ(read_config(),
            "# my settings\r\nurl = 'http://x'   # literal, kept\r\n\r\n[server]\r\n# the port\r\n\r\n"
            "[appearance]\r\ntheme = \"dark\"\r\n");
}

// The inode number stands for "was the file written": a real change puts a new file in place, and
// an unchanged text must leave the old one.
TEST_F(Change, UnchangedTextWritesNothing) {
  set_setting("server.port", std::nullopt);
  EXPECT_FALSE(config_exists());  // a missing file stays missing
  set("server.port", "5000");
  auto inode = config_inode();
  set("server.port", "5000");
  EXPECT_EQ(config_inode(), inode);
  // Removing a key that is not there leaves the text equal, so this too must not write.
  set_setting("server.open_browser", std::nullopt);
  EXPECT_EQ(config_inode(), inode);
  set("server.port", "5001");
  // Without this check the equalities above would prove nothing, since they would also hold if
  // writes kept the inode.
  EXPECT_NE(config_inode(), inode);
}

TEST_F(Change, RefusesTextThatWouldNotRead) {
  // The editor does not match the dotted form, so it adds a [server] table below. TOML forbids
  // defining server a second time that way, and the change is refused before anything is written.
  const std::string text = "server.port = 1\n";
  write_config(text);
  try {
    set("server.port", "5000");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().front(), "server.port would make " + config_file().string() + " unreadable");
    // The front of the chain names the key and the file; at least one more entry must carry the
    // underlying reason.
    EXPECT_GT(error.chain().size(), 1u);
  }
  EXPECT_EQ(read_config(), text);

  // A file that is already unreadable can only be mended.
  write_config("[server]\nport = 1\nprot = 2\n");
  // The theme is a valid change, but the unknown key `prot` remains in the result, so the whole
  // text is refused.
  EXPECT_THROW(set("appearance.theme", "\"dark\""), Error);
  EXPECT_THROW(set_setting("server.prot", std::nullopt), Error);  // not a setting key
  EXPECT_EQ(read_config(), "[server]\nport = 1\nprot = 2\n");
  write_config("[linear]\nsite = \"x\"\n");
  // linear.enabled can be set on its own, as the concurrent test does; here the `site` line
  // already in the table makes the result unreadable.
  EXPECT_THROW(set("linear.enabled", "true"), Error);
  EXPECT_EQ(read_config(), "[linear]\nsite = \"x\"\n");
}

TEST_F(Change, FlagsAndAgentCommands) {
  EXPECT_FALSE(flag_enabled("focus_views"));
  set("flags.focus_views", "true");
  EXPECT_TRUE(flag_enabled("focus_views"));
  // This call skips check_setting_value, which refuses unknown flags such as flags.nope.
  set_setting("flags.unknown_one", SettingValue{true});  // the flags table takes any name
  EXPECT_EQ(read_config(), "[flags]\nfocus_views = true\nunknown_one = true\n");
  // The file says true, yet a name the program does not know still reads as off.
  EXPECT_FALSE(flag_enabled("unknown_one"));
  // A flag name is written as a bare key: one that would add lines is no setting.
  for (const char* key : {"flags.a = true\n[server]\nport = 1\n#", "flags.", "flags.a.b", "flags.a b"}) {
    EXPECT_THROW(set_setting(key, SettingValue{true}), Error) << key;
  }
  EXPECT_EQ(read_config(), "[flags]\nfocus_views = true\nunknown_one = true\n");

  set("agents.claude.command", "\"claude -p --model 'haiku x'\"");
  // The command text is split into words as a shell would: the single quotes hold "haiku x"
  // together, which gives four items.
  EXPECT_EQ(json::to_compact(get_setting(read_config_table(), "agents.claude.command").value),
            R"(["claude","-p","--model","haiku x"])");
  // claude passes because the command set above put it under [agents]; codex, with no such entry,
  // is refused below.
  EXPECT_EQ(setting_value_toml(check_setting_value("dictation.cleanup_agent", raw("\"claude\""))), "\"claude\"");
  EXPECT_EQ(message_of("dictation.cleanup_agent", "\"codex\"").substr(0, 21), "there is no agent cod");
  // Stands in for the search of installed programs, so an agent can be accepted without an entry
  // in the file.
  auto found = [](std::string_view name) { return name == "codex"; };
  EXPECT_NO_THROW(check_setting_value("dictation.cleanup_agent", raw("\"codex\""), found));
}

TEST_F(Change, SecretsMakeTheFilePrivate) {
  write_config("[server]\nport = 1\n");
  ::chmod(config_file().c_str(), 0644);
  set("server.port", "2");
  // The word struct is required here, because the function stat hides the type of the same name.
  struct stat status {};
  ::stat(config_file().c_str(), &status);
  // With no secret in the text, the mode the file had is carried over to the new one.
  EXPECT_EQ(status.st_mode & 0777, 0644u);

  write_config("[dictation]\njev_key = \"s3cret\"\n");
  ::chmod(config_file().c_str(), 0644);
  set("server.port", "2");
  ::stat(config_file().c_str(), &status);
  // The secret was there before and the change concerns another key, yet any write of such a text
  // narrows the mode to the owner.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  EXPECT_TRUE(holds_secret("[dictation]\njev_key = \"x\"\n"));
  // An inline table counts just as a table with a header does.
  EXPECT_TRUE(holds_secret("dictation = { jev_key = \"x\" }\n"));
  EXPECT_FALSE(holds_secret("[server]\nport = 1\n"));
}

// Each thread changes its own key in the one shared file. Reading, editing and writing must happen
// as one step, or a thread would write back a text that lacks another's change.
TEST_F(Change, ConcurrentChangesAreAllKept) {
  const char* keys[] = {"appearance.glossary", "appearance.page_progress", "conversations.auto_send",
                        "conversations.auto_resolve", "github.enabled", "jira.enabled", "slack.enabled",
                        "linear.enabled"};
  std::vector<std::thread> threads;
  for (const char* key : keys) {
    threads.emplace_back([key] {
      // The values run true, false, true, false, true, so consecutive writes differ and the last
      // one leaves true.
      for (int i = 0; i < 5; ++i) set_setting(key, SettingValue{i % 2 == 0});
    });
  }
  for (auto& thread : threads) thread.join();
  auto table = read_config_table();
  for (const char* key : keys) {
    auto value = get_setting(table, key);
    // The source shows that the key really is in the file and that true is not merely a default.
    EXPECT_EQ(value.source, "file") << key;
    EXPECT_EQ(json::to_compact(value.value), "true") << key;
  }
}

TEST_F(Change, ReadFailureIsReported) {
  // The byte 0xFF never occurs in UTF-8, so the reading fails before any edit is tried, and the
  // error names that step instead of the key.
  write_config("url = \"\xFF\"\n");
  try {
    set("server.port", "1");
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().front(), "reading " + config_file().string());
  }
}

}  // namespace
}  // namespace zenip::settings
