#pragma once
// The document file watcher: follows the folders of every open document and turns
// changes on disk into reloads of the documents they belong to (one
// `document_changed` each). Changes are gathered for 120 ms from the first one, so an
// editor's save or a checkout of many files is handled once per document. The watch
// set follows the state: every change event refreshes it, and an open brings it in line
// itself before it answers (ServerState::watch_open_documents), so a change written
// right after the answer is seen. When the set changed, the file standing for each open
// document is compared with what the watcher last saw of it, so a file written while
// unwatched is not missed; rebuilding the set alone never reloads a document. A watched
// folder that goes away (removed, moved) is looked for every second until it is back,
// then watched again and handled as changed throughout.
#include <memory>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::file_watcher {

// Starts the watcher for the life of the runtime. Never fails: without inotify the
// server runs on and logs that documents will not reload.
void start_document_watcher(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

}  // namespace zenip::server::file_watcher
