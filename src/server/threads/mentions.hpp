#pragma once
// Mentions: a message addresses agents of its session by writing "@" and a name. These
// two functions are pure (text and names in, names or text out; no state, no lock), so
// the comment handlers and the status code call them wherever they need.
//
// What counts as a mention: "@" at the start of a line or after a character that is not
// a letter, digit, "-", "_" or "@" (so never inside an e-mail address), followed by a
// candidate name byte for byte (case matters) that ends at the line's end or at a
// character that is not a letter, digit, "-" or "_". Longer names are tried first, so
// "@alex-2" is alex-2 and not alex. Fenced code, quote lines (">") and inline code spans
// mention nobody.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

// The candidates the text mentions, each once, in the order of their first mention.
// The caller passes the session's collaborator names other than the writer's.
std::vector<std::string> find_mentions(std::string_view text, const std::vector<std::string>& names);

// One line with each inline code span (a run of N backticks up to the next N backticks)
// replaced by one space; an opening run that is never closed stays as written.
std::string strip_code_spans(std::string_view line);

}  // namespace zenip::server
