#pragma once
// One-shot runs of an agent tool's command line (`claude -p ...`, `codex exec`,
// `opencode run`): the task's instructions become the last argument, the material
// goes to standard input, and standard output is the answer.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zenip::integrations {

struct AgentCommand {
  std::string name{};                  // as messages show it, for example "claude"
  std::vector<std::string> command{};  // the program and its arguments
};

struct AgentRun {
  std::chrono::milliseconds limit{};  // messages show its whole seconds
  AgentCommand agent{};
  std::string prompt{};
  std::string input{};
  bool thinking = false;  // false asks the tool not to spend tokens on extended thinking
  const std::atomic<bool>* cancel = nullptr;  // set to true to kill the tool early
  // How long the run is really awaited when it differs from `limit` (tests shorten
  // it); messages still name `limit`.
  std::optional<std::chrono::milliseconds> wait{};
};

// Runs the tool once in the temporary folder and gives its standard output,
// untrimmed. The input is fed while the output is read, all within the limit, so a
// tool that never reads its input cannot stall the run. Fails with "the agent {}
// has no command", "starting {} for the agent {}", "the agent {} did not answer
// within {} s", or "{program} failed: {reason}" for an exit code other than 0.
// Blocks; the server runs it on its blocking pool.
std::string run_agent_cli(const AgentRun& run);

}  // namespace zenip::integrations
