#pragma once
// Whether an integration is switched on, by its id: by a setting of config.toml, or,
// for the ones zenip installs files for, by those files being in place.
#include <filesystem>
#include <string_view>

#include "config/config.hpp"

namespace zenip::integrations {

// Ids are compared exactly (case matters); an unknown id is never on. Only `skill`,
// `command`, `opencode` and `claude-hooks` look at the computer; the others read
// `config` alone.
bool integration_enabled(const config::Config& config, std::string_view id);

// The installed agent skill: skills/zenip/SKILL.md in CLAUDE_CONFIG_DIR, else in
// ~/.claude. Fails with "HOME is not set".
std::filesystem::path skill_dir();

}  // namespace zenip::integrations
