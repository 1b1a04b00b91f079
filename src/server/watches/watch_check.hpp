#pragma once
// The watch check: after a document's files changed, each watch of it compares the
// content it recorded with its target now. A change fires `watch_fired` to the watch's
// owner with a diff and who made it ("the human", an agent of the session, or left out
// when unknown); the owner's own change only updates the recorded content; a once-watch
// ends when it fires; a target that is gone fires `removed` and ends the watch.
//
// Runs on the blocking pool, one document at a time (the watch timers). Reads and
// renders outside the state lock; all changes in one commit at the end, after which a
// watch removed meanwhile is skipped and a session gone drops the results.
#include <string_view>

namespace zenip::server {

class ServerState;

void check_watches(ServerState& state, std::string_view document_id);

}  // namespace zenip::server
