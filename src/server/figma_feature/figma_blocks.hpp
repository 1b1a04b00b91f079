#pragma once
// The server's side of Figma blocks: drawing them when a page, an embedded page or a
// message is filled, and listing their layers for `page.get` with `layers`. Both work
// from local files only and never fail: a block that cannot be drawn says why in its
// diagnostics, and one whose layers cannot be read keeps its parts.
#include <filesystem>
#include <string_view>

#include "book/book_file.hpp"
#include "figma/loader.hpp"
#include "model/shared/anchor.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

// The `[figma]` table of the book that holds `path` (a book folder, or a file in one);
// the defaults when its book file does not read.
book::BookSettings book_figma_settings(const std::filesystem::path& path);

// Draws one figma block whose `src` counts from `base`, reading nothing outside the
// book's folder `root`; its pulled file is loaded through the server's `files`.
void fill_figma_block(model::PluginRender& block, const std::filesystem::path& base, const std::filesystem::path& root,
                      figma::FileCache& files);

// Replaces the parts of the page's figma blocks by their layers, where those read.
void attach_figma_layers(model::PageView& page, const std::filesystem::path& root);

// A target naming a part of a figma block, a block of page `page` of document
// `document_id`, by a layer's key (as listed, or with blanks around its slashes) or by
// a Figma node id ("12:345", as a link writes it "12-345", or the end of a nested
// layer's id): the part becomes the layer's key and, unless the writer gave one, the
// layer's label its excerpt. A part no layer answers, or a node id of several layers,
// is refused for an agent, saying how to list the layers, and kept as written for the
// human; a block whose layers do not read keeps the part.
void complete_figma_part(model::AnchorBlock& anchor, const model::PageBlock& block, bool agent_author,
                         std::string_view document_id, std::string_view page, const std::filesystem::path& base,
                         const std::filesystem::path& root);

}  // namespace zenip::server
