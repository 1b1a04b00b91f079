#pragma once
// `review.submit`: the human hands the work back to the agents, with an optional note.
// The session (or, without one, the store) records when; the agents learn of it by the
// logged `review_submitted` event with the number of conversations still open.
#include <cstdint>
#include <optional>
#include <string>

namespace zenip::server {

class ServerState;

// The open conversations counted (of the session, when one is named). Fails "unknown
// session `{}`" before anything changes.
std::uint64_t handle_review_submit(ServerState& state, const std::optional<std::string>& session,
                                   const std::optional<std::string>& note);

}  // namespace zenip::server
