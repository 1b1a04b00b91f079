/*
 * Gathers what the renderer needs for one page: first the input built from the book's shared
 * context, then, for an answer, the settings that `render_as_answer` lays over that same input.
 */
#include "book/page_render_input.hpp"

#include "book/work_pool.hpp"

namespace zenip::book {

render::PageSource page_render_input(std::string_view text, std::filesystem::path shown,
                                     std::optional<std::string> oversized, const BookRenderContext& context) {
  render::PageSource source;
  source.text = text;
  source.file_path = std::move(shown);
  // `root` is dereferenced with no check, so a context must have it set; `block_plugins` may stay
  // null.
  source.root = *context.root;
  source.lookups = context.lookups;
  source.is_diagram_extension = context.is_diagram_extension;
  source.formats = context.formats;
  if (context.block_plugins) source.block_plugins = *context.block_plugins;
  source.oversized = std::move(oversized);
  source.picture_checksums = context.pictures;
  return source;
}

void render_as_answer(render::PageSource& source, std::string document, BranchLinkChecker& links,
                      std::size_t threads) {
  source.html = true;
  source.document = std::move(document);
  source.link_check = links.as_link_check();
  // `threads` is captured by value because the function runs after this call has returned.
  source.parallel = [threads](std::size_t count, const std::function<void(std::size_t)>& work) {
    parallel_for(count, threads, work);
  };
}

}  // namespace zenip::book
