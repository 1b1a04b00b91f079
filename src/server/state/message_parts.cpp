/*
 * Checks and collects what a message is made of: its text, its attachments and the pages its
 * references name. Input that cannot be accepted is refused by throwing Error, so a caller gets
 * either a complete part or none.
 */
#include "server/state/message_parts.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/error.hpp"
#include "server/state/conversation_text.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

std::string message_body(std::string_view body, const std::vector<EmbedInput>& embeds) {
  if (!embeds.empty()) throw Error("showing blocks of pages below a message is not part of this build yet");
  return trimmed(body);
}

// One lock spans the whole loop, so all copies come from the same state of the store. The result
// keeps the order of the ids, a repeated id gives a repeated attachment, and the first unknown one
// throws.
std::vector<model::Attachment> message_attachments(ServerState& state, const std::vector<std::string>& ids) {
  std::vector<model::Attachment> found;
  auto store = state.lock_store();
  for (const auto& id : ids) {
    auto it = std::find_if(store->attachments.begin(), store->attachments.end(),
                           [&](const model::Attachment& a) { return a.id == id; });
    if (it == store->attachments.end()) throw Error(fmt::format("unknown attachment `{}`, upload it first", id));
    found.push_back(*it);
  }
  return found;
}

void check_agent_text(std::string_view body) { check_message_questions_blocks(body); }

std::vector<model::Reference> message_references(ServerState&, const model::Document&, bool,
                                                 const MessageTargets& targets) {
  if (targets.from_flags || targets.file || !targets.refs.empty()) {
    throw Error("pointing a message at places is not part of this build yet");
  }
  return {};
}

// A block part "page:a.html" gives "a.html", placed before the reference's own page. The two are
// not compared, so the same page can appear twice.
std::vector<std::string> reference_pages(const model::Reference& reference) {
  std::vector<std::string> pages;
  if (const auto* block = std::get_if<model::AnchorBlock>(&reference.anchor)) {
    if (block->view && block->part && block->part->size() >= 5 && block->part->starts_with("page:")) {
      pages.push_back(block->part->substr(5));
    }
  }
  if (reference.page) pages.push_back(*reference.page);
  return pages;
}

}  // namespace zenip::server
