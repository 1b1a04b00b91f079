/*
 * Reads the parts of a request and builds answers as plain values, without any transport. The
 * lookups of requests and answers share one search, so both follow the same rule on case and
 * repeats. The views they return point into the message's own strings and last only while those
 * stay unchanged.
 */
#include "server/http/message.hpp"
#include "core/text.hpp"

namespace zenip::server::http {

namespace {

// Room for the type and the guard's two headers, set on nearly every answer.
constexpr std::size_t answer_header_room = 4;

template <class Headers>
std::optional<std::string_view> first_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (text::equals_ascii_caseless(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace

bool is_visible_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if (c != '\t' && (c < 0x20 || c > 0x7e)) return false;
  }
  return true;
}

// Both path and query split at the first question mark: "/a?b=1?2" gives "/a" and "b=1?2", while
// "?x" gives "/" and "x".
std::string_view HttpRequest::path() const {
  std::string_view view = target;
  view = view.substr(0, view.find('?'));
  return view.empty() ? std::string_view("/") : view;
}

std::string_view HttpRequest::query() const {
  auto mark = target.find('?');
  // A target without a mark and one ending in it both give an empty query.
  return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  return first_header(headers, name);
}

std::optional<std::string_view> HttpRequest::text_header(std::string_view name) const {
  auto value = header(name);
  // Only the first value is looked at: if it fails the test, a later good one does not stand in.
  if (!value || !is_visible_ascii(*value)) return std::nullopt;
  return value;
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  return first_header(headers, name);
}

// The first match keeps its place in the order and takes the value; later matches are dropped. The
// value is moved from once, which `placed` guards.
void HttpResponse::set_header(std::string_view name, std::string value) {
  bool placed = false;
  for (auto it = headers.begin(); it != headers.end();) {
    if (!text::equals_ascii_caseless(it->first, name)) {
      ++it;
    } else if (!placed) {
      it->second = std::move(value);
      placed = true;
      ++it;
    } else {
      // erase returns the next element, so stepping on here would skip one.
      it = headers.erase(it);
    }
  }
  if (!placed) headers.emplace_back(std::string(name), std::move(value));
}

HttpResponse text_response(unsigned status, std::string_view reason) {
  HttpResponse response;
  response.status = status;
  response.headers.reserve(answer_header_room);
  response.add_header("content-type", std::string(plain_text_type));
  response.body = std::string(reason);
  return response;
}

HttpResponse json_response(unsigned status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.headers.reserve(answer_header_room);
  response.add_header("content-type", std::string(json_type));
  response.body = std::move(body);
  return response;
}

}  // namespace zenip::server::http
