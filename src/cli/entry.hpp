#pragma once
// The program entry: prepares the environment, parses the command line, runs the
// local subcommands and turns any failure into one JSON line on standard error.

namespace zenip::cli {

// Runs zenip with the process arguments; gives the exit code (0, 1, or 2 for usage errors).
int run_entry(int argc, const char* const* argv);

}  // namespace zenip::cli
