#pragma once
// `{{name}}` references in requests: the substitution that fills them from a lookup, the
// dynamic values made up on every use (`$uuid`, `$timestamp`, ...), and the lookup of
// the variables a request text defines itself. The substitution never decides where
// values come from: its caller hands it a lookup.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "requests/request_file.hpp"

namespace zenip::requests {

// A variable's value by name, or none.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The names a substitution could not resolve, each once, in the order first met.
using MissingNames = std::vector<std::string>;

// Replaces each `{{name}}` (the name trimmed) by the lookup's value, itself substituted
// up to five levels deep (deeper references stay as written), else by a dynamic value
// of that name, else leaves it as written and notes the name in `missing`. An unclosed
// `{{` is plain text. The top-level call passes depth 0.
std::string substitute_variables(std::string_view text, const VariableLookup& lookup, MissingNames& missing,
                                 unsigned depth = 0);

// The variables of the parsed text; the last line defining a name wins. Valid as long
// as `file` is.
VariableLookup file_variable_lookup(const HttpFile& file);

// A fresh value of a dynamic name (a new UUID, the clock read again, a number from 0 to
// 999), or none for another name.
std::optional<std::string> dynamic_value(std::string_view name);

}  // namespace zenip::requests
