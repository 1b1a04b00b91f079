#pragma once
// Which committed changes are pushed into an attached agent's pane. An agent may name
// the event kinds it wants (its Notifier's `kinds`); naming none means the default
// set below. An edit conflict always passes, and so does an entry that carries a
// wake-up line of its own (a fired watch, a met condition, a queue turn, a question).
#include <optional>
#include <string>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/events/event.hpp"

namespace zenip::server {

// Whether a kind is pushed when the agent names none, by the kind's index.
bool pushed_by_default(std::size_t kind_index);

bool push_kind_passes(const model::Notifier& notifier, const model::Event& event);

}  // namespace zenip::server
