// `status`, `formats`, `version` and `completion`: commands with nothing or one word to read.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_status() { return command("status", "What the server is holding: sessions, documents, open comments"); }

CommandDef build_formats() { return command("formats", "Diagram formats this build understands"); }

CommandDef build_version() {
  return command("version",
                 "This build: its version, the commit it is built from and when that commit was made. Asks no server");
}

CommandDef build_completion() {
  return command("completion", "Generate shell completions", {Arg::positional("shell").choices<Shell>().required()});
}

Completion parse_completion(Matches& m) { return Completion{take_enum<Shell>(m, "shell")}; }

}  // namespace zenip::cli
