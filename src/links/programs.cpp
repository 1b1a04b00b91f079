/*
 * Finds a service's program on disk, runs it and hands back its output as text or parsed JSON. The
 * JSON form builds on the text form, which looks the path up again on each run, so a program
 * installed while the server is up is found by the next call. Failures travel as error strings,
 * and a parse exception is caught and turned into one.
 */
#include "links/programs.hpp"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/program_output.hpp"

namespace zenip::links {
namespace {

bool names_file(const std::filesystem::path& path) {
  // A path whose status can't be read counts as no file, so the search goes on to the next folder
  // instead of failing.
  std::error_code error;
  auto status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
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
      // The last entry has no colon after it, so folder is then all of rest; leaving here keeps
      // remove_prefix from stepping past the end.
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
  return process::output_of(name, find_program_on_path(name), args, limit);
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
