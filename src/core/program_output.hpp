#pragma once
// An outside program run to its end for what it prints, with its failures in words
// that name the program: the one way the integrations (gh, the link services' tools,
// herdr) ask a program for an answer within a time limit.
#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace zenip::process {

// The system's words for why a program could not be started, without the runner's
// "<program>: " before them: a program that is not there reads as the system's
// "No such file or directory".
std::string start_failure_words(const Error& start_error);

// How a run for output ended.
enum class RunEnd { answered, failed, timed_out, not_started };

struct ProgramRun {
  RunEnd end = RunEnd::answered;
  std::string output;         // standard output, invalid UTF-8 replaced
  std::string errors;         // standard error, the same
  std::string start_failure;  // not_started: start_failure_words of the runner's error
};

// Runs `program` with `arguments` (and `env` on top of ours), standard input closed,
// both outputs captured, within `limit`: how it ended, for a caller that words its
// failures itself (output_of words them for the others).
ProgramRun run_for_output(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                          std::chrono::milliseconds limit, const std::map<std::string, std::string>& env = {});

// Runs `program` with `arguments`, standard input closed, within `limit`: its standard
// output (as UTF-8, invalid bytes replaced), or what went wrong, naming it `name`:
// "<name> could not be started: <why>", "<name> did not answer in time", or
// "<name> failed: <the first line of its standard error, or "no message">".
std::expected<std::string, std::string> output_of(std::string_view name, const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::chrono::milliseconds limit);

}  // namespace zenip::process
