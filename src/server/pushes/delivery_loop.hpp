#pragma once
// The push delivery loop: one task for the whole server. It listens to the state's
// change events, keeps those an attached agent may have to hear of, gathers them per
// session for 1.5 seconds so that a burst becomes one push, and hands each session's
// batch to compose_push. An urgent kind (a reply, answered questions, a met condition,
// ...) sends its session's batch at once. While a session does not send at once, the
// human's messages wait in the loop and go in the push of the human's next Send (the
// hand back), before it; a start reads those still waiting back from the event log.
// Ends when the server stops.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/events/event.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::pushes {

inline constexpr std::chrono::milliseconds push_window{1500};

bool is_urgent_push_kind(const model::EventPayload& payload);

using Batch = std::map<std::string, std::vector<model::Event>>;
// Stores the event under its session; gives the session id when the kind is urgent.
std::optional<std::string> batch_event(Batch& batch, const model::Event& event);

void start_push_delivery(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

}  // namespace zenip::server::pushes
