#include "requests/script_process.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <new>
#include <string>

#include "core/duration.hpp"
#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "js/context.hpp"
#include "requests/script_wrapper.hpp"

namespace zenip::requests {
namespace {

std::string error_reply(std::string_view message) {
  return json::to_compact(json::object{{"error", std::string(message)}});
}

// The process's writable private memory now (VmData), in bytes; none when unreadable.
std::optional<std::size_t> writable_memory_bytes() {
  std::string status;
  try {
    status = fs::read_file("/proc/self/status");
  } catch (...) {
    return std::nullopt;
  }
  const auto at = status.find("\nVmData:");
  if (at == std::string::npos) return std::nullopt;
  const char* first = status.data() + at + 8;
  const char* last = status.data() + status.size();
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  std::size_t kib = 0;
  if (std::from_chars(first, last, kib).ec != std::errc{}) return std::nullopt;
  return kib * 1024;
}

// From here on the process may grow its writable memory by `extra` bytes at most:
// allocations past it fail in the system. False when the limit cannot be set.
bool limit_memory_growth(std::size_t extra) {
  const auto now = writable_memory_bytes();
  if (!now) return false;
  const rlimit limit{*now + extra, *now + extra};
  return ::setrlimit(RLIMIT_DATA, &limit) == 0;
}

// Runs the wrapper with the packed script under the time limit; the reply to print.
std::string run_script(const std::string& packed, std::chrono::milliseconds time_limit) {
  js::Limits limits;
  limits.stack_bytes = js::mebibyte;
  // The process's own limit (limit_memory_growth) is the bound. The engine's heap limit
  // stands above it: at that limit the engine collects again and again before it gives
  // up, for seconds (tens of them on a busy machine), where a refused allocation fails
  // the script at once.
  limits.heap_bytes = 4 * script_memory_bytes;
  auto context = js::Context::create(limits);
  if (!context) return error_reply(fmt::format("no JavaScript engine: {}", context.error().description));
  const auto deadline = clock::steady_now() + time_limit;
  std::optional<js::Failure> failure;
  std::string answer;
  auto loaded = context->evaluate(script_wrapper_source, "request-script-wrapper.js", deadline);
  if (!loaded) {
    failure = loaded.error();
  } else {
    // The wrapper is loaded and the engine's threads run: what grows now is the script's.
    if (!limit_memory_growth(script_memory_bytes)) {
      return error_reply("the script engine failed: its memory could not be limited");
    }
    auto called = context->call({"", std::string(script_entry_name)}, packed, deadline);
    if (!called) {
      failure = called.error();
    } else if (called->value.kind != js::ValueKind::string) {
      failure = js::Failure{js::Stage::convert, js::Cause::wrong_type, "the script's wrapper answered no text"};
    } else {
      answer = std::move(called->value.text);
    }
    context->run_jobs(deadline);
  }
  if (clock::steady_now() >= deadline) return error_reply(fmt::format("stopped after {} s", seconds_text(time_limit)));
  if (failure && failure->cause == js::Cause::out_of_memory) return error_reply(script_memory_text);
  if (failure) return error_reply(failure->description);
  return json::to_compact(json::object{{"answer", std::move(answer)}});
}

std::optional<std::chrono::milliseconds> read_time_limit(std::string_view text) {
  long long milliseconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
  if (error != std::errc{} || end != text.data() + text.size() || milliseconds <= 0) return std::nullopt;
  return std::chrono::milliseconds(milliseconds);
}

std::string serve(int argc, char** argv) {
  const auto time_limit = argc >= 3 ? read_time_limit(argv[2]) : std::nullopt;
  if (!time_limit) return error_reply("the script engine failed: it was started without a time limit");
  std::string packed;
  if (int failed = fs::read_all(STDIN_FILENO, packed); failed != 0) {
    return error_reply(fmt::format("the script engine failed: reading the script: {}", std::strerror(failed)));
  }
  return run_script(packed, *time_limit);
}

}  // namespace

void serve_script_process(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != script_process_flag) return;
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);  // a script that crashes the engine leaves no dump behind
  // Made before the limit is set, so that running out of memory can still be told.
  const std::string memory_reply = error_reply(script_memory_text);
  int failed = 0;
  try {
    failed = fs::write_all(STDOUT_FILENO, serve(argc, argv));
  } catch (const std::bad_alloc&) {
    failed = fs::write_all(STDOUT_FILENO, memory_reply);
  }
  // No teardown: the engine and its threads end with the process.
  ::_exit(failed == 0 ? 0 : 1);
}

}  // namespace zenip::requests
