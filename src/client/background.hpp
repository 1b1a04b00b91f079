#pragma once
// Starting the server in the background when a command finds none: this program itself
// with `server run`, detached in a session of its own so it outlives the command, its
// output appended to zenip-server.log in the home folder.
#include <filesystem>

#include "core/process.hpp"

namespace zenip::client {

// The command a background start runs, for `executable` and the home folder `home`
// (absolute): `server run`, working folder the home folder, `PWD` naming it, and
// `ZENIP_HOME` made absolute when the caller set it, so the server finds the same home
// folder from its own working folder.
process::Command background_server_command(const std::filesystem::path& executable,
                                           const std::filesystem::path& home);

// Locates this program (/proc/self/exe; "locating the zenip binary: ..."), creates the
// home folder, and starts the server with stdin from /dev/null, stdout and stderr
// appended to zenip-server.log (created 0600 when missing) and every other descriptor
// closed ("starting the zenip server: ..."). Does not wait for the server to listen.
void start_background_server();

}  // namespace zenip::client
