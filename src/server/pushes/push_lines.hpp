#pragma once
// The ready lines of a push that tell an agent what happened outside its own threads:
// its turn in a queue, a queue that seems stuck, a watched object that changed, a
// condition it waits for that was met. Each begins with "- "; continuations are
// indented by two blanks. Handed a payload of another kind, a writer gives "".
#include <optional>
#include <string>

#include "model/event.hpp"

namespace zenip::server::pushes {

std::string queue_push_line(const model::EventPayload& payload);
std::string watch_push_line(const model::EventPayload& payload);
std::string condition_push_line(const model::EventPayload& payload, const std::optional<std::string>& thread_title);

}  // namespace zenip::server::pushes
