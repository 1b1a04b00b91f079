#include "server/http/agent_assets.hpp"

#include <boost/asio/awaitable.hpp>

#include <functional>

#include "agent/animation_assets.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

async::Task<HttpResponse> serve_agent_asset(RouteCall call) {
  const std::string agent_name = call.param("agent");
  const std::string stem = agent::asset_stem(call.param("name"));
  std::optional<std::string> asset;
  // Named, not built inside the co_await: GCC 12 destroys such a temporary twice, and
  // a lambda kept in the coroutine's frame gives the frame a type without linkage.
  // The files are read once per server (its Features).
  auto& cache = call.state->features().animation_assets;
  std::function<void()> read = [&] { asset = cache.read(agent_name, stem); };
  try {
    co_await call.runtime->run_blocking(std::move(read));
  } catch (...) {
    asset.reset();
  }
  if (!asset) co_return text_response(404, "this agent's animation is not installed");
  HttpResponse response;
  response.add_header("content-type", "text/javascript; charset=utf-8");
  response.add_header("cache-control", "max-age=3600");
  response.body = std::move(*asset);
  co_return response;
}

}  // namespace zenip::server::http
