#pragma once
// The run client of `zenip progress run` and `zenip progress pipe`: it follows a command
// (or output piped in) for the human. The output passes through unchanged while the
// reader of the chosen format counts tests and failures; the run is reported to the
// server every 500 ms while output flows (a heartbeat every 5 s otherwise), survives a
// server that goes away and comes back, stops the command when the human asks, and
// ends the run with its outcome. zenip's own notes go to standard error, one line
// each, beginning "zenip: ".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/connection.hpp"
#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip::cli {

struct ProgressRunInput {
  std::optional<std::uint64_t> step;  // a step of a planned run, from 1
  std::string id;
  std::string format = "lines";
  std::optional<std::string> title;
  std::optional<std::string> junit;  // absolute when it could be made so
  std::optional<std::string> thread, session, as;
  std::optional<std::vector<std::string>> command;  // run: the words after `--`; pipe: none
  model::AgentIdentity caller;
};

// Gives zenip's exit code: the command's when it exited, else 0 when the run passed
// and 1 otherwise. `connection` is none when no server could be reached; the command
// then runs without a run, and `unreachable` says why. Fails before anything starts
// on a format without a reader, an unreadable start answer, a log that cannot be
// opened or a command that cannot be started.
int run_progress_command(const ProgressRunInput& input, std::optional<client::ServerConnection> connection,
                         std::optional<Error> unreachable);

}  // namespace zenip::cli
