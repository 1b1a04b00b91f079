/*
 * Decides whether an event is pushed to an agent, from the agent's own list of kinds or a default
 * table built at compile time.
 */
#include "server/sessions/push_filter.hpp"

#include <algorithm>
#include <array>

namespace zenip::server {

namespace {

enum class Push { pushed, quiet };

// Each row's `push` argument replaces the word after `Push::`, so it must be `pushed` or `quiet`.
// Rows must stay in the order of the payload variant, whose index selects the entry.
constexpr std::array<Push, model::event_kind_count> default_pushes = {
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) Push::push,
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
};

}  // namespace

bool pushed_by_default(std::size_t kind_index) {
  return kind_index < default_pushes.size() && default_pushes[kind_index] == Push::pushed;
}

bool push_kind_passes(const model::Notifier& notifier, const model::Event& event) {
  // Tested before the agent's list, so no choice of kinds can silence it.
  if (std::holds_alternative<model::EditConflict>(event.payload)) return true;
  const std::size_t index = event.payload.index();
  if (notifier.kinds.empty()) return pushed_by_default(index);
  const std::string_view name = model::event_kinds[index];
  return std::find(notifier.kinds.begin(), notifier.kinds.end(), name) != notifier.kinds.end();
}

}  // namespace zenip::server
