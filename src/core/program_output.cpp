#include "core/program_output.hpp"

#include <cerrno>
#include <system_error>

#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::process {

std::string start_failure_words(const Error& start_error) {
  const std::string& last = start_error.chain().back();
  if (last.ends_with(": command not found")) return std::generic_category().message(ENOENT);
  if (start_error.chain().size() > 1) return last;
  const auto colon = last.rfind(": ");
  return colon == std::string::npos ? last : last.substr(colon + 2);
}

std::expected<std::string, std::string> output_of(std::string_view name, const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::chrono::milliseconds limit) {
  Command command;
  command.argv.push_back(program.string());
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.stdin_mode = Stdin::null;
  command.timeout = limit;
  Result result;
  try {
    result = run(command);
  } catch (const Error& error) {
    return std::unexpected(std::string(name) + " could not be started: " + start_failure_words(error));
  }
  if (result.timed_out) return std::unexpected(std::string(name) + " did not answer in time");
  if (result.exit_code != 0) {
    std::string_view errors = result.stderr_text;
    if (errors.empty()) return std::unexpected(std::string(name) + " failed: no message");
    std::string_view line = errors.substr(0, errors.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::unexpected(std::string(name) + " failed: " + text::from_utf8_lossy(line));
  }
  return text::from_utf8_lossy(result.stdout_text);
}

}  // namespace zenip::process
