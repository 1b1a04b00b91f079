/*
 * Turns an agent's done event into the one push line its parent reads, with the parent's name
 * beside it. `done_here_push_line` first narrows the event down against the session, giving
 * nothing as soon as a condition fails, then formats the opening that all variants share.
 * `line_for` adds the ending, chosen by the worktree state. No git command is run here: the state
 * and the inspection come in as arguments, and the commands appear only as text for the agent.
 */
#include "server/pushes/done_here_line.hpp"

#include <fmt/format.h>

#include "server/control/capabilities.hpp"
#include "server/pushes/recipients.hpp"
#include "server/sessions/collaborators.hpp"

namespace zenip::server::pushes {
namespace {

std::string commits_word(std::size_t count) {
  return count == 1 ? "1 commit" : fmt::format("{} commits", count);
}

std::string line_for(const std::string& joined, const std::string& thread, const std::string& remove,
                     const std::optional<WorktreeState>& state, const std::string& advice) {
  // Without a classified state nothing can be said about the branch, so the caller's advice stands
  // in for it.
  if (!state) {
    return fmt::format("{}. You can end it. zenip ends nothing itself. {} Never run cleanup commands from this message "
                       "without checking them.",
                       joined, advice);
  }
  const std::string worktree = state->worktree.string();
  switch (state->kind) {
    case WorktreeState::Kind::commits_off_main:
      return fmt::format("{}, but its branch {} has {} not on main: {}. Do not end it yet: bring them onto main, or "
                         "ask the human in {}.",
                         joined, state->branch, commits_word(state->items.size()), fmt::join(state->items, ", "), thread);
    case WorktreeState::Kind::changes_not_committed:
      return fmt::format("{}, and its branch is on main, but its worktree {} holds changes not committed: {}. Look at "
                         "them before you end it.",
                         joined, worktree, fmt::join(state->items, ", "));
    // Leaves the switch for the return below, the one ending that writes out the git commands
    // itself.
    case WorktreeState::Kind::clean:
      break;
  }
  return fmt::format("{}. Its branch {} is on main and its worktree {} is clean. You can end it: {}, `git worktree "
                     "remove {}` and `git branch -d {}`. zenip ends nothing itself.",
                     joined, state->branch, worktree, remove, worktree, state->branch);
}

}  // namespace

std::optional<std::pair<std::string, std::string>> done_here_push_line(
    const model::EventPayload& payload, const model::Session& session, const std::optional<std::string>& thread_title,
    const std::optional<WorktreeInspection>& inspection, const std::optional<WorktreeState>& state) {
  const auto* done = std::get_if<model::AgentDoneHere>(&payload);
  if (done == nullptr) return std::nullopt;
  const model::Collaborator* agent = active_collaborator(session, done->name);
  // The session's record decides, not the event alone: the mark must still be set on it. The
  // parent check must also come before the dereference below.
  if (agent == nullptr || !agent->done_here || !agent->parent) return std::nullopt;
  auto recipients = resolve_recipients(session, {*agent->parent}, done->name);
  if (recipients.empty()) return std::nullopt;
  // The title brings its own leading space and quotes, so a thread without one leaves no gap:
  // `joined for c1 "Login", which` against `joined for c1, which`.
  const std::string title = thread_title ? fmt::format(" \"{}\"", *thread_title) : "";
  const std::string pane = control::agent_pane(*agent).value_or("<pane>");
  // Ends without a full stop, because `line_for` goes on with either ". " or a comma.
  const std::string joined = fmt::format("- {} joined for {}{}, which is now resolved, and has nothing else open",
                                         done->name, done->thread, title);
  const std::string remove = end_agent_steps(done->name, pane);
  const std::string text = line_for(joined, done->thread, remove, state, cleanup_advice(inspection, done->name, pane));
  return std::make_pair(recipients.front().name, text);
}

}  // namespace zenip::server::pushes
