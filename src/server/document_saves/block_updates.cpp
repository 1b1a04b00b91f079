// `block.update`: one block of a page edited in a window on it, written back into the
// lines of that block in the page file. The block's lines are found in the file as it
// is now, the human's change is merged with what changed in them since the page was
// read, the file's line endings are kept, and the whole file goes through the merged
// write. Diagram blocks saved with `diagram.save` take the same way.
#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "merge/file_merge.hpp"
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

std::string with_final_feed(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

bool opens_fence(std::string_view line) {
  return line.size() >= 3 && (line.starts_with("```") || line.starts_with("~~~"));
}

// The first and last line (from 0) of the block's lines that the new text replaces.
std::pair<std::size_t, std::size_t> replaced_lines(const model::PageBlock& block,
                                                   const std::vector<std::string_view>& lines, bool whole) {
  const std::size_t start = block.start_line;
  const std::size_t end = block.end_line;
  if (end == 0 || end > lines.size() || start == 0 || end < start)
    throw Error(fmt::format("block `{}` is not where the page says", block.key));
  if (whole) return {start - 1, end};
  if (end <= start || !opens_fence(lines[start - 1]) || !opens_fence(lines[end - 1]))
    throw Error(fmt::format("block `{}` is not a fenced block at the start of its lines; edit it in the page",
                            block.key));
  return {start, end - 1};
}

struct MergedBlock {
  std::string text;
  std::vector<merge::Conflict> conflicts;
};

MergedBlock merged_block_text(std::string_view current, std::string_view base, std::string_view source) {
  if (current == base) return {with_final_feed(source), {}};
  auto merged = merge::merge_file_texts(with_final_feed(base), with_final_feed(source), current, false);
  return {with_final_feed(merged.text), std::move(merged.conflicts)};
}

}  // namespace

BlockWrite rewrite_page_block(ServerState& state, const model::Document& document, std::string_view page,
                              std::string_view block_key, std::string_view base, std::string_view source, bool whole,
                              const BlockCheck& check) {
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* entry = pages::find_page_by_key(book->outline.pages, page);
  if (!entry) throw has_no_page_error(document.id, page);
  const model::PageView view = render_page(*book, *entry, document.id, page_tools(state));
  const model::PageBlock* block = nullptr;
  for (const auto& candidate : view.blocks) {
    if (candidate.key == block_key) {
      block = &candidate;
      break;
    }
  }
  if (!block) throw Error(fmt::format("page `{}` has no block `{}`", page, block_key));
  const std::filesystem::path file = view.entry.file ? *view.entry.file : view.entry.path;
  const auto before = read_utf8_file(file);
  if (!before) throw cannot_read_error(file.string());

  const auto lines = text::split_lines(*before, text::LineEnds::kept);
  const auto [first, last] = replaced_lines(*block, lines, whole);
  std::string current;
  for (std::size_t at = first; at < last; ++at) current.append(lines[at]);
  MergedBlock merged = merged_block_text(current, base, source);
  if (check) check(merged.text);
  if (before->find("\r\n") != std::string::npos) merged.text = merge::with_crlf_line_ends(merged.text);

  std::string page_text;
  page_text.reserve(before->size() + merged.text.size());
  for (std::size_t at = 0; at < first; ++at) page_text.append(lines[at]);
  page_text += merged.text;
  for (std::size_t at = last; at < lines.size(); ++at) page_text.append(lines[at]);
  // The file may have changed since it was read above: the merged write merges again,
  // and the clashes of that merge count as much as the block's own.
  auto written = write_book_file_merged(state, file, *before, page_text, std::move(merged.conflicts),
                                        {.follow_file_line_ends = false, .record = true});
  return {std::move(merged.text), file, std::move(written.conflicts)};
}

SaveResult handle_block_update(ServerState& state, const model::BlockUpdateParams& params) {
  const model::Document document = book_document(state, params.document);
  if (params.whole && text::trim(params.source).empty())
    throw Error("a window does not empty a block, remove it on its page");
  BlockWrite written = rewrite_page_block(state, document, params.page, params.block, params.base, params.source,
                                          params.whole, nullptr);

  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* page = pages::find_page_by_key(book->outline.pages, params.page);
  const std::filesystem::path path = page ? (page->file ? *page->file : page->path) : std::filesystem::path();
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageEdited{params.page, path});
    if (!written.conflicts.empty()) {
      changes.push(document.session_id, document.id,
                   model::EditConflict{params.page, std::nullopt, path, written.conflicts, false, false});
    }
  });
  return {written.text, text_hash(written.text), written.conflicts.size()};
}

}  // namespace zenip::server::document_saves
