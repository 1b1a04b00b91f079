#pragma once
// Regular expressions (std::regex's ECMAScript grammar) for the checks of texts that
// hold numbers, hashes or times. Made once here: <regex>'s templates cost each test
// unit that makes them seconds, so test files call these instead of std::regex.
#include <optional>
#include <string>
#include <vector>

namespace zenip::testing {

// Whether the whole of `text` matches `pattern`.
bool matches_whole(const std::string& text, const std::string& pattern);
// Whether some part of `text` matches `pattern`.
bool contains_match(const std::string& text, const std::string& pattern);
// `text` with every match of `pattern` replaced by `with` (std::regex_replace's format).
std::string replace_matches(const std::string& text, const std::string& pattern, const std::string& with);

// One match: the whole of it first, then each group, none where a group took no part.
using Match = std::vector<std::optional<std::string>>;
// Every match of `pattern` in `text`, in order.
std::vector<Match> all_matches(const std::string& text, const std::string& pattern);

}  // namespace zenip::testing
