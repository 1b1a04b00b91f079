/*
 * Compares the home folder in use with the default one and, when they differ, collects the
 * variables a started agent needs to reach the same zenip.
 */
#include "agent/sandbox_env.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>

#include "settings/home.hpp"

namespace zenip::agent {
namespace {

// The size must equal the number of names: spare places would be null pointers, which getenv
// cannot take.
constexpr std::array<const char*, 10> passed_on = {
    "ZENIP_SANDBOX",           "CLAUDE_CODE_OAUTH_TOKEN", "ZENIP_PORT",      "ZENIP_KEYCHAIN_PREFIX",
    "ZENIP_COMMAND_LINK",      "ZENIP_LAUNCH_AGENTS_DIR", "CLAUDE_CONFIG_DIR", "CODEX_HOME",
    "XDG_CONFIG_HOME",         "GH_CONFIG_DIR",
};

}  // namespace

std::vector<EnvPair> sandbox_env() {
  const auto default_folder = settings::default_home_folder();
  const auto folder = settings::known_home_folder();
  // Only the spelling is compared, with "." and ".." resolved; symbolic links are not followed.
  if (!default_folder || !folder || folder->lexically_normal() == default_folder->lexically_normal()) return {};
  std::vector<EnvPair> pairs{{"ZENIP_HOME", folder->string()}};
  for (const char* name : passed_on) {
    if (const char* value = std::getenv(name)) pairs.push_back({name, value});
  }
  return pairs;
}

// A further secret added to passed_on must be named here too.
bool is_secret_env(std::string_view name) { return name == "CLAUDE_CODE_OAUTH_TOKEN"; }

}  // namespace zenip::agent
