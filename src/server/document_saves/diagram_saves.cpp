// `diagram.save`: a diagram the human edited, written back into its page block or its
// own file after the format's check, merged with what the agent changed meanwhile.
// Conversations anchored on renamed nodes and arrows follow the new names.
#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "format/format.hpp"
#include "model/events/event.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::document_saves {
namespace {

// Throws when the format answers with diagnostics; any other outcome passes. Only the first
// diagnostic reaches the message, and an empty list still refuses the text, with nothing after the
// colon.
void check_picture(const format::DiagramFormat& handler, std::string_view text) {
  const auto outcome = handler.check(text);
  if (const auto* found = std::get_if<format::CheckDiagnostics>(&outcome)) {
    throw Error(fmt::format("the change would break the picture: {}",
                            found->diagnostics.empty() ? std::string() : found->diagnostics.front().message));
  }
}

// The format id found with the target wins. Only when no format has that id is one picked from the
// path and the incoming text.
const format::DiagramFormat& handler_of(ServerState& state, const DiagramTarget& target, std::string_view source) {
  if (const auto* found = format::format_by_id(state.formats, target.format)) return *found;
  return format::pick_format(state.formats, target.path, source);
}

// One lookup, never a chain: with a→b and b→c, `a` becomes `b` and not `c`. This lets a swap, a→b
// with b→a, come out right. The first matching entry counts, and a name without one comes back as
// it was.
std::string renamed_to(const std::string& name, const std::vector<model::Renamed>& renamed) {
  for (const auto& rename : renamed) {
    if (rename.from == name) return rename.to;
  }
  return name;
}

// Node and arrow anchors on the saved diagram take the new names; whether any changed.
bool follow_renames(model::Reference& reference, const DiagramTarget& target,
                    const std::vector<model::Renamed>& renamed) {
  // A target with a diagram id matches on that id alone, the page is not compared. A target
  // without one is the whole document, so only references that name neither page nor diagram
  // belong to it.
  const bool on_target = target.diagram ? reference.diagram == target.diagram : !reference.page && !reference.diagram;
  if (!on_target) return false;
  if (auto* node = std::get_if<model::AnchorNode>(&reference.anchor)) {
    std::string key = renamed_to(node->key, renamed);
    if (key == node->key) return false;
    node->key = std::move(key);
    return true;
  }
  if (auto* edge = std::get_if<model::AnchorEdge>(&reference.anchor)) {
    // Both ends are looked up on their own, so one renamed end is enough: with a→b, an arrow from
    // `a` to `c` becomes one from `b` to `c`.
    std::string from = renamed_to(edge->from, renamed);
    std::string to = renamed_to(edge->to, renamed);
    if (from == edge->from && to == edge->to) return false;
    edge->from = std::move(from);
    edge->to = std::move(to);
    return true;
  }
  return false;
}

// The name an `edit_conflict` gives a diagram file that no page names.
std::string diagram_name_of(const DiagramTarget& target) {
  if (target.diagram) return *target.diagram;
  return target.path.has_filename() ? target.path.filename().string() : target.path.string();
}

// Moves the anchors and queues the events in one commit. Comment updates are pushed first, then
// the edit, then the conflict event if the merge left clashes.
void commit_diagram_save(ServerState& state, const model::Document& document, const DiagramTarget& target,
                         const std::vector<model::Renamed>& renamed, const std::vector<merge::Conflict>& conflicts) {
  const auto now = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    if (!renamed.empty()) {
      for (auto& comment : store.comments) {
        if (comment.document_id != document.id) continue;
        bool changed = false;
        // The call stands left of `||` on purpose: the other way round, the first change would
        // short-circuit the rest and leave later references on the old names.
        for (auto& reference : comment.refs) changed = follow_renames(reference, target, renamed) || changed;
        for (auto& reply : comment.replies) {
          for (auto& reference : reply.refs) changed = follow_renames(reference, target, renamed) || changed;
        }
        if (!changed) continue;
        // Stamped before the push, so that the event carries the new time.
        comment.updated_at = now;
        changes.push(comment.session_id, comment.document_id, model::CommentUpdated{comment});
      }
    }
    changes.push(document.session_id, document.id, model::DiagramEdited{target.page, target.diagram, target.path});
    if (!conflicts.empty()) {
      changes.push(document.session_id, document.id,
                   model::EditConflict{target.page, diagram_name_of(target), target.path, conflicts, false, false});
    }
  });
}

}  // namespace

// Finds where the diagram's text lives. Outside a book it is the document's own file, with page,
// diagram and block empty. In a book it is either a separate file, with no block, or the page file
// together with the key of the block that holds it. handle_diagram_save chooses its way of writing
// by that block.
DiagramTarget diagram_on_page(ServerState& state, const model::Document& document,
                              const std::optional<std::string>& page, const std::optional<std::string>& diagram) {
  if (document.format != "book") {
    return {document.path, std::string(format::pick_format(state.formats, document.path, "").id()), std::nullopt,
            std::nullopt, std::nullopt};
  }
  if (!page) throw Error("name the page that shows the diagram");
  if (!diagram) throw Error(fmt::format("name the diagram on page `{}`", *page));
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  const book::Page* entry = pages::find_page_by_key(book->outline.pages, *page);
  if (!entry) throw has_no_page_error(document.id, *page);
  const model::PageView view = render_page(*book, *entry, document.id, page_tools(state));
  const model::DiagramEntry* shown = nullptr;
  for (const auto& candidate : view.diagrams) {
    if (candidate.id == *diagram) {
      shown = &candidate;
      break;
    }
  }
  if (!shown) throw Error(fmt::format("page `{}` shows no diagram `{}`", *page, *diagram));
  if (shown->nth) throw Error(fmt::format("the picture `{}` is drawn by a plugin", *diagram));
  if (shown->path) return {*shown->path, shown->format, page, diagram, std::nullopt};
  // The same choice of file that rewrite_page_block makes for the page.
  const std::filesystem::path file = view.entry.file ? *view.entry.file : view.entry.path;
  return {file, shown->format, page, diagram, shown->block};
}

// Writes first and commits after: a failed lookup, check or write throws before any anchor moves
// or any event is queued.
SaveResult handle_diagram_save(ServerState& state, const model::DiagramSaveParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  DiagramTarget target = diagram_on_page(state, *document, params.page, params.diagram);
  const format::DiagramFormat& handler = handler_of(state, target, params.source);
  const auto check = [&handler](std::string_view text) { check_picture(handler, text); };

  std::string text;
  std::vector<merge::Conflict> conflicts;
  if (target.page && target.block) {
    BlockWrite written =
        rewrite_page_block(state, *document, *target.page, *target.block, params.base, params.source, false, check);
    text = std::move(written.text);
    conflicts = std::move(written.conflicts);
  } else {
    // Replaced in the target itself, so that the write and the events committed below name the
    // same path. The rework request looks up earlier texts under this form of the path too.
    target.path = own_file_key(target.path);
    auto written = write_book_file_merged(state, target.path, params.base, params.source, {},
                                          {.follow_file_line_ends = false, .record = true, .check = check});
    text = std::move(written.text);
    conflicts = std::move(written.conflicts);
  }
  commit_diagram_save(state, *document, target, params.renamed, conflicts);
  // The text and hash are those of the merge result, which can differ from the source that was
  // sent in.
  return {text, text_hash(text), conflicts.size()};
}

}  // namespace zenip::server::document_saves
