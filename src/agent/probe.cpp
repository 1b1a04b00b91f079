/*
 * Wraps environment lookups, herdr runs, JSON members and bundle paths so that an unusable value
 * comes back as an empty optional, which callers can test and pass over.
 */
#include "agent/probe.hpp"

#include <cstdlib>
#include <exception>

#include "core/json.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::agent {

std::optional<std::string> env_text(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // The null test must come first, as the other two read the text.
  if (value == nullptr || *value == '\0' || !text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::optional<json::value> herdr_json(const std::string& program, const std::vector<std::string>& args,
                                      std::chrono::milliseconds time_limit) {
  process::Command command;
  command.argv.reserve(args.size() + 1);
  command.argv.push_back(program);
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.stdin_mode = process::Stdin::null;
  // Error output is dropped: callers learn only that there was no answer, not why.
  command.stderr_mode = process::Output::null;
  command.timeout = time_limit;

  process::Result result;
  try {
    result = process::run(command);
  } catch (const std::exception&) {
    return std::nullopt;  // not installed, switched off, or not startable
  }
  if (!result.success()) return std::nullopt;

  try {
    // The whole output must be one JSON value; further text after it makes the parse throw.
    return json::parse(result.stdout_text);
  } catch (const std::exception&) {
    return std::nullopt;  // not JSON
  }
}

std::optional<std::string> json_text_field(const json::object& object, std::string_view key) {
  const auto* member = object.if_contains(key);
  if (member == nullptr) return std::nullopt;
  const auto* text = member->if_string();
  // A member of another type counts as missing, so a number or null is never turned into text.
  if (text == nullptr || text->empty()) return std::nullopt;
  return std::string(*text);
}

std::optional<std::filesystem::path> app_bundle_path(std::string_view value, std::string_view needle) {
  const auto at = value.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  // For "/Applications/Ghostty.app/Contents" and "Ghostty.app" the match is at 14 and 11 long, so
  // the first 25 characters remain: "/Applications/Ghostty.app".
  const auto bundle = value.substr(0, at + needle.size());
  if (!bundle.starts_with('/')) return std::nullopt;
  return std::filesystem::path(bundle);
}

}  // namespace zenip::agent
