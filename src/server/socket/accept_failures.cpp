/*
 * Tells accept errors worth retrying from the rest, and thins out the log lines written about
 * them.
 */
#include "server/socket/accept_failures.hpp"

#include <cerrno>

#include "core/env.hpp"
#include "core/log.hpp"

namespace zenip::server::socket {

bool is_passing_shortage(int error_number) {
  return error_number == EMFILE || error_number == ENFILE || error_number == ENOBUFS || error_number == ENOMEM;
}

void AcceptFailures::note(std::string_view text) {
  auto now = clock::steady_now();
  if (last_logged_ && now - *last_logged_ < std::chrono::minutes(1)) {
    // Leaves last_logged_ as it is, so steady failures cannot keep postponing the next line.
    ++unlogged_;
    return;
  }
  if (unlogged_ == 0) {
    log::error(log_target_, "accept failed: {}; accepting again as connections close", text);
  } else {
    // With failures at 0, 20 and 70 seconds, the last reports 1 more, not counting itself.
    log::error(log_target_, "accept failed: {}; accepting again as connections close ({} more failures since)",
               text, unlogged_);
  }
  last_logged_ = now;
  unlogged_ = 0;
}

}  // namespace zenip::server::socket
