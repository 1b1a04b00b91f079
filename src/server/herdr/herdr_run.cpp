/*
 * Runs herdr once through the shared process runner and sorts the outcome, so that a caller can
 * pass a run that did not answer to run_failure and get one reason.
 */
#include "server/herdr/herdr_run.hpp"

#include "agent/herdr.hpp"
#include "core/error.hpp"
#include "core/process.hpp"
#include "core/program_output.hpp"
#include "core/text.hpp"

namespace zenip::server::herdr {

HerdrRun run_herdr_command(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  return run_herdr_program(agent::herdr_command(), args, limit);
}

HerdrRun run_herdr_program(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds limit) {
  process::ProgramRun ran = process::run_for_output(program, args, limit);
  HerdrRun run{ran.end, std::move(ran.output), std::move(ran.errors), {}};
  // Filled only for a failed start, where run_failure returns it as the whole reason.
  if (ran.end == RunEnd::not_started) run.start_error = program + " could not be started: " + ran.start_failure;
  return run;
}

TransportFailure run_failure(const HerdrRun& run, std::string_view default_message) {
  switch (run.end) {
    case RunEnd::not_started: return {run.start_error};
    case RunEnd::timed_out: return {std::string(silent_transport)};
    // Here the program did run, so its standard error holds the reason.
    default: return read_transport_failure(run.errors, default_message);
  }
}

}  // namespace zenip::server::herdr
