/*
 * Works out which host and origin values name this server and refuses a request that shows others.
 * `guard_refusal` takes the sources kept for the thread, runs `refusal_reason` over the headers
 * and turns a reason into a logged 403; `add_guard_headers` marks the answers of requests that
 * passed. The sources follow the server's URLs through a version number, so a request under
 * unchanged URLs rebuilds nothing.
 */
#include "server/http/guard.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "core/text.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::http {

namespace {

void add_once(std::vector<std::string>& list, std::string text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(std::move(text));
}

// A loopback URL at port 4488 gives two hosts, the numeric one and localhost:4488, and an origin
// for each. Trailing slashes go first, since neither a Host nor an Origin header carries one.
void add_sources_of(AllowedSources& allowed, std::string_view url) {
  auto mark = url.find("://");
  if (mark == std::string_view::npos) return;
  std::string_view scheme = url.substr(0, mark);
  std::string_view rest = url.substr(mark + 3);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string host = text::ascii_lowered(rest);
  std::vector<std::string> candidates{host};
  constexpr std::string_view loopback = "127.0.0.1:";
  if (host.starts_with(loopback)) candidates.push_back("localhost:" + host.substr(loopback.size()));
  for (auto& candidate : candidates) {
    add_once(allowed.origins, std::string(scheme) + "://" + candidate);
    add_once(allowed.hosts, candidate);
  }
}

bool listed_ignoring_case(const std::vector<std::string>& list, std::string_view value) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return text::equals_ascii_caseless(entry, value); });
}

}  // namespace

AllowedSources allowed_hosts(std::string_view server_url, std::string_view local_url) {
  AllowedSources allowed;
  add_sources_of(allowed, server_url);
  add_sources_of(allowed, local_url);
  return allowed;
}

std::optional<std::string_view> refusal_reason(const AllowedSources& allowed, std::string_view path,
                                               const HttpRequest& request) {
  // The host is checked first, so a request wrong in both host and origin is told host_refusal.
  if (auto host = request.text_header("host")) {
    if (!listed_ignoring_case(allowed.hosts, *host)) return host_refusal;
  }
  if (auto origin = request.text_header("origin")) {
    // The exception lifts the origin check alone; the fetch metadata below still counts for the
    // extension.
    bool extension = *origin == extension_origin && path.starts_with("/api/github-extension/");
    if (!extension && !listed_ignoring_case(allowed.origins, *origin)) return site_refusal;
  }
  // "same-site" is refused as well: another port of the same host is the same site, yet another
  // origin.
  if (auto site = request.text_header("sec-fetch-site"); site && *site != "none" && *site != "same-origin") {
    // A link followed from another site to a page passes, while the same navigation to an /api/ or
    // /plugins/ path is refused.
    bool page = !path.starts_with("/api/") && !path.starts_with("/plugins/");
    auto mode = request.text_header("sec-fetch-mode");
    bool navigation = mode && *mode == "navigate";
    if (!(page && navigation)) return site_refusal;
  }
  return std::nullopt;
}

namespace {

// The sources of the server's two URLs as last built on this thread: built again only
// when the URLs changed since (their version, unique in the process and read without
// their lock; version 0, neither URL set, stands for no sources at all). A version read
// before the URLs it stands for can only make a later request build them again.
const AllowedSources& current_sources(const ServerState& state) {
  struct Built {
    std::uint64_t version = 0;
    AllowedSources allowed;
  };
  thread_local Built built;
  const std::uint64_t version = state.urls_version();
  if (built.version != version) {
    built.allowed = allowed_hosts(state.server_url(), state.server_local_url());
    // The version is stored last, so if building the sources throws, the next request tries again.
    built.version = version;
  }
  return built.allowed;
}

}  // namespace

std::optional<HttpResponse> guard_refusal(ServerState& state, const HttpRequest& request) {
  const AllowedSources& allowed = current_sources(state);
  std::string_view path = request.path();
  auto reason = refusal_reason(allowed, path, request);
  if (!reason) return std::nullopt;
  log::warn("zenip::server::guard", "refused {} {}: {}", request.method, path, *reason);
  return text_response(403, *reason);
}

void add_guard_headers(HttpResponse& response) {
  response.set_header("x-content-type-options", "nosniff");
  // Browsers enforce each policy they are sent, so a second one would tighten the handler's own
  // instead of yielding to it.
  if (!response.header("content-security-policy")) {
    response.add_header("content-security-policy", "frame-ancestors 'self'");
  }
}

}  // namespace zenip::server::http
