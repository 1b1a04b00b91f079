/*
 * Parses addresses with Boost.URL, reduces them to comparable origins and builds new addresses
 * from parts of others. Origins are stored in lower case with the port filled in, so comparing two
 * is a plain comparison of fields. The building functions change a copy and pass the encoded parts
 * on without decoding them.
 */
#include "desktop/address.hpp"

#include <boost/url/parse.hpp>

#include "core/text.hpp"

namespace zenip::desktop {
namespace {

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = text::ascii_lower(c);
  return out;
}

}  // namespace

std::expected<Url, std::string> parse_absolute(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (parsed) return Url(*parsed);
  // This second parse only picks the message: "/book/a" is a well-formed reference and gets the
  // fixed text.
  if (auto reference = boost::urls::parse_relative_ref(text); reference) {
    return std::unexpected(std::string("relative URL without a base"));
  }
  if (text.empty()) return std::unexpected(std::string("relative URL without a base"));
  return std::unexpected(parsed.error().message());
}

std::optional<Origin> origin_of(const Url& url) {
  std::string scheme = lower(url.scheme());
  std::optional<std::uint16_t> fallback = default_port(scheme);
  if (!fallback || !url.has_authority() || url.encoded_host().empty()) return std::nullopt;
  Origin origin{scheme, lower(url.encoded_host()), *fallback};
  if (url.has_port() && !url.port().empty()) {
    // port_number gives 0 for a port that does not fit 16 bits, so ":70000" yields no origin
    // instead of port 0.
    if (url.port_number() == 0 && url.port() != "0") return std::nullopt;
    origin.port = url.port_number();
  }
  return origin;
}

bool same_origin(const Url& a, const Url& b) {
  auto first = origin_of(a);
  auto second = origin_of(b);
  // Both must be present, as two empty optionals would compare equal and make two data: addresses
  // one origin.
  return first && second && *first == *second;
}

Url with_place_of(const Url& base, const Url& place) {
  Url out = base;
  out.set_encoded_path(place.encoded_path());
  if (place.has_query()) {
    out.set_encoded_query(place.encoded_query());
  } else {
    out.remove_query();
  }
  if (place.has_fragment()) {
    out.set_encoded_fragment(place.encoded_fragment());
  } else {
    out.remove_fragment();
  }
  return out;
}

Url with_path(const Url& base, std::string_view path, std::optional<std::string_view> query) {
  Url out = base;
  out.set_encoded_path(path);
  if (query) {
    out.set_encoded_query(*query);
  } else {
    out.remove_query();
  }
  out.remove_fragment();
  return out;
}

std::string scheme_of(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return {};
  return lower(parsed->scheme());
}

}  // namespace zenip::desktop
