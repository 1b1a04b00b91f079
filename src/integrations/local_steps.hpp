#pragma once
// How the check steps run programs on this computer.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::integrations {

struct CheckProgramRun {
  bool success = false;  // exited with code 0
  std::string output;    // standard output trimmed, then standard error trimmed on a line of its own
};

inline constexpr int check_program_seconds = 20;

// Runs a program (a text with "/" is its path; else it is found with
// agent_search_path) with no input and at most 20 seconds. A missing program gives
// "<program>: command not found", a start failure "<program>: <reason>", an overrun
// "<program> did not answer within 20 s"; none of these is a success.
CheckProgramRun run_check_program(std::string_view program, const std::vector<std::string>& args);

}  // namespace zenip::integrations
