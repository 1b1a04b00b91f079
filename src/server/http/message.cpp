#include "server/http/message.hpp"
#include "core/text.hpp"

namespace zenip::server::http {

namespace {

// Room for the type and the guard's two headers, set on nearly every answer.
constexpr std::size_t answer_header_room = 4;

template <class Headers>
std::optional<std::string_view> first_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignoring_case(key, name)) return std::string_view(value);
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

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Header names are looked up several times a request: equal bytes pass at once, and
  // two bytes that differ match only as the two cases of one letter (they differ in
  // the case bit alone and the lowered one is a letter).
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto difference = static_cast<unsigned char>(a[i] ^ b[i]);
    if (difference == 0) continue;
    const auto lowered = static_cast<unsigned char>(a[i] | 0x20);
    if (difference != 0x20 || lowered < 'a' || lowered > 'z') return false;
  }
  return true;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = text::ascii_lower(c);
  return out;
}

std::string_view HttpRequest::path() const {
  std::string_view view = target;
  view = view.substr(0, view.find('?'));
  return view.empty() ? std::string_view("/") : view;
}

std::string_view HttpRequest::query() const {
  auto mark = target.find('?');
  return mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  return first_header(headers, name);
}

std::optional<std::string_view> HttpRequest::text_header(std::string_view name) const {
  auto value = header(name);
  if (!value || !is_visible_ascii(*value)) return std::nullopt;
  return value;
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  return first_header(headers, name);
}

void HttpResponse::set_header(std::string_view name, std::string value) {
  bool placed = false;
  for (auto it = headers.begin(); it != headers.end();) {
    if (!equals_ignoring_case(it->first, name)) {
      ++it;
    } else if (!placed) {
      it->second = std::move(value);
      placed = true;
      ++it;
    } else {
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
