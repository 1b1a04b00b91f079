#pragma once
// The parts a new message (a thread's first message or a reply) is made of before it is
// stored, shared by adding and replying: its body, its attachments, its references
// with the pages they name, and the checks an agent's text passes. Each reads the
// state with short lookups; nothing here changes it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/shared/attachment.hpp"
#include "model/documents/document.hpp"
#include "model/shared/reference.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/conversations/comment_results.hpp"

namespace zenip::server {

class ServerState;

// The trimmed body and the text of its embed blocks, an empty line between when both
// are there.
std::string message_body(std::string_view body, std::string_view embed_text);

// The attachments of those ids, in order; fails "unknown attachment `<id>`, upload it
// first" for the first id that names none.
std::vector<model::Attachment> message_attachments(ServerState& state, const std::vector<std::string>& ids);

// What an agent's text must pass: its questions blocks read and its embed blocks name
// blocks of the book.
void check_agent_text(ServerState& state, const model::Document& document, std::string_view body);

// The places a message points at, resolved against its document and numbered from 1.
struct MessageTargets {
  model::Anchor anchor = model::AnchorDocument{};
  std::optional<std::string> page;
  std::optional<std::string> diagram;
  std::optional<std::string> marked;
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::path> root;
  bool excerpt = false;
  bool from_flags = false;  // the anchor fields name a place
  // New marks of a reply on the thread's picture (`picture`), one place each.
  std::vector<model::Region> regions;
  std::optional<model::Reference> picture;
  std::vector<model::RefInput> refs;
};
std::vector<model::Reference> message_references(ServerState& state, const model::Document& document,
                                                 bool agent_author, const MessageTargets& targets);

// The links of a message's text that lead nowhere in the document's book.
std::vector<model::BrokenLink> broken_message_links(ServerState& state, const model::Document& document,
                                                 std::string_view message_id, std::string_view text);

// The page a reference names for a thread's context: a view card's page, then its own.
std::vector<std::string> reference_pages(const model::Reference& reference);

}  // namespace zenip::server
