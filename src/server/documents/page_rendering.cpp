/*
 * Finds a document's page, renders it and gathers the result into a model::PageView. get_book_page
 * and get_archived_page look up the document, load its book through the cache and pick the page.
 * The rendering runs through render_with, which both render_page overloads and render_pages share:
 * it reads the shown file, takes a kept rendering or makes a new one, then adds warnings, prepared
 * diagrams and filled view blocks. What it needs of the book comes as arguments, so pages of one
 * book can be rendered side by side with one BookRenderShared.
 */
#include "server/documents/page_rendering.hpp"

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "book/book_read.hpp"
#include "book/branch_links.hpp"
#include "book/page_render_input.hpp"
#include "book/book_walk.hpp"
#include "markdown/front_matter.hpp"
#include "book/work_pool.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "validate/validate.hpp"
#include "render/block_pass.hpp"
#include "render/rendering_memo.hpp"
#include "render/view_block.hpp"
#include "plugin/registry.hpp"
#include "server/features.hpp"
#include "server/queues/queue_block.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/documents/picture_sizes.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

// The lookups the book made when it was loaded.
const render::LinkLookups& lookups_of(const book::Book& book) { return book.page_lookups->links; }

// A page that shows another file hides its own text below the front matter.
void warn_hidden_body(const model::PageEntry& page, std::vector<model::Diagnostic>& diagnostics) {
  // Without a `file_label` nothing is hidden. `page.path` is the page's own file, not the shown
  // one; when it cannot be read, the warning is left out and the page still answers.
  if (!page.file_label) return;
  auto own = read_utf8_file(page.path);
  if (!own) return;
  auto split = markdown::split_front_matter(*own);
  if (text::trim(split.body).empty()) return;
  diagnostics.push_back({model::Severity::warning,
                         fmt::format("the page shows {}; the text below its front matter is not shown and never "
                                     "goes into the file",
                                     *page.file_label),
                         std::nullopt});
}

// Linked pages are exempt, and so are pages that lack a `title` or a first heading. Both texts are
// trimmed before an exact comparison: " Setup " agrees with "Setup", while "setup" does not.
void warn_title_mismatch(const model::PageEntry& page, const render::RenderedPage& rendered,
                         std::vector<model::Diagnostic>& diagnostics) {
  if (page.linked || !rendered.front_matter.title || !rendered.first_heading) return;
  auto title = text::trim(*rendered.front_matter.title);
  auto heading = text::trim(*rendered.first_heading);
  if (title == heading) return;
  diagnostics.push_back({model::Severity::warning,
                         fmt::format("`title` says \"{}\", the heading \"{}\". The heading is the title: change both, "
                                     "or drop `title`",
                                     title, heading),
                         std::nullopt});
}

// Completes each diagram in place. The steps build on one another: the source must be there before
// a format is picked from it, and the format then prepares the outline that gives the kind and,
// where none is set, the title.
void prepare_diagrams(const format::FormatRegistry& formats, std::vector<model::DiagramEntry>& diagrams,
                      std::vector<model::Diagnostic>& diagnostics) {
  for (auto& diagram : diagrams) {
    const format::DiagramFormat* format = nullptr;
    if (!diagram.path) {
      // A diagram without a path carries its source already, so it counts as existing. The format
      // it names wins; an id the registry does not know falls back to a pick by the source text.
      diagram.exists = true;
      format = format::format_by_id(formats, diagram.format);
      if (!format) format = &format::pick_format(formats, {}, diagram.source);
    } else {
      // A file that cannot be read leaves an empty source and an error at the diagram's line. The
      // diagram still gets a format and an outline, so the page answers with the entry in place.
      auto text = read_utf8_file(*diagram.path);
      diagram.exists = text.has_value();
      diagram.source = text.value_or("");
      if (!text) {
        diagnostics.push_back({model::Severity::error, fmt::format("the diagram {} is not on disk", diagram.id),
                               diagram.line});
      }
      format = &format::pick_format(formats, *diagram.path, diagram.source);
    }
    diagram.outline = format->prepare(diagram.source);
    auto spec = format->render_spec();
    diagram.render = {spec.engine, spec.options};
    diagram.format = std::string(format->id());
    // A title set already stays; otherwise the outline's is taken, and failing that the diagram's
    // id.
    if (diagram.title.empty()) diagram.title = diagram.outline.title.value_or(diagram.id);
    diagram.kind = diagram.outline.kind;
    diagram.nth.reset();
  }
}

// A `view` block draws on the pages and properties of the whole book, so it is filled here, where
// the loaded book is at hand. Blocks without a plugin or with another language stay as they are.
void fill_view_blocks(const book::Book& book, const model::PageEntry& page, std::vector<model::PageBlock>& blocks) {
  for (auto& block : blocks) {
    if (!block.plugin || block.plugin->lang != "view") continue;
    render::render_view_block(*block.plugin, book.outline.pages, book.outline.properties, book.outline.root, page);
  }
}

}  // namespace

bool is_diagram_extension(const format::FormatRegistry& formats, std::string_view extension) {
  for (const auto* format : formats) {
    if (format->id() == extension) return true;
    for (auto known : format->extensions()) {
      if (known == extension) return true;
    }
  }
  return false;
}

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  return book::read_text_file(path);
}

// The inputs hold pointers into the server's formats, plugin registry and features, so they must
// not outlive them. The plugin callback captures a copy of the registry pointer instead of a
// reference to `state`.
book::BookLoadInputs server_book_inputs(ServerState& state) {
  book::BookLoadInputs inputs;
  inputs.formats = &state.formats;
  inputs.block_plugins = validate::built_in_block_plugins();
  inputs.plugin_generation = &state.plugins->generation();
  inputs.picture_checksums = &state.features().picture_checksums;
  inputs.register_plugins = [registry = state.plugins](const std::vector<std::filesystem::path>& folders,
                                                       std::vector<model::Diagnostic>& problems) {
    return plugin::register_book_plugins(*registry, folders, problems);
  };
  return inputs;
}

// With a key, `answer` names the page the load is for and the git choice of this moment; without
// one it stays unset.
book::BookLoadInputs server_page_inputs(ServerState& state, std::string_view document,
                                        const std::optional<std::string>& key) {
  book::BookLoadInputs inputs = server_book_inputs(state);
  if (key)
    inputs.answer =
        book::BookLoadInputs::AnswerPage{std::string(document), *key, state.features().git_choice.current()};
  return inputs;
}

// The lookups are shared with the loaded book, while the fence list is the struct's own. A
// rendering works with pointers to both, so the struct must live until the rendering has returned.
struct BookRenderShared {
  Shared<book::PageLookups> lookups;
  std::vector<render::BlockPluginFences> block_plugins;
};

namespace {

BookRenderShared shared_of(const book::Book& book) {
  return {book.page_lookups, book::with_book_plugins(validate::built_in_block_plugins(), book.outline.plugins)};
}

model::PageView render_with(const book::Book& book, model::PageEntry page, std::string_view document_id,
                            const PageTools& tools, const BookRenderShared& shared) {
  // For a page with `file` set, the size check, the text and the rendering concern that file,
  // while `page.path` still leads to the page's own one.
  const std::filesystem::path shown = page.file ? *page.file : page.path;
  // A page too large to show is not read at all: it answers in little memory.
  auto oversized = book::oversized_page_warning(shown);
  auto text = oversized ? std::nullopt : read_utf8_file(shown);

  const std::string page_text = text.value_or("");
  book::BookRenderContext context{&book.dir, &shared.lookups->links, &tools.formats,
                                  format::diagram_extension_test(tools.formats), &shared.block_plugins,
                                  &tools.pictures};
  render::PageSource source = book::page_render_input(page_text, shown, oversized, context);
  // Branch links are checked against the book's repository, found once per rendering.
  book::BranchLinkChecker branch_links(book, *tools.git);
  // Completes the source for this answer, so it has to come before take_kept_rendering and
  // read_columns, which both work from that source.
  book::render_as_answer(source, std::string(document_id), branch_links, 0);
  // The load made for this answer may have rendered the page so already.
  auto kept = render::take_kept_rendering(source, book::branch_checks_of(book));
  auto rendered = kept ? std::move(*kept) : render::read_columns(source);

  model::PageView view;
  view.document_id = std::string(document_id);
  // The renderer's diagnostics go in first and the calls below append theirs, which gives the
  // fixed order callers rely on. Moving them out leaves the front matter and first heading in
  // `rendered` intact for the title check.
  view.diagnostics = std::move(rendered.diagnostics);
  warn_hidden_body(page, view.diagnostics);
  warn_title_mismatch(page, rendered, view.diagnostics);
  // Diagrams and view blocks are completed while still in `rendered`; they must be finished before
  // the moves below take them into the view.
  prepare_diagrams(tools.formats, rendered.diagrams, view.diagnostics);
  fill_view_blocks(book, page, rendered.blocks);
  view.blocks = std::move(rendered.blocks);
  view.diagrams = std::move(rendered.diagrams);
  view.toc = std::move(rendered.toc);
  view.checklists = std::move(rendered.checklists);
  // A page too large to show has no text to send: its source says so instead of being
  // empty, which a reader could take for an empty page (and write back).
  view.source = oversized ? *oversized : page_text;
  // Three cases: a file that was read exists and sends its text; one too large exists although
  // `text` is none, and sends the warning as its source; one that cannot be read does not exist
  // and sends an empty source.
  view.exists = text.has_value() || oversized.has_value();
  // Moved last, because the hidden body warning and the view blocks above still read `page`.
  view.entry = std::move(page);
  return view;
}

}  // namespace

// The header only declares the struct, so callers outside hold it through this pointer and pass it
// back without seeing its fields.
std::shared_ptr<const BookRenderShared> book_render_shared(const book::Book& book) {
  return std::make_shared<const BookRenderShared>(shared_of(book));
}

// The result refers to the state's formats and checksums and must not outlive them. The git choice
// is held by shared pointer and fixed at this call, so pages rendered with one PageTools use the
// same choice.
PageTools page_tools(ServerState& state) {
  return {state.formats, state.features().picture_checksums, state.features().git_choice.current()};
}

// Gathers the book's shared part anew on each call; for several pages of one book, make it once
// and use the overload below.
model::PageView render_page(const book::Book& book, model::PageEntry page, std::string_view document_id,
                            const PageTools& tools) {
  return render_with(book, std::move(page), document_id, tools, shared_of(book));
}

model::PageView render_page(const book::Book& book, model::PageEntry page, std::string_view document_id,
                            const PageTools& tools, const BookRenderShared& shared) {
  return render_with(book, std::move(page), document_id, tools, shared);
}

// The pointers in `pages` must not be null and must stay valid until this returns, as the workers
// copy each entry from them. `done` runs on the worker threads, possibly at the same time for
// different indexes, so it has to guard whatever it shares; writing to its own slot `i` of a
// presized vector needs no lock.
void render_pages(const book::Book& book, const std::vector<const model::PageEntry*>& pages,
                  std::string_view document_id, const PageTools& tools,
                  const std::function<void(std::size_t, model::PageView)>& done) {
  if (pages.empty()) return;
  const BookRenderShared shared = shared_of(book);
  book::parallel_for(pages.size(), 0, [&](std::size_t i) {
    done(i, render_with(book, *pages[i], document_id, tools, shared));
  });
}

std::optional<model::PageView> render_page_by_key(const book::Book& book, std::string_view key,
                                                  std::string_view document_id, const PageTools& tools) {
  for (const auto& page : book.outline.pages) {
    if (page.id == key) return render_page(book, page, document_id, tools);
  }
  return std::nullopt;
}

// The document is looked up before its format is checked and its book loaded, so each failure gets
// its own message. From there on `found->id` is used instead of the name the caller gave.
model::PageView get_book_page(ServerState& state, std::string_view document, const std::optional<std::string>& key) {
  auto found = find_document_copy(state, document);
  if (!found) throw unknown_document_error(document);
  if (found->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", found->id));
  auto book = book::load_book_cached(state.books, found->path, server_page_inputs(state, found->id, key));
  const std::string wanted = key ? *key : book->outline.home;
  auto view = render_page_by_key(*book, wanted, found->id, page_tools(state));
  if (!view) throw has_no_page_error(found->id, wanted);
  // Queue blocks and picture sizes depend on the server's state and the document copy, which
  // render_page does not get, so they are filled into the finished view.
  fill_queue_blocks(state, *view);
  size_book_pictures(*view, *found);
  return std::move(*view);
}

model::PageView get_archived_page(ServerState& state, std::string_view document, std::string_view key) {
  auto found = find_document_copy(state, document);
  if (!found) throw unknown_document_error(document);
  auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
  // Archived pages have a list of their own in the outline, which render_page_by_key does not
  // search, hence the separate loop. Queue blocks are not filled for them.
  for (const auto& page : book->outline.archived) {
    if (page.id != key) continue;
    auto view = render_page(*book, page, found->id, page_tools(state));
    size_book_pictures(view, *found);
    return view;
  }
  throw archive_has_no_page_error(found->id, key);
}

// Returns the blocks alone; diagnostics, diagrams and the table of contents of the rendering are
// dropped.
std::vector<model::PageBlock> render_message_text(const book::Book* book, std::string_view text,
                                                  const std::filesystem::path& folder, std::string_view document_id,
                                                  render::PictureChecksums& pictures) {
  // `source` keeps a pointer to the lookups, so the empty set used without a book has to be a
  // local that lives until read_columns returns.
  const render::LinkLookups none;
  const render::LinkLookups& lookups = book != nullptr ? lookups_of(*book) : none;
  render::PageSource source;
  source.text = text;
  // Relative links count from the folder, as if the message were a page in it.
  source.file_path = folder / "message.md";
  source.root = folder;
  source.document = std::string(document_id);
  source.lookups = &lookups;
  source.block_plugins = book != nullptr ? shared_of(*book).block_plugins : validate::built_in_block_plugins();
  source.front_matter = false;
  source.raw_html_as_text = true;
  source.picture_checksums = &pictures;
  return render::read_columns(source).blocks;
}

}  // namespace zenip::server
