/*
 * Resolves one variable name against environment maps that are already loaded, without touching
 * the disk.
 */
#include "requests/env_lookup.hpp"

namespace zenip::requests {
namespace {

// Answers a pointer into the map, so a variable set to an empty string is still found, while null
// means absent.
const std::string* find_in(const EnvironmentMap& envs, const std::string& environment, std::string_view name) {
  const auto env = envs.find(environment);
  if (env == envs.end()) return nullptr;
  const auto variable = env->second.find(std::string(name));
  return variable == env->second.end() ? nullptr : &variable->second;
}

}  // namespace

std::optional<EnvValue> env_file_lookup(const EnvFiles& files, const std::optional<std::string>& environment,
                                        std::string_view name) {
  auto search = [&](const std::string& scope) -> std::optional<EnvValue> {
    if (const auto* value = find_in(files.private_envs, scope, name)) return EnvValue{*value, true};
    if (const auto* value = find_in(files.public_envs, scope, name)) return EnvValue{*value, false};
    return std::nullopt;
  };
  if (environment) {
    // A hit here, even in the public file, hides a private value under "$shared".
    if (auto hit = search(*environment)) return hit;
  }
  return search("$shared");
}

}  // namespace zenip::requests
