#pragma once
// `status` and `server.stop`. The status tells the command line, the desktop app and
// the pages which server answers and what it holds; the pages get it in the greeting
// of their WebSocket. Its counts and cursor belong to one moment: the state lock is
// held for all of them.
#include <string>

#include "model/decoded/decoded.hpp"
#include "model/server/server_results.hpp"

namespace zenip::server {

class ServerState;

// The answer of `status`: the record the command line and the app read back.
using model::StatusResult;

StatusResult handle_status(ServerState& state);
// The answer of `status`: the status record, then the last hook tied to no attached
// agent, what the server cannot write while it lasts and a journal it kept aside at
// start (model/server/server_results.hpp): the record keeps its form, the agent and the human
// read why their tool asked in its own terminal, and a client can tell that nothing is
// made durable.
model::StatusAnswer status_answer(ServerState& state);
// Wakes every task waiting on the state's shutdown signal; the method answers
// {"stopping": true}.
void handle_server_stop(ServerState& state);

}  // namespace zenip::server
