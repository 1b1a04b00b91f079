#pragma once
// `http.cli`: the command line's `zenip http send|run|last`. Finds the blocks of
// requests at the target (a `.http` file or a page of an open book, or a message of a
// conversation), picks the block and the request, and sends, runs or reads the last
// exchanges like the card does, so an agent's exchanges land on the human's card with
// the agent's name.
#include <optional>
#include <string>
#include <vector>

#include "model/requests/http_params.hpp"

namespace zenip::server {

class ServerState;

// One block of requests found at the target.
// A block of requests the command line names: the place both sending methods take.
using CliHttpBlock = model::HttpBlockPlace;

std::vector<CliHttpBlock> find_http_block_for_cli(ServerState& state, const model::HttpCliParams& params);

// Blocking: sends on the calling thread.
model::HttpCliAnswer handle_http_cli(ServerState& state, const model::HttpCliParams& params);

}  // namespace zenip::server
