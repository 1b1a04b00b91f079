/*
 * Finds wanted threads in one pass over the store's list, and copies events without the
 * conversation they carry. The lookup map holds views and pointers, not copies, so its results
 * last only while the ids and the thread list stay unchanged. Both the copying and the lookup of a
 * carried conversation choose by payload kind at compile time.
 */
#include "server/state/threads_by_id.hpp"

#include <type_traits>
#include <variant>

namespace zenip::server {

namespace {

template <class Payload>
auto carried(Payload& payload) {
  using Pointer = std::conditional_t<std::is_const_v<Payload>, const model::Comment*, model::Comment*>;
  return std::visit(
      [](auto& p) -> Pointer {
        if constexpr (requires { p.comment; }) {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(p.comment)>, zenip::Held<model::Comment>>) {
            return &*p.comment;
          }
        }
        return nullptr;
      },
      payload);
}

// The payload with its conversation left empty and every other member copied. Each kind
// that carries one is listed, with what else it holds: a member added to one of them
// must be copied here too, which its size tells.
model::EventPayload without_thread(const model::CommentReplied& p) {
  // The reply is the one other member, and it is kept; a further member changes the size and stops
  // the build.
  static_assert(sizeof(model::CommentReplied) == sizeof(Held<model::Comment>) + sizeof(Held<model::Reply>));
  model::CommentReplied out;
  out.reply = p.reply;
  return out;
}
template <class Payload>
  requires(std::is_same_v<Payload, model::CommentAdded> || std::is_same_v<Payload, model::CommentResolved> ||
           std::is_same_v<Payload, model::CommentUpdated> || std::is_same_v<Payload, model::CommentDiscarded>)
model::EventPayload without_thread(const Payload&) {
  // The conversation fills the whole payload, so a default one loses nothing else.
  static_assert(sizeof(Payload) == sizeof(Held<model::Comment>));
  return Payload{};
}

}  // namespace

model::Event copy_without_thread(const model::Event& event) {
  // Events without a conversation leave here whole; a kind that carries one needs a without_thread
  // overload above to be reduced.
  if (carried_thread(event.payload) == nullptr) return event;
  return model::Event{event.seq, event.ts, event.session_id, event.document_id,
                      std::visit(
                          [](const auto& p) -> model::EventPayload {
                            if constexpr (requires { without_thread(p); }) {
                              return without_thread(p);
                            } else {
                              return p;  // not reached: carried_thread named no conversation
                            }
                          },
                          event.payload)};
}

std::size_t ThreadsById::find_in(const std::vector<model::Comment>& threads) {
  // Ids still without a thread. With three ids wanted and one found by an earlier call, it starts
  // at 2; one more match leaves 1, and the result is 3 - 1 = 2.
  std::size_t left = 0;
  for (const auto& [id, thread] : found_) {
    if (thread == nullptr) ++left;
  }
  for (const auto& thread : threads) {
    // Stops the pass as soon as the last wanted id is filled in.
    if (left == 0) break;
    auto found = found_.find(thread.id);
    // An id already filled in is passed over, so the first thread of a repeated id stays and
    // `left` drops once per id.
    if (found == found_.end() || found->second != nullptr) continue;
    found->second = &thread;
    --left;
  }
  return found_.size() - left;
}

const model::Comment* ThreadsById::find(std::string_view id) const {
  auto found = found_.find(id);
  return found == found_.end() ? nullptr : found->second;
}

const model::Comment* carried_thread(const model::EventPayload& payload) { return carried(payload); }
model::Comment* carried_thread(model::EventPayload& payload) { return carried(payload); }

}  // namespace zenip::server
