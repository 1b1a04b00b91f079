#pragma once
// Small pure operations that page handlers apply to a rendered page or to a page's
// text: each block's source text, the block ids in use, every task item, an entry by
// name, and a text quoted as markdown block quote lines. No lock, no files.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

// Each block's key to the source lines from its start_line to its end_line (from 1,
// both included, each with its line end), cut to the text; a later block of the same
// key wins.
std::map<std::string, json::value> block_texts(std::span<const model::PageBlock> blocks,
                                               std::span<const std::string_view> lines);
// The source split into lines that keep their line ends.
std::vector<std::string_view> lines_with_ends(std::string_view text);
// All task items of the checklists, in order.
std::vector<model::TaskItem> task_items(std::span<const model::Checklist> checklists);
// The first entry whose name equals `name` byte for byte.
std::optional<std::pair<std::string, std::string>> entry_by_name(
    std::span<const std::pair<std::string, std::string>> entries, std::string_view name);
// The text trimmed, each line with markdown's special characters escaped and "> " in
// front (an empty line: ">").
std::vector<std::string> quote_lines(std::string_view text);

}  // namespace zenip::server
