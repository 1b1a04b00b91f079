/*
 * Serves a file from a plugin's folder: the route's plugin name finds the registry entry, whose
 * folder and the route's path give the file.
 */
#include "server/http/plugin_files.hpp"

#include <boost/asio/awaitable.hpp>

#include "plugin/plugin_file.hpp"
#include "plugin/registry.hpp"
#include "server/documents/book_file_lookup.hpp"
#include "server/http/file_response.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_plugin_file(RouteCall call) {
  auto entry = plugin::find_plugin(*call.state->plugins, call.param("plugin"));
  auto file = entry ? plugin::plugin_file_path(entry->dir, call.param("path")) : std::nullopt;
  // All three misses share one answer, so the client cannot tell which it was.
  if (!file || is_private_env_file(*file)) co_return text_response(404, "no such plugin file");
  co_return co_await serve_file(*call.runtime, *file, call.request);
}

}  // namespace zenip::server::http
