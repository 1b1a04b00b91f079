#pragma once
// References of messages: the places a new message points at ([1], [2] in its text),
// checked against the document's book and the store and turned into numbered
// `Reference` records, and the links a message's markdown writes to pages of its book.
//
// The comment handlers (add, reply, edit) use this file as follows, before they take
// the lock for their commit; nothing here changes the state:
//
//   std::vector<MessagePlace> places;
//   if (has_anchor_flags) places.push_back(anchor_place(anchor, page, diagram, marked));
//   auto more = resolve_reference_blocks(params.refs);        // may throw
//   places.insert(places.end(), more.begin(), more.end());
//   auto refs = resolve_message_reference(state, document, author_is_agent, places);
//   // renumber refs after the thread's highest number, then store them with the message
//   auto links = message_page_links(state, document, message_id, text);  // broken-link warnings
//
// Every failure is a zenip::Error whose message is the sentence the caller answers
// with (`invalid_request`). What is read: the book through the server's book cache and
// its rendered pages (never a file outside the book folder or the pages it links in),
// the store for attachments and messages (the state lock held only for one lookup),
// and for a file reference only the file's kind and the folders above it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/anchor.hpp"
#include "model/shared/attachment.hpp"
#include "model/pages/book_outline.hpp"
#include "model/documents/document.hpp"
#include "model/pages/page.hpp"
#include "model/shared/reference.hpp"
#include "render/link_check.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

class ServerState;

// How a place is numbered: on its own (fresh), with the places that carry the same `n`
// the writer gave (given), or with the other places of the same `refs` selection
// (selection, by the entry's position).
struct NumberKey {
  enum class Kind { fresh, given, selection };
  Kind kind = Kind::fresh;
  std::uint64_t value = 0;  // the `n`, or the selection's position in `refs`
  bool operator==(const NumberKey&) const = default;
};

// One place a new message points at, as the request names it, before it is checked.
struct MessagePlace {
  model::Anchor anchor = model::AnchorDocument{};
  std::optional<std::string> page;     // a page key of the book
  std::optional<std::string> diagram;  // a diagram file the anchor points into
  std::optional<std::string> marked;   // id of the attachment with the marks drawn in
  std::optional<std::filesystem::path> file;  // a file of a project (absolute)
  std::optional<std::filesystem::path> root;  // the project folder of `file`
  std::optional<std::string> branch;
  NumberKey number_key;
  bool excerpt = false;  // show the lines like a diff excerpt
  bool operator==(const MessagePlace&) const = default;
};

// The place of a message's own anchor fields (the request's flags): no file, fresh.
MessagePlace anchor_place(model::Anchor anchor, std::optional<std::string> page, std::optional<std::string> diagram,
                          std::optional<std::string> marked);
// The place of a file of a project (lines of it, or the whole file): fresh.
MessagePlace file_place(std::filesystem::path file, std::optional<std::filesystem::path> root, model::Anchor anchor,
                        bool excerpt);

// The places of a `refs` list, in entry order: a selection gives one place per block
// anchor, all sharing one number. Fails "a reference names no page", "the reference to
// `<page>` names no block", "a selection points at blocks of a page, not at <anchor>".
std::vector<MessagePlace> resolve_reference_blocks(const std::vector<model::RefInput>& entries);

// What one place in a document becomes: its anchors with their number keys (a picture
// place with several marks gives one anchor per mark), and the position and marked
// picture they all share.
struct PlaceTargets {
  std::vector<std::pair<NumberKey, model::Anchor>> anchors;
  std::optional<model::Position> position;
  std::optional<model::Attachment> marked;
};

// Checks and completes a place in the document: refuses archived pages, unknown marked
// pictures, times that are no moment or stretch and marks outside their picture or not
// on a picture; fills in the picture's checksum and the place's position in its page.
// `agent_author`: the message is an agent's (stricter about parts of view blocks).
PlaceTargets complete_message_place(ServerState& state, const model::Document& document, bool agent_author,
                                    const MessagePlace& place);

// The rendered block `block` of page `page` of the document's book. Fails "<id> is a
// diagram, marks and times go on blocks of a page", "<id> has no page `<page>`", "page
// `<page>` has no block `<block>`. `zenip page show <id> <page>` lists them".
model::PageBlock find_media_block(ServerState& state, const model::Document& document, std::string_view page,
                                  std::string_view block);

// Resolves every place in order (a file place as a file of a project, a message anchor
// by looking the message up, any other through complete_message_place) and numbers
// the results from 1: the first failure fails the whole message.
std::vector<model::Reference> resolve_message_reference(ServerState& state, const model::Document& document,
                                                        bool agent_author, const std::vector<MessagePlace>& places);

// The embed blocks an agent writes into a message must name a block of the book (`src`
// counting from the book's folder); one on an archived page passes. A message of the
// human passes without a look. Fails "the embed block on line <n>: <reason>" (the
// block's first line in the message, from 1), for a block it cannot find with ". In a
// message `src` counts from the book's folder." after it.
void check_message_embeds(ServerState& state, const model::Document& document, bool agent_author,
                          std::string_view text);

// A reference to lines of a review's diff (a `source` anchor with a side) or to a whole
// file (a `document` anchor without a part), with a file.
bool is_line_reference(const model::Reference& reference);

// Whether `old_links` covers the message id ("c"/"r", an optional "+", decimal digits,
// not above the mark of its kind); messages it covers link pages by file name too.
bool covered_by_old_links(const std::optional<OldLinks>& old_links, std::string_view message_id);

// The links of a message's markdown text resolved against the book, by the link as
// written (one entry per link, the last occurrence's). A link that leaves the book
// folder names nothing unless it is the file a linked page shows; no file outside the
// book is looked at. For a message covered by `old_links`, an unresolved link to a
// markdown file that one page of the book has as its file name names that page.
std::map<std::string, model::LinkTarget> message_page_links(const render::LinkBook& book,
                                                            const std::optional<OldLinks>& old_links,
                                                            std::string_view message_id, std::string_view text);
// The same for a document of the state: its book loaded through the cache (empty for a
// document that is no book), `old_links` read under the lock.
std::map<std::string, model::LinkTarget> message_page_links(ServerState& state, const model::Document& document,
                                                            std::string_view message_id, std::string_view text);

}  // namespace zenip::server
