/*
 * Assembles the parts of a message before it is stored. The longest path is that of the
 * references: the targets become a list of places, new-side review lines among them get a commit,
 * and `resolve_message_reference` turns the list into numbered references. An unknown attachment
 * ends in a thrown `Error`, while links that lead nowhere are returned as data.
 */
#include "server/conversations/message_parts.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/text.hpp"
#include "core/error.hpp"
#include "server/attachments/attachments.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/conversations/message_references.hpp"
#include "server/conversations/review_lines.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

// Lines on the new side of a review that name no commit are the branch's: while the
// worktree holds another commit (the base checked out, say), the file on disk is not
// what the review shows, and an excerpt read there would be outdated the moment it is
// written. They are then read, and kept, at the branch's head.
void place_new_side_lines(ServerState& state, const model::Document& document, const std::optional<std::string>& page,
                          std::vector<MessagePlace>& places) {
  // Without a page there is no review to ask for a commit, so the places stay as they came.
  if (!page) return;
  for (auto& place : places) {
    auto* source = place.file ? std::get_if<model::AnchorSource>(&place.anchor) : nullptr;
    // A commit the writer named is kept, and so are lines on the old side or on no side.
    if (source == nullptr || source->commit || source->side != model::Side::new_side) continue;
    source->commit = state.features().review_page_writes.new_side_commit(state, document.id, *page, *place.file);
  }
}

}  // namespace

std::string message_body(std::string_view body, std::string_view embed_text) {
  return append_paragraph(std::string(text::trim(body)), embed_text);
}

std::vector<model::Attachment> message_attachments(ServerState& state, const std::vector<std::string>& ids) {
  std::vector<model::Attachment> found;
  for (const auto& id : ids) {
    auto attachment = attachment_by_id(state, id);
    // The first unknown id ends the whole call, so the list returned is never shorter than the ids
    // passed. An id given twice yields its attachment twice.
    if (!attachment) throw Error(fmt::format("unknown attachment `{}`, upload it first", id));
    found.push_back(std::move(*attachment));
  }
  return found;
}

void check_agent_text(ServerState& state, const model::Document& document, std::string_view body) {
  check_message_questions_blocks(body);
  check_message_embeds(state, document, true, body);
}

// The order of insertion decides the numbers: the file or flagged place comes first, then the
// marks, then the reference blocks.
std::vector<model::Reference> message_references(ServerState& state, const model::Document& document,
                                                 bool agent_author, const MessageTargets& targets) {
  std::vector<MessagePlace> places;
  if (targets.file) {
    places.push_back(file_place(*targets.file, targets.root, targets.anchor, targets.excerpt));
  } else if (targets.from_flags) {
    places.push_back(anchor_place(targets.anchor, targets.page, targets.diagram, targets.marked));
  }
  if (targets.picture) {
    // `std::get` throws unless the picture's anchor is a block. Two new marks give two places on
    // that same block, with one region apiece.
    const auto& picture = std::get<model::AnchorBlock>(targets.picture->anchor);
    for (const auto& region : targets.regions) {
      model::AnchorBlock mark;
      mark.block = picture.block;
      mark.regions = {region};
      places.push_back(anchor_place(std::move(mark), targets.picture->page, std::nullopt, targets.marked));
    }
  }
  auto more = resolve_reference_blocks(targets.refs);
  places.insert(places.end(), more.begin(), more.end());
  if (places.empty()) return {};
  // This has to come before resolving: a commit set here makes the lines be read from that commit
  // instead of from the disk.
  place_new_side_lines(state, document, targets.page, places);
  return resolve_message_reference(state, document, agent_author, places);
}

std::vector<model::BrokenLink> broken_message_links(ServerState& state, const model::Document& document,
                                                 std::string_view message_id, std::string_view text) {
  std::vector<model::BrokenLink> broken;
  for (const auto& [link, target] : message_page_links(state, document, message_id, text)) {
    if (target.broken) broken.push_back({link, *target.broken});
  }
  return broken;
}

std::vector<std::string> reference_pages(const model::Reference& reference) {
  std::vector<std::string> pages;
  if (const auto* block = std::get_if<model::AnchorBlock>(&reference.anchor)) {
    // The part `page:guide/intro` gives `guide/intro`. The reference's own page follows even when
    // it is the same, so the result can hold a page twice.
    if (block->view && block->part && block->part->size() >= 5 && block->part->starts_with("page:")) {
      pages.push_back(block->part->substr(5));
    }
  }
  if (reference.page) pages.push_back(*reference.page);
  return pages;
}

}  // namespace zenip::server
