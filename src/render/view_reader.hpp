#pragma once
// Reading the source of a view block (a fenced block whose info word is "view") into
// its ViewSpec. The source is a small YAML map of keys such as from, layout, group,
// show, filter and sort; whatever it holds, the reader gives a complete spec, with the
// default for every key that is missing or wrong and a diagnostic (lines counted from
// the first line after the opening fence) for everything it could not use.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/documents/view.hpp"

namespace zenip::render {

// Never fails, never reads files.
model::ViewSpec parse_view_spec(std::string_view source);

// The page id that an entry of a `from` list names: the entry joined to the folder of
// the page that holds the block (the root when that path has no parent; an absolute
// entry replaces it), normalised, as a page path relative to the root.
std::string resolve_view_page(std::string_view entry, const std::filesystem::path& root,
                              const std::filesystem::path& page_file);

// The first position of `needle` outside single- or double-quoted stretches (a quote
// opens a stretch the same quote closes; an unclosed quote hides the rest).
std::optional<std::size_t> find_outside_quotes(std::string_view text, std::string_view needle);

// The operator of a condition, with a space on each side, that starts earliest outside
// quotes, and where it starts (at its leading space).
std::optional<std::pair<std::string_view, std::size_t>> find_first_operator(std::string_view condition);

// "true", "yes", "on" and "false", "no", "off"; the empty text is false; anything else
// is false with a warning at `line`.
bool parse_view_flag(std::string_view value, std::uint32_t line, std::vector<model::Diagnostic>& diagnostics);

}  // namespace zenip::render
