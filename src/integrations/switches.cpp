#include "integrations/switches.hpp"

#include "core/fs_ops.hpp"
#include "skill/skill.hpp"

#include <cstdlib>

#include "core/error.hpp"
#include "integrations/command_link.hpp"
#include "integrations/hooks.hpp"

namespace zenip::integrations {
namespace {

template <typename Table>
bool enabled_in(const std::optional<Table>& table) {
  return table && table->enabled.value_or(false);
}

bool skill_installed() {
  try {
    std::error_code error;
    return fs::exists(skill_dir(), error);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::filesystem::path skill_dir() { return skill::skill_path(); }

bool integration_enabled(const config::Config& config, std::string_view id) {
  if (id == "jev") return enabled_in(config.jev);
  if (id == "jira") return enabled_in(config.jira);
  if (id == "slack") return enabled_in(config.slack);
  if (id == "figma") return enabled_in(config.figma);
  if (id == "herdr") return enabled_in(config.herdr);
  if (id == "skill") return skill_installed();
  if (id == "github") return enabled_in(config.github);
  if (id == "gitlab") return enabled_in(config.gitlab);
  if (id == "linear") return enabled_in(config.linear);
  if (id == "editors") return enabled_in(config.editors);
  if (id == "command") return command_link_installed();
  if (id == "opencode") return hooks_installed(Agent::opencode);
  if (id == "confluence") return enabled_in(config.confluence);
  if (id == "superwhisper") return enabled_in(config.superwhisper);
  if (id == "claude-hooks") return hooks_installed(Agent::claude);
  if (id.starts_with("agent-")) return config.agents.contains(std::string(id.substr(6)));
  return false;
}

}  // namespace zenip::integrations
