#pragma once
// `status` and `server.stop`. The status tells the command line, the desktop app and
// the pages which server answers and what it holds; the pages get it in the greeting
// of their WebSocket. Its counts and cursor belong to one moment: the state lock is
// held for all of them.
#include <string>

#include "model/decoded.hpp"

namespace zenip::server {

class ServerState;

// The answer of `status`: the record the command line and the app read back.
using model::StatusResult;

StatusResult handle_status(ServerState& state);
// Adds, after the keys of the status's written object, what the server cannot write
// while it lasts and a journal it kept aside at start (model/decoded.hpp): the record
// keeps its form, and a client can tell that nothing is made durable.
void append_storage_troubles(ServerState& state, std::string& status_text);
// Wakes every task waiting on the state's shutdown signal; the method answers
// {"stopping": true}.
void handle_server_stop(ServerState& state);

}  // namespace zenip::server
