#include "links/programs.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::links {
namespace {

bool names_file(const std::filesystem::path& path) {
  std::error_code error;
  auto status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

std::string first_error_line(std::string_view stderr_text) {
  if (stderr_text.empty()) return "no message";
  std::string_view line = stderr_text.substr(0, stderr_text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return text::from_utf8_lossy(line);
}

}  // namespace

std::filesystem::path find_program_on_path(std::string_view name) {
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (true) {
      std::string_view folder = rest.substr(0, rest.find(':'));
      if (!folder.empty() && folder.front() == '/') {
        auto candidate = std::filesystem::path(folder) / name;
        if (names_file(candidate)) return candidate;
      }
      if (folder.size() == rest.size()) break;
      rest.remove_prefix(folder.size() + 1);
    }
  }
  if (!std::getenv("ZENIP_PATH_ONLY")) {
    for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin"}) {
      auto candidate = std::filesystem::path(folder) / name;
      if (names_file(candidate)) return candidate;
    }
  }
  return std::filesystem::path(name);
}

std::expected<std::string, std::string> run_program(std::string_view name, const std::vector<std::string>& args,
                                                    std::chrono::milliseconds limit) {
  std::string program(name);
  process::Command command;
  command.argv.push_back(find_program_on_path(name).string());
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.stdin_mode = process::Stdin::null;
  command.timeout = limit;
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    return std::unexpected(program + " could not be started: " + error.message());
  }
  if (result.timed_out) return std::unexpected(program + " did not answer in time");
  if (result.exit_code != 0) return std::unexpected(program + " failed: " + first_error_line(result.stderr_text));
  return text::from_utf8_lossy(result.stdout_text);
}

std::expected<json::value, std::string> run_program_json(std::string_view name, const std::vector<std::string>& args) {
  auto output = run_program(name, args, program_limit);
  if (!output) return std::unexpected(output.error());
  try {
    return json::parse(*output);
  } catch (const Error& error) {
    return std::unexpected(std::string(name) + " answered with no JSON: " + error.message());
  }
}

}  // namespace zenip::links
