#pragma once
// A server on 127.0.0.1 for the tests of curl requests: it keeps each request as it
// came and answers every request with the same status and body.
#include <string>
#include <string_view>
#include <vector>

#include "support/loopback_http.hpp"

namespace zenip::integrations::testing {

using ReceivedRequest = zenip::testing::LoopbackRequest;

class LoopbackServer {
 public:
  LoopbackServer(int status, std::string body)
      : server_([status, body = std::move(body)](const ReceivedRequest&, zenip::testing::LoopbackReply& reply) {
          reply.send(zenip::testing::http_answer(status, "", body));
        }) {}

  std::string url(std::string_view path = "/") const { return server_.base() + std::string(path); }
  std::vector<ReceivedRequest> requests() { return server_.requests(); }

 private:
  zenip::testing::LoopbackHttp server_;
};

}  // namespace zenip::integrations::testing
