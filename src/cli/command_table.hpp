#pragma once
// The table of the top-level commands: a command family is its own file and one row
// here, which names how the command is declared, parsed and run.
#include "cli/commands.hpp"
#include "cli/tree.hpp"

namespace zenip::client {
class ServerConnection;
}

namespace zenip::cli {

struct CommandRow {
  const char* name;
  CommandDef (*build)();
  Command (*parse)(Matches&);
  // Runs the command, or its part that needs no server; true when nothing is left for
  // the server. None: the command always goes to the server.
  bool (*local)(const Command&, bool as_json);
  // Runs the command through the server, started when none runs. None: it runs only here.
  void (*remote)(client::ServerConnection&, const Command&, bool as_json);
};

// The row of the command's family.
const CommandRow& command_row(const Command& command);

}  // namespace zenip::cli
