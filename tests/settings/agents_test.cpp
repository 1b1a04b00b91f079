/*
 * Checks how an agent command, given as a text or a JSON list, is split into words, how words are
 * quoted back into a command line, and which defaults integration fields have. Splitting and
 * quoting are tied together by one list of awkward words, which must survive both the program's
 * own split and a real /bin/sh. A change to one side therefore has to keep the other in step.
 */
#include <gtest/gtest.h>


#include "core/error.hpp"
#include "core/process.hpp"
#include "settings/agents.hpp"
#include "support/home_fixture.hpp"

namespace zenip::settings {
namespace {

using Words = std::vector<std::string>;

// Wraps the text as a JSON string, so a text that looks like a list still arrives as text; tests
// of real lists call json::parse instead.
Words parse(std::string_view text) { return parse_agent_command(json::value(text)); }

// Returns a marker when nothing is thrown, so a command accepted by mistake shows up as a mismatch
// with the expected message.
std::string failure(const json::value& value) {
  try {
    parse_agent_command(value);
  } catch (const Error& error) {
    return error.message();
  }
  return "(accepted)";
}

TEST(ParseAgentCommand, Splits) {
  EXPECT_EQ(parse("claude -p --model haiku"), (Words{"claude", "-p", "--model", "haiku"}));
  EXPECT_EQ(parse("  claude   -p\t--model  haiku  "), (Words{"claude", "-p", "--model", "haiku"}));
  EXPECT_EQ(parse("[\"claude\", \"-p\"]"), (Words{"claude", "-p"}));
  EXPECT_EQ(parse("run \"a b\" c\\ d"), (Words{"run", "a b", "c d"}));
  // Quotes join onto the letters around them: a, then "b c", then d make the one word "ab cd".
  EXPECT_EQ(parse("a'b c'd"), (Words{"ab cd"}));
  EXPECT_EQ(parse("x '' \"\""), (Words{"x", "", ""}));
  // Within double quotes a backslash escapes only a quote or another backslash here; before n it
  // stays, so the word ends in a backslash and an n, not a line break.
  EXPECT_EQ(parse("x \"a\\\"b\\\\c\\n\""), (Words{"x", "a\"b\\c\\n"}));
  EXPECT_EQ(parse("x\xE3\x80\x80y"), (Words{"x", "y"}));  // ideographic space
  // A backslash at the very end has nothing to escape but still starts a word, which comes out
  // empty.
  EXPECT_EQ(parse("x \\"), (Words{"x", ""}));
  EXPECT_EQ(parse_agent_command(json::parse("[\"a\", \"\"]")), (Words{"a", ""}));
}

TEST(ParseAgentCommand, Failures) {
  EXPECT_EQ(failure(json::value("claude 'oops")), "a ' is not closed in \"claude 'oops\"");
  EXPECT_EQ(failure(json::value("say \"hi")), "a \" is not closed in \"say \\\"hi\"");
  EXPECT_EQ(failure(json::value("say \"hi\\")), "a \" is not closed in \"say \\\"hi\\\\\"");
  EXPECT_EQ(failure(json::value("")), "the command is empty");
  EXPECT_EQ(failure(json::value("   ")), "the command is empty");
  // The first word names the program, so it may not be empty or blank, although later words may be
  // empty.
  EXPECT_EQ(failure(json::value("'' x")), "the command is empty");
  EXPECT_EQ(failure(json::parse("[]")), "the command is empty");
  EXPECT_EQ(failure(json::parse("[\" \", \"x\"]")), "the command is empty");
  EXPECT_EQ(failure(json::parse("[\"a\", 1]")), "a command is a list of texts");
  EXPECT_EQ(failure(json::value(5)), "a command is a text or a list of texts, not 5");
  EXPECT_EQ(failure(json::value(nullptr)), "a command is a text or a list of texts, not null");
  // The leading space does not stop the text from being read as a list. The first 42 characters
  // reach through the colon; the JSON parser's own words after it are not compared.
  EXPECT_EQ(failure(json::value(" [claude")).substr(0, 42), "a command is a list like [\"claude\", \"-p\"]:");
}

TEST(ShellQuote, Words) {
  EXPECT_EQ(shell_quote("--model"), "--model");
  EXPECT_EQ(shell_quote("a/b:c=d"), "a/b:c=d");
  EXPECT_EQ(shell_quote("user@host.x_y"), "user@host.x_y");
  EXPECT_EQ(shell_quote(""), "\"\"");
  EXPECT_EQ(shell_quote("a b"), "'a b'");
  // Nothing can be escaped inside single quotes, so the quoting closes them, adds an escaped quote
  // and opens them again.
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("caf\xC3\xA9"), "'caf\xC3\xA9'");
  EXPECT_EQ(shell_join({"claude", "-p", "", "a b"}), "claude -p \"\" 'a b'");
}

const Words awkward_words = {
    "plain",  "",        "a b",      "it's",      "$HOME",     "`id`",      "$(id)",   "a;b",
    "a|b",    "a&b",     "a>b",      "a<b",       "*",         "?",         "[a]",     "{a,b}",
    "~",      "~/x",     "#x",       "!x",        "a\\b",      "\"q\"",     "tab\tx",  "line\nx",
    "''",     "'\\''",   "x=$(id)",  "%s",        "caf\xC3\xA9", "-n",      "--",      "a  b",
    "/path/with space/it's $HOME;rm -rf `x`",
};

TEST(ShellQuote, RoundTripsThroughOurSplit) {
  Words words = {"cmd"};
  // With "cmd" as the program, the empty word in the list is a later word, where the split accepts
  // it.
  words.insert(words.end(), awkward_words.begin(), awkward_words.end());
  EXPECT_EQ(parse(shell_join(words)), words);
}

TEST(ShellQuote, AShellSeesTheSameWords) {
  // Each word is printed by a real shell between markers: no word runs as code,
  // expands or splits.
  for (const auto& word : awkward_words) {
    process::Command command;
    // The quoted word becomes part of the script itself, so the shell has to parse it. If "a b"
    // went in unquoted, printf would repeat its format and print <a><b> instead of <a b>.
    command.argv = {"/bin/sh", "-c", "printf '<%s>' " + shell_quote(word)};
    auto result = process::run(command);
    EXPECT_EQ(result.stdout_text, "<" + word + ">") << shell_quote(word);
  }
}

TEST(IntegrationFieldDefault, Values) {
  EXPECT_EQ(integration_field_default("agent-codex", "command"), "codex exec --skip-git-repo-check");
  EXPECT_EQ(integration_field_default("agent-opencode", "command"), "opencode run");
  EXPECT_EQ(integration_field_default("agent-claude", "command"),
            "claude -p --model haiku --tools \"\" --no-session-persistence --setting-sources \"\" "
            "--strict-mcp-config --system-prompt");
  EXPECT_EQ(integration_field_default("gitlab", "host"), "gitlab.com");
  EXPECT_EQ(integration_field_default("superwhisper", "folder"), "~/Documents/superwhisper/recordings");
  // A field without a default answers nullopt, not an empty text.
  EXPECT_EQ(integration_field_default("jira", "site"), std::nullopt);
  EXPECT_EQ(integration_field_default("agent-codex", "model"), std::nullopt);
}

using FieldDefaults = testing::HomeTest;

TEST_F(FieldDefaults, FigmaFileFromConfig) {
  // The same call is made before and after the config is written, so the default has to follow the
  // file and not a value kept from the first call.
  EXPECT_EQ(integration_field_default("figma", "file"), std::nullopt);
  write_config("[figma]\nfile = \"abc\"\n");
  EXPECT_EQ(integration_field_default("figma", "file"), "abc");
}

}  // namespace
}  // namespace zenip::settings
