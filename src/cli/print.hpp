#pragma once
// How the command line prints results and failures.
#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip::cli {

// Prints `value` in the pretty form and a newline on standard output.
void print_json(const json::value& value);

// The failure output: {"error":...} as one compact line on standard error. The member
// is the failure's ready JSON value, else the server's error body, else code "error"
// with the whole cause chain joined by ": ".
json::value failure_json(const Error& error);
void print_failure(const Error& error);

}  // namespace zenip::cli
