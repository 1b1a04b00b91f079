#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the preview fetches: each request path is
// answered by the test's handler with a whole response, or, for "/endless", with a
// body that never ends until the client goes. Every path asked is recorded.
#include <functional>
#include <string>
#include <vector>

#include "../support/loopback_http.hpp"  // relative: the benchmarks include this file too

namespace zenip::links::testing {

using zenip::testing::http_answer;

class PageServer {
 public:
  using Handler = std::function<std::string(const std::string& path)>;

  explicit PageServer(Handler handler)
      : server_([handler = std::move(handler)](const zenip::testing::LoopbackRequest& request,
                                                zenip::testing::LoopbackReply& reply) {
          if (request.target() == "/endless") {
            if (!reply.send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n")) return;
            const std::string chunk(65536, 'x');
            while (!reply.stopping() && reply.send(chunk)) {
            }
            return;
          }
          reply.send(handler(request.target()));
        }) {}

  std::uint16_t port() const { return server_.port(); }
  std::vector<std::string> paths() {
    std::vector<std::string> paths;
    for (const auto& request : server_.requests()) paths.push_back(request.target());
    return paths;
  }
  std::vector<std::string> heads() {
    std::vector<std::string> heads;
    for (const auto& request : server_.requests()) heads.push_back(request.head);
    return heads;
  }

 private:
  zenip::testing::LoopbackHttp server_;
};

}  // namespace zenip::links::testing
