#pragma once
// The command line of zenip: the tree, the parse into the `Cli` record, the help and
// usage texts, and the shell completion scripts made from the tree.
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/tree.hpp"

namespace zenip::cli {

// The whole command tree, built afresh (the environment fallbacks are read now).
CommandDef build_cli();

// Fills the root record from the matches of the root command; throws UsageError.
Cli parse_cli(Matches matches);

// The outcome of parsing argv: a record, or the text the parser answers with (help,
// version, a usage error), where it goes and the exit code (0 for help and version, 2 for
// usage errors and for a family given bare, which shows its help).
struct ParseOutcome {
  std::optional<Cli> cli;
  int exit_code = 0;
  std::string text;
  bool to_stderr = false;
};

// Matches argv (the program name first) against a freshly built tree and parses it.
ParseOutcome parse_command_line(const std::vector<std::string>& argv);

// The completion script of `shell` for the whole tree, under the name "zenip".
std::string completion_script(const CommandDef& root, Shell shell);

}  // namespace zenip::cli
