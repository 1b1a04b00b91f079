#pragma once
// Watches: an agent asks to be told when one place of an open document changes: a
// page of a book, one block of it, one property of it, or one node of a diagram. The
// watch keeps the place's content as last seen; the watch check (watch_check.hpp)
// compares it after each change. The session that owns the document keeps its watches.
//
// Lookups and file work happen outside the state lock on copies; each change is one
// commit. A watch whose owner left the session goes with the next listing or check.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/agents/collaborator.hpp"
#include "model/decoded/decoded.hpp"
#include "model/sessions/watch.hpp"
#include "model/sessions/watch_params.hpp"

namespace zenip::server {

class ServerState;

// Fails, in order: "unknown document `x`", "<id> belongs to no session", the target
// refusals (watch_targets.hpp), "<id> has no page `p`", "<id> has no diagram file `x`;
// ...", "page p shows no diagram `x`; ...", "the diagram has no node `n`", "page p has
// no block `b`; ...", the acting agent's failures, "unknown session `s`". Loads the
// book and renders pages: run it on the blocking pool.
model::WatchAddResult handle_watch_add(ServerState& state, const model::WatchAddParams& params);

// The caller's watches in the session (or those of `as`; with `all` every watch);
// a caller that is no agent of it gets the watches without owner.
model::WatchListResult handle_watch_list(ServerState& state, const model::WatchListParams& params);

// Any caller may end any watch. Fails "no watch `w9`; `zenip watch list` shows yours".
model::WatchRemoveResult handle_watch_remove(ServerState& state, std::string_view id);

// Drops the watches whose owner no longer works in the session, with one
// `session_updated`; nothing when none must go or the session is gone.
void prune_departed_watches(ServerState& state, std::string_view session_id);

// The names of the collaborators that have not left, in order.
std::vector<std::string> active_agent_names(const std::vector<model::Collaborator>& collaborators);
// The watches without owner and those whose owner is among the names; order kept.
std::vector<model::Watch> drop_departed_watches(const std::vector<model::Watch>& watches,
                                                const std::vector<std::string>& active);
// Copies of the watches of that document, in order.
std::vector<model::Watch> watches_of_document(const std::vector<model::Watch>& watches, std::string_view document_id);
// All of them with `all`; else those of the owner (no owner: those without one).
std::vector<model::Watch> listed_watches(const std::vector<model::Watch>& watches, bool all,
                                         const std::optional<std::string>& owner);

}  // namespace zenip::server
