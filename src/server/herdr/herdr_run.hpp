#pragma once
// Running herdr, the terminal multiplexer the attached agents work in, where its outcome
// matters beyond a text (agent/herdr_run.hpp is agent control's runner): one process
// per action, standard input empty, both outputs captured, under a time limit after
// which the process group is killed and reaped (a herdr that hangs never outlives its
// limit); a failure is read as herdr's JSON error line, which tells a gone pane and a
// blocked agent.
// The program is the configured one (agent/herdr.hpp); with the herdr integration off
// it is "zenip-herdr-is-off", whose start fails like a missing program's.
//
// Everything here blocks: the server calls it from its blocking pool.
#include <chrono>
#include <string>
#include <vector>

#include "core/program_output.hpp"
#include "server/herdr/transport_failure.hpp"

namespace zenip::server::herdr {

inline constexpr std::chrono::milliseconds status_time_limit{3000};  // `agent get` of the notifier
inline constexpr std::chrono::milliseconds probe_time_limit{5000};   // `agent get` of a probe
inline constexpr std::chrono::milliseconds prompt_time_limit{20000};  // `agent prompt`

inline constexpr std::string_view silent_transport = "the transport did not answer in time";

using RunEnd = process::RunEnd;

struct HerdrRun {
  RunEnd end = RunEnd::answered;
  std::string output;       // standard output, invalid UTF-8 replaced
  std::string errors;       // standard error, the same
  std::string start_error;  // not_started: "<program> could not be started: <system text>"
};

// One run of the herdr program with `args`.
HerdrRun run_herdr_command(const std::vector<std::string>& args, std::chrono::milliseconds limit);
// The same with the program given (agent::herdr_command()), for a caller that runs
// many commands in a row and reads the settings once for all of them.
HerdrRun run_herdr_program(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds limit);

// The run as an agent-facing failure: the start error, the silence, or standard error
// read with read_transport_failure and `default_message`. Not for an answered run.
TransportFailure run_failure(const HerdrRun& run, std::string_view default_message);

}  // namespace zenip::server::herdr
