#pragma once
// The one-line JSON envelope of every request to the local server.
#include <string>

#include "core/json.hpp"

namespace zenip::client {

struct Request {
  std::string id;      // a decimal number as text
  std::string method;  // a method of the catalogue (model/catalogue/methods.hpp)
  json::value params;
};

// Appends {"id":...,"method":...,"params":...} in compact form; the caller adds the line feed.
void write_request_json(const Request& request, std::string& buffer);

}  // namespace zenip::client
