#pragma once
// YAML scalars as front matter and questions blocks write them: bare when they read back
// as themselves, else double-quoted.
#include <string>
#include <string_view>

namespace zenip::markdown {

// Whether a text reads back as itself when written without quotes.
bool is_plain_yaml_scalar(std::string_view text);

// A decimal integer written the one canonical way: "-" optional, no leading zero.
bool is_canonical_integer(std::string_view text);

// The text in double quotes with \t, \n, \" and \\ escaped.
std::string yaml_double_quoted(std::string_view text);

}  // namespace zenip::markdown
