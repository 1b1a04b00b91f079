/*
 * Builds the server state together with its features: the loader is handed a factory, which it can
 * call with the state the features are made from.
 */
#include "server/features.hpp"

#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

std::optional<std::filesystem::path> home_of(const std::filesystem::path& state_path) {
  // A bare file name such as "state.json" has no folder, so it gives none.
  if (!state_path.has_parent_path()) return std::nullopt;
  return state_path.parent_path();
}

}  // namespace

Features::Features(const ServerState& state)
    : desktop_app_key(new_app_key(home_of(state.state_path))), http_store(state.http_dir) {
  link_lookups.context.jira_site = jira_site;
  links::forget_on_integration_change(integration_changes, link_lookups);
}

namespace {

// Passed as a function so that the deletion is compiled here, where Features is a complete type.
void delete_features(Features* features) noexcept { delete features; }

std::unique_ptr<Features, FeaturesDeleter> make_features(const ServerState& state) {
  return std::unique_ptr<Features, FeaturesDeleter>(new Features(state), FeaturesDeleter{delete_features});
}

}  // namespace

std::shared_ptr<ServerState> new_server_state(const std::filesystem::path& state_path) {
  return load_server_state(state_path, make_features);
}

}  // namespace zenip::server
