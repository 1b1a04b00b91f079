#pragma once
// Questions about one session's threads and agents that the agent state refresh asks:
// was a thread addressed to an agent, does it hold an agent message the human has not
// seen, does it involve an agent, is a delegate done here, where does an asking agent
// wait. They read records only; callers hold the state lock.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "model/agents/collaborator.hpp"
#include "model/conversations/comment.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

// The earliest time, not before `since`, at which the thread was written to `name`:
// its first message or a reply naming it, or a forward or redirect to it.
std::optional<time::Timestamp> thread_addressed_since(const model::Comment& thread, std::string_view name,
                                                      time::Timestamp since);

// The thread holds a message of agent `name` created after the human last saw it.
bool thread_has_unseen_from(const model::Comment& thread, std::string_view name);

// A message of the thread names `name`, or it was forwarded or redirected to it.
bool thread_involves(const model::Comment& thread, std::string_view name);

// A subagent of `name` that has not left works in the session.
bool has_live_subagent(const model::Session& session, std::string_view name);

// done: a delegate's work in the session is over; busy: not now, but its lead need
// not be told again; not_done.
enum class DoneHereVerdict { done, busy, not_done };

// `wait_conditions` is the flag that lets progress runs and queues keep a delegate busy.
DoneHereVerdict done_here_verdict(const model::Session& session, const model::Collaborator& collaborator,
                                  const std::vector<model::Comment>& threads, bool wait_conditions);

// The thread in which the asking agent `name` (or the nearest of its parents) waits.
std::optional<std::string> asking_thread_of(const model::Session& session, const std::vector<model::Comment>& threads,
                                            std::string_view name);


}  // namespace zenip::server
