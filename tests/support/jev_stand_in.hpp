#pragma once
// A stand-in for the Jev service on 127.0.0.1: it keeps every request as it came
// (head with the bearer header, body) and answers each with what the test's reply
// function gives for it (status and body), so a test can play scores per rule, 401s,
// non-JSON and "{}".
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/loopback_http.hpp"

namespace zenip::testing {

using JevRequest = LoopbackRequest;

class JevStandIn {
 public:
  using Reply = std::function<std::pair<int, std::string>(const JevRequest&)>;

  explicit JevStandIn(Reply reply)
      : server_([reply = std::move(reply)](const JevRequest& request, LoopbackReply& out) {
          auto [status, body] = reply(request);
          out.send(http_answer(status, "Content-Type: application/json\r\n", body));
        }) {}

  std::string url() const { return server_.base() + "/v1/systemone"; }
  std::vector<JevRequest> requests() { return server_.requests(); }

  // The JSON body of answers with the number under each question's "noul".
  static std::string scores(const std::vector<std::pair<std::string, std::string>>& numbers) {
    std::string body = "{\"answers\":{";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0) body += ',';
      body += "\"" + numbers[i].first + "\":{\"noul\":" + numbers[i].second + "}";
    }
    return body + "}}";
  }

 private:
  LoopbackHttp server_;
};

}  // namespace zenip::testing
