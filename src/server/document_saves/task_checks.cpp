// `task.check`: ticking or unticking task items of a page by their keys.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "book/book_cache.hpp"
#include "book/task_box.hpp"
#include "core/error.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/page_text.hpp"
#include "server/features.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/document_saves/page_edits.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/errors.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

// The line of each named item, in the order of the keys; every key must name one.
std::vector<std::uint32_t> task_lines(const model::PageView& view, const model::TaskCheckParams& params) {
  const auto items = task_items(view.checklists);
  std::vector<std::uint32_t> lines;
  // The first unknown key throws before the caller has touched the file: with items `plan/1` to
  // `plan/3`, asking for `plan/1` and `plan/9` ticks neither. A key given twice yields its line
  // twice.
  for (const auto& key : params.keys) {
    auto found = std::find_if(items.begin(), items.end(), [&](const model::TaskItem& item) { return item.key == key; });
    if (found != items.end()) {
      lines.push_back(found->line);
      continue;
    }
    std::vector<std::string> keys;
    for (const auto& item : items) keys.push_back(item.key);
    throw Error(fmt::format("{} has no task item `{}`. Its task items are: {}", params.page, key,
                            keys.empty() ? std::string("none") : fmt::format("{}", fmt::join(keys, ", "))));
  }
  return lines;
}

}  // namespace

model::PageEditResult handle_task_check(ServerState& state, const model::TaskCheckParams& params) {
  if (params.keys.empty()) throw Error("name the task items to tick by their keys, `plan/3`");
  // The view supplies the line numbers, while the text they are applied to is read from disk
  // further down. That is why each line is checked again when its box is set.
  const model::PageView view = get_book_page(state, params.document, params.page);
  const std::vector<std::uint32_t> lines = task_lines(view, params);

  const model::Document document = book_document(state, params.document);
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* page = pages::find_page_by_key(book->outline.pages, params.page);
  if (!page) throw has_no_page_error(document.id, params.page);
  // For a page with a separate `file` the boxes are changed there, not in the page's own `path`.
  const std::filesystem::path file = page->file ? *page->file : page->path;
  const auto before = read_utf8_file(file);
  if (!before) throw cannot_read_error(file.string());

  // All boxes are set in this copy and written once, so a failure at a later line leaves the file
  // as it was. The line numbers stay right only as long as setting a box adds or removes no line.
  std::string text = *before;
  for (std::uint32_t line : lines) {
    auto ticked = book::set_task_state(text, line, params.done);
    if (!ticked) throw Error(fmt::format("line {} holds no task item any more, read the page again", line));
    text = std::move(*ticked);
  }
  // Boxes already in the wanted state leave the text equal, and then no edit is recorded.
  if (text != *before) write_page_edit(state, document, params.page, file, *before, text, params.author);

  // Loaded again so that the answer renders the text just written, not the book from before the
  // edit.
  auto now = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  auto rendered = render_page_by_key(*now, params.page, document.id, page_tools(state));
  if (!rendered) throw has_no_page_error(document.id, params.page);
  return rendered_page_answer(*rendered, params.page);
}

}  // namespace zenip::server::document_saves
