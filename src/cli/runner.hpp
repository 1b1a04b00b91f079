#pragma once
// The command runner: carries out a parsed command line that needs the local server.
// Each subcommand's arm builds its parameter object (keys in a fixed order, options
// not given sent as null, lists as arrays, paths absolute), sends it on the one
// connection of the run, shapes the answer where its arm says so and prints it as
// pretty JSON. Any failure ends the command at once; the entry prints it.
#include <string>

#include "cli/commands.hpp"
#include "model/decoded/decoded.hpp"

namespace zenip::cli {

// Runs `cli` (its command, or the bare command when there is none). Commands the entry
// answers itself never come here. Fails with the arm's, the client's or the server's
// error; a command whose arm this build lacks fails before connecting.
void run_commands(const Cli& cli);

// Whether run_commands has an arm for `command` (besides `server stop` and `server status`).
// The status the server answered, as `zenip` and `zenip status` print it.
void print_status(const json::value& answer, bool as_json);

// `server status` and `server stop`, of the running server only.
void show_server_status(bool as_json);
void stop_server();

// The text summary of a status: "zenip <version>  pid <pid>", then the labelled lines
// whose values start at column 16 ("open comments" one further). "listens on" only
// when `local_url` is neither empty nor `url`; the socket path as "~/..." under HOME.
std::string status_text(const model::StatusResult& status);

}  // namespace zenip::cli
