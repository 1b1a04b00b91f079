#pragma once
// What a send takes from the environment files besides single lookups: the names of
// the environments, the variables a script sees, and the private values, which are
// blanked ("••••••") out of everything the runner stores or shows: the request as sent,
// the failure text, the hops, the scripts' tests, errors and logs, the globals shown.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/requests/http_exchange.hpp"
#include "requests/env_lookup.hpp"

namespace zenip::requests {

inline constexpr std::string_view private_blank = "\u2022\u2022\u2022\u2022\u2022\u2022";

// The top-level names of both files, each once, sorted ("$shared" too when a file has it).
std::vector<std::string> environment_names(const EnvFiles& files);

// The variables of the chosen environment as a script sees them: `$shared` public,
// `$shared` private, the environment public, the environment private, later winning.
std::map<std::string, std::string> environment_variables(const EnvFiles& files,
                                                         const std::optional<std::string>& environment);

// Every private value longer than two bytes, as written, query-encoded and fully
// percent-encoded; sorted, each once.
std::vector<std::string> private_value_list(const EnvFiles& files);

// Each text of the list, in order, replaced by the blank wherever it occurs.
std::string blank_private_values(std::string text, const std::vector<std::string>& secrets);

// One query component percent-encoded: letters, digits, "-._~!$'()*,;:@/?" and escapes
// already written ("%2F") stay; every other byte becomes "%XX".
std::string encode_query_component(std::string_view text);

// The four lists of a send that scripts fill.
struct ScriptResults {
  std::vector<model::http::TestResult> tests;
  std::vector<std::string> script_errors;
  std::vector<std::string> logs;
  std::vector<std::string> set;
};

// Appends a script's tests, error ("{phase}: {error}"), logs and set names, blanked.
void merge_script_outcome(ScriptResults& results, std::string_view phase, const model::http::Outcome& outcome,
                          const std::vector<std::string>& secrets);

}  // namespace zenip::requests
