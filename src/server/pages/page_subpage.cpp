// Templates applied to a page, and sub pages made of selected words (and taken back).
#include <fmt/format.h>

#include <optional>

#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "book/subpage_quote.hpp"
#include "book/new_page.hpp"
#include "book/page_names.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/book_places.hpp"
#include "server/state/commit.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// The file a page's text lives in: the outside file it shows, else its own.
const stdfs::path& text_file_of(const book::Page& page) { return page.file ? *page.file : page.path; }

stdfs::path folder_or_root(const stdfs::path& file, const stdfs::path& root) {
  return file.has_parent_path() ? file.parent_path() : root;
}

// The end of the line `line` (0-based) in `text`: the offset after its line feed, or
// nothing when the text has fewer lines.
std::optional<std::size_t> end_of_line(const std::string& text, std::size_t line) {
  std::size_t end = 0;
  for (std::size_t n = 0; n <= line; ++n) {
    end = text.find('\n', end);
    if (end == std::string::npos) return std::nullopt;
    ++end;
  }
  return end;
}

// A page's text cut after its title heading: the text up to and with the heading, and
// what stands below it (blank lines around it dropped). Without a heading the head is
// the front matter (or nothing) and all the rest stands below it: a page's text is
// kept whether or not it has a title.
std::pair<std::string, std::string> cut_below_title(const std::string& text) {
  std::optional<std::size_t> end = 0;
  if (const auto heading = book::page_title_of_source(text)) {
    end = end_of_line(text, heading->line);
  } else if (const auto span = book::find_front_matter_in_text(text); span.found) {
    end = end_of_line(text, span.closing_line);
  }
  if (!end) return {text, {}};
  std::string_view rest = std::string_view(text).substr(*end);
  while (!rest.empty() && (rest.front() == '\n' || rest.front() == '\r')) rest.remove_prefix(1);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
  return {text.substr(0, *end), std::string(rest)};
}

// The template's text for the page: the page keeps all it held below its title (the
// template text alone would keep only a quote there), above the template's body.
std::string page_text_from_template(const std::string& before, const std::string& template_text,
                                    const std::string& title) {
  auto [head, below] = cut_below_title(before);
  std::string text = book::page_source_from_template(head, template_text, title);
  return below.empty() ? text : book::insert_text_after_title(text, below);
}

std::string subpage_body(const model::PageSubpageParams& params, const book::Page& parent, const NewPage& made,
                         std::string text) {
  if (params.content) {
    std::string_view content = *params.content;
    while (!content.empty() && std::isspace(static_cast<unsigned char>(content.back()))) content.remove_suffix(1);
    if (text::trim(content).empty()) return text;
    return book::insert_text_after_title(text, content);
  }
  std::string link = book::relative_path_between(made.folder, parent.path);
  if (params.anchor && !params.anchor->empty()) link = fmt::format("{}#{}", link, *params.anchor);
  return book::insert_text_after_title(text, book::subpage_quote(params.quote, link, parent.title));
}

}  // namespace

model::PageResult handle_page_template(ServerState& state, const model::PageTemplateParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const book::Page* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  const std::string template_text = read_template_text(book->outline.root, params.template_name);
  const std::string before = read_page_text(page->path);
  const auto heading = book::page_title_of_source(before);
  const std::string title = heading ? heading->title : page->title;
  const std::string text = page_text_from_template(before, template_text, title);
  write_book_file_merged(state, page->path, before, text);
  model::PageResult result;
  result.page = page->id;
  result.title = title;
  return result;
}

model::PageResult handle_page_subpage(ServerState& state, const model::PageSubpageParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const book::Page* parent = find_page_by_key(book->outline.pages, params.parent);
  if (parent == nullptr) no_page(params.parent);
  std::string title(text::trim(params.title));
  if (title.empty()) title = "Untitled";
  const std::string stem = title == "Untitled" ? "untitled" : book::slugify_title(title);
  const NewPage made = prepare_new_page(*book, parent->id, std::nullopt, stem);
  real_place_in_book(root, made.folder);
  std::string text = made.text;
  if (params.template_name) {
    text = book::page_source_from_template(text, read_template_text(root, *params.template_name), title);
  }
  text = book::set_page_title_in_source(text, title);
  text = subpage_body(params, *parent, made, std::move(text));
  const auto file = book::create_page_file(made.folder, made.stem, text);
  record_own_file_change(state.features().own_writes, file, std::nullopt);
  book::remove_gitkeep_files(root, file);
  const std::string key = render::page_path_of_file(file, root);
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageCreated{key, file, title});
  });
  model::PageResult result;
  result.page = key;
  result.title = title;
  result.link = book::relative_path_between(folder_or_root(text_file_of(*parent), made.folder), file);
  return result;
}

model::PageResult handle_page_subpage_undo(ServerState& state, const model::PageSubpageUndoParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const book::Page* parent = find_page_by_key(book->outline.pages, params.parent);
  if (parent == nullptr) no_page(params.parent);
  const book::Page* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  // Only the parent's own sub page is taken back: any other page is not this undo's.
  if (!page->parent || *page->parent != parent->id)
    throw Error(fmt::format("`{}` is no sub page of `{}`", page->id, parent->id));
  const stdfs::path& parent_file = text_file_of(*parent);
  const std::string before = read_page_text(parent_file);
  const auto unlinked = book::unlink_links_to(before, folder_or_root(parent_file, root), page->path);
  if (unlinked.text != before) write_book_file_merged(state, parent_file, before, unlinked.text);
  // The undo of a step is not undone again: the sub page simply goes to the Trash.
  trash_page_file(state, root, page->path);
  model::PageResult result;
  result.page = parent->id;
  result.title = parent->title;
  result.links = unlinked.changed;
  return result;
}

}  // namespace zenip::server::pages
