#pragma once
// The parsed command line. The command tree grows with each family of commands;
// every subcommand parses into one alternative of `Command`.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zenip::cli {

struct VersionCommand {};

struct CompletionCommand {
  std::string shell;  // bash, elvish, fish, powershell or zsh
};

using Command = std::variant<VersionCommand, CompletionCommand>;

struct Cli {
  bool skill = false;
  bool json = false;
  std::optional<Command> command;
};

// The outcome of parsing argv: a record, or what the parser printed and the exit code
// it asks for (0 for help and version, 2 for usage errors).
struct ParseOutcome {
  std::optional<Cli> cli;
  int exit_code = 0;
};

// Parses argv against the command tree. Help, version and usage errors are printed
// here (help on standard output, errors on standard error).
ParseOutcome parse_cli(int argc, const char* const* argv);

}  // namespace zenip::cli
