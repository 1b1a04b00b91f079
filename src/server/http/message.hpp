#pragma once
// The HTTP request and answer as the front door's router, guard and routes see them:
// plain records, so that only the server's transport (beast_server.cpp) includes the
// HTTP library and every rule here can be tested without a socket.
//
// Header names are matched without regard to case; of a repeated header the first
// value counts. Answers keep their headers in the order they were set.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/async/task.hpp"
#include "server/tabs/peer.hpp"

namespace zenip::server::http {

using Header = std::pair<std::string, std::string>;


struct HttpRequest {
  std::string method;  // "GET", "POST", ... as received
  std::string target;  // the request target: path and query, as received
  std::vector<Header> headers;
  std::string body;
  std::optional<Peer> peer;

  // The target without its query; "/" when it names no path.
  std::string_view path() const;
  std::string_view query() const;
  // The first value of the header, whatever the case of its name.
  std::optional<std::string_view> header(std::string_view name) const;
  // The same, counted as absent unless it is visible ASCII text (0x20 to 0x7E, tab).
  std::optional<std::string_view> text_header(std::string_view name) const;
};

struct HttpResponse {
  unsigned status = 200;
  std::vector<Header> headers;
  std::string body;
  // Set on the answer that accepts a WebSocket upgrade (status 101): whether the page
  // is the desktop app's. The transport completes the handshake and serves the page.
  std::optional<bool> upgrade_is_app;

  std::optional<std::string_view> header(std::string_view name) const;
  // Replaces every header of that name with one of this value.
  void set_header(std::string_view name, std::string value);
  void add_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// Every byte is visible ASCII (0x20 to 0x7E) or a tab.
bool is_visible_ascii(std::string_view text);

inline constexpr std::string_view plain_text_type = "text/plain; charset=utf-8";
inline constexpr std::string_view json_type = "application/json";

// A refusal: the status with a one-sentence reason as plain text.
HttpResponse text_response(unsigned status, std::string_view reason);
HttpResponse json_response(unsigned status, std::string body);

}  // namespace zenip::server::http
