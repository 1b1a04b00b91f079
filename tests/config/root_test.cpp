// The whole file: the 25 top-level keys, absent and empty tables, the first error in
// byte order, and the error display as a person sees it.
#include <gtest/gtest.h>

#include "config/support.hpp"
#include "core/error.hpp"

namespace zenip::config::testing {
namespace {

// Reads whole config texts and compares either the record or the error, each turned into one
// string by the helpers outcome and shown. The tests go from empty input through single keys and
// all tables together to key paths, the display for a person and the hiding of secrets. This text
// is the tail of every unknown-key message at the top level, so a key added to the config has to
// be added here at the same place in the order.
const std::string root_keys =
    "expected one of `url`, `migrated`, `agents`, `dictation`, `appearance`, `conversations`, `shortcuts`, "
    "`git`, `github`, `jira`, `confluence`, `gitlab`, `linear`, `slack`, `figma`, `jev`, `superwhisper`, "
    "`herdr`, `plugins`, `server`, `privacy`, `developer`, `projects`, `editors`, `flags`";

TEST(ConfigRoot, EmptyFileHasEveryFieldAbsentAndNoAgents) {
  // Three ways to say nothing: no bytes at all, a comment with blank lines, and a lone UTF-8 byte
  // order mark.
  for (std::string_view text : {"", "# only a comment\n\n", "\xEF\xBB\xBF"}) {
    auto config = try_read_config(text);
    ASSERT_TRUE(config.has_value()) << text;
    EXPECT_EQ(*config, Config{});
    EXPECT_TRUE(config->agents.empty());
    EXPECT_FALSE(config->dictation.has_value());
    EXPECT_FALSE(config->flags.has_value());
    // The agents are a plain map, not an optional, so they show as {} even when the file is
    // silent; absent optional fields are null and are left out of the dump.
    EXPECT_EQ(dump(*config), R"({"agents":{}})");
  }
}

TEST(ConfigRoot, Cases) {
  // The marker is a boolean or, as older builds wrote it, an unsigned 32-bit number.
  const std::string no_marker = "1:12 data did not match any variant of untagged enum MigrationMark @ migrated";
  // Columns count from 1 and point at the value: in "url = 1" the value is the seventh character,
  // hence 1:7. An unknown top-level key has no parent table, so its message ends in "@ " with an
  // empty path. The largest marker number is 4294967295, and one more matches neither form. Dumps
  // follow the order of the record's fields, not of the file, so dictation comes before linear in
  // the last case.
  const std::vector<Case> cases = {
      {"url = ''", R"({"url":"","agents":{}})"},
      {"url = 'localhost:9'", R"({"url":"localhost:9","agents":{}})"},
      {"migrated = true", R"({"migrated":true,"agents":{}})"},
      {"migrated = false", R"({"migrated":false,"agents":{}})"},
      {"migrated = 1", R"({"migrated":1,"agents":{}})"},
      {"migrated = 4294967295", R"({"migrated":4294967295,"agents":{}})"},
      {"migrated = 4294967296", no_marker},
      {"migrated = -1", no_marker},
      {"migrated = 1.0", no_marker},
      {"migrated = '1'", no_marker},
      {"url = 1", "1:7 invalid type: integer `1`, expected a string @ url"},
      // Unknown top-level keys fail the whole read, even beside valid ones.
      {"URL = 'x'", "1:1 unknown field `URL`, " + root_keys + " @ "},
      {"url = 'x'\n[themes]\n", "2:2 unknown field `themes`, " + root_keys + " @ "},
      {"colour = 'red'\nurl = 'x'\n", "1:1 unknown field `colour`, " + root_keys + " @ "},
      // Absent table: none; empty table: a record whose keys are all absent.
      {"[dictation]\n", R"({"agents":{},"dictation":{}})"},
      {"dictation = {}", R"({"agents":{},"dictation":{}})"},
      {"dictation = true", "1:13 invalid type: boolean `true`, expected struct Dictation @ dictation"},
      {"linear = true", "1:10 invalid type: boolean `true`, expected struct Switch @ linear"},
      // Flags: a map of booleans by name; an empty table is not an absent one.
      {"[flags]\nwait_conditions = true\n", R"({"agents":{},"flags":{"wait_conditions":true}})"},
      {"[flags]\n", R"({"agents":{},"flags":{}})"},
      {"[flags]\nzeta = false\nalpha = true\n", R"({"agents":{},"flags":{"alpha":true,"zeta":false}})"},
      {"flags.wait_conditions = 'yes'",
       "1:25 invalid type: string \"yes\", expected a boolean @ flags.wait_conditions"},
      {"flags = 1", "1:9 invalid type: integer `1`, expected a map @ flags"},
      {"flags = [true]", "1:9 invalid type: sequence, expected a map @ flags"},
      {"flags = 1979-05-27", "1:9 invalid type: date-time `1979-05-27`, expected a map @ flags"},
      {"flags.x = { y = true }", "1:11 invalid type: map, expected a boolean @ flags.x"},
      // The first failure in byte order of the keys: `appearance` before `server`.
      {"[server]\nport = 'x'\n[appearance]\ntheme = 1\n",
       "4:9 invalid type: integer `1`, expected a string @ appearance.theme"},
      {"[server]\nport = 'x'\n", "2:8 invalid type: string \"x\", expected u16 @ server.port"},
      // Keys in any order and any form read the same.
      {"[linear]\nenabled = true\n[dictation]\nlanguage = 'en'\n",
       R"({"agents":{},"dictation":{"language":"en"},"linear":{"enabled":true}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(ConfigRoot, EveryTableAtOnce) {
  // The url and the marker have to stand before the first header, because TOML gives every key
  // after a header to that table.
  std::string text = R"(url = "http://example.test"
migrated = 1
[agents.claude]
command = ["claude", "--print"]
[dictation]
[appearance]
[conversations]
[shortcuts]
[git]
[github]
[jira]
[confluence]
[gitlab]
[linear]
[slack]
[figma]
[jev]
[superwhisper]
[herdr]
[plugins]
[server]
[privacy]
[developer]
[projects]
[editors]
[flags]
)";
  // Plugins, projects and editors are not plain {} here: their collections trusted, rules and
  // kinds are written even when empty. The marker stays the number 1 and is not turned into true.
  EXPECT_EQ(outcome(text),
            R"({"url":"http://example.test","migrated":1,"agents":{"claude":{"command":["claude","--print"]}},)"
            R"("dictation":{},"appearance":{},"conversations":{},"shortcuts":{},"git":{},"github":{},"jira":{},)"
            R"("confluence":{},"gitlab":{},"linear":{},"slack":{},"figma":{},"jev":{},"superwhisper":{},)"
            R"("herdr":{},"plugins":{"trusted":[]},"server":{},"privacy":{},"developer":{},"projects":{"rules":[]},)"
            R"("editors":{"kinds":{}},"flags":{}})");
}

// An explicit false (or an explicit choice) is kept apart from an absent key, so that
// the old defaults of installations from before the marker apply only where the file
// says nothing.
TEST(ConfigRoot, ExplicitFalseIsNotAbsent) {
  auto explicit_off = read_config("[github]\nenabled = false\n[plugins]\nbook = 'never'\n[jev]\ndetect = false\n");
  // The silent text still names the three tables, because github, plugins and jev are optionals
  // themselves and are dereferenced below.
  auto silent = read_config("[github]\n[plugins]\n[jev]\n");
  // The comparison is with an optional that holds false. Testing the optional itself for truth
  // would only tell whether the key is present.
  EXPECT_EQ(explicit_off.github->enabled, std::optional<bool>(false));
  EXPECT_EQ(silent.github->enabled, std::nullopt);
  EXPECT_EQ(explicit_off.plugins->book, std::optional<std::string>("never"));
  EXPECT_EQ(silent.plugins->book, std::nullopt);
  EXPECT_EQ(explicit_off.jev->detect, std::optional<bool>(false));
  EXPECT_FALSE(explicit_off.migrated.has_value());
  EXPECT_FALSE(read_config("migrated = 1").migrated == std::nullopt);
}

TEST(ConfigRoot, KeyPathsOfErrors) {
  struct PathCase {
    std::string text;
    std::vector<std::string> path;
  };
  // A bad value gives the path down to its key, while an unknown or missing key gives the path of
  // the table around it: Zeta in slack yields just "slack". Array positions leave no trace, so a
  // fault inside the first rule reads projects, rules, root. A duplicate key is refused by the
  // parser before any record is read and has an empty path.
  const std::vector<PathCase> cases = {
      {"[slack]\nenabled = 1\n", {"slack", "enabled"}},
      {"[slack]\nZeta = 1\n", {"slack"}},
      {"slack = [1]", {"slack"}},
      {"[editors.kinds]\nmaven = 1\n", {"editors", "kinds", "maven"}},
      {"[[projects.rules]]\nkind = 'a'\nmarker = 'b'\nroot = 'x'\n", {"projects", "rules", "root"}},
      {"[agents.a]\nargs = []\n", {"agents", "a"}},
      {"agents.a.command = [1]", {"agents", "a", "command"}},
      {"a = 1\na = 2\n", {}},
  };
  for (const auto& c : cases) {
    auto config = try_read_config(c.text);
    // This must stop the test, since the lines below read the error, which a successful result
    // does not have.
    ASSERT_FALSE(config.has_value()) << c.text;
    EXPECT_EQ(config.error().key_path, c.path) << c.text;
    // The error carries the whole text, because the line and column are worked out from the text
    // and the range together.
    EXPECT_EQ(config.error().text, c.text);
    EXPECT_TRUE(config.error().range.has_value()) << c.text;
  }
}

TEST(ConfigRoot, ErrorDisplays) {
  const std::vector<Case> cases = {
      {"slack = \"on\"\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | slack = \"on\"\n"
       "  |         ^^^^\n"
       "invalid type: string \"on\", expected struct Switch"},
      {"[slack]\nenabled = 1\nZeta = 2\n",
       "TOML parse error at line 3, column 1\n"
       "  |\n"
       "3 | Zeta = 2\n"
       "  | ^^^^\n"
       "unknown field `Zeta`, expected `enabled`"},
      {"slack = 1979-05-27\n",
       "TOML parse error at line 1, column 9\n"
       "  |\n"
       "1 | slack = 1979-05-27\n"
       "  |         ^^^^^^^^^^\n"
       "unknown field `$__toml_datetime`, expected `enabled`"},
      // The column counts characters; the marks stand under the value.
      {"# Grüße\nappearance = { theme = \"grün\", glossary = \"ja\" }\r\n",
       "TOML parse error at line 2, column 43\n"
       "  |\n"
       "2 | appearance = { theme = \"grün\", glossary = \"ja\" }\n"
       "  |                                           ^^^^\n"
       "invalid type: string \"ja\", expected a boolean"},
      {"[[projects.rules]]\nroot = 'outermost'\n",
       "TOML parse error at line 1, column 1\n"
       "  |\n"
       "1 | [[projects.rules]]\n"
       "  | ^^^^^^^^^^^^^^^^^^\n"
       "missing field `kind`"},
      {"\n\n\n\n\n\n\n\n\nserver.port = 65536\n",
       "TOML parse error at line 10, column 15\n"
       "   |\n"
       "10 | server.port = 65536\n"
       "   |               ^^^^^\n"
       "invalid value: integer `65536`, expected u16"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.expected) << c.text;
}

TEST(ConfigRoot, SyntaxErrorsAreShownWithTheParsersMessage) {
  // A key set twice, a table opened twice, a string without its end, and 2^64-1, which is beyond
  // the signed 64-bit range of TOML integers. The wording belongs to the parser, so only the frame
  // around it is checked.
  for (std::string_view text : {"a = 1\na = 2\n", "[slack]\nenabled = true\n[slack]\n", "url = 'x\n",
                                "developer.permission_wait = 18446744073709551615\n"}) {
    auto config = try_read_config(text);
    ASSERT_FALSE(config.has_value()) << text;
    std::string display = toml::display(config.error());
    EXPECT_TRUE(display.starts_with("TOML parse error at line ")) << display;
    EXPECT_NE(display.find(" | "), std::string::npos) << display;
  }
}

TEST(ConfigRoot, ReadConfigThrowsTheDisplay) {
  try {
    // read_config throws what try_read_config returns, and the message of the exception is the
    // full display with the source line and marks.
    read_config("slack = 1\n");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(),
              "TOML parse error at line 1, column 9\n  |\n1 | slack = 1\n  |         ^\n"
              "invalid type: integer `1`, expected struct Switch");
  }
}

// A secret never shows in a display: not on the shown line, not in the message.
TEST(ConfigRoot, SecretsAreHidden) {
  // Each hidden value becomes a single … on the shown line, and the marks move with it. In the
  // second case the header keeps column 48 of the real text, but the 11 characters of the key
  // shrink to one, so the marks stand at column 38. The fault there is in cleanup; the secret is
  // hidden because it shares the line. In the array form no key names a value, so all of dictation
  // is hidden. github.token is hidden although github has no such field.
  const std::vector<Case> cases = {
      {"[dictation]\njev_key = 12345678\n",
       "TOML parse error at line 2, column 11\n"
       "  |\n"
       "2 | jev_key = …\n"
       "  |           ^\n"
       "invalid type: integer `…`, expected a string\n"
       "the value of `dictation.jev_key` is a secret and is not shown"},
      {"dictation = { jev_key = \"sk-live-1\", cleanup = \"yes\" }\n",
       "TOML parse error at line 1, column 48\n"
       "  |\n"
       "1 | dictation = { jev_key = …, cleanup = \"yes\" }\n"
       "  |                                      ^^^^^\n"
       "invalid type: string \"yes\", expected a boolean\n"
       "the value of `dictation.jev_key` is a secret and is not shown"},
      {"dictation = [true, 'a', 'en', false, true, 'b', 'site', 97531]\n",
       "TOML parse error at line 1, column 57\n"
       "  |\n"
       "1 | dictation = …\n"
       "  |             ^\n"
       "invalid type: integer `…`, expected a string\n"
       "the value of `dictation` is a secret and is not shown"},
      {"[github]\ntoken = \"ghp_secret\"\n",
       "TOML parse error at line 2, column 1\n"
       "  |\n"
       "2 | token = …\n"
       "  | ^^^^^\n"
       "unknown field `token`, expected one of `enabled`, `chips`, `pull_requests`\n"
       "the value of `github.token` is a secret and is not shown"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.text), c.expected) << c.text;

  // Also in the structured error, and in a text the parser refuses.
  for (std::string_view text : {"[dictation]\njev_key = 12345678\n", "dictation.jev_key = 12345678901234567890123\n",
                                "[dictation]\njev_key = \"12345678\" trailing\n"}) {
    auto config = try_read_config(text);
    ASSERT_FALSE(config.has_value()) << text;
    // The message is searched on its own as well as through the display, since code may use it
    // directly. All three texts contain 12345678, the long number as its first digits, so one
    // search also finds a secret that was cut short.
    EXPECT_EQ(config.error().message.find("12345678"), std::string::npos) << config.error().message;
    std::string display = toml::display(config.error());
    EXPECT_EQ(display.find("12345678"), std::string::npos) << display;
  }
}

}  // namespace
}  // namespace zenip::config::testing
