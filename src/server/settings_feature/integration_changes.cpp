/*
 * Keeps the listeners under a lock and calls them in the order they were added.
 */
#include "server/settings_feature/integration_changes.hpp"

#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

void IntegrationChanges::listen(std::function<void()> listener) {
  std::lock_guard guard(lock_);
  listeners_.push_back(std::move(listener));
}

void IntegrationChanges::announce() const {
  std::vector<std::function<void()>> listeners;
  {
    std::lock_guard guard(lock_);
    // Calling from a copy lets a listener call listen() without deadlock; the newcomer hears the
    // next announcement.
    listeners = listeners_;
  }
  for (const auto& listener : listeners) listener();
}

IntegrationChanges& integration_changes(ServerState& state) { return state.features().integration_changes; }

}  // namespace zenip::server
