/*
 * Fills a table of callbacks through which the integration checks reach the skill installer, the
 * IDE lookup, the Jev client and the dictation folder. The lambdas capture nothing, so the table
 * stays usable after this function returns.
 */
#include "server/settings_feature/check_neighbours.hpp"

#include <string>
#include <vector>

#include "dictation/dictation_agents.hpp"
#include "dictation/jev_client.hpp"
#include "ide/ide.hpp"
#include "skill/skill.hpp"

namespace zenip::server {

integrations::CheckNeighbours server_check_neighbours() {
  integrations::CheckNeighbours neighbours;
  neighbours.install_skill = [](std::uint32_t count, bool force) {
    std::vector<integrations::SkillInstallRow> rows;
    for (const auto& row : skill::install_skill(count, force)) {
      // The status goes over as text, so the receiver needs no skill type.
      rows.push_back({row.agent, row.path, std::string(skill::status_name(row.status))});
    }
    return rows;
  };
  neighbours.remove_skill = [] { skill::remove_skill(); };
  neighbours.installed_ides = [](const integrations::AppLookup& lookup) {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : ide::jetbrains_editors()) {
      // Names keep the order of jetbrains_editors(); with no app found the list is empty.
      if (ide::find_app(lookup, bundle)) names.emplace_back(name);
    }
    return names;
  };
  neighbours.call_jev = [](const std::string& key, const json::value& request) {
    return dictation::call_jev(key, request);
  };
  neighbours.superwhisper_recordings_dir = [] { return dictation::superwhisper_recordings_dir(); };
  return neighbours;
}

}  // namespace zenip::server
