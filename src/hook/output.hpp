#pragma once
// The hook's one output line: compact JSON and a line feed on standard output.
#include "core/json.hpp"

namespace zenip::hook {

void print_output_line(const json::value& value);

}  // namespace zenip::hook
