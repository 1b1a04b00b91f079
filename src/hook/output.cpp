/*
 * Prints a JSON value as one line, flushed at once so nothing waits in stdio's buffer.
 */
#include "hook/output.hpp"

#include <cstdio>
#include <string>

namespace zenip::hook {

void print_output_line(const json::value& value) {
  std::string line = json::to_compact(value);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zenip::hook
