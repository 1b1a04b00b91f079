#pragma once
// The news that config.toml changed: the open pages read the settings again.
namespace zenip::server {

class ServerState;

// Broadcasts the transient event `settings_changed` (not numbered, not logged, nothing
// saved) to the pages and waiting agents.
void broadcast_settings_changed(ServerState& state);

}  // namespace zenip::server
