#pragma once
// Agents a message announces: "@name" mentions outside fenced blocks, quote lines,
// inline code and link targets, read the way status lines read them.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

// Every mentioned name in text order, repeats included: the longest run of letters,
// digits, "-", "." and "_" after an "@" that starts the line or follows a character
// that is none of those nor "@", and begins with a letter, digit or "_"; trailing "-",
// "." and "_" dropped.
std::vector<std::string> mentioned_names(std::string_view body);

// Only a-z, 0-9, "-", "." and "_", beginning and ending with a letter or digit.
bool is_agent_name(std::string_view name);

}  // namespace zenip::server
