#pragma once
// The scripts of a request (`< {% ... %}` before it, `> {% ... %}` after its answer),
// run on the JavaScript engine inside a fixed wrapper that gives them `client`,
// `request` and `response`. Each run gets an engine context of its own on a thread of
// its own (64 MiB heap, 1 MiB stack) and the time its client's limits give scripts (30
// seconds unless a test shortens them); nothing survives from one run to
// the next but what the Outcome carries.
//
// A run never fails: every failure, from a missing engine to a script that runs too
// long ("stopped after 30 s"), is the Outcome's `error`, and then the globals are
// those from before the run.
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "model/requests/http_exchange.hpp"

namespace zenip::requests {

using model::http::Outcome;

struct ScriptInput {
  std::string code;
  std::map<std::string, std::string> globals;
  std::string method;
  std::string url;
  std::map<std::string, std::string> environment;
  std::optional<model::http::Received> response;  // none before the request
};

// Blocks the calling thread until the script ended, or stops it after `limit`.
Outcome run_request_script(const ScriptInput& input, std::chrono::milliseconds limit);

// The JSON state the wrapper reads (globals, request, environment, response).
std::string script_state_text(const ScriptInput& input);

}  // namespace zenip::requests
