// The identity a command sends for its caller, from the environment the agent tool and
// the terminal set, and the repository of the working folder.
#include "agent/detect.hpp"

#include <gtest/gtest.h>

#include "core/process.hpp"
#include "support/scoped.hpp"

namespace zenip::agent {
namespace {

using zenip::testing::ScopedEnv;

TEST(AgentIdentity, ProcessIdsAreUnsigned32BitDecimals) {
  // 4294967295 is the largest value that fits 32 bits; one more must be refused, not wrapped to 0.
  // A leading plus is allowed, but not on its own.
  struct Case {
    std::string text;
    std::optional<std::uint32_t> pid;
  } cases[] = {{"42", 42},  {"+42", 42},          {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
               {"-1", std::nullopt}, {"12a", std::nullopt}, {"+", std::nullopt},  {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_agent_pid(c.text), c.pid) << c.text;
}

TEST(AgentIdentity, TerminalsByTheirProgramThenByTheirOwnVariables) {
  struct Case {
    const char* program;
    const char* kitty;
    const char* alacritty;
    std::optional<std::string> terminal;
  } cases[] = {
      {"WezTerm", nullptr, nullptr, "WezTerm"},  {"iTerm.app", nullptr, nullptr, "iTerm"},
      {"vscode", nullptr, nullptr, "Visual Studio Code"}, {"wezterm", "3", nullptr, "kitty"},
      {nullptr, nullptr, "7", "Alacritty"},      {nullptr, nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case sets every variable named here, so the terminal the tests run in cannot decide the
    // outcome. The lower-case "wezterm" case shows that this program name is matched by case: it
    // is passed over and the kitty variable answers.
    ScopedEnv program("TERM_PROGRAM", c.program);
    ScopedEnv kitty("KITTY_WINDOW_ID", c.kitty);
    ScopedEnv alacritty("ALACRITTY_WINDOW_ID", c.alacritty);
    ScopedEnv socket("ALACRITTY_SOCKET", static_cast<const char*>(nullptr));
    EXPECT_EQ(terminal_name(), c.terminal) << (c.program ? c.program : "none");
  }
}

TEST(AgentIdentity, TheTerminalsBundleIsTheFirstAbsolutePieceNamingIt) {
  // A is passed over because its path is relative. PATH is split at the colon, its second piece
  // names the bundle, and the result is cut after ".app". B would match too but comes later.
  const std::vector<std::string> environment = {"A=relative/WezTerm.app/x", "PATH=/usr/bin:/Applications/WezTerm.app/Contents/MacOS",
                                                "B=/Other/WezTerm.app"};
  EXPECT_EQ(terminal_bundle_in("WezTerm", environment), std::filesystem::path("/Applications/WezTerm.app"));
  EXPECT_EQ(terminal_bundle_in("Ghostty", environment), std::nullopt);
}

TEST(AgentIdentity, FromClaudeCodesVariablesAndTheWorkingFolder) {
  git::GitChoiceCache choices;
  const auto git = choices.current();
  zenip::testing::TempDir folder;
  process::Command init;
  // Naming the branch keeps the test independent of the user's default branch setting. The
  // repository has no commit, and its branch must be found all the same.
  init.argv = {"git", "init", "-q", "-b", "main", (folder / "shop").string()};
  process::run(init);
  // The working folder belongs to the whole process, so it is put back right after the call,
  // before the checks and before the temporary folder goes away.
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(folder / "shop");
  ScopedEnv claude("CLAUDECODE", "1");
  // The expected version, 2.1.3, is the last piece of this path.
  ScopedEnv path("CLAUDE_CODE_EXECPATH", "/opt/claude/versions/2.1.3");
  ScopedEnv effort("CLAUDE_EFFORT", "high");
  // The plus sign is accepted here as in the process id cases above, giving 4242.
  ScopedEnv pid("CLAUDE_PID", "+4242");
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "cc-9");
  ScopedEnv herdr("HERDR_ENV", "1");
  ScopedEnv pane("HERDR_PANE_ID", "w1:p7");
  ScopedEnv program("TERM_PROGRAM", "ghostty");
  auto identity = detect_agent_identity(*git, std::nullopt, "opus", std::nullopt, {{"k", "v"}});
  std::filesystem::current_path(old);
  EXPECT_EQ(identity.label, "Claude Code");
  EXPECT_EQ(identity.version, "2.1.3");
  EXPECT_EQ(identity.effort, "high");
  EXPECT_EQ(identity.pid, 4242u);
  EXPECT_EQ(identity.session, "cc-9");
  EXPECT_EQ(identity.pane, "w1:p7");
  EXPECT_EQ(identity.model, "opus");
  EXPECT_EQ(identity.repo, "shop");
  EXPECT_EQ(identity.branch, "main");
  EXPECT_EQ(identity.terminal, "Ghostty");
  EXPECT_EQ(identity.extra.at("k"), "v");
  // A given label and effort win; CLAUDECODE must be exactly "1".
  ScopedEnv not_one("CLAUDECODE", "true");
  auto given = detect_agent_identity(*git, "Mine", std::nullopt, "low", {});
  EXPECT_EQ(given.label, "Mine");
  EXPECT_EQ(given.effort, "low");
  EXPECT_EQ(detect_agent_identity(*git, std::nullopt, std::nullopt, std::nullopt, {}).label, std::nullopt);
}

}  // namespace
}  // namespace zenip::agent
