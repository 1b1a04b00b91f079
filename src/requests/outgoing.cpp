/*
 * Builds the outgoing request by filling in variables, and chains the places a variable can come
 * from into one lookup. Names without a value collect in `missing` in the order URL, query,
 * headers, body.
 */
#include "requests/outgoing.hpp"

#include "requests/private_values.hpp"

namespace zenip::requests {

BuiltRequest build_outgoing(const HttpRequest& request, const VariableLookup& lookup) {
  BuiltRequest built;
  auto& out = built.outgoing;
  out.url = substitute_variables(request.url, lookup, built.missing);
  std::string query;
  for (const auto& parameter : request.query) {
    if (!parameter.on) continue;
    if (!query.empty()) query += '&';
    // Encoding comes after the filling in, so a variable holding "a&b" becomes "a%26b" and cannot
    // split the parameter.
    query += encode_query_component(substitute_variables(parameter.name, lookup, built.missing));
    // Tests the value as written: a variable that is filled with an empty text still gives
    // "name=".
    if (!parameter.value.empty()) {
      query += '=';
      query += encode_query_component(substitute_variables(parameter.value, lookup, built.missing));
    }
  }
  // The filled-in URL decides: "/a?x=1" continues with '&', "/a" with '?'.
  if (!query.empty()) out.url += (out.url.find('?') == std::string::npos ? "?" : "&") + query;
  for (const auto& header : request.headers) {
    if (!header.on) continue;
    out.headers.push_back({header.name, substitute_variables(header.value, lookup, built.missing), false});
  }
  if (request.body) out.body = substitute_variables(*request.body, lookup, built.missing);
  out.method = request.method;
  return built;
}

VariableLookup send_variable_lookup(const std::map<std::string, std::string>& request_variables,
                                    const HttpFile& file, const std::map<std::string, std::string>& globals,
                                    const EnvFiles& environments, const std::optional<std::string>& environment) {
  VariableLookup from_file = file_variable_lookup(file);
  // The first source that has the name wins, even with an empty value. The maps are captured by
  // reference, so later changes to them are seen.
  return [&request_variables, from_file, &globals, &environments,
          &environment](std::string_view name) -> std::optional<std::string> {
    const std::string key(name);
    if (auto found = request_variables.find(key); found != request_variables.end()) return found->second;
    if (auto value = from_file(name)) return value;
    if (auto found = globals.find(key); found != globals.end()) return found->second;
    if (auto value = env_file_lookup(environments, environment, name)) return value->value;
    return std::nullopt;
  };
}

}  // namespace zenip::requests
