#pragma once
// One request of a hook to the server that already runs: connect, send, read the
// answer, all bounded by a deadline and cut short by an interrupt. Blocking, on the
// hook's one thread, driven by poll(2): the hook's whole "runtime" is this loop.
// Never starts a server and never reports anything: the caller decides.
#include <chrono>
#include <string_view>
#include <type_traits>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::hook {

using Clock = std::chrono::steady_clock;

// The limit of a reporting hook's request, from before the connection to the answer.
inline constexpr std::chrono::milliseconds hook_request_limit{1700};

enum class CallOutcome {
  answered,     // `result` holds the answer's result
  no_server,    // no socket file, or the connection was refused
  error_reply,  // the server answered with an error
  lost,         // the connection broke or the answer did not read
  timed_out,    // the deadline came first
  interrupted,  // the interrupt fd became readable
};

struct CallResult {
  CallOutcome outcome = CallOutcome::no_server;
  json::value result;
};

// `interrupt_fd`: a descriptor that becomes readable on an interrupt, or -1.
CallResult call_server(std::string_view method, const json::value& params, Clock::time_point deadline,
                       int interrupt_fd = -1);

// The same for the method of catalogue entry `entry`, with its parameter record (its
// header included by the caller):
//   call_entry<methods::agent_unanswered>(model::UnansweredParams{...}, deadline);
template <const auto& entry>
CallResult call_entry(const typename std::remove_cvref_t<decltype(entry)>::Params& params, Clock::time_point deadline,
                      int interrupt_fd = -1) {
  return call_server(entry.name, record::to_value(params), deadline, interrupt_fd);
}

// Waits until the deadline; false when the interrupt came first.
bool sleep_until(Clock::time_point deadline, int interrupt_fd);

}  // namespace zenip::hook
