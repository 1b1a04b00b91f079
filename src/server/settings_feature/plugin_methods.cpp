// The plugin methods this server answers: `plugins.trust`, the human's decision that
// the plugins of a book folder may run (the local socket refuses it before it comes
// here; over HTTP it needs the desktop app's key); `plugin.list`, what can draw blocks;
// `plugin.preview`, one example block of a book's plugin drawn by the plugin.
#include <boost/asio/awaitable.hpp>
#include <algorithm>

#include "model/settings/settings_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/plugin_feature/plugin_list.hpp"
#include "server/plugin_feature/plugin_preview.hpp"
#include "server/settings_feature/settings_events.hpp"
#include "settings/change.hpp"
#include "settings/settings.hpp"

namespace zenip::server::api {
namespace {

model::TrustedFolder trust_folder(ServerState& state, const model::TrustParams& params) {
  config::Config config = settings::load_config();
  std::vector<std::string> trusted = config.plugins ? config.plugins->trusted : std::vector<std::string>{};
  if (std::find(trusted.begin(), trusted.end(), params.folder) == trusted.end()) trusted.push_back(params.folder);
  settings::set_setting("plugins.trusted", settings::SettingValue{std::move(trusted)});
  broadcast_settings_changed(state);
  return {params.folder};
}

model::PluginListing plugin_listing(ServerState& state, const model::PluginListParams& params) {
  return handle_plugin_list(state, params.document);
}

}  // namespace

void add_plugin_methods(MethodTable& table) {
  table.add(methods::plugins_trust, pool_record<methods::plugins_trust, trust_folder>());
  table.add(methods::plugin_list, pool_record<methods::plugin_list, plugin_listing>());
  table.add(methods::plugin_preview, pool_record<methods::plugin_preview, render_plugin_preview, FailureCode::not_found>());
}

}  // namespace zenip::server::api
