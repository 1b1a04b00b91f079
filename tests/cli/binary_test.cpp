// The real program: exit codes and which stream carries what.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/embedded.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"

namespace zenip {
namespace {

// Runs with the surrounding environment and folder, unlike the http test below, which builds its
// own command with a separate home. Use it for commands that need no server.
process::Result zenip(std::vector<std::string> args) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.timeout = std::chrono::seconds(30);
  return process::run(command);
}

TEST(Binary, UnknownSubcommandExitsTwoWithTheMessageOnStderr) {
  auto result = zenip({"bogus"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.stdout_text, "");
  // rfind with position 0 tests for a prefix: the message must be the first line, and a usage text
  // may follow it.
  EXPECT_EQ(result.stderr_text.rfind("error: unrecognized subcommand 'bogus'\n", 0), 0u) << result.stderr_text;
  // A usage error is plain text. The JSON form is for commands that were parsed and then failed,
  // as in the figma test below.
  EXPECT_EQ(result.stderr_text.find('{'), std::string::npos);
}

TEST(Binary, HelpGoesToStdoutWithExitZero) {
  auto result = zenip({"--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stderr_text, "");
  EXPECT_NE(result.stdout_text.find("Usage: zenip [OPTIONS] [COMMAND]"), std::string::npos);
}

TEST(Binary, FamilyGivenBareShowsItsHelpOnStderrAndExitsTwo) {
  auto result = zenip({"page"});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_NE(result.stderr_text.find("Usage: zenip page [OPTIONS] <COMMAND>"), std::string::npos);
}

TEST(Binary, SkillFlagPrintsOnlyTheSkill) {
  // The flag wins over the subcommand: nothing of the version output may appear.
  auto result = zenip({"--skill", "version"});
  EXPECT_EQ(result.exit_code, 0);
  auto skill = data::find_embedded("skill/SKILL.md");
  ASSERT_TRUE(skill.has_value());
  // Compared byte for byte with the file built into the program, so even an added line break at
  // the end would fail.
  EXPECT_EQ(result.stdout_text, std::string(skill->begin(), skill->end()));
  EXPECT_EQ(result.stderr_text, "");
}

TEST(Binary, VersionPrintsItsThreeKeysInOrder) {
  auto result = zenip({"version", "--json"});
  EXPECT_EQ(result.exit_code, 0);
  auto value = boost::json::parse(result.stdout_text).as_object();
  std::vector<std::string> keys;
  // A Boost.JSON object is walked in the order its members were inserted, which after parsing is
  // the order in the text. The comparison below therefore checks the printed order too.
  for (const auto& member : value) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "commit", "committed"}));
  // The version is written out here, so raising it means changing this line as well.
  EXPECT_EQ(value.at("version").as_string(), "0.7.1");
  EXPECT_TRUE(value.at("committed").is_int64());
}

// Every command has its runner now; one that cannot do its work says why, as JSON on
// standard error, and exits 1.
TEST(Binary, CommandsThatCannotRunFailHonestly) {
  auto result = zenip({"figma", "pull", "abc"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_EQ(result.stderr_text,
            "{\"error\":{\"code\":\"error\",\"message\":\"Figma is off; set it up under Settings \xE2\x80\xBA Figma, "
            "or set FIGMA_TOKEN\"}}\n");
}

// A conversation's requests lie in one of its messages: named without it, each `http`
// subcommand fails at once, before a server is reached or started.
TEST(Binary, AnHttpConversationWithoutItsMessageFailsBeforeAnythingIsSent) {
  testing::TempDir home;
  for (const char* action : {"send", "run", "last"}) {
    SCOPED_TRACE(action);
    process::Command command;
    command.argv = {ZENIP_BINARY, "http", action, "c461"};
    // ZENIP_HOME is the temporary folder itself, so a server's runtime.json would appear directly
    // in it, where the last check of the loop looks.
    command.env = {{"ZENIP_HOME", home.path().string()}, {"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}};
    command.cwd = home.path();
    command.timeout = std::chrono::seconds(30);
    auto result = process::run(command);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.stdout_text, "");
    // The message repeats the conversation's id as it was given, and is the same for all three
    // actions.
    EXPECT_EQ(result.stderr_text,
              "{\"error\":{\"code\":\"error\",\"message\":\"name the message of c461 that holds the requests\"}}\n");
    EXPECT_FALSE(std::filesystem::exists(home / "runtime.json")) << "a server was started";
  }
}

TEST(Binary, CompletionPrintsTheScript) {
  auto result = zenip({"completion", "bash"});
  EXPECT_EQ(result.exit_code, 0);
  // This line ties the completion function to the program's name; without it bash would load the
  // script and never call it.
  EXPECT_NE(result.stdout_text.find("complete -F _zenip -o bashdefault -o default zenip\n"), std::string::npos);
}

}  // namespace
}  // namespace zenip
