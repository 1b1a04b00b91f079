#pragma once
// The request guard in front of every route: the server listens on loopback only, yet
// any page the human opens in a browser can try to reach it under another host name
// (a rebound name), from its own origin, or by framing the server's pages. The guard
// refuses a request whose `host` is none of the server's addresses, or whose `origin`
// or fetch metadata shows another site (a plain navigation to a page of the front end
// excepted), and marks every answer it lets through with `x-content-type-options`
// "nosniff" and, unless the handler set its own, the policy "frame-ancestors 'self'".
//
// Programs that are no browser send none of these headers and pass. The allowed
// sources are read from the server's two URLs on each request (built again only when
// one of them changed), so a change of either holds from the next request on.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/message.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::http {

struct AllowedSources {
  std::vector<std::string> hosts;    // "127.0.0.1:4488", lower case, each once
  std::vector<std::string> origins;  // "http://127.0.0.1:4488", each once
};

// The browser extension's origin, accepted only on its own routes.
inline constexpr std::string_view extension_origin = "chrome-extension://kgpdmjcnjoleldmeofmaohbcbifhkkna";
inline constexpr std::string_view host_refusal = "this host is no address of zenip";
inline constexpr std::string_view site_refusal = "requests from other sites are not allowed";

// From the server's URL and its local URL, in that order; a URL without "://" adds
// nothing.
AllowedSources allowed_hosts(std::string_view server_url, std::string_view local_url);

// None when the request may pass, else the reason (host_refusal or site_refusal).
std::optional<std::string_view> refusal_reason(const AllowedSources& allowed, std::string_view path,
                                               const HttpRequest& request);

// Before any handler: none when the request passes, else the 403 answer (logged as a
// warning), which gets none of the guard's headers.
std::optional<HttpResponse> guard_refusal(ServerState& state, const HttpRequest& request);
// On every answer of a request that passed.
void add_guard_headers(HttpResponse& response);

}  // namespace zenip::server::http
