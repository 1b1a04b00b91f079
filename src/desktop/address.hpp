#pragma once
// Addresses as the desktop app compares them: absolute URLs parsed once, their
// origins (scheme, host as written, port with the scheme's default filled in), and the
// move of a page's place (path, query, fragment) onto another address. Every decision
// of the app about which page is the server's goes through these few functions.
#include <boost/url/url.hpp>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::desktop {

using Url = boost::urls::url;

// An absolute URL, or the reason it is none: "relative URL without a base" for a
// reference without a scheme, else the parser's own description.
std::expected<Url, std::string> parse_absolute(std::string_view text);

struct Origin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Origin&) const = default;
};

// The tuple origin of http, https, ws, wss and ftp addresses; none for the others
// (data:, about:, file:, custom schemes), which never match any origin.
std::optional<Origin> origin_of(const Url& url);
bool same_origin(const Url& a, const Url& b);

// `base` with the path, query and fragment of `place` (a query or fragment `place`
// lacks is removed); scheme, user, host and port stay those of `base`.
Url with_place_of(const Url& base, const Url& place);
// `base` with `path` and no query; the fragment is removed too.
Url with_path(const Url& base, std::string_view path, std::optional<std::string_view> query = std::nullopt);

// The scheme as the parser gives it, lower-cased; empty when `text` is no URL.
std::string scheme_of(std::string_view text);

}  // namespace zenip::desktop
