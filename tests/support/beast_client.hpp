#pragma once
// A small blocking client for the front door's tests: one HTTP/1.1 request per
// connection, and a page's WebSocket on /api/ws. Reads give up after 10 seconds, so a
// server that does not answer fails the test instead of hanging it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::server::http::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  unsigned status = 0;
  Headers headers;
  std::string body;
  std::optional<std::string> header(std::string_view name) const;
};

Reply send_request(std::uint16_t port, const std::string& method, const std::string& target,
                   const Headers& headers = {}, const std::string& body = {});

class PageClient {
 public:
  // Opens the WebSocket (throws when the handshake fails); `headers` go with it.
  explicit PageClient(std::uint16_t port, const Headers& headers = {});
  ~PageClient();
  // The next text message.
  std::string read();
  void send(const std::string& text);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zenip::server::http::testing
