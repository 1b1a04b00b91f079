/*
 * Writes results as pretty JSON to standard output and failures as one compact line to standard
 * error, each built whole in memory, then written with one call and flushed.
 */
#include "cli/print.hpp"

#include <cstdio>

namespace zenip::cli {

void print_json(const json::value& value) {
  std::string out;
  json::write_pretty(out, value);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

json::value failure_json(const Error& error) {
  json::value inner;
  if (error.json() != nullptr) {
    inner = *error.json();
  } else if (error.body()) {
    // Code "busy" with message "try later" prints as {"error":{"code":"busy","message":"try
    // later"}}.
    inner = json::object{{"code", error.body()->code}, {"message", error.body()->message}};
  } else {
    inner = json::object{{"code", "error"}, {"message", error.message()}};
  }
  return json::object{{"error", std::move(inner)}};
}

void print_failure(const Error& error) {
  std::string out;
  json::write_compact(out, failure_json(error));
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zenip::cli
