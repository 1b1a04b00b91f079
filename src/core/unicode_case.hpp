#pragma once
// Full Unicode letter case of UTF-8 text, the one such folding: keys that ignore letter
// case beyond ASCII (front matter keys, agent names, dictation pairs, dictionary words,
// transcripts, the order of listed names) lower-case here, and titles and labels
// upper-case their first letter here. Full means a letter may become several: capital I
// with dot above lower-cases to "i" and a combining dot, the sharp s upper-cases to "SS".
#include <string>
#include <string_view>

namespace zenip::text {

// Every scalar value mapped to its full lower case; invalid bytes become U+FFFD.
std::string unicode_lower(std::string_view utf8);

// The first character mapped to its full upper case, the rest unchanged; a text that
// does not begin with a whole UTF-8 character stays unchanged.
std::string unicode_upper_first(std::string_view utf8);

}  // namespace zenip::text
