#pragma once
// The state operations the push delivery uses. Each takes the state lock itself, for
// one short step, and commits its own change; none runs herdr.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pushes {

// A copy of the channel of the session's agent of that name that has not left; none
// when there is no such agent or it has no channel.
std::optional<model::Notifier> agent_snapshot(ServerState& state, std::string_view session_id, std::string_view name);

// Counts a push on that agent's channel: reached (`delivered` + 1, `delivered_at` now,
// `last_thread` when given, failures back to 0, error cleared) or failed with `error`
// (`failures` + 1, `last_error`); the third failure in a row retires the agent, with a
// `left` notice in its thread. No such agent or channel: nothing changes.
void record_push_outcome(ServerState& state, std::string_view session_id, std::string_view name,
                         const std::optional<std::string>& thread, const std::optional<std::string>& error);

// Why the agent's pushes wait (herdr off or missing) as its channel's `last_error`,
// without counting a failure: a push that waits is not lost. Commits only a change.
void note_push_waits(ServerState& state, std::string_view session_id, std::string_view name,
                     const std::string& reason);

// The agent has had the rules block (and the skill version when given).
void mark_agent_briefed(ServerState& state, std::string_view session_id, std::string_view name,
                        const std::optional<std::string>& skill);

// Sets (on) or clears (off) the agent's `stopped` mark; gives whether it was set.
// Saves when it changed; no event.
bool note_keys_sent_to_agent(ServerState& state, std::string_view session_id, std::string_view name, bool on);

// A `redirected` notice in the thread: the message `message` meant for `meant_for`
// went to `to`. An unknown thread drops it.
void add_redirect_notice(ServerState& state, std::string_view thread_id, std::string_view meant_for,
                         std::string_view to, std::string_view message);

// The human's `comment.deliver`: releases the replies held back after the human's last
// reply. Fails "unknown comment `<id>`", "thread `<id>` holds no message back".
struct Delivered {
  model::Comment thread;              // after the change
  std::vector<model::Event> pushes;   // one `comment_replied` per released reply, unlogged
};
Delivered handle_comment_deliver(ServerState& state, std::string_view thread_id);

}  // namespace zenip::server::pushes
