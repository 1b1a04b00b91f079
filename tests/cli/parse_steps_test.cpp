// The parse steps' own usage errors, reached only with matches that were not made from
// the tree: a missing subcommand, an unknown one, a missing required value or flag.
#include <gtest/gtest.h>

#include <functional>

#include "cli/cli.hpp"
#include "cli/families.hpp"

namespace zenip::cli {
namespace {

// Builds the nesting the parse steps walk: a parent that owns its one subcommand. Matches are
// moved in because the child is held by a unique pointer.
Matches with_sub(std::string name, Matches sub) {
  Matches m;
  m.name = std::move(name);
  m.subcommand = std::make_unique<Matches>(std::move(sub));
  return m;
}

// A match with just the values it is given. Nothing fills in defaults or flags as parsing a real
// command line does, and that gap is what the tests below rely on.
Matches leaf(std::string name, std::map<std::string, std::vector<std::string>> values = {}) {
  Matches m;
  m.name = std::move(name);
  m.values = std::move(values);
  return m;
}

// One call and the exact message it must end with; `what` names the row when it fails.
struct Step {
  const char* what;
  std::function<void()> run;
  std::string message;
};

TEST(ParseSteps, FailWithTheirThreeUsageErrors) {
  // A flag is stored as the text "true" or "false", so one with no entry counts as a missing
  // required argument, as does an absent default such as the timeout. Names are matched by case:
  // "Open" is not "open". With neither root flag there, `skill` is the one reported, because it is
  // read before `json`.
  const std::vector<Step> steps{
      {"session without subcommand", [] { auto m = leaf("session"); parse_session_command(m); },
       "a subcommand is required but one was not provided"},
      {"session bogus", [] { auto m = with_sub("session", leaf("bogus")); parse_session_command(m); },
       "the subcommand 'bogus' wasn't recognized"},
      {"session show without target", [] { auto m = with_sub("session", leaf("show")); parse_session_command(m); },
       "the following required argument was not provided: target"},
      {"session list without its flag", [] { auto m = with_sub("session", leaf("list")); parse_session_command(m); },
       "the following required argument was not provided: include_closed"},
      {"page show without html",
       [] { auto m = with_sub("page", leaf("show", {{"document", {"d"}}})); parse_page_command(m); },
       "the following required argument was not provided: html"},
      {"folder create without document", [] { auto m = with_sub("folder", leaf("create")); parse_folder_command(m); },
       "the following required argument was not provided: document"},
      {"agent add without pane",
       [] { auto m = with_sub("agent", leaf("add", {{"name", {"n"}}})); parse_agent_command(m); },
       "the following required argument was not provided: pane"},
      {"agent forward without comment", [] { auto m = with_sub("agent", leaf("forward")); parse_agent_command(m); },
       "the following required argument was not provided: comment"},
      {"review Open", [] { auto m = with_sub("review", leaf("Open")); parse_review_command(m); },
       "the subcommand 'Open' wasn't recognized"},
      {"clock advance without duration", [] { auto m = with_sub("clock", leaf("advance")); parse_clock_args(m); },
       "the following required argument was not provided: duration"},
      {"export without its flag", [] { auto m = leaf("export"); parse_export_args(m); },
       "the following required argument was not provided: include_resolved"},
      {"wait without its default", [] { auto m = leaf("wait", {{"no_announce", {"false"}}}); parse_wait_args(m); },
       "the following required argument was not provided: timeout"},
      {"root without json", [] { parse_cli(leaf("zenip", {{"skill", {"false"}}})); },
       "the following required argument was not provided: json"},
      {"root without skill", [] { parse_cli(leaf("zenip")); },
       "the following required argument was not provided: skill"},
  };
  for (const Step& step : steps) {
    try {
      step.run();
      // Reached only when the step returned normally. An exception of another type is not caught
      // below and fails the test by itself.
      ADD_FAILURE() << step.what << ": no error";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), step.message) << step.what;
    }
  }
}

// Unlike an unknown name inside a family, this one does not throw; the caller has to look at
// whether the command is there.
TEST(ParseSteps, AnUnknownTopLevelNameLeavesTheCommandAbsent) {
  Matches root = with_sub("zenip", leaf("bogus"));
  // Both root flags must be present, or `parse_cli` would throw before it comes to the subcommand.
  root.values = {{"skill", {"false"}}, {"json", {"true"}}};
  Cli cli = parse_cli(std::move(root));
  EXPECT_TRUE(cli.json);
  EXPECT_FALSE(cli.command.has_value());
}

// Ties two lists that are kept by hand: the commands in the tree and the alternatives of the
// `Command` variant. A new command needs the same place in both.
TEST(ParseSteps, EveryTopLevelCommandHasItsRecordInTreeOrder) {
  CommandDef root = build_cli();
  std::size_t index = 0;
  for (const CommandDef& sub : root.subcommands) {
    Matches m = with_sub("zenip", leaf(sub.name));
    m.values = {{"skill", {"false"}}, {"json", {"false"}}};
    try {
      Cli cli = parse_cli(std::move(m));
      ASSERT_TRUE(cli.command.has_value()) << sub.name;
      EXPECT_EQ(command_name(*cli.command), sub.name);
      // Holds for commands that parse with no values. One standing at the third place in the tree
      // must be alternative 2 of the variant.
      EXPECT_EQ(cli.command->index(), index);
    } catch (const UsageError&) {
      // Commands with required values fail here; their place is checked through argv.
    }
    // Counted outside the try block, so a command that throws still takes up its place and those
    // after it keep the right index.
    ++index;
  }
  // Catches a variant alternative that has no command in the tree, which the loop alone would not
  // notice.
  EXPECT_EQ(index, std::variant_size_v<Command>);
}

}  // namespace
}  // namespace zenip::cli
