/*
 * Both switches answer true for an installation that predates the settings migration, without
 * loading the config; otherwise a missing github section or a missing enabled counts as off.
 */
#include "github/switch.hpp"

#include "settings/migrate.hpp"
#include "settings/settings.hpp"

namespace zenip::github {

bool github_on() {
  if (settings::predates_settings_migration()) return true;
  const auto config = settings::load_config_or_default();
  return config.github && config.github->enabled.value_or(false);
}

bool pull_requests_on() {
  if (settings::predates_settings_migration()) return true;
  const auto config = settings::load_config_or_default();
  return config.github && config.github->enabled.value_or(false) && config.github->pull_requests.value_or(true);
}

}  // namespace zenip::github
