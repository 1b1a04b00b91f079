/*
 * Turns a hook that matched no attached agent into one readable sentence, warns with it in the log
 * and hands it to the server's UnmatchedHooks. That object is a single slot under its own mutex,
 * so a later hook replaces the earlier one and a reader gets the newest or nothing.
 */
#include "server/permissions/unmatched_hooks.hpp"

#include <fmt/format.h>

#include "core/log.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/state/clock.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view hooks_log_target = "zenip::server::hooks";

// What the server knew of the caller, the two things an attached agent is found by.
std::string caller_words(const model::AgentIdentity& caller) {
  const std::string pane = caller.pane ? fmt::format("herdr pane `{}`", *caller.pane) : "no herdr pane";
  const std::string session =
      caller.session ? fmt::format("agent tool session `{}`", *caller.session) : "no agent tool session";
  return pane + ", " + session;
}

}  // namespace

void UnmatchedHooks::note(model::UnmatchedHook hook) {
  std::lock_guard lock(mutex_);
  last_ = std::move(hook);
}

std::optional<model::UnmatchedHook> UnmatchedHooks::last() const {
  std::lock_guard lock(mutex_);
  // Copied while the lock is still held, so a note made meanwhile cannot change the value halfway.
  return last_;
}

void note_unmatched_hook(ServerState& state, std::string_view event, const model::AgentIdentity& caller,
                         std::string_view what) {
  // For `permission-request` and `Bash` the reason opens with `permission-request for Bash: `, and
  // for an empty `what` with `permission-request: `.
  const std::string about = what.empty() ? std::string(event) : fmt::format("{} for {}", event, what);
  std::string reason = fmt::format(
      "{}: no agent attached to a live session matches the caller ({}), so zenip answered nothing and the agent "
      "tool asks in its own terminal. `zenip attach` from the agent's herdr pane, or `zenip attach --agent <id>` "
      "from inside the agent tool, ties its hooks to a session",
      about, caller_words(caller));
  // Comes before the note below, which moves `reason` away.
  log::warn(hooks_log_target, "{}", reason);
  state.features().unmatched_hooks.note({std::string(event), server_now(), std::move(reason)});
}

}  // namespace zenip::server
