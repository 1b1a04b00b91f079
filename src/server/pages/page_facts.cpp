// What a step on a page would touch: its sub pages, its conversations and the links of
// other pages that lead to it.
#include <fmt/format.h>

#include <algorithm>

#include "book/archive_folders.hpp"
#include "book/link_move.hpp"
#include "book/link_targets.hpp"
#include "book/work_pool.hpp"
#include "core/error.hpp"
#include "render/page_paths.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

std::size_t threads_about(ServerState& state, std::string_view document_id, const std::vector<std::string>& keys) {
  auto store = state.lock_store();
  return static_cast<std::size_t>(std::count_if(store->comments.begin(), store->comments.end(), [&](const auto& thread) {
    if (thread.document_id != document_id) return false;
    return std::any_of(thread.context.begin(), thread.context.end(), [&](const auto& entry) {
      const auto* page = std::get_if<model::ContextPage>(&entry);
      return page && std::find(keys.begin(), keys.end(), page->page) != keys.end();
    });
  }));
}

// The links of a text that lead to `place`, resolved from the folder of its file: the
// link rewriting counts them when the place moves (its text is not kept).
std::size_t links_to(std::string_view text, const stdfs::path& folder, const stdfs::path& place) {
  // A link that leads to the file spells its name, as it is or with "%" escapes: a
  // text with neither holds no such link, and most texts are passed over at once.
  const std::string name = place.filename().string();
  if (text.find(name) == std::string_view::npos && text.find('%') == std::string_view::npos) return 0;
  const auto normal = place.lexically_normal();
  const stdfs::path probe = normal.string() + ".moved";
  const book::MovedFiles moved = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (path.lexically_normal() == normal) return probe;
    return std::nullopt;
  };
  return book::rewrite_links_for_move(text, folder, folder, moved).changed;
}

}  // namespace

model::PageFacts handle_page_facts(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const book::Page* page = find_page_by_key(book->outline.pages, params.page);
  const bool archived = page == nullptr;
  if (archived) page = find_page_by_key(book->outline.archived, params.page);
  if (page == nullptr) throw Error(fmt::format("the archive has no page `{}`", params.page));
  const auto sub_pages = archived ? collect_sub_pages(book->outline.archived, page->id)
                                  : collect_sub_pages(book->outline.pages, page->id);
  std::vector<std::string> keys{page->id};
  for (const auto& sub : sub_pages) keys.push_back(sub.id);

  model::PageFacts facts;
  facts.page = page->id;
  facts.title = page->title;
  facts.path = render::relative_slash_path(page->path, root);
  facts.threads = threads_about(state, document.id, keys);
  facts.sub_pages = sub_pages.size();
  const auto place = book::restore_place_of_archived_file(root, page->path);
  const std::vector<std::string> places{place.lexically_normal().native()};
  // The pages whose links lead to the place are read and their links counted: on every
  // core, each page's count in its own slot, summed in book order afterwards. A linked
  // page shows another file, which is read whatever the book knows of its own.
  const auto& pages = book->outline.pages;
  std::vector<std::size_t> counts(pages.size(), 0);
  book::parallel_for(pages.size(), 0, [&](std::size_t n) {
    const auto& other = pages[n];
    if (std::find(keys.begin(), keys.end(), other.id) != keys.end()) return;
    if (!other.file && !book::page_may_link_into(*book, n, places)) return;
    const stdfs::path& file = other.file ? *other.file : other.path;
    const std::string text = read_utf8_file(file).value_or("");
    counts[n] = links_to(text, file.has_parent_path() ? file.parent_path() : root, place);
  });
  for (std::size_t n = 0; n < pages.size(); ++n) {
    if (counts[n] == 0) continue;
    facts.links += counts[n];
    facts.linked_from.push_back(pages[n].title);
  }
  return facts;
}

}  // namespace zenip::server::pages
