/*
 * Turns a written block reference into a rendered page and the block it names, or into a refusal
 * with a code. resolve_block_reference works in stages: path to page, page to rendering, name to
 * block. Each stage has its own refusal, and refusals after a successful rendering also carry the
 * page's id and title.
 */
#include "book/block_refs.hpp"

#include <algorithm>

#include "book/book_paths.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

namespace zenip::book {

namespace {

// Whether `path` lies under `folder`, component by component.
bool lies_under(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // Comparing whole components keeps /books/a.md from counting as under /book, which a comparison
  // of text prefixes would accept.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

BlockRefusal refusal(std::string code, std::string message, const Page* page = nullptr) {
  BlockRefusal out;
  // Must come before the move on the next line, which leaves `code` unspecified.
  out.archived = code == "archived";
  out.code = std::move(code);
  out.message = std::move(message);
  if (page) out.page = std::pair{page->id, page->title};
  return out;
}

}  // namespace

// The last dot decides: "a.svg.md" is a page, while ".md" is a hidden file without an extension
// and gives `other`.
TargetKind target_kind_of_path(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  if (name.empty() || name == "..") return TargetKind::other;
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return TargetKind::other;
  std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return TargetKind::other;
  if (extension == "md" || extension == "markdown") return TargetKind::page;
  if (extension == "mmd" || extension == "mermaid" || extension == "svg") return TargetKind::diagram;
  return TargetKind::other;
}

// The pointer leads into the book's own list, so it must not outlive the book.
const Page* find_page(const Book& book, std::string_view id) {
  for (const auto& page : book.outline.pages) {
    if (page.id == id) return &page;
  }
  return nullptr;
}

std::optional<BlockMatch> find_referenced_block(std::span<const model::PageBlock> blocks, std::string_view name) {
  return render::find_embed_target(blocks, name);
}

std::variant<ResolvedBlock, BlockRefusal> resolve_block_reference(const Book& book, const PageRenderer& render,
                                                                  const std::filesystem::path& base,
                                                                  const BlockReference& reference) {
  std::filesystem::path written(reference.path);
  // `base` counts only for a relative path: "../design/engine.md" from /b/notes becomes
  // /b/design/engine.md.
  const auto target = normalize_lexically(written.is_absolute() ? written : base / written);
  const auto& pages = book.outline.pages;
  auto found = std::find_if(pages.begin(), pages.end(), [&](const Page& page) {
    // A page matches by its path or, where it has one, by its `file`.
    return page.path == target || (page.file && *page.file == target);
  });
  if (found == pages.end()) {
    if (lies_under(target, book.dir)) {
      // Reached only when no page matched, so the first folder below the book tells an archived
      // target from a missing one.
      auto relative = target.lexically_relative(book.dir);
      if (!relative.empty() && *relative.begin() == "archive")
        return refusal("archived", "the page `" + reference.path + "` is archived");
      return refusal("no_page", "the embed of `" + reference.path + "` leads to no page of this book");
    }
    return refusal("other_book", "`" + reference.path + "` lies outside the book, embeds work within one book");
  }
  // Cannot be null, since the id was just taken from the same list. Were an id repeated, the first
  // page with it would be used.
  const Page& page = *find_page(book, found->id);
  ResolvedBlock resolved{page, {}, {}, false};
  // Rendering comes before the check for a block name, so a page that does not read is refused as
  // "no_page" even when the reference has no "#".
  try {
    resolved.rendered = render(resolved.page);
  } catch (const std::exception&) {
    return refusal("no_page", "the page `" + reference.path + "` does not read");
  }
  if (!reference.block) return refusal("no_block", "name a block or a heading of `" + reference.path + "` after `#`", &page);
  const std::string& name = *reference.block;
  auto match = find_referenced_block(resolved.rendered.blocks, name);
  if (!match) return refusal("no_block", "`" + reference.path + "` has no block, key or heading `" + name + "`", &page);
  resolved.block = *match;
  const auto& blocks = resolved.rendered.blocks;
  // An id wins over a key: `by_key` is set only when no block has the name as its id and a block
  // other than a heading has it as its key. A match through a heading's slug alone leaves it
  // false.
  bool by_id = std::any_of(blocks.begin(), blocks.end(), [&](const model::PageBlock& b) { return b.id == name; });
  resolved.by_key = !by_id && std::any_of(blocks.begin(), blocks.end(), [&](const model::PageBlock& b) {
    return b.kind != model::BlockKind::heading && b.key == name;
  });
  return resolved;
}

}  // namespace zenip::book
