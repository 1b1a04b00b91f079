/*
 * Sends the settings news through the ordinary state commit, as one event tied to no stored
 * change.
 */
#include "server/settings_feature/settings_events.hpp"

#include "server/state/commit.hpp"

namespace zenip::server {

void broadcast_settings_changed(ServerState& state) {
  commit_state_events(state, [](Store&, ChangeList& changes) {
    changes.skip_save = true;
    changes.push(std::nullopt, std::nullopt, model::SettingsChanged{});
  });
}

}  // namespace zenip::server
