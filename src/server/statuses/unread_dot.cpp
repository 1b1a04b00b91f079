/*
 * Works out from a thread's records, and from its session when there is one, whether the human
 * still has something to look at. shows_unread_dot first looks for an unseen agent message and
 * settles the two simple modes itself; the third goes to shows_when_agents_done, an ordered list
 * of tests where the first that applies decides. The small predicates before it each answer one of
 * those tests. Nothing is stored or changed here, so an answer is only as current as the records
 * passed in.
 */
#include "server/statuses/unread_dot.hpp"

#include <algorithm>
#include <vector>

#include "questions/fenced_blocks.hpp"
#include "settings/settings.hpp"

namespace zenip::server {
namespace {

// Without seen_at every agent message counts as unseen. The comparison is strict: with seen_at at
// 10:00, a message of 10:00 is seen and one of 10:01 is not.
bool has_unseen_agent_message(const model::Comment& thread) {
  auto unseen = [&](const time::Timestamp& at) { return !thread.seen_at || at > *thread.seen_at; };
  if (thread.author == model::Author::agent && unseen(thread.created_at)) return true;
  return std::any_of(thread.replies.begin(), thread.replies.end(), [&](const model::Reply& reply) {
    return reply.author == model::Author::agent && unseen(reply.created_at);
  });
}

// A fenced `questions` block none of whose lines begins "answered:" or "closed:".
bool has_open_questions_block(std::string_view body) {
  for (const auto& block : questions::find_fenced_blocks(body)) {
    if (block.info != "questions") continue;
    std::string_view rest = block.text;
    bool settled = false;
    // Cuts off one line per turn until a settling one is found. With the lines "Which one?" and
    // "answered: A", the first turn leaves the second line in rest; the next finds no line feed,
    // takes all of it and settles the block. The word must start the line, so an indented one does
    // not count.
    while (!rest.empty() && !settled) {
      const std::size_t feed = rest.find('\n');
      const std::string_view line = rest.substr(0, feed);
      settled = line.starts_with("answered:") || line.starts_with("closed:");
      rest = feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1);
    }
    // One unsettled block is enough, whatever the others say; an empty block counts as unsettled
    // too.
    if (!settled) return true;
  }
  return false;
}

bool agent_asks_open_questions(const model::Comment& thread) {
  if (thread.author == model::Author::agent && has_open_questions_block(thread.body)) return true;
  return std::any_of(thread.replies.begin(), thread.replies.end(), [](const model::Reply& reply) {
    return reply.author == model::Author::agent && has_open_questions_block(reply.body);
  });
}

bool delegate_of_thread(const model::Collaborator& c, const model::Comment& thread) {
  return !c.left_at && c.role == model::Role::delegate && c.thread == thread.id;
}

bool a_delegate_asks(const model::Session& session, const model::Comment& thread) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const model::Collaborator& c) {
    return delegate_of_thread(c, thread) && c.state == model::AgentState::asking;
  });
}

bool a_delegate_works(const model::Session& session, const model::Comment& thread) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const model::Collaborator& c) {
    // A delegate still starting counts as working whatever its state says.
    return delegate_of_thread(c, thread) && (c.starting || c.state == model::AgentState::working);
  });
}

bool waits_in_a_queue(const model::Session& session, const model::Comment& thread) {
  return std::any_of(session.queues.begin(), session.queues.end(), [&](const model::Queue& queue) {
    return std::any_of(queue.entries.begin(), queue.entries.end(),
                       [&](const model::QueueEntry& entry) { return entry.thread == thread.id; });
  });
}

// Of the session's runs only the newest of each name and agent: is one of them running
// for this thread?
bool runs_for_the_thread(const model::Session& session, const model::Comment& thread) {
  std::vector<const model::ProgressRun*> latest;
  for (const auto& run : session.progress) {
    // A later run replaces the kept one before thread or state is looked at. If an agent's run
    // "build" is running for this thread and its next "build" is done, or belongs to another
    // thread, only the second remains and the answer is no.
    std::erase_if(latest, [&](const model::ProgressRun* kept) { return kept->id == run.id && kept->agent == run.agent; });
    latest.push_back(&run);
  }
  return std::any_of(latest.begin(), latest.end(), [&](const model::ProgressRun* run) {
    return run->state == model::RunState::running && run->thread == thread.id;
  });
}

// A last reply that says its agent still works: the dot waits while that agent is
// present; a reply naming nobody holds it back only when the session's agents are known.
bool working_reply_shows_dot(const model::Reply& reply, const model::Session* session) {
  if (session == nullptr || session->collaborators.empty()) return reply.collaborator.has_value();
  if (!reply.collaborator) return false;
  // A name can occur more than once: one present entry holds the dot back even if another of that
  // name has left.
  return std::none_of(session->collaborators.begin(), session->collaborators.end(), [&](const model::Collaborator& c) {
    return c.name == *reply.collaborator && !c.left_at;
  });
}

// The order matters: an asking delegate or an open question needs the human, so both are tested
// before the work, queue and run checks that hold the dot back.
bool shows_when_agents_done(const model::Comment& thread, const model::Session* session) {
  const time::Timestamp last_at = thread.replies.empty() ? thread.created_at : thread.replies.back().created_at;
  // A resolved thread is decided here alone: a last message at or after resolved_at keeps the dot
  // off, and delegates or queues are not looked at.
  if (thread.status == model::CommentStatus::resolved) return !thread.resolved_at || last_at < *thread.resolved_at;
  if (session && a_delegate_asks(*session, thread)) return true;
  if (thread.status == model::CommentStatus::open && agent_asks_open_questions(thread)) return true;
  if (session && !session->collaborators.empty() && a_delegate_works(*session, thread)) return false;
  if (session && waits_in_a_queue(*session, thread)) return false;
  const bool last_by_agent =
      thread.replies.empty() ? thread.author == model::Author::agent : thread.replies.back().author == model::Author::agent;
  if (last_by_agent && session && runs_for_the_thread(*session, thread)) return false;
  if (thread.replies.empty()) return true;
  const model::Reply& last = thread.replies.back();
  if (last.author != model::Author::agent || !last.working) return true;
  return working_reply_shows_dot(last, session);
}

}  // namespace

UnreadMode read_unread_mode() {
  auto config = settings::load_config_or_default();
  if (!config.conversations || !config.conversations->unread_dot) return UnreadMode::always;
  const auto& mode = *config.conversations->unread_dot;
  if (mode == "never") return UnreadMode::never;
  if (mode == "when-agents-done") return UnreadMode::when_agents_done;
  return UnreadMode::always;
}

bool shows_unread_dot(const model::Comment& thread, const model::Session* session, UnreadMode mode) {
  if (mode == UnreadMode::never || !has_unseen_agent_message(thread)) return false;
  if (mode == UnreadMode::always) return true;
  return shows_when_agents_done(thread, session);
}

}  // namespace zenip::server
