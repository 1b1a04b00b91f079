#pragma once
// What the accept loops (the local socket's and the HTTP server's) do when accepting
// fails. Running out of descriptors or kernel memory (EMFILE, ENFILE, ENOBUFS, ENOMEM)
// passes as connections close: the loop pauses and accepts again (pausing matters,
// since the listener stays readable and a loop that retried at once would spin). Under
// such pressure accepting fails and succeeds by turns, so it is logged once a minute
// at most, with the count of failures since.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::server::socket {

inline constexpr std::chrono::milliseconds accept_pause{100};

// Errors that pass by themselves as connections close.
bool is_passing_shortage(int error_number);

class AcceptFailures {
 public:
  explicit AcceptFailures(std::string log_target) : log_target_(std::move(log_target)) {}
  // Logs "accept failed: <text>" at error level, unless it was logged within a minute.
  void note(std::string_view text);

 private:
  std::string log_target_;
  std::optional<std::chrono::steady_clock::time_point> last_logged_;
  std::size_t unlogged_ = 0;
};

}  // namespace zenip::server::socket
