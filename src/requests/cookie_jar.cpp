/*
 * Turns Set-Cookie headers into entries of a list the caller owns, and picks from that list the
 * entries that go with a request. Storing takes defaults from the URL, lets the attributes
 * overwrite them one by one, and removes the entry with the same key before appending the new one.
 * Sending drops expired entries, filters by host, path and scheme, and puts longer paths first.
 * Both compare hosts in ASCII lower case, which url_parts establishes, and take the current time
 * as a parameter. The list is the only state kept between calls, and nothing here locks it.
 */
#include "requests/cookie_jar.hpp"

#include <algorithm>
#include <array>
#include <boost/url/parse.hpp>
#include <charconv>
#include <limits>

#include "core/text.hpp"

namespace zenip::requests {
namespace {

struct UrlParts {
  std::string host;  // ASCII lower case
  std::string path;  // "/" when the URL has none
  std::string scheme;
};

// The port is left out, so servers on two ports of one host share cookies. A relative URL or one
// without a host gives nothing, and then no cookie is stored or sent.
std::optional<UrlParts> url_parts(std::string_view url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  UrlParts parts;
  parts.host = text::ascii_lowered(parsed->encoded_host());
  parts.path = std::string(parsed->encoded_path());
  if (!parts.path.starts_with('/')) parts.path = "/" + parts.path;
  parts.scheme = text::ascii_lowered(parsed->scheme());
  return parts;
}

// The directory of the request path, used when the header has no usable Path: "/docs/page" gives
// "/docs", "/page" gives "/".
std::string default_path(std::string_view path) {
  // A path that does not start with "/" (a URL the parser read oddly) has no directory.
  if (!path.starts_with('/')) return "/";
  const auto last = path.rfind('/');
  if (last == std::string_view::npos || last == 0) return "/";
  return std::string(path.substr(0, last));
}

// Strips every quote at either end, paired or not.
std::string_view trim_quotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

// The comparison includes equality so that Max-Age=0, which sets the expiry to now itself, counts
// as expired at once. A cookie without an expiry stays until it is replaced or removed.
bool is_expired(const Cookie& cookie, time::Timestamp now) { return cookie.expires && *cookie.expires <= now; }

void drop_expired(CookieList& jar, time::Timestamp now) {
  std::erase_if(jar, [&](const Cookie& c) { return is_expired(c, now); });
}

std::optional<std::int64_t> read_max_age(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty() || value == "-") return std::nullopt;
  std::int64_t number = 0;
  const auto* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, number);
  // Trailing characters or a number too large for 64 bits give nothing, which leaves a date read
  // from Expires in force.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return number;
}

time::Timestamp plus_seconds(time::Timestamp now, std::int64_t seconds) {
  // A Max-Age past the latest instant the jar's file can keep keeps the cookie that
  // long: one later would be written, and the whole jar not read again.
  const auto latest = time::latest_readable();
  // Compares with the seconds left until the latest instant rather than with a sum, since now plus
  // a huge Max-Age could overflow.
  if (seconds > latest.seconds - now.seconds) return {latest.seconds, 0};
  return {now.seconds + seconds, now.nanos};
}

// What one attribute piece does to the cookie; false: the whole header is ignored.
struct AttributeState {
  // Held back until all attributes are read, because Max-Age wins over Expires whichever comes
  // first in the header.
  std::optional<std::int64_t> max_age;
  bool expires_read = false;
};

// Only a Domain that does not cover the sending host gives false. Unknown attributes and unusable
// values leave the cookie as it was.
bool apply_attribute(Cookie& cookie, AttributeState& state, const std::string& host, std::string_view name,
                     std::string_view value) {
  const std::string lower = text::ascii_lowered(name);
  if (lower == "path") {
    if (!value.empty() && value.front() == '/') cookie.path = std::string(value);
  } else if (lower == "domain") {
    if (value.empty()) return true;
    while (!value.empty() && value.front() == '.') value.remove_prefix(1);
    const std::string domain = text::ascii_lowered(value);
    const bool equal = domain == host;
    // For host "shop.example.com" and domain "example.com" the character before the suffix is a
    // dot, so it is a parent; "badexample.com" has a "d" there and is refused. A domain without a
    // dot passes only when it equals the host, as "localhost" can.
    const bool parent = domain.find('.') != std::string::npos && host.size() > domain.size() &&
                        host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
    if (!equal && !parent) return false;
    cookie.domain = domain;
    cookie.host_only = false;
  } else if (lower == "max-age") {
    state.max_age = read_max_age(value);
  } else if (lower == "expires") {
    // The first readable date wins; an unreadable one leaves room for a later Expires.
    if (!state.expires_read) {
      if (auto when = parse_cookie_date(value)) {
        cookie.expires = when;
        state.expires_read = true;
      }
    }
  } else if (lower == "secure") {
    cookie.secure = true;
  } else if (lower == "httponly") {
    cookie.http_only = true;
  }
  return true;
}

bool path_matches(std::string_view cookie_path, std::string_view request_path) {
  if (request_path == cookie_path) return true;
  if (!request_path.starts_with(cookie_path)) return false;
  // "/app" covers "/app/x" but not "/apple". The index is in range: the request path starts with
  // the cookie path and differs from it, so it is longer.
  return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

// ---- cookie dates ---------------------------------------------------------------------

constexpr std::array<std::string_view, 12> month_names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                          "jul", "aug", "sep", "oct", "nov", "dec"};

// Splits at blanks, commas and hyphens, so "21-Oct-15" and "21 Oct 2015" both give day, month and
// year as separate tokens.
std::vector<std::string_view> date_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '-' || text[i] == ',')) {
      // A "-" that starts a numeric zone belongs to the zone.
      if (text[i] == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
          i > 0 && text[i - 1] == ' ') {
        break;
      }
      ++i;
    }
    const std::size_t start = i;
    // Steps over the sign of a zone such as "-0500". The next loop stops at a hyphen, so without
    // this step no token would be taken and the outer loop would never move on.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '-' && text[i] != ',') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::optional<int> whole_number(std::string_view text) {
  int n = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return n;
}

// Seconds east of UTC: "+0530" gives 19800 and "-0500" gives -18000. An unknown zone name gives
// nothing, which makes the whole date unreadable.
std::optional<int> zone_offset_seconds(std::string_view zone) {
  const std::string lower = text::ascii_lowered(zone);
  if (lower == "gmt" || lower == "ut" || lower == "utc" || lower == "z") return 0;
  if (lower == "est") return -5 * 3600;
  if (lower == "edt") return -4 * 3600;
  if (lower == "cst") return -6 * 3600;
  if (lower == "cdt") return -5 * 3600;
  if (lower == "mst") return -7 * 3600;
  if (lower == "mdt") return -6 * 3600;
  if (lower == "pst") return -8 * 3600;
  if (lower == "pdt") return -7 * 3600;
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-')) {
    auto hours = whole_number(zone.substr(1, 2));
    auto minutes = whole_number(zone.substr(3, 2));
    if (!hours || !minutes || *minutes > 59) return std::nullopt;
    const int seconds = *hours * 3600 + *minutes * 60;
    return zone[0] == '-' ? -seconds : seconds;
  }
  return std::nullopt;
}

}  // namespace

std::optional<time::Timestamp> parse_cookie_date(std::string_view text) {
  auto tokens = date_tokens(text::trim_ascii(text));
  // An optional weekday first.
  if (!tokens.empty() && !tokens.front().empty() && std::isalpha(static_cast<unsigned char>(tokens.front()[0]))) {
    tokens.erase(tokens.begin());
  }
  // Day, month, year, clock and zone must all be there, in that order. A date without a zone, such
  // as "Sun Nov 6 08:49:37 1994", leaves four tokens and is refused.
  if (tokens.size() != 5) return std::nullopt;
  auto day = whole_number(tokens[0]);
  const std::string month_text = text::ascii_lowered(tokens[1]);
  const auto month_it = std::find(month_names.begin(), month_names.end(), month_text);
  auto year = whole_number(tokens[2]);
  auto zone = zone_offset_seconds(tokens[4]);
  if (!day || month_it == month_names.end() || !year || !zone || *day < 1 || *day > 31) return std::nullopt;
  // Two-digit years below 70 fall in the 2000s: 15 gives 2015, 70 gives 1970.
  if (tokens[2].size() == 2) *year += *year < 70 ? 2000 : 1900;
  else if (tokens[2].size() != 4) return std::nullopt;
  const std::string_view clock = tokens[3];
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
  auto hour = whole_number(clock.substr(0, 2));
  auto minute = whole_number(clock.substr(3, 2));
  auto second = whole_number(clock.substr(6, 2));
  // Second 60 is let through for leap seconds and counts as the first second of the next minute.
  if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const auto month = static_cast<unsigned>(month_it - month_names.begin() + 1);
  const std::int64_t days = time::days_from_civil(*year, month, static_cast<unsigned>(*day));
  // The day must exist in its month: the civil date of the count gives it back.
  if (time::civil_from_days(days).day != static_cast<unsigned>(*day)) return std::nullopt;
  // The offset is subtracted to reach UTC: 07:28:00 at "-0500" becomes 12:28:00.
  const std::int64_t seconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - *zone;
  return time::Timestamp{seconds, 0};
}

// The host-only flag is not part of the key, so a cookie set by example.com with
// Domain=example.com replaces one set there without a Domain.
std::string cookie_key(const Cookie& cookie) { return cookie.domain + "|" + cookie.path + "|" + cookie.name; }

std::optional<std::string> store_set_cookie(CookieList& jar, std::string_view header, std::string_view url,
                                            time::Timestamp now) {
  const auto parts = url_parts(url);
  if (!parts) return std::nullopt;
  std::vector<std::string_view> attributes;
  const std::string_view rest = header;
  for (std::size_t start = 0;;) {
    const auto semicolon = rest.find(';', start);
    attributes.push_back(rest.substr(start, semicolon == std::string_view::npos ? rest.npos : semicolon - start));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  const std::string_view pair = attributes.front();
  // Cut at the first equals sign, so "a=b=c" stores the value "b=c".
  const auto equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = text::trim_ascii(pair.substr(0, equals));
  if (name.empty()) return std::nullopt;
  Cookie cookie;
  cookie.name = std::string(name);
  cookie.value = std::string(trim_quotes(text::trim_ascii(pair.substr(equals + 1))));
  cookie.domain = parts->host;
  cookie.host_only = true;
  cookie.path = default_path(parts->path);
  AttributeState state;
  for (std::size_t i = 1; i < attributes.size(); ++i) {
    const std::string_view piece = attributes[i];
    const auto eq = piece.find('=');
    const std::string_view attribute = text::trim_ascii(piece.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : text::trim_ascii(piece.substr(eq + 1));
    if (attribute.empty()) continue;
    if (!apply_attribute(cookie, state, parts->host, attribute, value)) return std::nullopt;
  }
  // A negative Max-Age becomes 0, so the cookie expires now and the header acts as a deletion.
  if (state.max_age) cookie.expires = plus_seconds(now, std::max<std::int64_t>(*state.max_age, 0));
  const std::string key = cookie_key(cookie);
  // Removal comes before the expiry test, so an expired cookie deletes the stored one. A replaced
  // cookie moves to the end of the jar, and "removed" is answered even when nothing was stored.
  remove_cookies_with_key(jar, key);
  if (is_expired(cookie, now)) return cookie.name + " removed";
  std::string stored = cookie.name;
  jar.push_back(std::move(cookie));
  return stored;
}

bool cookie_matches(const Cookie& cookie, std::string_view host, std::string_view path, bool secure_request) {
  const bool domain_ok = cookie.host_only
                             ? host == cookie.domain
                             : host == cookie.domain || (host.size() > cookie.domain.size() &&
                                                         host.ends_with(cookie.domain) &&
                                                         host[host.size() - cookie.domain.size() - 1] == '.');
  if (!domain_ok || !path_matches(cookie.path, path)) return false;
  return !cookie.secure || secure_request;
}

std::optional<std::string> cookie_header(CookieList& jar, std::string_view url, time::Timestamp now) {
  const auto parts = url_parts(url);
  if (!parts) return std::nullopt;
  // Loopback hosts count as secure, so cookies marked Secure also work with a local server over
  // plain http.
  const bool secure = parts->scheme == "https" || is_loopback_host(parts->host);
  // Must run before pointers into the jar are collected, since erasing moves the elements they
  // would point to.
  drop_expired(jar, now);
  std::vector<const Cookie*> chosen;
  for (const Cookie& cookie : jar) {
    if (cookie_matches(cookie, parts->host, parts->path, secure)) chosen.push_back(&cookie);
  }
  if (chosen.empty()) return std::nullopt;
  // The stable sort keeps jar order among paths of equal length.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  std::string header;
  for (const Cookie* cookie : chosen) {
    if (!header.empty()) header += "; ";
    header += cookie->name + "=" + cookie->value;
  }
  return header;
}

CookieList live_cookies(CookieList& jar, time::Timestamp now) {
  drop_expired(jar, now);
  return jar;
}

void remove_cookies_with_key(CookieList& jar, std::string_view key) {
  std::erase_if(jar, [&](const Cookie& c) { return cookie_key(c) == key; });
}

}  // namespace zenip::requests
