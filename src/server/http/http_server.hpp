#pragma once
// The loopback HTTP listener that serves the front door, and the WebSocket upgrade of
// the pages' channel. Bound before the server state exists (the port fixes the
// server's URL), then served once the router is built. Each connection is one task;
// requests on a connection are answered in order, kept alive as HTTP/1.1 allows.
#include <cstdint>
#include <memory>

#include "server/http/front_door.hpp"
#include "server/life/server.hpp"

namespace zenip::server::http {

class HttpListener {
 public:
  // Binds 127.0.0.1 at `port` (0: a free port the system picks). Fails with
  // "binding 127.0.0.1:<port>" and the system's text.
  HttpListener(async::Runtime& runtime, std::uint16_t port);
  // Takes over a loopback socket already bound and listening.
  struct Adopted {
    int fd = -1;
  };
  HttpListener(async::Runtime& runtime, Adopted listener);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  std::uint16_t port() const;
  // Starts accepting on the runtime; every connection is served by `door`.
  void serve(std::shared_ptr<const FrontDoor> door);
  // Stops accepting; connections in progress end with the runtime.
  void stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The server start's hook: serves the front door on the listener it bound until its
// shutdown signal, then stops accepting.
async::Task<void> serve_front_door(life::HttpServing serving);
// The same as the hook's type, made where the coroutine type is complete.
life::ServeHttp front_door_server();

}  // namespace zenip::server::http
