#pragma once
// Matches the process arguments against the command tree with the argument parser and
// hands back the matches, or what the parser answers instead (help, version, an error).
#include <optional>
#include <string>
#include <vector>

#include "cli/tree.hpp"

namespace zenip::cli {

struct MatchOutcome {
  std::optional<Matches> matches;
  int exit_code = 0;
  std::string text;
  bool to_stderr = false;
};

// `argv` holds the program name first. Every failure of the parser exits with 2.
MatchOutcome match_args(const CommandDef& root, const std::vector<std::string>& argv);

}  // namespace zenip::cli
