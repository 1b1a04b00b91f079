/*
 * Compares what the machine has (programs on the agents' search path, a key, a recordings folder)
 * with what the configuration already switches on, and lists an offer for each difference. The
 * configuration is loaded once and handed to the helpers, so all offers rest on the same state.
 * The checks are independent of each other, and their order is the order of the list.
 */
#include "dictation/transition_offers.hpp"

#include <cstdlib>

#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "integrations/find_program.hpp"
#include "integrations/secrets.hpp"
#include "integrations/switches.hpp"
#include "settings/settings.hpp"

namespace zenip::dictation {
namespace {

bool found(std::string_view program) { return integrations::agent_search_path(program).has_value(); }

// Looks in the environment, then the keychain, then the configuration, and stops at the first hit.
// A variable that is blank or not UTF-8 counts as unset, so the search goes on.
bool jev_key_at_hand(const config::Config& config) {
  if (const char* variable = std::getenv("ZENIP_JEV_KEY");
      variable != nullptr && text::is_valid_utf8(variable) && !text::trim(variable).empty()) {
    return true;
  }
  if (integrations::keychain_read(integrations::keychain_service_name("jev"))) return true;
  return config.dictation && config.dictation->jev_key.has_value();
}

bool recordings_folder_exists() {
  std::filesystem::path folder;
  // A variable that is set wins even when it names no existing folder; the default place is not
  // tried then.
  if (const char* variable = std::getenv("ZENIP_SUPERWHISPER_DIR")) {
    folder = variable;
  } else {
    folder = home_path::expanded("~/Documents/superwhisper/recordings");
  }
  std::error_code ec;
  return fs::is_directory(folder, ec);
}

bool on(const config::Config& config, std::string_view id) {
  try {
    return integrations::integration_enabled(config, id);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::vector<model::TransitionEntry> transition_offers() {
  const auto config = settings::load_config_or_default();
  const config::Dictation dictation = config.dictation.value_or(config::Dictation{});
  const bool claude = found("claude");
  std::vector<model::TransitionEntry> offers;
  // Any clean-up value but true brings this offer, an explicit false included. The dictionary's
  // offer below appears only while its setting is absent, so an explicit false there suppresses
  // it.
  if (claude && dictation.cleanup != true) {
    offers.push_back({"dictation", "Cleaning up dictation, through claude -p with Haiku", "agent-claude",
                      {{"dictation.cleanup", true}, {"dictation.cleanup_agent", "claude"}}});
  }
  if (claude && !dictation.index.has_value()) {
    offers.push_back({"dictionary", "The dictionary from the pages, through claude -p", "agent-claude",
                      {{"dictation.index", true}, {"dictation.index_agent", "claude"}}});
  }
  if (jev_key_at_hand(config) && !on(config, "jev")) {
    offers.push_back({"jev", "Jev: telling dictation apart and rating learned rules", "jev", {{"dictation.learn", true}}});
  }
  if (recordings_folder_exists() && !on(config, "superwhisper")) {
    // The empty braces mean that this offer carries no settings to write.
    offers.push_back({"superwhisper", "SuperWhisper: dictation recognised by its recordings", "superwhisper", {}});
  }
  if (found("gh") && !on(config, "github")) {
    offers.push_back({"github", "GitHub: chips and pull requests, through gh", "github", {}});
  }
  if (found("acli") && !on(config, "jira")) offers.push_back({"jira", "Jira: chips, through acli", "jira", {}});
  if (found("herdr") && !on(config, "herdr")) {
    offers.push_back({"herdr", "herdr: messages pushed into the agents' panes", "herdr", {}});
  }
  if (!on(config, "editors")) offers.push_back({"editors", "Editors: the IDE button in the code panel", "editors", {}});
  return offers;
}

}  // namespace zenip::dictation
