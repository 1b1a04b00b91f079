// `page.save`: the page's whole text from the editor in the pages, merged into the
// file as it is now. A renamed first heading renames the front matter title with it,
// and conversations that quote words the edit moved follow them to their new block.
#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/fs_ops.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/page_source.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

bool has_title_property(std::string_view text) {
  const auto split = markdown::split_front_matter(text);
  if (!split.has_front_matter) return false;
  for (const auto& [key, value] : markdown::read_front_matter_pairs(split.block_text)) {
    if (text::equals_ascii_caseless(key, "title")) return true;
  }
  return false;
}

// The words a block anchor was made on: its quote, else its excerpt, else the text
// its position remembers; trimmed, a trailing ellipsis dropped.
std::string anchored_words(const model::Reference& reference, const model::AnchorBlock& anchor) {
  std::optional<std::string> words = anchor.quote;
  if (!words) words = anchor.excerpt;
  if (!words && reference.position) words = reference.position->text;
  if (!words) return {};
  std::string_view text = text::trim(*words);
  static constexpr std::string_view ellipsis = "\u2026";
  while (text.ends_with(ellipsis)) text.remove_suffix(ellipsis.size());
  return std::string(text::trim(text));
}

bool may_follow_words(const model::Reference& reference, std::string_view page) {
  const auto* anchor = std::get_if<model::AnchorBlock>(&reference.anchor);
  return reference.page == page && anchor && !anchor->part && anchor->regions.empty();
}

bool follow_words(model::Reference& reference, std::string_view page, const std::vector<model::PageBlock>& blocks) {
  if (!may_follow_words(reference, page)) return false;
  auto* anchor = std::get_if<model::AnchorBlock>(&reference.anchor);
  const std::string words = anchored_words(reference, *anchor);
  if (words.empty()) return false;
  for (const auto& block : blocks) {
    if (block.key == anchor->block && block.text.find(words) != std::string::npos) return false;
  }
  for (const auto& block : blocks) {
    if (block.text.find(words) == std::string::npos) continue;
    anchor->block = block.key;
    if (reference.position) {
      reference.position->block = block.key;
      reference.position->line = block.start_line;
    }
    return true;
  }
  return false;
}

// Whether a conversation of the document holds a block anchor on the page: only then
// is the saved page rendered again to follow words.
bool page_has_block_anchors(ServerState& state, const model::Document& document, std::string_view page) {
  auto store = state.lock_store();
  for (const auto& comment : store->comments) {
    if (comment.document_id != document.id) continue;
    for (const auto& reference : comment.refs) {
      if (may_follow_words(reference, page)) return true;
    }
    for (const auto& reply : comment.replies) {
      for (const auto& reference : reply.refs) {
        if (may_follow_words(reference, page)) return true;
      }
    }
  }
  return false;
}

// Moves the document's block anchors on the page whose words are no longer in their
// block to the first block that holds them; one `comment_updated` per moved comment.
void follow_quoted_words(ServerState& state, const model::Document& document, std::string_view page) {
  if (!page_has_block_anchors(state, document, page)) return;
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  auto view = render_page_by_key(*book, page, document.id, page_tools(state));
  if (!view) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (auto& comment : store.comments) {
      if (comment.document_id != document.id) continue;
      bool moved = false;
      for (auto& reference : comment.refs) moved = follow_words(reference, page, view->blocks) || moved;
      for (auto& reply : comment.replies) {
        for (auto& reference : reply.refs) moved = follow_words(reference, page, view->blocks) || moved;
      }
      if (moved) changes.push(comment.session_id, comment.document_id, model::CommentUpdated{comment});
    }
    if (changes.events.empty()) changes.skip_save = true;
  });
}

struct SavedPage {
  std::filesystem::path file;
  bool linked = false;
};

SavedPage page_file_of(const book::Page& page) { return {page.file ? *page.file : page.path, page.linked.has_value()}; }

// The file the page's text lives in. The book as last loaded knows it when the page's
// file is still there: a save of a large page then costs no reload of the page it is
// about to rewrite. Otherwise the book is loaded afresh.
SavedPage saved_page(ServerState& state, const model::Document& document, std::string_view key) {
  if (auto known = state.books.peek(document.path)) {
    const book::Page* page = pages::find_page_by_key(known->outline.pages, key);
    std::error_code error;
    if (page && fs::is_regular_file(page->file ? *page->file : page->path, error)) return page_file_of(*page);
  }
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* page = pages::find_page_by_key(book->outline.pages, key);
  if (!page) throw has_no_page_error(document.id, key);
  return page_file_of(*page);
}

}  // namespace

std::string keep_title_in_step(std::string_view base, std::string_view source) {
  const auto before = book::page_title_of_source(base);
  const auto after = book::page_title_of_source(source);
  if (!before || !after || before->title == after->title || after->title.empty()) return std::string(source);
  if (!has_title_property(source)) return std::string(source);
  return book::set_front_matter_property(source, "title", model::PropertyValue(after->title));
}

SaveResult handle_page_save(ServerState& state, const model::PageSaveParams& params) {
  const model::Document document = book_document(state, params.document);
  const SavedPage page = saved_page(state, document, params.page);
  const std::filesystem::path& file = page.file;
  const std::string text = page.linked ? params.source : keep_title_in_step(params.base, params.source);

  auto written = write_book_file_merged(state, file, params.base, text, params.conflicts,
                                        {.follow_file_line_ends = false, .record = true});
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageEdited{params.page, file});
    if (!written.conflicts.empty()) {
      changes.push(document.session_id, document.id,
                   model::EditConflict{params.page, std::nullopt, file, written.conflicts, false, false});
    }
  });
  follow_quoted_words(state, document, params.page);
  return {written.text, text_hash(written.text), written.conflicts.size()};
}

}  // namespace zenip::server::document_saves
