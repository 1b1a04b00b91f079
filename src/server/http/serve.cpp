#include <boost/asio/awaitable.hpp>

#include "render/code_colours.hpp"
#include "server/http/http_server.hpp"

namespace zenip::server::http {

async::Task<void> serve_front_door(life::HttpServing serving) {
  // The code colourer loads its script on a thread of its own while the server comes
  // up, so that the first page drawn is coloured; a page drawn before is not held back.
  render::process_code_colourer().start();
  HttpListener listener(*serving.runtime, HttpListener::Adopted{serving.listener_fd});
  listener.serve(build_router(serving.state, *serving.runtime));
  co_await serving.shutdown_signal();
  listener.stop();
}

life::ServeHttp front_door_server() { return serve_front_door; }

}  // namespace zenip::server::http
