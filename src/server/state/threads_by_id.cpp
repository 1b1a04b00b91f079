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

}  // namespace

void ThreadsById::find_in(const std::vector<model::Comment>& threads) {
  std::size_t left = 0;
  for (const auto& [id, thread] : found_) {
    if (thread == nullptr) ++left;
  }
  for (const auto& thread : threads) {
    if (left == 0) break;
    auto found = found_.find(thread.id);
    if (found == found_.end() || found->second != nullptr) continue;
    found->second = &thread;
    --left;
  }
}

const model::Comment* ThreadsById::find(std::string_view id) const {
  auto found = found_.find(id);
  return found == found_.end() ? nullptr : found->second;
}

const model::Comment* carried_thread(const model::EventPayload& payload) { return carried(payload); }
model::Comment* carried_thread(model::EventPayload& payload) { return carried(payload); }

}  // namespace zenip::server
