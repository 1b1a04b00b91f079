#pragma once
// The ready lines of a push that tell an agent what happened outside its own threads:
// its turn in a queue, a queue that seems stuck, a watched object that changed, a
// progress run that ended, a condition it waits for that was met, a permission its
// delegate asked for. Each begins with "- "; continuations are indented by two blanks.
// Handed a payload of another kind, a writer gives "" (or none).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "model/events/event.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server::pushes {

std::string queue_push_line(const model::EventPayload& payload);
std::string watch_push_line(const model::EventPayload& payload);
std::string progress_push_line(const model::EventPayload& payload);
std::string condition_push_line(const model::EventPayload& payload, const std::optional<std::string>& thread_title);

// For a delegate's permission request or its decision: the delegate's parent (the
// recipient, which must have a channel) and the line. None when the requester is no
// delegate with a parent, the parent has no channel, or a decided event carries no
// decision.
std::optional<std::pair<std::string, std::string>> permission_push_line(const model::EventPayload& payload,
                                                                        const model::Session& session);
// The tool and the first line of the summary in backticks, cut after 120 characters
// with "…" (and marked so when the summary has more lines); the tool alone without one.
std::string describe_permission_request(const model::PermissionRequest& request);
// ": " and the decision's words, squeezed.
std::string reason_suffix(std::string_view message);

}  // namespace zenip::server::pushes
