#pragma once
// The snippet under a search hit: up to 140 characters of the text, with white space
// collapsed, starting a little before the first match (cut at a space) and the
// matches marked as written, though they were found in folded form.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/search/search.hpp"

namespace zenip::search {

// Plain and marked parts in reading order; "…" where the window cuts the text. An
// empty text gives no parts.
std::vector<model::SnippetPart> make_snippet(std::string_view text, std::span<const std::string> terms);

}  // namespace zenip::search
