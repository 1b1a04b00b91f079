#pragma once
// The server's life: `zenip server run`. In order: the clock override (ZENIP_NOW),
// the home folder (0700), the single-server claim and the local socket's listener,
// the HTTP port, the server's addresses, the state, `runtime.json`, the background
// tasks and the local socket; then serving until Ctrl+C, SIGTERM or `server.stop`;
// then the store is saved and `zenip.sock` and `runtime.json` are removed. Nothing a
// client can reach exists before the claim succeeded.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/async/task.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::life {

// What the HTTP server is given: the bound listener (a loopback TCP socket it takes
// over) and the signal to stop on (completes at Ctrl+C, SIGTERM or `server.stop`).
struct HttpServing {
  std::shared_ptr<ServerState> state;
  async::Runtime* runtime = nullptr;
  int listener_fd = -1;
  std::function<async::Task<void>()> shutdown_signal;
};
// Serves HTTP until the shutdown signal, then lets open requests finish. A failure
// ends the server with "http server failed".
using ServeHttp = std::function<async::Task<void>(HttpServing)>;

struct RunOptions {
  std::optional<std::uint16_t> port;  // the HTTP port from the command line
  ServeHttp serve_http;               // none: the port is held and nothing is served
};

// Runs the whole life of a server on this thread; returns when it has stopped.
void run_server(const RunOptions& options);

// ---- the steps, for tests

// ZENIP_URL when set and not blank, else the configured `url`, else the local URL;
// trimmed, trailing "/" removed; must be "http://" or "https://" and an address
// without a path.
std::string resolve_server_url(const std::optional<std::string>& configured, std::string_view local_url);
// `server.port` of config.toml when it is an integer from 0 to 65535, else 4488.
std::uint16_t configured_http_port();

}  // namespace zenip::server::life
