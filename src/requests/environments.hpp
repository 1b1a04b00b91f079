#pragma once
// Finding and reading the environment files of requests: "http-client.env.json" and
// "http-client.private.env.json" in the folder of the requests or the nearest folder
// above it that holds either, never above the book's folder. Reading never fails: a
// missing or unreadable file is empty, and one that is no JSON object of environments
// is empty with a warning in the log.
#include <filesystem>
#include <string_view>

#include "requests/env_lookup.hpp"

namespace zenip::requests {

inline constexpr std::string_view public_env_file = "http-client.env.json";
inline constexpr std::string_view private_env_file = "http-client.private.env.json";

// Both files of the nearest folder, from `folder` up to `root` (both included), that
// holds either as a regular file (a link does not count, and is not read even beside a
// regular file); nothing found gives empty maps and no `files`. A folder outside the root is searched itself, but none of its
// parents.
EnvFiles load_http_environments(const std::filesystem::path& folder, const std::filesystem::path& root);

// One file: environment name -> variable -> text. A string value is its text, any other
// JSON value its compact JSON text; entries that are no object are skipped.
EnvironmentMap read_env_file(const std::filesystem::path& path);

// Whether some environment (`$shared` too) of either file has the variable.
bool any_environment_has(const EnvFiles& environments, std::string_view name);

}  // namespace zenip::requests
