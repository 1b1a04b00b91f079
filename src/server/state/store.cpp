/*
 * Logs an event in the store without copying its conversation's growing parts: they are swapped
 * out, the reduced copy is appended, they are swapped back, and the log is trimmed.
 */
#include "server/state/store.hpp"

#include <type_traits>
#include <utility>
#include <vector>

#include "model/events/event_comment.hpp"

namespace zenip::server {

namespace {

// The parts of a conversation that grow with it: the logged copy holds none of them.
struct LentParts {
  std::vector<model::Reply> replies;
  std::vector<model::Notice> notices;
};

void swap_parts(model::Comment& comment, LentParts& parts) {
  std::swap(comment.replies, parts.replies);
  std::swap(comment.notices, parts.notices);
}

}  // namespace

void push_event(Store& store, model::Event& event) {
  model::Comment* comment = std::visit(
      [](auto& payload) -> model::Comment* {
        if constexpr (requires { payload.comment; }) {
          // A payload whose `comment` has another type stops the build here rather than being
          // logged with its parts still in place.
          static_assert(std::is_same_v<std::remove_cvref_t<decltype(payload.comment)>, zenip::Held<model::Comment>>);
          return &*payload.comment;
        } else {
          return nullptr;
        }
      },
      event.payload);
  LentParts parts;
  if (comment != nullptr) swap_parts(*comment, parts);
  try {
    store.events.push_back(model::logged_copy(event));
  } catch (...) {
    // The caller still uses the event, so a failed copy must hand the replies and notices back
    // before the exception leaves.
    if (comment != nullptr) swap_parts(*comment, parts);
    throw;
  }
  if (comment != nullptr) swap_parts(*comment, parts);
  trim_event_log(store);
}

}  // namespace zenip::server
