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
  process::Command command;
  command.argv.reserve(args.size() + 1);
  command.argv.push_back(program);
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.stdin_mode = process::Stdin::null;
  command.timeout = limit;
  HerdrRun run;
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    run.end = RunEnd::not_started;
    run.start_error = program + " could not be started: " + process::start_failure_words(error);
    return run;
  }
  run.output = text::from_utf8_lossy(result.stdout_text);
  run.errors = text::from_utf8_lossy(result.stderr_text);
  if (result.timed_out) {
    run.end = RunEnd::timed_out;
  } else if (!result.success()) {
    run.end = RunEnd::failed;
  }
  return run;
}

TransportFailure run_failure(const HerdrRun& run, std::string_view default_message) {
  switch (run.end) {
    case RunEnd::not_started: return {run.start_error};
    case RunEnd::timed_out: return {std::string(silent_transport)};
    default: return read_transport_failure(run.errors, default_message);
  }
}

}  // namespace zenip::server::herdr
