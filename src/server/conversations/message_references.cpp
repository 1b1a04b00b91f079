/*
 * Turns the places a message points at into numbered references, and finds where the links in its
 * text lead. `resolve_message_reference` sends a place down one of three paths: a project file is
 * checked and its lines excerpted, a message is looked up in the store, and anything else is
 * completed against the rendered page. Numbers are given last, because one place can become
 * several references. Input that cannot be resolved mostly ends in a thrown `Error` worded for the
 * writer, whereas broken links come back as outcomes. The store lock is held just for lookups and
 * is released before a page is rendered.
 */
#include "server/conversations/message_references.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "book/block_refs.hpp"
#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "review/file_at_commit.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "model/shared/describe.hpp"
#include "project/project.hpp"
#include "questions/fenced_blocks.hpp"
#include "render/embed_reference.hpp"
#include "render/page_paths.hpp"
#include "server/attachments/attachments.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/conversations/message_view_parts.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/figma_feature/figma_blocks.hpp"
#include "questions/rendered_blocks.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::size_t position_text_limit = 80;
// Starts with a space because it is appended directly to the offending path.
constexpr std::string_view relative_path_tail =
    " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the directory it "
    "runs in";

bool place_doc_is_book(const model::Document& document) { return document.format == "book"; }

std::shared_ptr<const book::Book> place_book_of(ServerState& state, const model::Document& document) {
  return book::load_book_cached(state.books, document.path, server_book_inputs(state));
}

// The page with that key, rendered; none when the book has no such page.
std::optional<model::PageView> place_rendered_page(ServerState& state, const model::Document& document,
                                             std::string_view page) {
  auto book = place_book_of(state, document);
  return render_page_by_key(*book, page, document.id, page_tools(state));
}

std::string place_first_chars(std::string_view text, std::size_t limit) {
  return std::string(text::first_chars(text, limit));
}

// The block's own text wins. A block without text falls back to its diagram, and one with neither
// gives an empty string.
std::string block_position_text(const model::PageBlock& block) {
  if (!block.text.empty()) return place_first_chars(block.text, position_text_limit);
  if (block.diagram) return place_first_chars(*block.diagram, position_text_limit);
  return {};
}

model::Neighbour neighbour_of(const model::PageBlock& block) { return {block.key, block_position_text(block)}; }

// A number written as `1.0` is shortened to `1`, while `0.25` stays as it is, so error messages
// show shares the way a person would type them.
std::string share_text(double value) {
  std::string out;
  json::write_double(out, value);
  if (out.ends_with(".0")) out.resize(out.size() - 2);
  return out;
}

bool region_fits(const model::Region& region) {
  auto share = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; };
  if (!share(region.x) || !share(region.y)) return false;
  if (!region.w) return !region.h;
  if (!region.h) return false;
  const double w = *region.w;
  const double h = *region.h;
  if (!(w > 0.0) || !(h > 0.0)) return false;
  return region.x + w <= 1.000000001 && region.y + h <= 1.000000001;
}

// `anchor.time` must be set, since it is dereferenced at once. The span is checked before the page
// is rendered, so a bad time fails cheaply.
void check_place_time(ServerState& state, const model::Document& document, const MessagePlace& place,
                const model::AnchorBlock& anchor) {
  const model::TimeSpan& span = *anchor.time;
  // The end is optional, but when given it must lie after the start: 5 to 5 is refused, and
  // writing the test as `!(end > start)` refuses a NaN end too.
  if (!std::isfinite(span.start) || span.start < 0 || (span.end && !(*span.end > span.start))) {
    throw Error(fmt::format("the time {} is no moment or stretch of the recording", model::time_span_text(span)));
  }
  if (!place.page) throw Error("a time needs the page of the recording, pass --page");
  auto block = find_media_block(state, document, *place.page, anchor.block);
  if (block.kind != model::BlockKind::audio && block.kind != model::BlockKind::video) {
    throw Error(fmt::format(
        "block `{}` is no audio or video. A time goes on a recording on a line of its own, `![](audio/probe.mp3)`",
        anchor.block));
  }
}

// Besides checking, this writes to the anchor, which is why it is taken by non-const reference:
// the marks keep the checksum of the picture they were placed on.
void check_place_marks(ServerState& state, const model::Document& document, const MessagePlace& place,
                 model::AnchorBlock& anchor) {
  for (const auto& region : anchor.regions) {
    if (!region_fits(region)) {
      throw Error(fmt::format("the mark at {},{} reaches outside the picture: every number is a share from 0 to 1",
                              share_text(region.x), share_text(region.y)));
    }
  }
  if (!place.page) throw Error("marks need the page of the picture, pass --page");
  auto block = find_media_block(state, document, *place.page, anchor.block);
  if (block.kind != model::BlockKind::image) {
    throw Error(fmt::format(
        "block `{}` is no picture. Marks go on a picture on a line of its own, `![](images/shot.png)`", anchor.block));
  }
  anchor.checksum = block.checksum;
}

// The diagram a page shows under that name: by its id, or by its file's name or path.
bool diagram_named(const model::DiagramEntry& diagram, std::string_view name) {
  if (diagram.id == name) return true;
  if (!diagram.path) return false;
  // For a diagram file `charts/flow.mmd`, both `flow.mmd` and the path with forward slashes match.
  // When two diagrams share a file name, the caller takes the first on the page.
  return diagram.path->filename().string() == name || diagram.path->generic_string() == name;
}

// Records where the place lies on the page: the block's line, its opening text and its neighbours.
// Having no position is no error here: a document that is no book, a page that is not found, an
// anchor without a block or an unknown key all give none.
std::optional<model::Position> place_position(ServerState& state, const model::Document& document,
                                              const MessagePlace& place) {
  if (!place.page || !place_doc_is_book(document)) return std::nullopt;
  auto page = place_rendered_page(state, document, *place.page);
  if (!page) return std::nullopt;
  std::optional<std::string> key;
  // A named diagram takes precedence. If the page shows none of that name, the key stays empty and
  // the block anchor is not tried instead.
  if (place.diagram) {
    for (const auto& diagram : page->diagrams) {
      if (diagram_named(diagram, *place.diagram)) {
        key = diagram.block;
        break;
      }
    }
  } else if (const auto* block = std::get_if<model::AnchorBlock>(&place.anchor)) {
    key = block->block;
  }
  if (!key) return std::nullopt;
  const auto& blocks = page->blocks;
  auto found = std::find_if(blocks.begin(), blocks.end(), [&](const model::PageBlock& b) { return b.key == *key; });
  if (found == blocks.end()) return std::nullopt;
  model::Position position;
  position.block = found->key;
  position.line = found->start_line;
  position.text = block_position_text(*found);
  // The first block has no `before` and the last no `after`; the checks also keep `std::prev` and
  // `std::next` from being dereferenced outside the list.
  if (found != blocks.begin()) position.before = neighbour_of(*std::prev(found));
  if (std::next(found) != blocks.end()) position.after = neighbour_of(*std::next(found));
  return position;
}

// ---- references to files of a project

// Lines first to last joined with line feeds; fails when the text has fewer lines.
std::string lines_excerpt(const std::filesystem::path& path, std::string_view text, std::uint32_t first,
                          std::uint32_t last) {
  auto lines = text::split_lines(text, text::LineEnds::final_feed_ends);
  if (lines.size() < last) {
    throw Error(fmt::format("{} has {} lines, the reference names {}-{}", path.string(), lines.size(), first, last));
  }
  std::string excerpt;
  for (std::uint32_t i = first; i <= last; ++i) {
    std::string_view line = lines[i - 1];
    // Files with CRLF line ends give the same excerpt as files with plain line feeds.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (i > first) excerpt += '\n';
    excerpt += line;
  }
  return excerpt;
}

// A file of a project: whether it exists and is a file (or, for lines at a commit,
// that commit's file), where its project lies, and for lines on a side of a diff or at
// a commit their text as an excerpt.
std::pair<model::FileRef, model::Anchor> project_file_reference(const git::GitChoice& git,
                                                                const std::vector<project::ProjectKind>& kinds,
                                                                const std::filesystem::path& file,
                                                                const std::optional<std::filesystem::path>& root,
                                                                const model::Anchor& anchor) {
  if (!file.is_absolute()) throw Error(file.string() + std::string(relative_path_tail));
  // Resolves `.` and `..` in the text of the path alone, without following symbolic links. The
  // comparison with the root below needs both paths in this form.
  const std::filesystem::path path = file.lexically_normal();
  std::error_code error;
  if (fs::is_directory(path, error)) throw Error(path.string() + " is a folder, a reference names a file");
  const auto* source = std::get_if<model::AnchorSource>(&anchor);
  const auto* whole = std::get_if<model::AnchorDocument>(&anchor);
  // Lines at a commit are read from that commit: the file may be gone from the disk.
  const bool at_commit = source && source->commit;
  if (!at_commit && !fs::exists(path, error)) throw Error(path.string() + " does not exist");
  model::FileRef ref;
  if (!root) {
    // Without a given root, the project is found from the file's own path, and root and kind come
    // from the same detection.
    auto project = project::project_root_of(kinds, path);
    ref.root = project.root;
    ref.kind = project.kind;
  } else {
    if (!root->is_absolute()) throw Error(root->string() + std::string(relative_path_tail));
    const std::filesystem::path folder = root->lexically_normal();
    if (!fs::is_directory(folder, error)) throw Error("the root " + folder.string() + " is no folder");
    // With the root `/p`, the file `/p/src/a.cpp` becomes `src/a.cpp` and passes, while `/q/a.cpp`
    // becomes `../q/a.cpp` and is refused by its first element.
    auto inside = path.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") {
      throw Error(path.string() + " is not inside the root " + folder.string());
    }
    ref.root = folder;
    // The kind stays `other` unless a project kind detects exactly this folder as its root. A
    // match on a different folder does not count, and the first matching kind in the list wins.
    ref.kind = "other";
    project::FolderChain chain = project::folder_chain(folder, std::nullopt);
    for (const auto& kind : kinds) {
      if (auto found = kind.detect(chain); found && found->root == folder) {
        ref.kind = kind.name;
        break;
      }
    }
  }
  ref.path = path;
  // A reference to the whole file is done here, and its text is never read. A document anchor that
  // names a part falls through and is refused by the next check.
  if (whole && !whole->part) return {ref, anchor};
  if (!source) throw Error("a reference to a file points at lines, not at " + model::describe_anchor(anchor));
  if (source->start_line < 1 || source->start_line > source->end_line) {
    throw Error(fmt::format("lines count from 1, and the range {}-{} is none", source->start_line, source->end_line));
  }
  // Work goes on in a copy because `anchor` is const. An excerpt the writer sent along is dropped,
  // so the one stored comes from text read here; an empty quote counts as no quote.
  model::AnchorSource kept = *source;
  if (kept.quote && kept.quote->empty()) kept.quote.reset();
  kept.excerpt.reset();
  std::optional<std::string> text;
  if (at_commit) {
    // The commit kept is the one the lookup returned, not the text the writer gave, so the stored
    // reference and its excerpt speak of the same commit.
    auto [commit, file_text] = review::review_file_at_commit(git, path.parent_path(), path, *kept.commit);
    kept.commit = std::move(commit);
    text = std::move(file_text);
  } else {
    text = fs::read_regular_file(path);
  }
  // The lines as they read now, so a review finds them again after later commits.
  if (text && (kept.side || kept.commit)) kept.excerpt = lines_excerpt(path, *text, kept.start_line, kept.end_line);
  return {ref, kept};
}

// ---- references to messages

model::AnchorMessage message_anchor(ServerState& state, const model::AnchorMessage& given) {
  // The id may name a thread or a reply, whichever field it came in. If `comment` holds `r12` and
  // that reply belongs to thread `c3`, the anchor returned has `comment` `c3` and `reply` `r12`.
  const std::string& id = given.reply ? *given.reply : given.comment;
  model::AnchorMessage anchor = given;
  {
    // The lock lives until the end of this block. The loops copy what they need into `anchor`, so
    // no reference into the store is used after the lock is gone.
    auto store = state.lock_store();
    bool found = false;
    auto writer = [](model::Author author, const std::optional<std::string>& collaborator) {
      if (author == model::Author::user) return std::string("the human");
      return collaborator ? *collaborator : std::string("an agent");
    };
    for (const auto& thread : store->comments) {
      if (thread.id == id) {
        anchor.comment = thread.id;
        anchor.reply.reset();
        anchor.by = writer(thread.author, thread.collaborator);
        found = true;
        break;
      }
    }
    // Runs only if no thread had the id. The `break` leaves just the inner loop; it is `!found` in
    // the condition that ends the outer one.
    for (auto thread = store->comments.begin(); !found && thread != store->comments.end(); ++thread) {
      for (const auto& reply : thread->replies) {
        if (reply.id == id) {
          anchor.comment = thread->id;
          anchor.reply = reply.id;
          anchor.by = writer(reply.author, reply.collaborator);
          found = true;
          break;
        }
      }
    }
    if (!found) throw Error(fmt::format("no message `{}`, name it by its id like r12 or c3", id));
  }
  // A quote of nothing but blanks counts as none. Its prefix and suffix go with it, since they
  // only place a quote within its surroundings.
  std::string quote = anchor.quote ? std::string(text::trim(*anchor.quote)) : std::string();
  if (quote.empty()) {
    anchor.quote.reset();
    anchor.prefix.reset();
    anchor.suffix.reset();
  } else {
    anchor.quote = std::move(quote);
  }
  return anchor;
}

// ---- numbering

class ReferenceNumbering {
 public:
  // Fresh keys take a new number on each call, while other keys get the number given at their
  // first appearance. The keys fresh, selection 0, selection 0, fresh yield 1, 2, 2, 3. A writer's
  // own `n` serves merely to group: 7, 7, 3 come out as 1, 1, 2 when nothing precedes them.
  std::uint32_t number(const NumberKey& key) {
    if (key.kind == NumberKey::Kind::fresh) return next_++;
    for (const auto& [seen, n] : seen_) {
      if (seen == key) return n;
    }
    seen_.emplace_back(key, next_);
    return next_++;
  }

 private:
  std::uint32_t next_ = 1;
  std::vector<std::pair<NumberKey, std::uint32_t>> seen_;
};

// ---- links

bool lies_in_folder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  // Compares the paths as text, without asking the disk. The folder itself counts as inside,
  // because its relative path is `.`; a path on another root gives an empty result and does not.
  auto inside = path.lexically_relative(folder);
  return !inside.empty() && *inside.begin() != ".." && !inside.is_absolute();
}

bool is_shown_file(const render::LinkBook& book, const std::filesystem::path& path) {
  for (const auto& page : book.pages) {
    if (page.file == path || (page.linked_file && *page.linked_file == path)) return true;
  }
  return false;
}

std::optional<std::uint64_t> covered_number(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // The limit of 19 digits rules out overflow: the largest such number, 9999999999999999999, still
  // fits in 64 bits, whereas some numbers of 20 digits do not.
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

bool is_markdown_name(const std::string& name) {
  auto dot = name.rfind('.');
  // A name that merely starts with its dot, such as `.md`, has no extension here. The comparison
  // is case-sensitive, so `notes.MD` is no markdown name either.
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "md" || extension == "markdown";
}

bool is_diagram_name(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "mmd" || extension == "mermaid" || extension == "svg";
}

// The pages keep the order of the outline, and `message_page_links` relies on it when it pairs the
// two lists by index. Their diagram files start out empty, because finding them takes a rendering.
render::LinkBook link_book_of(const book::Book& book) {
  render::LinkBook links;
  links.root = book.dir;
  for (const auto& page : book.outline.pages) links.pages.push_back({page.id, page.path, page.file, {}});
  for (const auto& page : book.outline.archived) links.archived_ids.push_back(page.id);
  std::sort(links.archived_ids.begin(), links.archived_ids.end());
  render::index_link_pages(links);
  return links;
}

}  // namespace

// Leaves `file` unset, which is what makes `resolve_message_reference` treat the place as one in
// the document or as a message.
MessagePlace anchor_place(model::Anchor anchor, std::optional<std::string> page, std::optional<std::string> diagram,
                          std::optional<std::string> marked) {
  MessagePlace place;
  place.anchor = std::move(anchor);
  place.page = std::move(page);
  place.diagram = std::move(diagram);
  place.marked = std::move(marked);
  return place;
}

MessagePlace file_place(std::filesystem::path file, std::optional<std::filesystem::path> root, model::Anchor anchor,
                        bool excerpt) {
  MessagePlace place;
  place.anchor = std::move(anchor);
  place.file = std::move(file);
  place.root = std::move(root);
  place.excerpt = excerpt;
  return place;
}

// Makes places out of the writer's entries without reading any state; pages and files are checked
// later. A selection with three blocks becomes three places that share the entry's index as their
// number key, so the three get one number.
std::vector<MessagePlace> resolve_reference_blocks(const std::vector<model::RefInput>& entries) {
  std::vector<MessagePlace> places;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    if (const auto* selection = std::get_if<model::RefSelection>(&entries[at])) {
      if (text::trim(selection->page).empty()) throw Error("a reference names no page");
      if (selection->anchors.empty()) {
        throw Error(fmt::format("the reference to `{}` names no block", selection->page));
      }
      // A selection is checked completely before its first place is made.
      for (const auto& anchor : selection->anchors) {
        if (!std::holds_alternative<model::AnchorBlock>(anchor)) {
          throw Error("a selection points at blocks of a page, not at " + model::debug_anchor(anchor));
        }
      }
      for (const auto& anchor : selection->anchors) {
        MessagePlace place;
        place.anchor = anchor;
        place.page = selection->page;
        place.number_key = {NumberKey::Kind::selection, at};
        places.push_back(std::move(place));
      }
      continue;
    }
    const auto& given = std::get<model::RefPlace>(entries[at]);
    MessagePlace place;
    place.anchor = given.anchor;
    place.marked = given.marked;
    // Entries with the same `n` share a number. Without `n`, the place keeps its default key.
    if (given.n) place.number_key = {NumberKey::Kind::given, *given.n};
    // A file takes precedence: the entry's page and diagram are then not carried over. In the
    // other branch the root, branch and excerpt flag are left out, as they describe a file.
    if (given.file) {
      place.file = given.file;
      place.root = given.root;
      place.branch = given.branch;
      place.excerpt = given.excerpt;
    } else {
      place.page = given.page;
      place.diagram = given.diagram;
    }
    places.push_back(std::move(place));
  }
  return places;
}

// Returns the block by value, because the rendered view it is found in ends with this call. A
// document that is no book, a page that is not found and a missing block each have their own
// error.
model::PageBlock find_media_block(ServerState& state, const model::Document& document, std::string_view page,
                                  std::string_view block) {
  if (!place_doc_is_book(document)) throw Error(fmt::format("{} is a diagram, marks and times go on blocks of a page", document.id));
  auto view = place_rendered_page(state, document, page);
  if (!view) throw has_no_page_error(document.id, page);
  for (const auto& found : view->blocks) {
    if (found.key == block) return found;
  }
  throw target_block_missing_error(page, block, document.id);
}

namespace {

// An agent's message on a block the page does not have could never be drawn: it is
// refused with the keys the page has. A block goes by its key, the id written above
// it, or a questions block's id; a page that does not render is left to the pages.
void check_block_on_page(ServerState& state, const model::Document& document, const MessagePlace& place,
                         const model::AnchorBlock& block) {
  if (!place.page || !place_doc_is_book(document)) return;
  auto page = place_rendered_page(state, document, *place.page);
  if (!page) return;
  for (const auto& found : page->blocks) {
    if (found.key == block.block || found.id == block.block) return;
  }
  if (questions::questions_block_key_by_id(*page, block.block)) return;
  // Keeps the error readable on long pages: with 30 blocks, 24 keys and `...` are shown, while
  // with exactly 24 the list is complete and gets no dots.
  constexpr std::size_t listed = 24;
  std::vector<std::string_view> keys;
  for (const auto& found : page->blocks) {
    if (keys.size() == listed) break;
    keys.push_back(found.key);
  }
  const std::string more = page->blocks.size() > listed ? ", ..." : "";
  throw Error(fmt::format("page `{}` has no block `{}`; its blocks are {}{}. `zenip page show {} {}` lists them with "
                          "their text",
                          *place.page, block.block, fmt::join(keys, ", "), more, document.id, *place.page));
}

}  // namespace

// Completes and checks one place. The changes go into a copy of its anchor, in an order that
// matters: view and part are filled in first, then time and marks are checked, and the anchor is
// split by region last. The position is worked out once and applies to all the anchors returned.
PlaceTargets complete_message_place(ServerState& state, const model::Document& document, bool agent_author,
                                    const MessagePlace& place) {
  if (place.page && place.page->starts_with("archive/")) throw Error("the page is archived and takes no comments");
  PlaceTargets targets;
  if (place.marked) {
    targets.marked = attachment_by_id(state, *place.marked);
    if (!targets.marked) throw Error(fmt::format("unknown attachment `{}`, upload it first", *place.marked));
  }
  model::Anchor anchor = place.anchor;
  if (auto* block = std::get_if<model::AnchorBlock>(&anchor)) {
    // A quoted place keeps its view: the words are the target there. The server sets
    // the view, never the writer.
    const bool view_part = !block->quote;
    // Clears the view even when the page cannot be rendered afterwards, so a view sent by the
    // writer never survives on an anchor without a quote.
    if (view_part) block->view.reset();
    // The page is rendered here only if there is something to complete. An anchor with a quote and
    // no part skips this.
    if ((block->part || view_part) && place.page && place_doc_is_book(document)) {
      if (auto page = place_rendered_page(state, document, *place.page)) {
        for (const auto& found : page->blocks) {
          if (found.key != block->block) continue;
          complete_figma_part(*block, found, agent_author, document.id, *place.page, page->entry.path.parent_path(),
                              document.path);
          if (view_part) complete_view_part(*block, found, agent_author, document.id, *place.page);
          break;
        }
      }
    }
    if (block->time) check_place_time(state, document, place, *block);
    // Has to run before the split below, so that the anchor made for each region carries the
    // checksum set here.
    if (!block->regions.empty()) check_place_marks(state, document, place, *block);
    if (agent_author) check_block_on_page(state, document, place, *block);
  }
  targets.position = place_position(state, document, place);
  const auto* block = std::get_if<model::AnchorBlock>(&anchor);
  // Three marks on one picture become three anchors with one region apiece, and these do not take
  // over the place's number key. An anchor with one region or none stays whole and keeps it.
  if (block && block->regions.size() > 1) {
    for (const auto& region : block->regions) {
      model::AnchorBlock one = *block;
      one.regions = {region};
      targets.anchors.emplace_back(NumberKey{}, std::move(one));
    }
  } else {
    targets.anchors.emplace_back(place.number_key, std::move(anchor));
  }
  return targets;
}

// First collects the references with their number keys, then numbers them in one pass. Order is
// preserved throughout, so numbers follow the order of `places`. One bad place throws, and no
// partial list is returned.
std::vector<model::Reference> resolve_message_reference(ServerState& state, const model::Document& document,
                                                        bool agent_author, const std::vector<MessagePlace>& places) {
  struct Made {
    NumberKey key;
    model::Reference reference;
  };
  std::vector<Made> made;
  std::optional<std::vector<project::ProjectKind>> kinds;
  for (const auto& place : places) {
    if (place.file) {
      // The project kinds are loaded at the first file and reused for later ones; a message
      // without file references never loads them.
      if (!kinds) kinds = project::load_project();
      auto [ref, anchor] =
          project_file_reference(*state.features().git_choice.current(), *kinds, *place.file, place.root, place.anchor);
      if (place.branch) ref.branch = place.branch;
      model::Reference reference;
      reference.anchor = std::move(anchor);
      reference.file = std::move(ref);
      reference.excerpt = place.excerpt;
      made.push_back({place.number_key, std::move(reference)});
      continue;
    }
    // A reference to a message carries its anchor alone: page, diagram and marked picture of the
    // place are not taken over.
    if (const auto* message = std::get_if<model::AnchorMessage>(&place.anchor)) {
      model::Reference reference;
      reference.anchor = message_anchor(state, *message);
      made.push_back({place.number_key, std::move(reference)});
      continue;
    }
    auto targets = complete_message_place(state, document, agent_author, place);
    for (auto& [key, anchor] : targets.anchors) {
      model::Reference reference;
      reference.page = place.page;
      reference.diagram = place.diagram;
      reference.anchor = std::move(anchor);
      reference.position = targets.position;
      reference.marked = targets.marked;
      made.push_back({key, std::move(reference)});
    }
  }
  ReferenceNumbering numbering;
  std::vector<model::Reference> references;
  references.reserve(made.size());
  // Numbering waits until here because splitting by region decides how many references there are.
  for (auto& [key, reference] : made) {
    reference.n = numbering.number(key);
    references.push_back(std::move(reference));
  }
  return references;
}

void check_message_embeds(ServerState& state, const model::Document& document, bool agent_author,
                          std::string_view text) {
  // A human's text passes unchecked. For an agent's text, the book is loaded only once an embed
  // block has been found.
  if (!agent_author) return;
  std::vector<questions::FencedBlock> embeds;
  for (auto& block : questions::find_fenced_blocks(text)) {
    if (text::equals_ascii_caseless(block.info, "embed")) embeds.push_back(std::move(block));
  }
  if (embeds.empty()) return;
  auto book = place_book_of(state, document);
  // The lambda refers to the local `book` and `document`, so it must not outlive this call. It
  // renders a page on demand, when resolving a reference asks for it.
  const book::PageRenderer render = [&](const book::Page& page) {
    auto view = render_page(*book, page, document.id, page_tools(state));
    render::RenderedPage rendered;
    rendered.blocks = std::move(view.blocks);
    rendered.toc = std::move(view.toc);
    rendered.diagrams = std::move(view.diagrams);
    return rendered;
  };
  for (const auto& embed : embeds) {
    auto findings = render::parse_block_reference(embed.text);
    // Findings are problems in how the block is written. The first one is reported, with the line
    // on which the embed block starts.
    if (!findings.empty()) throw Error(fmt::format("the embed block on line {}: {}", embed.first, findings.front().message));
    auto reference = render::read_embed_reference(embed.text);
    if (!reference) continue;
    auto resolved =
        book::resolve_block_reference(*book, render, book->dir, book::BlockReference{reference->page, reference->anchor});
    // A refusal with the code `archived` is let through, so a message may still embed a block of
    // an archived page; other refusals stop the message.
    if (const auto* refusal = std::get_if<book::BlockRefusal>(&resolved); refusal && refusal->code != "archived") {
      throw Error(fmt::format("the embed block on line {}: {}. In a message `src` counts from the book's folder.",
                              embed.first, refusal->message));
    }
  }
}

// True for lines on a side of a diff and for a file as a whole. Lines without a side give false,
// even if they name a commit.
bool is_line_reference(const model::Reference& reference) {
  if (!reference.file) return false;
  if (const auto* source = std::get_if<model::AnchorSource>(&reference.anchor)) return source->side.has_value();
  if (const auto* whole = std::get_if<model::AnchorDocument>(&reference.anchor)) return !whole->part;
  return false;
}

// Tells whether a message is old enough for the lenient link lookup. Threads and replies have
// separate limits: with `old_links->comment` at 40, `c12` is covered and `c41` is not. The check
// for an empty id must come first, as `substr(1)` throws on an empty view.
bool covered_by_old_links(const std::optional<OldLinks>& old_links, std::string_view message_id) {
  if (!old_links || message_id.empty()) return false;
  auto number = covered_number(message_id.substr(1));
  if (!number) return false;
  if (message_id.front() == 'c') return *number <= old_links->comment;
  if (message_id.front() == 'r') return *number <= old_links->reply;
  return false;
}

// Maps each link target, exactly as written in the text, to where it leads. A target that occurs
// twice shares one entry.
std::map<std::string, model::LinkTarget> message_page_links(const render::LinkBook& book,
                                                            const std::optional<OldLinks>& old_links,
                                                            std::string_view message_id, std::string_view text) {
  std::map<std::string, model::LinkTarget> links;
  const bool covered = covered_by_old_links(old_links, message_id);
  for (const auto& target : render::message_link_targets(text)) {
    auto [path, fragment] = render::resolve_book_link(target, book.root);
    model::LinkTarget outcome;
    const std::string name = path.filename().string();
    if (!is_markdown_name(name) && !lies_in_folder(path, book.root) && !is_shown_file(book, path)) {
      // A file outside the book is named nowhere and never looked up on the disk
      // (links to pages are looked up among the book's pages only).
      outcome.broken = fmt::format("there is no {} `{}` in the book", is_diagram_name(name) ? "diagram" : "file",
                                   render::relative_slash_path(path, book.root));
    } else {
      outcome = render::link_target_of(book, book.root, target);
    }
    // In a covered message, a broken link to a markdown file gets a second chance by file name
    // alone. If one page has that name, the link leads there and keeps its fragment. If several
    // do, it stays broken and the text asks for the folder. If none does, the first outcome
    // stands.
    if (covered && outcome.broken && is_markdown_name(name)) {
      std::vector<const render::LinkBookPage*> named;
      for (const auto& page : book.pages) {
        if (page.file.filename().string() == name) named.push_back(&page);
      }
      if (named.size() == 1) {
        outcome = {};
        outcome.page = named.front()->id;
        outcome.fragment = fragment;
      } else if (named.size() > 1) {
        outcome = {};
        outcome.broken = fmt::format("{} pages are called `{}`, name its folder too", named.size(), name);
      }
    }
    links[target] = std::move(outcome);
  }
  return links;
}

// Gathers what the lookup above needs from the state. A document that is no book has no pages to
// link to and gives an empty map.
std::map<std::string, model::LinkTarget> message_page_links(ServerState& state, const model::Document& document,
                                                            std::string_view message_id, std::string_view text) {
  if (!place_doc_is_book(document)) return {};
  std::optional<OldLinks> old_links;
  {
    // The limits are copied under the lock, and the block ends before the book is loaded, so the
    // slow work does not hold up the store.
    auto store = state.lock_store();
    old_links = store->old_links;
  }
  auto book = place_book_of(state, document);
  render::LinkBook links = link_book_of(*book);
  // Which page shows a diagram file is known only from its rendering: pages are
  // rendered only when the message links a diagram.
  bool names_diagram = false;
  for (const auto& target : render::message_link_targets(text)) {
    names_diagram = names_diagram || is_diagram_name(render::resolve_book_link(target, book->dir).path.filename().string());
  }
  if (names_diagram) {
    // `links.pages[at]` and `outline.pages[at]` are the same page, because `link_book_of` copied
    // them in order. Diagram paths are stored relative to the book's folder.
    for (std::size_t at = 0; at < links.pages.size() && at < book->outline.pages.size(); ++at) {
      auto view = render_page(*book, book->outline.pages[at], document.id, page_tools(state));
      for (const auto& diagram : view.diagrams) {
        if (diagram.path) links.pages[at].diagram_files.push_back(render::relative_slash_path(*diagram.path, book->dir));
      }
    }
    render::index_link_pages(links);  // with the diagram files now known
  }
  return message_page_links(links, old_links, message_id, text);
}

}  // namespace zenip::server
