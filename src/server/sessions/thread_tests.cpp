/*
 * Answers questions about a session's records and the threads handed in, changing nothing. The
 * small helpers judge what one message, notice or activity says about a name, and the public
 * functions apply them across a thread or a session. done_here_verdict builds on thread_involves
 * and has_live_subagent, while asking_thread_of climbs the chain of parents. Both take a list of
 * threads and pass over those of other sessions, so the list may be mixed.
 */
#include "server/sessions/thread_tests.hpp"

#include <algorithm>

namespace zenip::server {
namespace {

template <class Message>
bool message_names(const Message& message, std::string_view name) {
  if (message.collaborator == name || message.reply_to == name) return true;
  return std::find(message.to.begin(), message.to.end(), name) != message.to.end();
}

bool passes_on_to(const model::Notice& notice, std::string_view name) {
  return (notice.kind == model::NoticeKind::forwarded || notice.kind == model::NoticeKind::redirected) &&
         notice.to == name;
}

template <class Message>
bool unseen_agent_message(const Message& message, std::string_view name, const model::Comment& thread) {
  // The comparison is strict: with seen_at 10:00, a message of 10:00 counts as seen and one of
  // 10:01 does not. A thread without seen_at leaves every message of the agent unseen.
  return message.author == model::Author::agent && message.collaborator == name &&
         (!thread.seen_at || message.created_at > *thread.seen_at);
}

bool in_session(const model::Comment& thread, const model::Session& session) {
  return thread.session_id == session.id;
}

// The activity belongs to the collaborator by name, or, without a name, by terminal.
bool activity_of(const model::Activity& activity, const model::Collaborator& collaborator) {
  // A named activity is settled by its name alone; sharing a terminal does not give it to another
  // collaborator.
  if (activity.collaborator) return *activity.collaborator == collaborator.name;
  return model::agent_terminal_key(activity.agent) == model::agent_terminal_key(collaborator.agent);
}

// A collaborator with no recorded state counts as resting, but a pending request rules it out
// whatever the state says.
bool resting(const model::Collaborator& c) {
  return !c.request && (!c.state || *c.state == model::AgentState::done || *c.state == model::AgentState::idle);
}

// The agent named `name`, then its parent, the parent's parent, ..., without repeats.
std::vector<const model::Collaborator*> parent_chain(const model::Session& session, std::string_view name) {
  std::vector<const model::Collaborator*> chain;
  const model::Collaborator* next = model::collaborator_named(session.collaborators, name);
  while (next != nullptr) {
    // Stops a loop of parents: if a's parent is b and b's parent is a, the chain ends as a, b
    // instead of growing forever.
    if (std::any_of(chain.begin(), chain.end(), [&](const auto* c) { return c->name == next->name; })) break;
    chain.push_back(next);
    if (!next->parent) break;
    next = model::collaborator_named(session.collaborators, *next->parent);
  }
  return chain;
}

}  // namespace

std::optional<time::Timestamp> thread_addressed_since(const model::Comment& thread, std::string_view name,
                                                      time::Timestamp since) {
  std::optional<time::Timestamp> earliest;
  auto consider = [&](time::Timestamp at) {
    // Replies and notices sit in separate lists, so the minimum is kept rather than the first hit.
    // With since 10, a first message at 8, a reply at 14 and a forward at 12, the answer is 12.
    if (at >= since && (!earliest || at < *earliest)) earliest = at;
  };
  if (message_names(thread, name)) consider(thread.created_at);
  for (const auto& reply : thread.replies) {
    if (message_names(reply, name)) consider(reply.created_at);
  }
  for (const auto& notice : thread.notices) {
    if (passes_on_to(notice, name)) consider(notice.at);
  }
  return earliest;
}

bool thread_has_unseen_from(const model::Comment& thread, std::string_view name) {
  // The thread is passed twice, as its own first message and as the holder of seen_at, against
  // which the replies are measured too.
  if (unseen_agent_message(thread, name, thread)) return true;
  return std::any_of(thread.replies.begin(), thread.replies.end(),
                     [&](const model::Reply& reply) { return unseen_agent_message(reply, name, thread); });
}

bool thread_involves(const model::Comment& thread, std::string_view name) {
  if (message_names(thread, name)) return true;
  if (std::any_of(thread.replies.begin(), thread.replies.end(),
                  [&](const model::Reply& reply) { return message_names(reply, name); })) {
    return true;
  }
  return std::any_of(thread.notices.begin(), thread.notices.end(),
                     [&](const model::Notice& notice) { return passes_on_to(notice, name); });
}

bool has_live_subagent(const model::Session& session, std::string_view name) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const model::Collaborator& c) {
    // Only direct children count; a subagent of a subagent does not match here.
    return !c.left_at && c.role == model::Role::subagent && c.parent == name;
  });
}

DoneHereVerdict done_here_verdict(const model::Session& session, const model::Collaborator& collaborator,
                                  const std::vector<model::Comment>& threads, bool wait_conditions) {
  // The not_done tests all come before the busy ones, so unfinished work wins over a running
  // agent.
  if (collaborator.left_at || collaborator.role != model::Role::delegate || !collaborator.thread || threads.empty()) {
    return DoneHereVerdict::not_done;
  }
  // The delegate's own thread has to be in the list and resolved; if it is absent from the list,
  // the verdict is not_done.
  const bool own_thread_resolved = std::any_of(threads.begin(), threads.end(), [&](const model::Comment& t) {
    return in_session(t, session) && t.id == *collaborator.thread && t.status == model::CommentStatus::resolved;
  });
  if (!own_thread_resolved) return DoneHereVerdict::not_done;
  for (const auto& thread : threads) {
    if (in_session(thread, session) && thread.status == model::CommentStatus::open &&
        thread_involves(thread, collaborator.name)) {
      return DoneHereVerdict::not_done;
    }
  }
  // The flag governs runs and queue entries only. Rest, activities and live subagents are tested
  // either way.
  if (wait_conditions) {
    for (const auto& run : session.progress) {
      if (run.state == model::RunState::running && run.agent == collaborator.name) return DoneHereVerdict::busy;
    }
    for (const auto& queue : session.queues) {
      for (const auto& entry : queue.entries) {
        if (entry.agent == collaborator.name) return DoneHereVerdict::busy;
      }
    }
  }
  if (!resting(collaborator)) return DoneHereVerdict::busy;
  const bool has_activity = std::any_of(session.activities.begin(), session.activities.end(),
                                        [&](const model::Activity& a) { return activity_of(a, collaborator); });
  if (has_activity || has_live_subagent(session, collaborator.name)) return DoneHereVerdict::busy;
  return DoneHereVerdict::done;
}

std::optional<std::string> asking_thread_of(const model::Session& session, const std::vector<model::Comment>& threads,
                                            std::string_view name) {
  const auto chain = parent_chain(session, name);
  if (chain.empty()) return std::nullopt;
  // The nearest member with a thread of its own decides, before the list of threads is looked at:
  // an agent without one whose parent has t1 gets t1.
  for (const auto* member : chain) {
    if (member->thread) return member->thread;
  }
  auto in_chain = [&](const std::optional<std::string>& who) {
    return who && std::any_of(chain.begin(), chain.end(), [&](const auto* c) { return c->name == *who; });
  };
  const model::Comment* latest_thread = nullptr;
  const model::Reply* latest = nullptr;
  for (const auto& thread : threads) {
    if (!in_session(thread, session) || thread.status != model::CommentStatus::open) continue;
    for (const auto& reply : thread.replies) {
      if (!reply.working || reply.author != model::Author::agent || !in_chain(reply.collaborator)) continue;
      // The newest working reply wins, whichever chain member wrote it; on equal times the later
      // one in the list is taken.
      if (latest == nullptr || reply.created_at >= latest->created_at) {
        latest = &reply;
        latest_thread = &thread;
      }
    }
  }
  if (latest_thread != nullptr) return latest_thread->id;
  // Last resort, nearest member first: a channel's last thread counts only while it is open and in
  // this session, otherwise the search moves on to the parent.
  for (const auto* member : chain) {
    if (!member->channel || !member->channel->last_thread) continue;
    for (const auto& thread : threads) {
      if (in_session(thread, session) && thread.status == model::CommentStatus::open &&
          thread.id == *member->channel->last_thread) {
        return thread.id;
      }
    }
  }
  return std::nullopt;
}

}  // namespace zenip::server
