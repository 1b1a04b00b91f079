/*
 * Appends a whole answer head to one string sized beforehand, each header's name and value passing
 * through a step that blanks line breaks. The connection line is written only where the wish
 * differs from the version's default, and the length is the framing's, not measured from a body.
 */
#include "server/http/response_head.hpp"

#include <charconv>

namespace zenip::server::http {

namespace {

void append_number(std::string& out, std::size_t number) {
  // The largest 64-bit number has 20 digits, so the conversion cannot run out of room and its
  // error code is not read.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void append_field_text(std::string& out, std::string_view text) {
  // Only the text just appended is rewritten; the line ends already in the head lie before this
  // point.
  const std::size_t start = out.size();
  out += text;
  // Searched for, not looked at byte by byte: almost every text holds neither.
  if (text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos) return;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';
  }
}

}  // namespace

std::string response_head(const HttpResponse& response, std::string_view reason, const HeadFraming& framing) {
  // An estimate: an overrun costs a reallocation, nothing more.
  std::size_t room = 64 + reason.size();
  for (const auto& [name, value] : response.headers) room += name.size() + value.size() + 4;
  std::string head;
  head.reserve(room);
  head += "HTTP/";
  head += static_cast<char>('0' + framing.version / 10 % 10);
  head += '.';
  head += static_cast<char>('0' + framing.version % 10);
  head += ' ';
  append_number(head, response.status);
  head += ' ';
  head += reason;
  head += "\r\n";
  for (const auto& [name, value] : response.headers) {
    append_field_text(head, name);
    head += ": ";
    append_field_text(head, value);
    head += "\r\n";
  }
  // HTTP/1.1 keeps a connection unless told; HTTP/1.0 closes it unless told.
  const bool closes_unless_told = framing.version < 11;
  if (closes_unless_told && framing.keep_alive) head += "Connection: keep-alive\r\n";
  if (!closes_unless_told && !framing.keep_alive) head += "Connection: close\r\n";
  head += "Content-Length: ";
  append_number(head, framing.content_length);
  head += "\r\n\r\n";
  return head;
}

}  // namespace zenip::server::http
