#pragma once
// The commands, or the parts of them, that run without a server: each gives true when it
// ran the command, false when the command goes on to the server.
#include "cli/commands.hpp"

namespace zenip::cli {

// Prints the agent skill's SKILL.md.
void print_skill();

bool run_hook_locally(const Command& command, bool as_json);
bool run_install_skill_locally(const Command& command, bool as_json);
bool run_version_locally(const Command& command, bool as_json);
bool run_completion_locally(const Command& command, bool as_json);
bool run_validate_locally(const Command& command, bool as_json);
// `integration install`, `uninstall` and `detect`; the others go to the server, their
// --input read first, so that a malformed one fails before a server is reached, or started.
bool run_integration_locally(const Command& command, bool as_json);
// `server run` in the foreground; `server status` and `server stop` ask the running
// server only: no server is an answer, not a reason to start one.
bool run_server_locally(const Command& command, bool as_json);
// `status` asks the running server only, as `server status` does.
bool run_status_locally(const Command& command, bool as_json);
bool run_figma_locally(const Command& command, bool as_json);
bool run_tour_locally(const Command& command, bool as_json);
// `http` reads its conversation's message first: without one it fails before a server
// is reached, or started.
bool run_http_locally(const Command& command, bool as_json);
// `plugin new` writes files only.
bool run_plugin_locally(const Command& command, bool as_json);
// A command run under `progress` whose output is followed.
bool run_progress_locally(const Command& command, bool as_json);

}  // namespace zenip::cli
