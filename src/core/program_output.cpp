/*
 * Turns one blocking run call into a ProgramRun, or into a single line of text. output_of builds
 * on run_for_output, which catches the Error that run throws and passes it through
 * start_failure_words, so a program that cannot start comes back as a value and not as an
 * exception.
 */
#include "core/program_output.hpp"

#include <cerrno>
#include <system_error>

#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::process {

std::string start_failure_words(const Error& start_error) {
  const std::string& last = start_error.chain().back();
  // This ending is the runner's own wording, so the system's text for ENOENT takes its place.
  if (last.ends_with(": command not found")) return std::generic_category().message(ENOENT);
  if (start_error.chain().size() > 1) return last;
  // A lone message is cut after its last ": ", so "./tool: Permission denied" gives "Permission
  // denied".
  const auto colon = last.rfind(": ");
  return colon == std::string::npos ? last : last.substr(colon + 2);
}

ProgramRun run_for_output(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          std::chrono::milliseconds limit, const std::map<std::string, std::string>& env) {
  Command command;
  command.argv.push_back(program.string());
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  for (const auto& [name, value] : env) command.env[name] = value;
  command.stdin_mode = Stdin::null;
  command.timeout = limit;
  ProgramRun ran;
  Result result;
  try {
    result = run(command);
  } catch (const Error& error) {
    ran.end = RunEnd::not_started;
    ran.start_failure = start_failure_words(error);
    return ran;
  }
  ran.output = text::from_utf8_lossy(result.stdout_text);
  ran.errors = text::from_utf8_lossy(result.stderr_text);
  // Tested before success(), which is also false after a time-out. Both texts are already filled
  // in, so what the program printed is kept for these endings too.
  if (result.timed_out) {
    ran.end = RunEnd::timed_out;
  } else if (!result.success()) {
    ran.end = RunEnd::failed;
  }
  return ran;
}

std::expected<std::string, std::string> output_of(std::string_view name, const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::chrono::milliseconds limit) {
  ProgramRun ran = run_for_output(program, arguments, limit);
  switch (ran.end) {
    case RunEnd::answered: return std::move(ran.output);
    case RunEnd::not_started: return std::unexpected(std::string(name) + " could not be started: " + ran.start_failure);
    case RunEnd::timed_out: return std::unexpected(std::string(name) + " did not answer in time");
    case RunEnd::failed: break;
  }
  std::string_view errors = ran.errors;
  if (errors.empty()) return std::unexpected(std::string(name) + " failed: no message");
  // Without a newline, find gives npos and substr keeps the whole text; "bad\r\nmore" ends up as
  // "bad".
  std::string_view line = errors.substr(0, errors.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::unexpected(std::string(name) + " failed: " + std::string(line));
}

}  // namespace zenip::process
