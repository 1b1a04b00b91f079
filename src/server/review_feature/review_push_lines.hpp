#pragma once
// What an agent is told when the human submitted a branch review: the review's
// conversation, the verdict and summary, how many comments came with it, how to
// answer them, and each comment with the place it refers to, so the agent can answer
// without reading the conversation first.
#include <optional>
#include <string>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"

namespace zenip::server {

class ServerState;

// The lines, joined by line feeds; none for another kind of event, an unknown
// conversation, or a summary message the conversation does not hold.
std::optional<std::string> review_push_lines(ServerState& state, const model::EventPayload& payload);

// Where a message refers to: "file <path>, lines 3-5 before the change at abc1234",
// ", whole file", or the reference's own description when it names no file.
std::string review_reference_place(const model::Reference& reference);

}  // namespace zenip::server
