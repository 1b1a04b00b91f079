/*
 * Keeps the routes in the order they were added and picks one by walking that list. A template is
 * cut into segments once, when added; a request's path is compared still encoded, and only the
 * captured parameters are decoded, so an escaped slash never splits a segment. The choice points
 * into the router's own routes and fallback, so the router must outlive it and must not change
 * while a choice is in use.
 */
#include "server/http/router.hpp"

#include <utility>

#include "core/error.hpp"
#include "server/http/json_body.hpp"

namespace zenip::server::http {

namespace {

// Empty parts are kept: "/a//b/" gives "a", "", "b" and "", and "/" gives one empty part, which as
// a literal matches the root path.
std::vector<std::string_view> split_segments(std::string_view path) {
  std::vector<std::string_view> parts;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  for (;;) {
    auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

HttpResponse method_not_allowed(std::string allow) {
  HttpResponse response = text_response(405, "this method is not allowed here");
  response.add_header("allow", std::move(allow));
  return response;
}

std::string allow_of(std::string_view method) { return method == "GET" ? "GET, HEAD" : std::string(method); }

}  // namespace

const std::string& RouteCall::param(std::string_view name) const {
  auto it = params.find(name);
  if (it == params.end()) throw Error("the route has no parameter `" + std::string(name) + "`");
  return it->second;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so the "%" of a final "%4" is copied as it stands.
    // Decoded bytes are not looked at again: "%2541" becomes "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_digit(text[i + 1]);
      int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void Router::add(std::string method, std::string_view path_template, Handler handler, std::size_t body_limit,
                 HeadCheck head_check) {
  Route route{std::move(method), {}, std::move(handler), body_limit, std::move(head_check)};
  for (auto part : split_segments(path_template)) {
    // Tested before the one-segment form, whose test a "{*name}" part would pass as well. In
    // "{*path}", 7 characters long, the name is the 4 characters from index 2.
    if (part.size() > 3 && part.starts_with("{*") && part.ends_with('}')) {
      route.segments.push_back({Segment::Kind::rest, std::string(part.substr(2, part.size() - 3))});
    } else if (part.size() > 2 && part.starts_with('{') && part.ends_with('}')) {
      route.segments.push_back({Segment::Kind::one, std::string(part.substr(1, part.size() - 2))});
    } else {
      route.segments.push_back({Segment::Kind::literal, std::string(part)});
    }
  }
  routes_.push_back(std::move(route));
}

void Router::add_json(std::string method, std::string_view path_template, Handler handler) {
  add(std::move(method), path_template, std::move(handler), default_body_limit, refuse_non_json);
  // The route just added is the last one, so this must directly follow the call of add.
  routes_.back().body_refusal = json_body_uncollected;
}

void Router::merge(Router other) {
  for (auto& route : other.routes_) routes_.push_back(std::move(route));
}

void Router::set_fallback(Handler handler) { fallback_ = std::move(handler); }

std::optional<std::map<std::string, std::string, std::less<>>> Router::match(const Route& route,
                                                                             std::string_view path) {
  std::map<std::string, std::string, std::less<>> params;
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string_view rest = path.substr(1);
  for (std::size_t i = 0; i < route.segments.size(); ++i) {
    const Segment& segment = route.segments[i];
    if (segment.kind == Segment::Kind::rest) {
      // A rest segment ends the comparison at once, whatever the template holds after it.
      if (rest.empty()) return std::nullopt;
      params[segment.text] = percent_decode(rest);
      return params;
    }
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    bool last = i + 1 == route.segments.size();
    // Path and template must end together. For "/a/{x}", the path "/a" fails at the first segment,
    // having no slash though a segment is still due, and "/a/b/" fails at the second, having a
    // slash left over.
    if (last != (slash == std::string_view::npos)) return std::nullopt;
    if (segment.kind == Segment::Kind::literal) {
      if (part != segment.text) return std::nullopt;
    } else {
      if (part.empty()) return std::nullopt;
      params[segment.text] = percent_decode(part);
    }
    rest = last ? std::string_view() : rest.substr(slash + 1);
  }
  return params;
}

// On return either the handler or the refusal is set, never both.
RouteChoice Router::choose(std::string_view method, std::string_view path) const {
  RouteChoice choice;
  for (const Route& route : routes_) {
    auto params = match(route, path);
    if (!params) continue;
    if (method == route.method || (method == "HEAD" && route.method == "GET")) {
      choice.handler = &route.handler;
      choice.params = std::move(*params);
      choice.body_limit = route.body_limit;
      // Without a check the pointer stays null, so that a caller can test the pointer alone.
      if (route.head_check) choice.head_check = &route.head_check;
      choice.body_refusal = route.body_refusal;
    } else {
      choice.refusal = method_not_allowed(allow_of(route.method));
    }
    return choice;
  }
  if (fallback_ && (method == "GET" || method == "HEAD")) {
    choice.handler = &*fallback_;
  } else {
    choice.refusal = method_not_allowed(allow_of("GET"));
  }
  return choice;
}

}  // namespace zenip::server::http
