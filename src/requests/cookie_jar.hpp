#pragma once
// The runner's cookie jar, kept the way a browser keeps one so that a login request
// followed by other requests of the same book works: Set-Cookie headers go in, a
// Cookie header comes out. Domain and path matching, host-only cookies, Max-Age and
// Expires, the Secure flag; no public-suffix list, no SameSite, no limit on the
// number of cookies.
//
// The jar is a plain list that its caller locks (the runner store holds its lock while
// a jar is read, changed and saved). "Now" is the computer's real clock, never the
// server's overridable one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "model/requests/http_exchange.hpp"

namespace zenip::requests {

using model::http::Cookie;
using CookieList = std::vector<Cookie>;

// "{domain}|{path}|{name}": two cookies with one key are the same cookie.
std::string cookie_key(const Cookie& cookie);

// Takes one Set-Cookie value received from `url` into the jar: the cookie's name when
// it was stored, "{name} removed" when the header deleted it (it came already
// expired), nothing when the header was ignored.
std::optional<std::string> store_set_cookie(CookieList& jar, std::string_view header, std::string_view url,
                                            time::Timestamp now = time::Timestamp::now());

// Drops expired cookies, then the Cookie header value for a request to `url`
// (longest path first, "; " between them), or nothing when no cookie goes with it.
std::optional<std::string> cookie_header(CookieList& jar, std::string_view url,
                                         time::Timestamp now = time::Timestamp::now());

// Drops expired cookies and answers the rest in jar order.
CookieList live_cookies(CookieList& jar, time::Timestamp now = time::Timestamp::now());

// Removes every cookie whose key equals `key` exactly.
void remove_cookies_with_key(CookieList& jar, std::string_view key);

// Whether the cookie goes with a request to that host (lower case) and path.
bool cookie_matches(const Cookie& cookie, std::string_view host, std::string_view path, bool secure_request);

// An HTTP cookie date: RFC 2822 ("Wed, 21 Oct 2015 07:28:00 GMT", numeric offsets
// too) and the old "Wednesday, 21-Oct-15 07:28:00 GMT" forms; nothing when unreadable.
std::optional<time::Timestamp> parse_cookie_date(std::string_view text);

}  // namespace zenip::requests
