#pragma once
// Small reads of the server state that many method families share. Each takes the
// state lock only to find and copy; file and book work happens after it is released.
// The predicates take no lock: their callers hold it or work on copies.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"
#include "server/state/sessions_by_id.hpp"

namespace zenip::server {

class ServerState;

// A path in the form documents keep: absolute (a relative one joined to the current
// folder), canonical when it exists, else cleaned up by its pieces alone ("." and empty
// pieces dropped, ".." taking the piece before it); empty when there is no current
// folder to join a relative path to. Touches the file system: call it before taking the lock.
std::filesystem::path normalize_document_path(const std::filesystem::path& path);

// The document with that id (byte for byte); else, among those whose path equals the
// target as a normalized path, an open one before a closed one and then the one
// updated last (of equals, the later in the store). Under the state lock; `normalized` is the target normalized first.
const model::Document* find_document(const std::vector<model::Document>& documents, std::string_view target,
                                     const std::filesystem::path& normalized);

std::optional<model::Document> find_document_copy(ServerState& state, std::string_view target);
std::optional<model::Comment> comment_by_id(ServerState& state, std::string_view thread_id);
std::optional<model::Session> session_by_id(ServerState& state, std::string_view session_id);
// The session's auto_send; true when no session has that id.
bool session_auto_send(ServerState& state, std::string_view session_id);

// A thread that has at least one page in its context, all of them under "archive/".
bool thread_is_archive_only(const model::Comment& thread);
// The first message's body, then each reply's body, in order (copies).
std::vector<std::string> conversation_texts(const model::Comment& conversation);
// The thread belongs to the document and is not archive-only.
bool thread_in_live_pages(std::string_view document_id, const model::Comment& thread);
// Whether a thread is one the agent should answer (no agent: every thread).
bool thread_is_for_agent(const std::optional<std::string>& agent, const std::vector<model::Session>& sessions,
                         const model::Comment& thread);
// The same with the sessions found by id once for many threads.
bool thread_is_for_agent(const std::optional<std::string>& agent, const SessionsById& sessions,
                         const model::Comment& thread);
// The key equals the text or ends with ";" followed by it.
bool record_key_matches(std::string_view text, const std::optional<std::string>& key);
// The nearest existing folder above the path (links followed), and whether it is the
// path's own parent folder; none when no folder above it exists.
std::optional<std::pair<std::filesystem::path, bool>> nearest_existing_folder(const std::filesystem::path& path);

}  // namespace zenip::server
