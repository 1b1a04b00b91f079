#pragma once
// What a watch may watch and how its target reads as text: the allowed combinations
// of page, block, property, diagram and node; where the diagram file of a node watch
// lies; the content of a node, a property and a block; the change text an agent is
// told; and the target in words. Pure: no state, no lock. Only watch_diagram_file
// looks at the file system.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "book/book.hpp"
#include "model/shared/diagram.hpp"
#include "model/shared/page_property.hpp"
#include "model/sessions/watch.hpp"

namespace zenip::server {

// The refusal of a combination of the watch's target fields, in the order checked;
// none when it is allowed. `is_book`: the document is a book of pages.
std::optional<std::string> check_watch_target(const model::Watch& watch, std::string_view document_id, bool is_book);

// The diagram file a node watch names: an absolute path as it is, else the path joined
// to the book's folder; failing that, the name in the folder of each page in book order.
// The first regular file (no link, no folder) wins, and only one whose real path lies
// inside the book's folder or the folder of one of its pages: a watch copies its lines
// into the store and into what agents are told, so it must not reach other files.
std::optional<std::filesystem::path> watch_diagram_file(const book::Book& book, std::string_view name);

// The node's own lines and the line of every edge from or to it, in line order, each
// once, joined with "\n". The node is found by id, else by label; none without it.
std::optional<std::string> node_snapshot(const model::DiagramOutline& diagram, std::string_view source,
                                         std::string_view name);
// A list as "[a, b]"; a text as itself.
std::string property_snapshot(const model::PropertyValue& value);
// Lines first to last of the text (from 1, both included; a first line of 0 is 1).
std::string block_snapshot(std::string_view text, std::uint32_t first, std::uint32_t last);

// What changed, for `watch_fired`: for a property "Status: \"a\" -> \"b\"" ("not set"
// for none); else the line diff with one line of context, cut after 30 lines with
// "... N more lines".
std::string watch_change_text(const model::Watch& watch, const std::optional<std::string>& before,
                              const std::optional<std::string>& now);

// "block b of page p", "property s of page p", "node n", "page p", "node n of diagram d".
std::string watch_target_text(const model::Watch& watch);

}  // namespace zenip::server
