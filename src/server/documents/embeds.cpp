/*
 * Writes the fenced embed blocks for messages and gives the blocks they name lasting ids. For each
 * embed the page is rendered, the named block is looked up, and a block without an explicit id
 * gets a marker comment in its page file, from which the id is then used after "#". A marker is
 * computed on the text the page was rendered from and merged into the file, so line positions must
 * come from that same view. After a write the book is loaded again, as the view used for it no
 * longer matches the file.
 */
#include "server/documents/embeds.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "book/block_refs.hpp"
#include "book/book_cache.hpp"
#include "book/link_move.hpp"
#include "core/error.hpp"
#include "render/embed_target.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// Line feeds are dropped and a last empty line is kept: "a\n" gives "a" and "". Joining with line
// feeds therefore restores the text exactly. A carriage return stays at the end of its line. The
// views point into `text`, which must outlive them.
std::vector<std::string_view> split_at_line_feeds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  lines.push_back(text.substr(from));
  return lines;
}

// Blank text is answered first, since there the search from the end would find nothing either and
// the length would be wrong.
std::string_view trim_space(std::string_view text) {
  constexpr std::string_view space = " \t\r\n";
  const auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::size_t first_line_index(const model::PageBlock& block) {
  return block.start_line == 0 ? 0 : block.start_line - 1;
}

// A marker between two lists parted only by blank lines would split them.
bool marker_splits_list(const model::PageView& view, std::size_t index, const std::vector<std::string_view>& lines) {
  if (index == 0) return false;
  const auto& block = view.blocks[index];
  const auto& previous = view.blocks[index - 1];
  if (block.kind != model::BlockKind::list || previous.kind != model::BlockKind::list) return false;
  const std::size_t first = first_line_index(block);
  for (std::size_t at = previous.end_line; at < first && at < lines.size(); ++at) {
    if (!trim_space(lines[at]).empty()) return false;
  }
  return true;
}

// The block's key with "/" made "-", numbered on from 2 while another block has it as id.
std::string free_block_id(const model::PageView& view, std::string_view key) {
  // The key "a/b" gives "a-b"; if another block of the page has that id, "a-b-2" is tried, then
  // "a-b-3". The number is put on the base each time, so suffixes do not pile up.
  std::string base(key);
  std::replace(base.begin(), base.end(), '/', '-');
  const auto taken = [&](const std::string& id) {
    return std::any_of(view.blocks.begin(), view.blocks.end(), [&](const model::PageBlock& b) { return b.id == id; });
  };
  std::string candidate = base;
  for (int n = 2; taken(candidate); ++n) candidate = fmt::format("{}-{}", base, n);
  return candidate;
}

// The file whose text the page shows, and so the one a marker must be written to.
std::filesystem::path shown_file(const model::PageEntry& page) {
  return page.file ? *page.file : page.path;
}

// Ends right at the closing fence without a line feed; the caller puts the space between blocks.
std::string embed_fence(std::string_view path, std::string_view id, bool read_only) {
  return fmt::format("```embed\nsrc: {}#{}\n{}```", path, id, read_only ? "mode: read\n" : "");
}

}  // namespace

std::string embed_block_id(ServerState& state, std::string_view document_id, const model::PageView& view,
                           std::string_view name, bool agent_author) {
  // A name that finds nothing comes back unchanged and nothing is written, so callers test for the
  // block first.
  auto target = render::find_embed_target(view.blocks, name);
  if (!target || target->section) return std::string(name);
  const auto& block = view.blocks[target->first];
  if (block.id == name) return std::string(name);
  // Reached when the block was found by something other than its id. If it has an id, that one is
  // returned without a write.
  auto id = ensure_block_id(state, document_id, view.entry.id, view, target->first, agent_author);
  // Where no marker can be placed the embed keeps the given name.
  return id.value_or(std::string(name));
}

std::string insert_block_id(std::string_view text, std::size_t first_line, std::string_view id) {
  auto views = split_at_line_feeds(text);
  std::vector<std::string> lines(views.begin(), views.end());
  bool rewritten = false;
  // The line above has the index `first_line - 1`; a block on the first line has none, and the
  // subtraction would wrap.
  if (first_line >= 1 && first_line - 1 < lines.size()) {
    std::string_view above = trim_space(lines[first_line - 1]);
    // Seven is the length of "<!--" and "-->" together. A shorter text such as "<!-->" passes both
    // other tests with overlapping ends, and `size() - 7` would wrap.
    if (above.size() >= 7 && above.starts_with("<!--") && above.ends_with("-->")) {
      std::string_view inner = trim_space(above.substr(4, above.size() - 7));
      if (inner.starts_with("zenip:")) {
        // Trailing commas and blanks go, so that adding ", id" does not leave two commas in a row.
        while (!inner.empty() && (inner.back() == ',' || inner.back() == ' ' || inner.back() == '\t')) {
          inner.remove_suffix(1);
        }
        // Trimming took the carriage return off the comment, so it is looked up on the untouched
        // line and put back.
        const bool crlf = lines[first_line - 1].ends_with('\r');
        lines[first_line - 1] = fmt::format("<!-- {}, id {} -->{}", inner, id, crlf ? "\r" : "");
        rewritten = true;
      }
    }
  }
  if (!rewritten) {
    // A position past the end becomes the end, so the insert stays in range.
    const std::size_t at = std::min(first_line, lines.size());
    // The marker takes the page's line ending: the block's first line's, else the one before.
    const bool crlf = (at < lines.size() && lines[at].ends_with('\r')) || (at > 0 && lines[at - 1].ends_with('\r'));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 fmt::format("<!-- zenip: id {} -->{}", id, crlf ? "\r" : ""));
  }
  // Line feeds go between lines only, so the text ends with or without one just as it did before.
  std::string joined;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    if (at > 0) joined.push_back('\n');
    joined += lines[at];
  }
  return joined;
}

// An `index` outside the view's blocks throws. Both cases that need no write, an existing id and a
// marker that would split lists, return before the document is looked up.
std::optional<std::string> ensure_block_id(ServerState& state, std::string_view document_id, std::string_view page_id,
                                           const model::PageView& view, std::size_t index, bool agent_author) {
  const auto& block = view.blocks.at(index);
  if (block.id) return block.id;
  const auto lines = split_at_line_feeds(view.source);
  if (marker_splits_list(view, index, lines)) return std::nullopt;
  const std::string id = free_block_id(view, block.key);

  auto document = find_document_copy(state, document_id);
  if (!document) throw unknown_document_error(document_id);
  if (document->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", document->id));
  auto book = book::load_book_cached(state.books, document->path, server_book_inputs(state));
  const auto* page = book::find_page(*book, page_id);
  if (page == nullptr) throw has_no_page_error(document->id, page_id);
  const std::filesystem::path file = shown_file(*page);
  // Only tests that the file can be read; the marker is worked out on `view.source`, not on the
  // text read here.
  if (!read_utf8_file(file)) throw Error(fmt::format("cannot read {}", file.string()));

  // The marker goes where the rendered text has the block; that text is the base of a
  // merge into the file as it is now, so edits made since the page was read are kept,
  // whoever writes. An agent's marker is written without an announcement.
  const std::string after = insert_block_id(view.source, first_line_index(block), id);
  if (after != view.source) {
    write_book_file_merged(state, file, view.source, after);
    if (!agent_author) commit_page_edit(state, page_id, document->id, document->session_id, file);
  }
  // Loaded after the write, so the check sees the file with its marker. If the page is gone from
  // the book by then the call fails, and the written marker stays.
  auto reloaded = book::load_book_cached(state.books, document->path, server_book_inputs(state));
  if (!render_page_by_key(*reloaded, page_id, document->id, page_tools(state)))
    throw has_no_page_error(document->id, page_id);
  return id;
}

EmbedText embed_block_text(ServerState& state, const model::Document& document, const std::vector<model::EmbedInput>& embeds,
                           bool agent_author) {
  EmbedText result;
  for (const auto& embed : embeds) {
    // Loaded and rendered anew for each embed, because the one before may have written a marker.
    // For two blocks of one page an old view would have the second block a line too high and would
    // miss the new id.
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    const auto* page = book::find_page(*book, embed.page);
    if (page == nullptr) throw no_page_to_embed_error(embed.page);
    auto view = render_page(*book, *page, document.id, page_tools(state));
    if (!view.exists) throw page_does_not_read_error(embed.page);
    if (!embed.block) throw name_block_to_embed_error(embed.page);
    if (!render::find_embed_target(view.blocks, *embed.block)) {
      throw no_block_key_or_heading_error(embed.page, *embed.block, document.id);
    }
    const std::string id = embed_block_id(state, document.id, view, *embed.block, agent_author);
    // A message stands in no page, so the path starts from the book's folder.
    const std::string path = book::relative_path_between(book->dir, page->path);
    if (!result.text.empty()) result.text += "\n\n";
    result.text += embed_fence(path, id, embed.read_only);
    // The search keeps the first-use order, which a sorted set would lose.
    if (std::find(result.pages.begin(), result.pages.end(), embed.page) == result.pages.end()) {
      result.pages.push_back(embed.page);
    }
  }
  return result;
}

}  // namespace zenip::server
