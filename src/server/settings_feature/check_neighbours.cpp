#include "server/settings_feature/check_neighbours.hpp"

#include <string>
#include <vector>

#include "ide/ide.hpp"
#include "skill/skill.hpp"

namespace zenip::server {

integrations::CheckNeighbours server_check_neighbours() {
  integrations::CheckNeighbours neighbours;
  neighbours.install_skill = [](std::uint32_t count, bool force) {
    std::vector<integrations::SkillInstallRow> rows;
    for (const auto& row : skill::install_skill(count, force)) {
      rows.push_back({row.agent, row.path, std::string(skill::status_name(row.status))});
    }
    return rows;
  };
  neighbours.remove_skill = [] { skill::remove_skill(); };
  neighbours.installed_ides = [](const integrations::AppLookup& lookup) {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : ide::jetbrains_editors()) {
      if (ide::find_app(lookup, bundle)) names.emplace_back(name);
    }
    return names;
  };
  return neighbours;
}

}  // namespace zenip::server
