#pragma once
// Checks of the small key-per-line blocks a page can hold: queue blocks ("name",
// "mark"), setup blocks ("step") and progress blocks ("id", "ids", "title"). Each line
// gives a key, a colon and a value; empty lines and lines starting with "#" are
// skipped. The book check reports what these find; the server reads progress blocks'
// run ids with the same reader, so both agree on what a block names.
//
// Every diagnostic is an error; lines count from 1 within the block's text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::format {

std::vector<model::Diagnostic> check_queue_block(std::string_view text);
std::vector<model::Diagnostic> check_setup_block(std::string_view text);
std::vector<model::Diagnostic> check_progress_block(std::string_view text);

// The run ids of a progress block, in the order written: the value of `id` when it has
// one, else the items of its `ids` list (brackets dropped, split at ",", trimmed and
// unquoted, empty items dropped), else none.
std::vector<std::string> progress_run_ids(std::string_view text);

// The value of the first line whose key is `name` and whose value (after the first ":",
// trimmed, then stripped of double and single quotes at both ends) is not empty.
std::optional<std::string> line_field_value(std::string_view text, std::string_view name);

}  // namespace zenip::format
