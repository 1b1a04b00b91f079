#pragma once
// Turning a parsed request into the request that goes out: `{{name}}` filled from the
// send's variables (the script's request variables, the file's variables, the
// globals, the environments, in that order), the switched-on query parameters
// encoded and appended, the switched-on headers with their values filled in.
#include <map>
#include <optional>
#include <string>

#include "model/requests/http_exchange.hpp"
#include "requests/env_lookup.hpp"
#include "requests/request_file.hpp"
#include "requests/variables.hpp"

namespace zenip::requests {

struct BuiltRequest {
  model::http::Outgoing outgoing;
  MissingNames missing;  // names set nowhere, each once, in the order first met
};

BuiltRequest build_outgoing(const HttpRequest& request, const VariableLookup& lookup);

// The send's lookup; every argument must outlive it.
VariableLookup send_variable_lookup(const std::map<std::string, std::string>& request_variables,
                                    const HttpFile& file, const std::map<std::string, std::string>& globals,
                                    const EnvFiles& environments, const std::optional<std::string>& environment);

}  // namespace zenip::requests
