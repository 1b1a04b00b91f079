/*
 * Runs `run_agent_cli` on small shell scripts that stand for an agent tool, and checks what the
 * tool is given and how its end is reported. A run holds a command, a prompt, an input and a time
 * limit; success returns the tool's standard output, and failure throws an `Error` whose message
 * the tests compare word for word. The fixture supplies a ready-made run and turns the thrown
 * error into text.
 */
#include "integrations/agent_cli.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "integrations/support.hpp"

namespace zenip::integrations {
namespace {

namespace stdfs = std::filesystem;

using namespace std::chrono_literals;
using testing::ChecksTest;

class AgentCliTest : public ChecksTest {
 protected:
  // A tool whose script sees the prompt as $1 (after `sh -c script sh`); the limit is
  // the one the set-up's agents get, so only a time-out case runs into it.
  AgentRun shell_run(std::string script, std::chrono::milliseconds limit = 90s) {
    return AgentRun{.limit = limit, .agent = {"claude", {"sh", "-c", std::move(script), "sh"}}, .prompt = "the task",
                    .input = "the material"};
  }

  // A run that succeeds yields `(no error)`, so a missing failure shows up as a plain mismatch.
  // Exceptions other than `Error` pass through and fail the test.
  std::string failure(const AgentRun& run) {
    try {
      run_agent_cli(run);
    } catch (const Error& error) {
      return error.message();
    }
    return "(no error)";
  }
};

TEST_F(AgentCliTest, PromptIsTheLastArgumentAndInputGoesToStandardInput) {
  // The script prints the prompt, then its standard input, then its working directory, which must
  // be the temporary directory with links resolved.
  auto out = run_agent_cli(shell_run(R"sh(printf '%s|' "$1"; cat; printf '|%s\n' "$(pwd)")sh"));
  EXPECT_EQ(out, "the task|the material|" + stdfs::canonical(stdfs::temp_directory_path()).string() + "\n");
}

TEST_F(AgentCliTest, AnEmptyCommandStartsNothing) {
  AgentRun run{.limit = 1s, .agent = {"claude", {}}};
  EXPECT_EQ(failure(run), "the agent claude has no command");
}

TEST_F(AgentCliTest, AFailingToolGivesItsFirstFilledLineAsTheReason) {
  struct Case {
    std::string script;
    std::string message;
  };
  // In the first case the empty and blank lines are skipped, `bad token` is trimmed, and `out` is
  // ignored because standard error had text. The last case writes nothing there, so standard
  // output gives the reason.
  for (const auto& c : std::vector<Case>{
           {R"(printf '\n   \n   bad token  \nmore\n' >&2; echo out; exit 1)", "sh failed: bad token"},
           {"exit 2", "sh failed: no output"},
           {R"(printf '  \n  the answer\n'; exit 1)", "sh failed: the answer"},
       }) {
    EXPECT_EQ(failure(shell_run(c.script)), c.message) << c.script;
  }
}

TEST_F(AgentCliTest, AnEmptyAnswerIsASuccessAndOutputIsNotTrimmed) {
  EXPECT_EQ(run_agent_cli(shell_run("cat >/dev/null")), "");
  EXPECT_EQ(run_agent_cli(shell_run("printf '  pong \\n\\n'")), "  pong \n\n");
}

TEST_F(AgentCliTest, TheTimeLimitKillsTheToolAndNamesTheSeconds) {
  // `exec` lets `sleep` keep the shell's process id, so the number in the file is that of the
  // process the limit has to kill.
  auto pid_file = root_ / "pid";
  // Time enough for the shell to write its pid however busy the machine is.
  auto run = shell_run("echo $$ > " + pid_file.string() + "; exec sleep 30", 3500ms);
  EXPECT_EQ(failure(run), "the agent claude did not answer within 3 s");  // whole seconds
  pid_t pid = std::stoi(testing::read_text(pid_file));
  // Signal 0 only asks whether the process exists. One killed but not yet reaped would still
  // count, so this also requires that the runner has collected it.
  EXPECT_NE(::kill(pid, 0), 0);  // gone
}

TEST_F(AgentCliTest, AToolThatNeverReadsItsInputCannotStallTheRun) {
  auto run = shell_run("echo answer; exec sleep 30", 1s);
  run.input = std::string(4 << 20, 'x');  // far more than a pipe holds
  EXPECT_EQ(failure(run), "the agent claude did not answer within 1 s");
  // Here the tool exits with most of the 4 MiB unread; the broken pipe must not turn its good
  // answer into a failure.
  auto quick = shell_run("echo answer");
  quick.input = std::string(4 << 20, 'x');
  EXPECT_EQ(run_agent_cli(quick), "answer\n");
}

TEST_F(AgentCliTest, AMissingProgramFailsToStartWithTheSystemsReason) {
  AgentRun run{.limit = 1s, .agent = {"codex", {"no-such-agent-tool", "exec"}}};
  EXPECT_EQ(failure(run), "starting no-such-agent-tool for the agent codex: No such file or directory");
}

TEST_F(AgentCliTest, ZenipClaudeReplacesOnlyTheExactWordClaude) {
  // The space in the path shows that the variable's value is taken as one program name and not
  // split into words.
  auto tool = root_ / "my claude";
  testing::write_script(tool, R"(printf '%s,' "$@")");
  env_.set("ZENIP_CLAUDE", tool.string());
  AgentRun run{.limit = 90s, .agent = {"claude", {"claude", "-p"}}, .prompt = "task"};
  EXPECT_EQ(run_agent_cli(run), "-p,task,");
  run.agent.command = {"Claude", "-p"};
  EXPECT_EQ(failure(run), "starting Claude for the agent claude: No such file or directory");
}

TEST_F(AgentCliTest, ThinkingOffSetsMaxThinkingTokensAndHerdrVariablesAreDropped) {
  env_.set("MAX_THINKING_TOKENS", "5000");
  env_.set("HERDR_ENV", "1");
  env_.set("HERDR_PANE_ID", "p-1");
  // `${NAME-unset}` prints `unset` only when the variable is absent, so one merely emptied would
  // fail the comparison.
  auto run = shell_run(R"(echo "$MAX_THINKING_TOKENS/${HERDR_ENV-unset}/${HERDR_PANE_ID-unset}")");
  EXPECT_EQ(run_agent_cli(run), "0/unset/unset\n");
  run.thinking = true;
  EXPECT_EQ(run_agent_cli(run), "5000/unset/unset\n");
}

TEST_F(AgentCliTest, CancellingKillsTheTool) {
  // The flag is set before the run starts, and the limit is far off, so only the cancellation can
  // end it with this message.
  std::atomic<bool> cancel{true};
  auto run = shell_run("exec sleep 30", 20s);
  run.cancel = &cancel;
  EXPECT_EQ(failure(run), "the run of the agent claude was cancelled");
}

}  // namespace
}  // namespace zenip::integrations
