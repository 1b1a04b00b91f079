/*
 * Delivers one forwarded message as a push of a single ready-made line, then translates the push's
 * outcome into the answer for the forwarder. The push goes straight to `deliver_push`, without the
 * gathering window of the delivery loop.
 */
#include "server/pushes/forward.hpp"

#include <fmt/format.h>

#include "server/pushes/deliver.hpp"
#include "server/pushes/push_text.hpp"
#include "server/pushes/recipients.hpp"
#include "server/state/clock.hpp"

namespace zenip::server::pushes {
namespace {

std::string forward_line(const ForwardResult& forward) {
  const model::Comment& thread = forward.thread;
  // A thread's first message shares the thread's id, so a differing id means a reply: message c1
  // of thread c1 gives "in ...", message r2 gives "reply in ...".
  const std::string where = fmt::format("{}in {}, context: {}", forward.message_id != thread.id ? "reply " : "",
                                        conversation_label(thread), comment_context_text(thread));
  return fmt::format("- {} {}, passed on to you by {}: {}", thread.id, where, forward.forwarder,
                     squeeze_text(forward.message_text));
}

}  // namespace

model::AgentForwardResult deliver_forward(ServerState& state, const ForwardResult& forward) {
  Recipient recipient;
  recipient.name = forward.receiver;
  recipient.for_subagent = forward.for_subagent;
  std::optional<std::string> note = delivery_note_lines(recipient);
  // The line already says who passed the message on, so this plain note is dropped; any other note
  // stays.
  if (note == "written to you") note.reset();
  model::Event event{0, server_now(), forward.session_id, forward.thread.document_id,
                     model::CommentUpdated{forward.thread}};
  PushOutcome outcome =
      deliver_push(state, forward.receiver, forward.session_id, {PushEntry{event, note, forward_line(forward)}},
                   WhenHerdrCannotRun::fail);
  // The three ends exclude each other: pushed sets `delivered`, held back sets `held`, and failed
  // leaves both false and fills `error`.
  model::AgentForwardResult answer;
  answer.forwarded = forward.message_id;
  answer.to = forward.receiver;
  answer.for_subagent = forward.for_subagent;
  answer.delivered = outcome.end == PushEnd::pushed;
  answer.held = outcome.end == PushEnd::held_back;
  if (outcome.end == PushEnd::failed) answer.error = std::move(outcome.error);
  return answer;
}

}  // namespace zenip::server::pushes
