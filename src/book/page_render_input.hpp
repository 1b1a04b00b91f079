#pragma once
// What a page of a book is rendered from: one home for the loader, which renders every
// page of the book, and a page's answer, which renders the one page asked for. Both
// must give the same input, or the answer could not take the loader's rendering.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/branch_links.hpp"
#include "render/block_pass.hpp"

namespace zenip::book {

// What the pages of one book share.
struct BookRenderContext {
  const std::filesystem::path* root = nullptr;  // the book's folder, which outlives the inputs made
  const render::LinkLookups* lookups = nullptr;
  const format::FormatRegistry* formats = nullptr;  // none: no fence is a diagram
  std::function<bool(std::string_view)> is_diagram_extension;
  const std::vector<render::BlockPluginFences>* block_plugins = nullptr;
  render::PictureChecksums* pictures = nullptr;
};

// A page's text (`text`, read from `shown`, the file the page shows) as rendered in
// `context`; `oversized` is the warning of a file too large to show. `shown` becomes
// the input's `file_path`, from where a caller may take it back once it rendered.
render::PageSource page_render_input(std::string_view text, std::filesystem::path shown,
                                     std::optional<std::string> oversized, const BookRenderContext& context);

// The same input rendered as a page's answer shows it: its HTML, the addresses of
// `document`, its branch links checked by `links` (which must outlive the rendering),
// its paragraphs written on up to `threads` threads (0: the pool's own count).
void render_as_answer(render::PageSource& source, std::string document, BranchLinkChecker& links,
                      std::size_t threads);

}  // namespace zenip::book
