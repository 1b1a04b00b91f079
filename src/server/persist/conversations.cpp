/*
 * Rewrites parsed JSON of the old conversation layout in place. read_old_thread decodes the
 * comment, strips its old members, writes `context` and `refs`, then passes one running number
 * through convert_reply for the replies in array order. migrate_old_conversations does the same
 * for an event's comment, and converts a second copy of the thread to learn which numbers the
 * event's reply gets. A failure is thrown midway, so the value may by then be partly converted.
 */
#include "server/persist/conversations.hpp"

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "model/shared/anchor.hpp"
#include "model/shared/attachment.hpp"
#include "model/decoded/decoded.hpp"
#include "model/shared/reference.hpp"

namespace zenip::server::persist {

namespace {

// The erase is the stable one, which keeps the remaining members in their order; a missing key is
// no error.
void erase_member(json::object& object, std::string_view key) {
  auto it = object.find(key);
  if (it != object.end()) object.stable_erase(it);
}

model::Reference reference(std::uint32_t n, const model::Thread& thread, model::Anchor anchor) {
  model::Reference ref;
  ref.n = n;
  ref.page = thread.page;
  ref.diagram = thread.diagram;
  ref.anchor = std::move(anchor);
  ref.position = thread.position;
  ref.marked = thread.marked;
  return ref;
}

json::value written(const std::vector<model::Reference>& refs) { return record::to_value(refs); }

// The comment's own references; the running number continues after them.
std::vector<model::Reference> thread_references(const model::Thread& thread) {
  const auto* document = std::get_if<model::AnchorDocument>(&thread.anchor);
  // A comment on the document as a whole points at no place and gets no reference, so the first
  // reference of a reply takes number 1.
  if (document && !document->part && !thread.diagram && !thread.position && !thread.marked) return {};
  const auto* block = std::get_if<model::AnchorBlock>(&thread.anchor);
  // Two or more regions become one reference each, a copy of the block anchor with a single
  // region: three regions give 1, 2 and 3. With fewer the anchor stays as it is, under number 1.
  if (block && block->regions.size() >= 2) {
    std::vector<model::Reference> refs;
    for (std::size_t i = 0; i < block->regions.size(); ++i) {
      model::AnchorBlock one = *block;
      one.regions = {block->regions[i]};
      refs.push_back(reference(static_cast<std::uint32_t>(i + 1), thread, std::move(one)));
    }
    return refs;
  }
  return {reference(1, thread, thread.anchor)};
}

// `next` comes in as the thread's first free number and leaves as the one after this reply. From
// 3, two regions take 3 and 4, a selection with two anchors puts 5 on both, and the next reply
// starts at 6.
void convert_reply(json::value& value, const model::Thread& thread, std::uint32_t& next) {
  auto* reply = value.if_object();
  if (reply == nullptr) throw Error("a reply is an object");
  model::OldReply old = model::read_old_reply(value);
  erase_member(*reply, "regions");
  erase_member(*reply, "refs");
  std::vector<model::Reference> refs;
  const auto* thread_block = std::get_if<model::AnchorBlock>(&thread.anchor);
  for (std::size_t i = 0; i < old.regions.size(); ++i) {
    model::Reference ref;
    ref.n = next + static_cast<std::uint32_t>(i);
    ref.page = thread.page;
    ref.marked = old.marked;
    model::AnchorBlock anchor;
    // The regions of a reply lie on the comment's block; when the comment is not anchored to a
    // block the name stays empty.
    anchor.block = thread_block ? thread_block->block : std::string();
    anchor.regions = {old.regions[i]};
    ref.anchor = std::move(anchor);
    refs.push_back(std::move(ref));
  }
  // `marked` now sits on each region's reference. Without regions no reference carries it, so it
  // stays on the reply.
  if (!old.regions.empty()) {
    erase_member(*reply, "marked");
    next += static_cast<std::uint32_t>(old.regions.size());
  }
  for (const model::Selection& selection : old.refs) {
    for (const model::Anchor& anchor : selection.anchors) {
      model::Reference ref;
      ref.n = next;
      ref.page = selection.page;
      ref.anchor = anchor;
      refs.push_back(std::move(ref));
    }
    ++next;
  }
  if (!refs.empty()) (*reply)["refs"] = written(refs);
}

}  // namespace

void read_old_thread(json::value& value, const std::optional<std::string>& document_name) {
  auto* comment = value.if_object();
  if (comment == nullptr) throw Error("a comment is an object");
  // Decoded before the erasing below, which drops the very members the places are read from.
  model::Thread thread = model::read_old_thread(value);
  for (std::string_view key : {"page", "diagram", "anchor", "position", "marked"}) erase_member(*comment, key);

  json::array context;
  if (thread.page) {
    context.push_back(json::object{{"page", *thread.page}});
  } else if (document_name) {
    context.push_back(json::object{{"diagram", *document_name}});
  }
  (*comment)["context"] = std::move(context);

  std::vector<model::Reference> refs = thread_references(thread);
  std::uint32_t next = 1;
  if (!refs.empty()) {
    for (const model::Reference& ref : refs) next = std::max(next, ref.n + 1);
    (*comment)["refs"] = written(refs);
  }

  auto replies = comment->find("replies");
  if (replies == comment->end() || !replies->value().is_array()) return;
  for (json::value& reply : replies->value().as_array()) convert_reply(reply, thread, next);
}

void migrate_old_conversations(json::value& value, const std::optional<std::string>& document_name) {
  auto* event = value.if_object();
  if (event == nullptr) return;
  auto comment = event->find("comment");
  if (comment == event->end()) return;
  // Copied before the conversion, because the reply's numbers come from converting a thread that
  // is still in the old layout.
  json::value thread_copy = comment->value();
  read_old_thread(comment->value(), document_name);

  auto reply = event->find("reply");
  if (reply == event->end()) return;
  json::value reply_id = nullptr;
  if (const auto* r = reply->value().if_object()) {
    if (auto it = r->find("id"); it != r->end()) reply_id = it->value();
  }
  // A missing id counts as null, so a reply without one matches an element without one.
  auto same_id = [&](const json::value& element) {
    const auto* r = element.if_object();
    json::value id = nullptr;
    if (r != nullptr) {
      if (auto it = r->find("id"); it != r->end()) id = it->value();
    }
    return id == reply_id;
  };
  if (auto* copy = thread_copy.if_object()) {
    auto replies = copy->find("replies");
    if (replies != copy->end() && replies->value().is_array()) {
      json::array& list = replies->value().as_array();
      // A reply its thread does not hold yet goes last and is numbered after the others.
      if (std::none_of(list.begin(), list.end(), same_id)) list.push_back(reply->value());
    }
  }
  read_old_thread(thread_copy, document_name);
  if (const auto* copy = thread_copy.if_object()) {
    auto replies = copy->find("replies");
    if (replies != copy->end() && replies->value().is_array()) {
      for (const json::value& element : replies->value().as_array()) {
        if (same_id(element)) {
          reply->value() = element;
          return;
        }
      }
    }
  }
  // Reached when the thread copy has no `replies` array, as nothing could be appended to it above.
  throw Error("the reply is in its thread");
}

}  // namespace zenip::server::persist
