#pragma once
// Full Unicode lower-casing of UTF-8 text, the one such folding: keys that ignore
// letter case beyond ASCII (dictation pairs, dictionary words, transcripts) fold here.
#include <string>
#include <string_view>

namespace zenip::text {

// Every scalar value mapped to its lower case; invalid bytes become U+FFFD.
std::string unicode_lower(std::string_view utf8);

}  // namespace zenip::text
