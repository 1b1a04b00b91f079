#pragma once
// Sessions: creating, finding, listing and changing them, and the one answer every
// session method gives (SessionResult). Sessions are never removed and never reopened;
// a session is live while it is not closed.
//
// Each operation takes the state lock only to find, copy and commit; config.toml is
// read before the lock (except the two creation settings, read inside the creating
// hold so the name check and the append stay one step).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"
#include "model/sessions/session_params.hpp"

namespace zenip::server {

class ServerState;

// The answer of the session methods (model/sessions/session_params.hpp).
using SessionResult = model::SessionResult;

// The text refusing a relative path given to the server.
std::string relative_path_message(std::string_view path);

// An id first, then the first live session of that name, then any session of that
// name; else "unknown session `x`".
std::string resolve_session_id(ServerState& state, std::string_view text);
// The named session, or the only live one when none is named.
std::string resolve_session_target(ServerState& state, const std::optional<std::string>& text);

// None when no session has that id.
std::optional<SessionResult> session_result(ServerState& state, std::string_view session_id);

SessionResult handle_session_create(ServerState& state, const model::SessionCreateParams& params);
SessionResult handle_session_get(ServerState& state, std::string_view target);
std::vector<SessionResult> handle_session_list(ServerState& state, bool include_closed);

// The setting methods: each resolves the target, changes one field, sets updated_at,
// commits its event and answers the session's result.
SessionResult handle_session_brief(ServerState& state, std::string_view target, std::optional<std::string> brief);
SessionResult handle_session_title(ServerState& state, std::string_view target,
                                   const std::optional<std::string>& title);
SessionResult handle_session_auto_send(ServerState& state, std::string_view target, bool on);
SessionResult handle_session_auto_resolve(ServerState& state, std::string_view target, bool on);
// Closes the session and every document of it.
SessionResult handle_session_close(ServerState& state, std::string_view target);

}  // namespace zenip::server
