#pragma once
// A request script runs in a process of its own: this program started again with
// `script_process_flag` and the time limit in milliseconds, the packed script (JSON
// with `input`, the state text, and `code`) on its standard input. The process
// answers one JSON object on its standard output: `{"answer": <the wrapper's text>}`
// or `{"error": <message>}`.
//
// Why a process: the engine keeps the contents of array buffers, the elements of large
// arrays and long strings outside its collected heap, where its heap limit does not
// reach, and it crashes rather than fails on some allocations it cannot make. In a
// process of its own the script's memory is bounded by the system (its writable
// memory may grow 64 MiB beyond what the engine held when the script started), a
// crash costs that process only, and all the script's memory is gone when it ends.
#include <cstddef>
#include <optional>
#include <string_view>

namespace zenip::requests {

inline constexpr std::string_view script_process_flag = "--zenip-request-script";
inline constexpr std::size_t script_memory_bytes = 64 * 1024 * 1024;
// The message of a script that wanted more memory than it may have.
inline constexpr std::string_view script_memory_text = "out of memory: a request script may use 64 MiB";

// Called first in main, by zenip and by every program that runs request scripts:
// when this process was started to run one script, runs it, answers and ends the
// process (it never returns then); otherwise returns at once.
void serve_script_process(int argc, char** argv);

}  // namespace zenip::requests
