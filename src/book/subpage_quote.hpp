#pragma once
// The quote a sub page made of selected words begins with: the words as a block quote
// and a last quote line linking back to the place in the parent page.
#include <string>
#include <string_view>

namespace zenip::book {

// Every one of # * < > [ \ ] _ ` | gets a backslash before it.
std::string escape_markdown_text(std::string_view text);

// The trimmed excerpt line by line as "> " lines (">" for an empty one), escaped; a
// line ">"; then "> [title](target)" with the title escaped. No final line break.
std::string subpage_quote(std::string_view excerpt, std::string_view target, std::string_view title);

}  // namespace zenip::book
