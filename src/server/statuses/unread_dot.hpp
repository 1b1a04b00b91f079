#pragma once
// The blue dot of a thread: an agent wrote something the human has not seen. The
// setting `conversations.unread_dot` says when it shows: always, never, or only once
// the agents are done with the thread, so that a running conversation does not light
// up at every intermediate message.
#include "model/conversations/comment.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

enum class UnreadMode { always, never, when_agents_done };

// From config.toml: "never", "when-agents-done", else (and unreadable) "always".
UnreadMode read_unread_mode();

// Whether the thread shows the dot; `session` is the thread's session when known.
// "when-agents-done" holds it back while a delegate of the thread works or starts, an
// agent of the thread waits in a queue or runs a progress run, or the last message is
// a working reply of an agent still present; an asking delegate, an open questions
// block or a resolved thread's earlier messages show it.
bool shows_unread_dot(const model::Comment& thread, const model::Session* session, UnreadMode mode);

}  // namespace zenip::server
