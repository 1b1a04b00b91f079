#pragma once
// The environment zenip hands to the agents it starts, so that an agent started from a
// zenip with another home folder (a test, a sandbox) reaches that same zenip. Empty for
// the default home folder.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::agent {

struct EnvPair {
  std::string name;
  std::string value;
  bool operator==(const EnvPair&) const = default;
};

// Empty when the home folder is the default one (`.config/zenip` under HOME), when HOME
// is not set or the home folder cannot be worked out. Otherwise `ZENIP_HOME` first,
// then each of ZENIP_SANDBOX, CLAUDE_CODE_OAUTH_TOKEN, ZENIP_PORT,
// ZENIP_KEYCHAIN_PREFIX, ZENIP_COMMAND_LINK, ZENIP_LAUNCH_AGENTS_DIR,
// CLAUDE_CONFIG_DIR, CODEX_HOME, XDG_CONFIG_HOME, GH_CONFIG_DIR that is set (an empty
// value counts), in that order.
std::vector<EnvPair> sandbox_env();

// A pair whose value is a secret: it goes to a child only through the child's
// environment, never onto a command line or into a file.
bool is_secret_env(std::string_view name);

}  // namespace zenip::agent
