#pragma once
// The last source of `{{name}}` placeholders in HTTP requests: the environment
// files next to the requests, "http-client.env.json" (public) and
// "http-client.private.env.json" (private, meant for secrets).
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::requests {

// Environment name -> variable name -> value. The environment "$shared" holds the
// variables every environment shares.
using EnvironmentMap = std::map<std::string, std::map<std::string, std::string>>;

// Both files as read; a missing file is an empty map. `files` names the two files of
// the folder where the search for them stopped (public first), empty when none held
// either (environments.hpp finds them).
struct EnvFiles {
  EnvironmentMap public_envs;
  EnvironmentMap private_envs;
  std::vector<std::filesystem::path> files = {};
  bool operator==(const EnvFiles&) const = default;
};

struct EnvValue {
  std::string value;
  bool is_private = false;  // the value came from the private file
  bool operator==(const EnvValue&) const = default;
};

// Searches the selected environment (private file, then public), then "$shared"
// (private, then public); names match byte for byte. Nothing when no scope has it.
std::optional<EnvValue> env_file_lookup(const EnvFiles& files, const std::optional<std::string>& environment,
                                        std::string_view name);

}  // namespace zenip::requests
