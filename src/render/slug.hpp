#pragma once
// Slugs and the small Unicode tests the renderer's keys and ids rest on: letters and
// digits of any script, Unicode white space, full lower case.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.hpp"

namespace zenip::render {

// Unicode white space and lower case (core/text.hpp), by the names the renderer uses.
using text::is_white_space;
using text::lower_case_text;

// The words of a text split at Unicode white space.
std::vector<std::string_view> split_words(std::string_view text);

// A heading's base slug: trimmed, lower case, letters, digits, "-" and "_" kept, each
// white-space character one "-" (runs not merged), everything else dropped; "section"
// when nothing is left.
std::string heading_base_slug(std::string_view text);

// The unique slug of a heading on its page: the base slug, with "-" and n appended when
// n earlier headings had the same base slug. Counts the base slug in `seen`.
std::string heading_slug(std::string_view text, std::unordered_map<std::string, std::uint64_t>& seen);

// The slug of any text: lower case, letters and digits kept, every run of other
// characters one "-", none at either end. May be empty.
std::string text_slug(std::string_view text);

// Whether a text may serve as a block id: not empty, only letters, digits, "-" and "_".
bool is_block_id(std::string_view text);

}  // namespace zenip::render
