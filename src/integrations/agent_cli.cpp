/*
 * Turns an AgentRun into one child process call and maps every way it can end to the answer text
 * or an Error. The command words are copied, so the caller's run stays unchanged. A failed start,
 * a timeout, a cancellation and a non-zero exit code are told apart in that order.
 */
#include "integrations/agent_cli.hpp"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "integrations/start_error.hpp"

namespace zenip::integrations {
namespace {

// The first line that is not blank, trimmed.
std::optional<std::string> first_filled_line(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text::trim(text.substr(0, end));
    if (!line.empty()) return std::string(line);
    // Without this break a blank last line would loop forever: npos + 1 wraps to 0, so
    // remove_prefix would take nothing off.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string failure_reason(const process::Result& result) {
  // Standard error goes first; standard output counts only when that is blank.
  if (auto line = first_filled_line(text::from_utf8_lossy(result.stderr_text))) return *line;
  if (auto line = first_filled_line(text::from_utf8_lossy(result.stdout_text))) return *line;
  return "no output";
}

}  // namespace

std::string run_agent_cli(const AgentRun& run) {
  std::vector<std::string> words = run.agent.command;
  if (words.empty()) throw Error(fmt::format("the agent {} has no command", run.agent.name));
  if (words[0] == "claude") {
    const char* replacement = std::getenv("ZENIP_CLAUDE");
    if (replacement && text::is_valid_utf8(replacement)) words[0] = replacement;
  }
  // Copied after the override and before `words` is moved away, so messages name the program that
  // was really started.
  std::string program = words[0];
  words.push_back(run.prompt);

  process::Command command{
      .argv = std::move(words),
      .env = {{"HERDR_ENV", std::nullopt}, {"HERDR_PANE_ID", std::nullopt}},
      .cwd = fs::temp_directory_path(),
      .stdin_mode = process::Stdin::text,
      .stdin_text = run.input,
      .timeout = run.wait.value_or(run.limit),
      .cancel = run.cancel,
  };
  if (!run.thinking) command.env["MAX_THINKING_TOKENS"] = "0";

  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    throw Error(fmt::format("starting {} for the agent {}", program, run.agent.name), start_failure_reason(error));
  }
  // Checked before the exit code, so a run that was stopped is not reported as a failure of the
  // tool.
  if (result.timed_out) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(run.limit).count();
    throw Error(fmt::format("the agent {} did not answer within {} s", run.agent.name, seconds));
  }
  if (result.cancelled) throw Error(fmt::format("the run of the agent {} was cancelled", run.agent.name));
  if (result.exit_code != 0) throw Error(fmt::format("{} failed: {}", program, failure_reason(result)));
  return text::from_utf8_lossy(result.stdout_text);
}

}  // namespace zenip::integrations
