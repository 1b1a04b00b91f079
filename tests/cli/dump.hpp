#pragma once
// A test-only text form of a parsed command line, one line per record:
// `skill=false json=false page show document="d" page=none block=none html=false`.
// Texts are quoted, absent values are `none`, lists are `[...]`.
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/commands.hpp"

namespace zenip::cli::testing {

std::string dump(const Cli& cli);

// Parses `zenip` followed by `args`.
ParseOutcome parse(const std::vector<std::string>& args);

}  // namespace zenip::cli::testing
