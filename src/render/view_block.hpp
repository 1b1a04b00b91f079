#pragma once
// Filling a view block: its settings checked against the book, its rows and the properties
// it offers stored in the block's plugin record as `data` ({view, rows, properties}),
// with the block's diagnostics. The server sends no HTML for a view; the page draws the
// board, list or table from `data`.
#include <filesystem>
#include <span>
#include <vector>

#include "model/pages/book_outline.hpp"
#include "model/shared/page_property.hpp"
#include "model/shared/plugin.hpp"
#include "model/documents/view.hpp"

namespace zenip::render {

// Replaces the block's `data` and `diagnostics`. Never fails.
void render_view_block(model::PluginRender& block, const model::PageList& pages,
                       std::span<const model::PropertyDeclaration> catalogue, const std::filesystem::path& root,
                       const model::PageEntry& holding);

// The declared properties in catalogue order, then the undeclared ones that the selected
// pages carry or the view names, the most used first.
std::vector<model::ViewProperty> view_properties(const model::ViewSpec& spec, const model::PageList& pages,
                                                 std::span<const model::PropertyDeclaration> catalogue,
                                                 const std::filesystem::path& root, const model::PageEntry& holding);

}  // namespace zenip::render
