// Help and version answers, families given bare, and the environment fallbacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.hpp"
#include "dump.hpp"

namespace zenip::cli {
namespace {

using testing::parse;

// The names listed under "Commands:".
std::vector<std::string> listed_commands(const std::string& help) {
  // Keep the order in which the names are printed, since callers compare the result with an
  // ordered list.
  std::vector<std::string> names;
  // The 11 skips the heading itself: one line break, the nine characters of "Commands:" and
  // another line break. The heading must be in the text for the offset to mean anything.
  std::istringstream in(help.substr(help.find("\nCommands:\n") + 11));
  // The list ends at the first line that does not start with two spaces, such as the blank line
  // before the next section. A name runs from column 2 to the next space, so "  open   Open a
  // file" gives "open".
  std::string line;
  while (std::getline(in, line) && line.rfind("  ", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

// The whole list is compared, so adding, dropping or moving a command fails here. `hook` still
// parses and has its own help; it is just absent from this list.
TEST(Help, RootListsTheTopLevelCommandsInOrderWithoutHook) {
  for (const char* flag : {"--help", "-h"}) {
    ParseOutcome outcome = parse({flag});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_FALSE(outcome.to_stderr);
    EXPECT_EQ(listed_commands(outcome.text),
              (std::vector<std::string>{"open",     "validate", "render",  "wait",    "attach",   "detach",
                                        "agent",    "integration", "tour", "config",  "session",  "document",
                                        "page",     "folder",   "task",    "view",    "search",   "review",
                                        "comment",  "export",   "http",    "working", "watch",    "queue",
                                        "progress", "plugin",   "figma",   "ui",      "status",   "formats",
                                        "clock",    "version",  "server",  "install-skill", "completion"}));
  }
}

// Checks the text around the command list: which opening each help flag prints, and that the
// examples' descriptions line up.
TEST(Help, LongHelpShowsTheLongAboutWithItsColumns) {
  std::string help = parse({"--help"}).text;
  // `rfind` with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(help.rfind("zenip is a local docs server.", 0), 0u);
  for (const char* example : {"  zenip validate docs/spec", "  zenip open docs/spec --session my-work",
                              "  zenip attach --session my-work", "  zenip comment list --session my-work"}) {
    std::size_t at = help.find(example);
    ASSERT_NE(at, std::string::npos) << example;
    // Cut out the one line holding the example, so the search for its description cannot run on
    // into the next line.
    std::size_t line_end = help.find('\n', at);
    std::string line = help.substr(at, line_end - at);
    // The column counts from the example's two leading spaces, and the search starts behind the
    // command so that its inner spaces don't count. "  zenip validate docs/spec" is 26 characters
    // long, so 22 spaces must follow before the description at 48.
    EXPECT_EQ(line.find_first_not_of(' ', std::string(example).size()), 48u) << line;
  }
  EXPECT_NE(help.find("which only reads the files.\n\nUsage: zenip [OPTIONS] [COMMAND]\n"), std::string::npos);
  EXPECT_EQ(parse({"-h"}).text.rfind(
                "Interactive docs with live diagrams, for agents and the humans reviewing their work\n\n", 0),
            0u);
}

// The same command gives two openings: `-h` a one-line summary, `--help` a longer text that ends
// in a blank line before the usage.
TEST(Help, RenderHasALongAboutOnlyForTheLongHelp) {
  EXPECT_EQ(parse({"render", "-h"}).text.rfind("Draw a diagram file into a PNG or SVG, the way the web UI shows it\n", 0),
            0u);
  std::string long_help = parse({"render", "--help"}).text;
  EXPECT_EQ(long_help.rfind("Draws a diagram file into a PNG or SVG with the same mermaid build", 0), 0u);
  EXPECT_NE(long_help.find("there. Prints JSON with the output path and the size of the diagram.\n\nUsage:"),
            std::string::npos);
}

TEST(Help, ShowsDefaultsPossibleValuesAndTheEnvironmentVariable) {
  // The expected text has nothing after "ZENIP_BROWSER=", so a value inherited from the
  // developer's shell must not be there when the help is built.
  unsetenv("ZENIP_BROWSER");
  std::string help = parse({"render", "-h"}).text;
  EXPECT_NE(help.find("Web UI theme to draw in [default: dark] [possible values: dark, light]"), std::string::npos);
  EXPECT_NE(help.find("[env: ZENIP_BROWSER=]"), std::string::npos);
  EXPECT_NE(parse({"wait", "-h"}).text.find("Give up after this many milliseconds [default: 600000]"), std::string::npos);
  EXPECT_NE(parse({"review", "open", "-h"}).text.find("--pr <LINK>"), std::string::npos);
}

// Events with help are printed as "name: text", those without as the bare name. The first fragment
// pins both forms and the indent: two bare lines, then `context:` with its padding.
TEST(Help, HookListsItsNineEventsWithTheirHelp) {
  ParseOutcome outcome = parse({"hook", "--help"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_NE(outcome.text.find("          - subagent-start\n          - subagent-stop\n          - context:  "),
            std::string::npos);
  EXPECT_NE(outcome.text.find("- tool-used:          Claude Code's `PostToolUse` on every tool"), std::string::npos);
}

TEST(Help, InstallSkillListsClaudeWithItsHelp) {
  EXPECT_NE(parse({"install-skill", "--help"})
                .text.find("- claude: Claude Code, `~/.claude/skills/zenip/SKILL.md`, or under `CLAUDE_CONFIG_DIR`"),
            std::string::npos);
}

// Asking for help has to win over the check for missing arguments. `page set -h` lacks its
// document, page and name, yet must exit with 0 rather than 2.
TEST(Help, EveryCommandAnswersItsHelpFlagsEvenWithRequiredArgumentsMissing) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"session", "--help"}, {"page", "set", "-h"}, {"render", "--help"}, {"agent", "add", "-h"}, {"hook", "-h"}}) {
    ParseOutcome outcome = parse(args);
    EXPECT_EQ(outcome.exit_code, 0) << args.front();
    EXPECT_FALSE(outcome.to_stderr);
    // Just the first word is compared, so `page set -h` passes with any usage line that starts
    // with "Usage: zenip page".
    EXPECT_NE(outcome.text.find("Usage: zenip " + args.front()), std::string::npos);
  }
}

// The version is spelled out here and has to change together with the program's. Behind a
// subcommand `-V` is an unknown option and ends as a usage error.
TEST(Help, VersionFlagOnTheRootOnly) {
  ParseOutcome outcome = parse({"--version"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.text, "zenip 0.7.1\n");
  EXPECT_EQ(parse({"-V"}).text, "zenip 0.7.1\n");
  EXPECT_EQ(parse({"status", "-V"}).exit_code, 2);
}

// The help text is the same kind `--help` gives, but here it reports a mistake: no record, exit
// status 2 and standard error instead of 0 and standard output. The subcommands are compared in
// the order they are listed.
TEST(Bare, FamiliesGivenNothingShowTheirHelpAsAUsageError) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> families{
      {"agent", {"add", "list", "remove", "forward", "permissions", "stop", "set", "controls"}},
      {"tour", {"create", "reset"}},
      {"config", {"list", "get", "set", "unset", "agents"}},
      {"session", {"list", "create", "show", "brief", "title", "close"}},
      {"document", {"list", "show", "validate", "source", "close"}},
      {"page", {"list", "show", "set", "unset", "link", "unlink", "move"}},
      {"folder", {"create", "rename", "move", "archive", "restore", "favorite"}},
      {"task", {"list", "check", "uncheck"}},
      {"view", {"show"}},
      {"review", {"open", "show"}},
      {"plugin", {"list", "new"}},
      {"figma", {"pull"}},
      {"server", {"run", "stop", "status"}},
  };
  for (const auto& [name, subcommands] : families) {
    ParseOutcome outcome = parse({name});
    EXPECT_FALSE(outcome.cli.has_value()) << name;
    EXPECT_EQ(outcome.exit_code, 2) << name;
    EXPECT_TRUE(outcome.to_stderr) << name;
    EXPECT_NE(outcome.text.find("Usage: zenip " + name + " [OPTIONS] <COMMAND>"), std::string::npos) << name;
    EXPECT_EQ(listed_commands(outcome.text), subcommands) << name;
  }
}

// `clock` has a subcommand too, but an optional one, so it is no family in the sense of the test
// above. The other two have defaults for whatever is left out.
TEST(Bare, CommandsWithoutRequiredSubcommandsRun) {
  EXPECT_TRUE(parse({"clock"}).cli.has_value());
  EXPECT_TRUE(parse({"wait"}).cli.has_value());
  EXPECT_TRUE(parse({"install-skill"}).cli.has_value());
}

// One run of the parser with one environment variable prepared.
struct EnvCase {
  const char* variable;
  // nullopt leaves the variable unset, while an empty string sets it to nothing. The parser treats
  // the latter as a value, so the two must stay distinct.
  std::optional<std::string> value;
  std::vector<std::string> args;
  std::string record;  // empty: refused
};

// Each case changes the environment of the whole process, so the fixture takes its variable away
// again.
class Fallback : public ::testing::TestWithParam<EnvCase> {
 protected:
  // Runs even when an ASSERT leaves the test early, so a failed case does not pass its value on to
  // the next one.
  void TearDown() override { unsetenv(GetParam().variable); }
};

TEST_P(Fallback, TakesTheEnvironmentWhenTheOptionIsAbsent) {
  const EnvCase& c = GetParam();
  // Clear both variables, not just the one under test, so that nothing from the calling shell can
  // decide the outcome.
  unsetenv("ZENIP_BROWSER");
  unsetenv("ZENIP_PORT");
  if (c.value) setenv(c.variable, c.value->c_str(), 1);
  ParseOutcome outcome = parse(c.args);
  if (c.record.empty()) {
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_FALSE(outcome.cli.has_value());
  } else {
    // Must stop the test here, because the next line dereferences the record.
    ASSERT_TRUE(outcome.cli.has_value()) << outcome.text;
    EXPECT_EQ(testing::dump(*outcome.cli), "skill=false json=false " + c.record);
  }
}

// The option beats the variable: port 5000 in the environment with `--port 4500` gives 4500. A bad
// value is refused only where it would be used. An empty browser fails on its own but not beside
// `--browser`, and "abc" as the port fails for `server run` but not for `server stop`, which has
// no port. 70000 is refused because a port ends at 65535.
INSTANTIATE_TEST_SUITE_P(
    BrowserAndPort, Fallback,
    ::testing::Values(
        EnvCase{"ZENIP_BROWSER", "/opt/chrome", {"render", "f.mmd"},
                "render path=\"f.mmd\" out=none image=none scale=1 theme=dark browser=\"/opt/chrome\" format=none"},
        EnvCase{"ZENIP_BROWSER", "/opt/chrome", {"render", "f.mmd", "--browser", "b"},
                "render path=\"f.mmd\" out=none image=none scale=1 theme=dark browser=\"b\" format=none"},
        EnvCase{"ZENIP_BROWSER", "", {"render", "f.mmd"}, ""},
        EnvCase{"ZENIP_BROWSER", "", {"render", "f.mmd", "--browser", "chrome.exe"},
                "render path=\"f.mmd\" out=none image=none scale=1 theme=dark browser=\"chrome.exe\" format=none"},
        EnvCase{"ZENIP_PORT", "5000", {"server", "run"}, "server run port=5000"},
        EnvCase{"ZENIP_PORT", "5000", {"server", "run", "--port", "4500"}, "server run port=4500"},
        EnvCase{"ZENIP_PORT", "abc", {"server", "run"}, ""},
        EnvCase{"ZENIP_PORT", "70000", {"server", "run"}, ""},
        EnvCase{"ZENIP_PORT", "abc", {"server", "stop"}, "server stop"}));

}  // namespace
}  // namespace zenip::cli
