#pragma once
// A test-only text form of a parsed command line, one line per record:
// `skill=false json=false page show document="d" page=none block=none html=false`.
// Texts are quoted, absent values are `none`, lists are `[...]`.
#include <string>

#include "cli/commands.hpp"

namespace zenip::cli::testing {

std::string dump(const Cli& cli);

}  // namespace zenip::cli::testing
