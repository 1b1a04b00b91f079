#pragma once
// Ticking a task item: `zenip task check` and the page's checkboxes name an item by its
// line, and only the one character between its brackets changes, so the item's text,
// its id comment, the other lines and the page's line endings stay as they are, also
// while the human edits other parts of the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::book {

// The page source with the box of the task item on line `line` (from 1) set to "x"
// (done) or " " (not done), or none when that line holds no task item: indentation
// (spaces, tabs), a list marker ("-", "*", "+", or one to nine digits and "." or ")"),
// at least one space or tab, then "[ ]", "[x]" or "[X]". The copy is returned also when
// the box already had the wanted state.
std::optional<std::string> set_task_state(std::string_view source, std::uint32_t line, bool done);

}  // namespace zenip::book
