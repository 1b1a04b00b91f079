// Finding and reading the environment files of requests.
#include "requests/environments.hpp"

#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace zenip::requests {
namespace {

namespace stdfs = std::filesystem;

// Asks about the path itself and does not follow a link, so a link to a regular file gives false
// here. A missing path gives false too, as its type is not `regular`.
bool is_regular_env_file(const stdfs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == stdfs::file_type::regular;
}

// Whether `path` lies in `root` or is it, compared component by component.
bool lies_within(const stdfs::path& path, const stdfs::path& root) {
  auto inner = path.begin();
  for (auto outer = root.begin(); outer != root.end(); ++outer, ++inner) {
    if (outer->empty()) continue;  // a trailing separator
    // Whole components are compared, so "/books/ab" does not lie in "/books/a", which a plain text
    // prefix test would accept.
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

bool has_variable(const EnvironmentMap& environments, std::string_view name) {
  for (const auto& [environment, variables] : environments) {
    if (variables.contains(std::string(name))) return true;
  }
  return false;
}

}  // namespace

EnvironmentMap read_env_file(const stdfs::path& path) {
  std::optional<std::string> text;
  try {
    text = zenip::fs::read_file_if_exists(path);
  } catch (const Error&) {
    return {};
  }
  // Missing, unreadable and non-UTF-8 files end here or above without a warning; the warning below
  // is for text that was read but holds no object.
  if (!text || !text::is_valid_utf8(*text)) return {};
  json::value parsed;
  try {
    parsed = json::parse(*text);
  } catch (const Error&) {
  }
  // A parse error leaves `parsed` as it was constructed, so broken JSON and JSON of another type
  // share this one warning.
  if (!parsed.is_object()) {
    log::warn("zenip::http", "{} is no JSON object of environments", text::from_utf8_lossy(path.native()));
    return {};
  }
  EnvironmentMap environments;
  for (const auto& [name, value] : parsed.get_object()) {
    if (!value.is_object()) continue;
    // The entry is made before its variables are read, so an environment written as `{}` still
    // exists and its name can be listed.
    auto& variables = environments[std::string(name)];
    for (const auto& [variable, content] : value.get_object()) {
      // A number or a boolean becomes its JSON text: 8080 gives "8080", true gives "true".
      variables[std::string(variable)] =
          content.is_string() ? std::string(content.get_string()) : json::to_compact(content);
    }
  }
  return environments;
}

EnvFiles load_http_environments(const stdfs::path& folder, const stdfs::path& root) {
  stdfs::path current = folder;
  while (true) {
    stdfs::path public_path = current / public_env_file;
    stdfs::path private_path = current / private_env_file;
    // The first folder holding either file ends the search, so files further up are not merged in.
    if (is_regular_env_file(public_path) || is_regular_env_file(private_path)) {
      EnvFiles found;
      // Only plain files are read: a link beside the requests could lead anywhere.
      if (is_regular_env_file(public_path)) found.public_envs = read_env_file(public_path);
      if (is_regular_env_file(private_path)) found.private_envs = read_env_file(private_path);
      // Both paths are recorded even when just one of the files is there.
      found.files = {public_path, private_path};
      return found;
    }
    if (current == root) return {};
    stdfs::path parent = current.parent_path();
    // `parent == current` stops at the top of the file system and the empty parent at the end of a
    // relative path; without them the loop would not end there.
    if (parent == current || parent.empty() || !lies_within(parent, root)) return {};
    current = parent;
  }
}

bool any_environment_has(const EnvFiles& environments, std::string_view name) {
  return has_variable(environments.public_envs, name) || has_variable(environments.private_envs, name);
}

}  // namespace zenip::requests
