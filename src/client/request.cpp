/*
 * Appends fixed JSON punctuation around three values written by the json helpers; text already in
 * the buffer stays in front.
 */
#include "client/request.hpp"

namespace zenip::client {

void write_request_json(const Request& request, std::string& buffer) {
  buffer += "{\"id\":";
  json::write_string(buffer, request.id);
  buffer += ",\"method\":";
  json::write_string(buffer, request.method);
  buffer += ",\"params\":";
  json::write_compact(buffer, request.params);
  buffer += '}';
}

}  // namespace zenip::client
