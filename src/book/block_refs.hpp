#pragma once
// Block references: an embed names a block of another page of the same book as the
// page's file and, after "#", the block ("../design/engine.md#intro"). Resolving one
// finds the page, renders it and finds the named block (or the section under a
// heading), or refuses with a code callers report (an archived target as a warning,
// every other refusal as an error). Also the small page lookups links need.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "book/book.hpp"
#include "model/pages/page.hpp"
#include "render/embed_target.hpp"
#include "render/page_render.hpp"

namespace zenip::book {

struct BlockReference {
  std::string path;                  // the page part before "#", as written
  std::optional<std::string> block;  // the name after "#"; none without "#"
  bool operator==(const BlockReference&) const = default;
};

// The block a name designates: one block, or a heading's section (`first` after the
// heading; an empty section has `last` below `first`).
using BlockMatch = render::EmbedTarget;

// Renders a copy of one of the book's pages; throws when the page does not render.
using PageRenderer = std::function<render::RenderedPage(const Page&)>;

struct ResolvedBlock {
  Page page;
  render::RenderedPage rendered;
  BlockMatch block;
  bool by_key = false;  // found by a positional key, not by an id
};

struct BlockRefusal {
  std::string message;
  std::optional<std::pair<std::string, std::string>> page;  // (id, title) when the page was found
  std::string code;  // "archived", "other_book", "no_page" or "no_block"
  bool archived = false;
};

// Resolves `reference` against `base` (the folder of the page that holds it, or the
// book folder): "." and ".." resolved without the disk, the extension as written.
std::variant<ResolvedBlock, BlockRefusal> resolve_block_reference(const Book& book, const PageRenderer& render,
                                                                  const std::filesystem::path& base,
                                                                  const BlockReference& reference);

// The block a name designates in a rendered page: a block with that id; else a block
// with that key that is no heading; else the section of the heading with that slug.
std::optional<BlockMatch> find_referenced_block(std::span<const model::PageBlock> blocks, std::string_view name);

enum class TargetKind { page, diagram, other };

// By the file name's extension, case kept: md and markdown are pages; mmd, mermaid and
// svg are diagrams.
TargetKind target_kind_of_path(const std::filesystem::path& path);

// The first page of the book (archived ones not searched) with this id.
const Page* find_page(const Book& book, std::string_view id);

}  // namespace zenip::book
