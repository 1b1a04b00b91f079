#pragma once
// Writing one key into a page's front matter: a property the human sets in the table
// under the title, the page's own title, order or parent, or the keys a template hands
// on. Only the key's own lines change; every other line of the block keeps its text,
// the body after the block keeps its bytes, and the page keeps its line endings.
//
// Values are quoted only when the front matter reader would read them differently
// bare, so a written value reads back as the same text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/front_matter.hpp"
#include "markdown/yaml_scalar.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::book {

// The page text with `name` set to `value`, or removed when none; the text unchanged
// when there is nothing to do. An existing key (found trimmed and lower-cased, whatever
// its value) keeps its spelling and is replaced whole, continuation lines included; a
// new key goes after the block's last non-blank line; a page without a block gets one.
// A block that a removal empties goes, with one blank line after it.
std::string set_front_matter_property(std::string_view text, std::string_view name,
                                      const std::optional<model::PropertyValue>& value);

// `order` written as a bare integer, whatever the quoting rules would make of it.
std::string set_front_matter_order_number(std::string_view text, std::int64_t number);

// One block line without a line ending: "key: value", "key: [a, b]" or "key:".
std::string front_matter_line(std::string_view key, const model::PropertyValue& value);

// The YAML scalars of markdown/yaml_scalar.hpp, by the names the book uses.
using markdown::is_canonical_integer;
using markdown::is_plain_yaml_scalar;
using markdown::yaml_double_quoted;

// Items of a flow list: bare when plain and free of "[]{},", else double-quoted.
std::vector<std::string> format_flow_items(const std::vector<std::string>& items);

// The first entry whose key, trimmed and lower-cased, equals `lower_name`; or nullptr.
const markdown::FrontMatterEntry* find_front_matter_entry(const std::vector<markdown::FrontMatterEntry>& entries,
                                                std::string_view lower_name);

// Copies of the lines, each without one trailing carriage return.
std::vector<std::string_view> lines_without_carriage_return(const std::vector<std::string_view>& lines);

}  // namespace zenip::book
