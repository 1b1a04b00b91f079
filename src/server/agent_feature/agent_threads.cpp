/*
 * Answers three questions about threads and agents. Forwarding does its lookups and checks first,
 * picks the message and the names, and then posts the notice in one commit that also copies the
 * thread out. The unanswered query holds the store lock while it passes the stored threads through
 * held_thread, which decides from replies, runs, queues and wake times. The screen query finds the
 * agent's pane and lets herdr read it, without touching the store's content.
 */
#include "server/agent_feature/agent_threads.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "agent/herdr.hpp"
#include "core/error.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/sessions/agent_panes.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

// The human's newest reply, else the thread's first message: (id, text).
std::pair<std::string, std::string> message_passed_on(const model::Comment& thread) {
  // Searched from the back, so later agent replies are skipped. Example: replies r1 (user), r2
  // (agent), r3 (user), r4 (agent) give r3. With no user reply the thread's own id serves as the
  // message id.
  for (auto it = thread.replies.rbegin(); it != thread.replies.rend(); ++it) {
    if (it->author == model::Author::user) return {it->id, it->body};
  }
  return {thread.id, thread.body};
}

// A caller that is no agent of the session, such as a person at a shell, forwards in the lead's
// name; "agent" is left for a session without a lead.
std::string forwarding_agent(const model::Session& session, const model::AgentIdentity& caller) {
  if (const auto* own = find_agent_collaborator(session, caller)) return own->name;
  if (const auto* lead = session_lead(session)) return lead->name;
  return "agent";
}

// Agent and thread must both match: a run of the same agent for another thread does not count.
bool running_run_of(const model::Session& session, const std::string& agent, const std::string& thread) {
  return std::any_of(session.progress.begin(), session.progress.end(), [&](const model::ProgressRun& run) {
    return run.state == model::RunState::running && run.agent == agent && run.thread == thread;
  });
}

// A wait "queue <name> ..." in which the agent stands behind the queue's first entry.
bool waits_behind_in_queue(const model::Session& session, const std::string& waiting, const std::string& agent) {
  if (!waiting.starts_with("queue ")) return false;
  // Skips the six characters of "queue ". Example: "queue build now" leaves "build now" and the
  // name "build"; with no further space, find gives npos and the whole rest is the name.
  std::string_view rest = std::string_view(waiting).substr(6);
  std::string_view name = rest.substr(0, rest.find(' '));
  for (const auto& queue : session.queues) {
    if (queue.name != name || queue.entries.empty()) continue;
    // Starts at 1 because entry 0 is at the front and waits for nobody in this queue.
    for (std::size_t i = 1; i < queue.entries.size(); ++i) {
      if (queue.entries[i].agent == agent) return true;
    }
  }
  return false;
}

// An active delegate assigned to the thread takes it off any other agent's list.
bool another_delegates_thread(const model::Session& session, const std::string& agent, const std::string& thread) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const model::Collaborator& c) {
    return !c.left_at && c.role == model::Role::delegate && c.name != agent && c.thread == thread;
  });
}

// A thread is held when its newest reply is the agent's own `working` reply and nothing shows that
// the work is still running or rightly waiting. A later reply by anyone else ends that, because
// only the last one is examined.
std::optional<model::UnansweredThread> held_thread(const model::Session& session, const model::Collaborator& agent,
                                        const model::Comment& thread) {
  if (thread.session_id != session.id || thread.status != model::CommentStatus::open) return std::nullopt;
  // The empty check must come before `back()`, which is undefined on an empty list.
  if (another_delegates_thread(session, agent.name, thread.id) || thread.replies.empty()) return std::nullopt;
  const model::Reply& last = thread.replies.back();
  if (last.author != model::Author::agent || last.collaborator != agent.name || !last.working) return std::nullopt;
  if (running_run_of(session, agent.name, thread.id)) return std::nullopt;
  // A reply that names a wait is excused until the agent has woken after writing it. Example:
  // replied at 10:00, a wake at 09:50 keeps the thread off the list and one at 10:05 puts it on;
  // equal times keep it off. Standing behind in a queue excuses it whatever the wake time.
  if (last.waiting) {
    if (waits_behind_in_queue(session, *last.waiting, agent.name)) return std::nullopt;
    if (!agent.woke_at || !(*agent.woke_at > last.created_at)) return std::nullopt;
  }
  return model::UnansweredThread{thread.id, thread.title, last.waiting};
}

}  // namespace

ForwardResult handle_agent_forward(ServerState& state, std::string_view thread_id, std::string_view to,
                                   const model::AgentIdentity& caller) {
  auto thread = comment_by_id(state, thread_id);
  if (!thread) throw Error(fmt::format("unknown thread `{}`", thread_id));
  if (!thread->session_id) throw Error(fmt::format("thread `{}` belongs to no session", thread_id));
  auto session = session_by_id(state, *thread->session_id);
  if (!session) throw Error(fmt::format("unknown session `{}`", *thread->session_id));
  // The collaborator found may be another agent than `to`, namely the one through which a subagent
  // is reached.
  auto reached = reaching_collaborator(state, session->id, std::string(to));
  if (!reached) {
    throw Error(fmt::format("`{}` cannot be reached in session `{}`: no active agent of that name", to, session->name));
  }
  ForwardResult result;
  result.session_id = session->id;
  std::tie(result.message_id, result.message_text) = message_passed_on(*thread);
  result.forwarder = forwarding_agent(*session, caller);
  result.receiver = reached->name;
  // Example: `to` is "scout" and "dev" is reached: the receiver is "dev" and for_subagent is
  // "scout". The notice below names "scout", the agent asked for.
  if (reached->name != to) result.for_subagent = std::string(to);
  model::Notice notice;
  notice.kind = model::NoticeKind::forwarded;
  notice.agent = result.forwarder;
  notice.to = std::string(to);
  notice.message = result.message_id;
  notice.at = server_now();
  // The copy is made after the notice is added and within the same commit, so result.thread
  // already contains the notice.
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    add_comment_notice(store, changes, thread_id, notice);
    if (const model::Comment* stored = thread_in_store(store, thread_id)) result.thread = *stored;
  });
  return result;
}

model::AgentUnansweredResult handle_agent_unanswered(ServerState& state, const model::AgentIdentity& caller) {
  // A caller that is no agent of a live session gets empty texts and no threads.
  model::AgentUnansweredResult answer;
  auto session_id = session_of_agent(state, caller);
  if (!session_id) return answer;
  // Held until the return, since the pointers below lead into the store. The session was looked up
  // before this lock, so it may be gone by now and is checked again.
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, *session_id);
  const model::Collaborator* own = session ? find_agent_collaborator(*session, caller) : nullptr;
  if (own == nullptr) return answer;
  const model::Collaborator* agent = model::collaborator_named(session->collaborators, own->name);
  for (const auto& thread : store->comments) {
    if (auto held = held_thread(*session, *agent, thread)) answer.threads.push_back(std::move(*held));
  }
  answer.session = session->name;
  answer.name = own->name;
  return answer;
}

model::AgentScreenResult agent_screen(ServerState& state, std::string_view session_id, std::string_view name) {
  auto agent = session_agent_by_name(state, session_id, name);
  std::optional<std::string> pane;
  if (agent) pane = collaborator_pane_key(*agent);
  // Covers both an unknown agent and one without a pane. An ended agent can still be found by
  // name, so its pane may be the one read.
  if (!pane) throw Error::from_body({"not_found", fmt::format("{} has no pane", name)});
  auto text = agent::read_agent_pane_text(*pane);
  // A failed read is an answer with a reason, not an error thrown to the caller.
  if (!text) return {std::nullopt, "herdr could not read the pane"};
  return {std::move(*text), std::nullopt};
}

}  // namespace zenip::server
