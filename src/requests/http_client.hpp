#pragma once
// The runner's two HTTP clients, made once with the runner store and shared by every
// send: the runner client, which follows no redirect itself (the transfer follows them
// so that each step is recorded and the jar sees every answer), and the stream client,
// which follows up to ten for the pages' player. Both send the user agent
// "zenip/0.7.1" and give up connecting after 15 seconds. They keep idle connections
// for reuse between sends.
//
// libcurl stays inside the .cpp files of this area; callers see only this interface,
// and every call blocks its thread (the server calls it from its blocking pool).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/requests/http_exchange.hpp"

namespace zenip::requests {

// The waits of a transfer, given to a client when it is made (the runner store's clients
// keep the defaults). Fixed for users; tests make a client with shorter ones so that a
// stall or a silent server ends in a second.
struct TransferLimits {
  std::chrono::milliseconds head{60000};      // for the answer's head
  std::chrono::milliseconds piece{60000};     // for each piece of the body
  std::chrono::milliseconds connect{15000};   // for the connection
  std::chrono::milliseconds script{30000};    // for a request script
  std::string extra_ca_file;                  // a test authority the client trusts too
};

// What the head of one answer says.
struct ResponseHead {
  std::uint16_t status = 0;
  std::vector<model::http::Header> headers;  // names in title case, values as UTF-8
  std::optional<std::uint64_t> length;        // the exact body length, when announced
};

// What the sender decides once the head is in: read the body, or stop here.
enum class BodyChoice { read, skip };

// How one exchange on the wire went.
struct WireResult {
  std::optional<ResponseHead> head;
  // Set when the transfer failed: "no response within {} s", "the body stalled ...",
  // "could not connect: ...", or the library's own text.
  std::optional<std::string> failure;
};

// Callbacks of one exchange, called on the calling thread.
struct WireCallbacks {
  std::function<BodyChoice(const ResponseHead&)> on_head;
  // A piece of the body; false stops reading (the answer then ends as if complete).
  std::function<bool(std::string_view)> on_piece;
  // How many body bytes have come so far, for the stall text.
  std::function<std::string()> size_text;
};

// One request on the wire: method, URL, headers in order (repeated names kept) and
// the body as it is.
struct WireRequest {
  std::string method;
  std::string url;
  std::vector<model::http::Header> headers;
  std::optional<std::string> body;
};

class HttpClient {
 public:
  enum class Redirects { none, follow };
  explicit HttpClient(Redirects redirects, TransferLimits limits = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and reads its answer through the callbacks. Never throws for a
  // network failure: that is the result's `failure`.
  WireResult exchange(const WireRequest& request, const WireCallbacks& callbacks);
  const TransferLimits& limits() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// content-type gives Content-Type, x-request-id gives X-Request-Id.
std::string title_case_header_name(std::string_view name);

}  // namespace zenip::requests
