/*
 * Gathers candidate folders under one hold of the state lock, then drops repeats once it is
 * released. Folders of the given document's session collect in one list, the others in a second,
 * and the two are joined in that order.
 */
#include "server/pull_cards/work_folders.hpp"

#include <algorithm>
#include <string>

#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

struct FolderLists {
  std::optional<std::string> preferred;  // the session whose folders come first
  std::vector<stdfs::path> front;
  std::vector<stdfs::path> back;

  // With no preferred session every folder goes to `back`, so the result keeps the order of
  // gathering.
  void add(const std::optional<std::string>& session, const stdfs::path& folder) {
    if (folder.empty()) return;
    (preferred && session == preferred ? front : back).push_back(folder);
  }
};

}  // namespace

std::vector<stdfs::path> known_work_folders(ServerState& state, std::optional<std::string_view> document) {
  const auto normalized = document ? normalize_document_path(stdfs::path(*document)) : stdfs::path();
  FolderLists lists;
  {
    auto store = state.lock_store();
    if (document) {
      // Must be settled before the first `add`, which sorts by it at once. An unknown document, or
      // one without a session, leaves it empty.
      if (const auto* found = find_document(store->documents, *document, normalized)) lists.preferred = found->session_id;
    }
    for (const auto& session : store->sessions) {
      const std::optional<std::string> id = session.id;
      lists.add(id, session.cwd);
      if (session.notifier && session.notifier->agent.cwd) lists.add(id, *session.notifier->agent.cwd);
      for (const auto& collaborator : session.collaborators) {
        if (collaborator.worktree) lists.add(id, *collaborator.worktree);
      }
    }
    for (const auto& entry : store->documents) lists.add(entry.session_id, entry.path);
    for (const auto& thread : store->comments) {
      if (thread.agent && thread.agent->cwd) lists.add(thread.session_id, *thread.agent->cwd);
      for (const auto& reply : thread.replies) {
        if (reply.agent && reply.agent->cwd) lists.add(thread.session_id, *reply.agent->cwd);
      }
    }
  }
  std::vector<stdfs::path> folders;
  for (auto* list : {&lists.front, &lists.back}) {
    for (auto& folder : *list) {
      // The first occurrence wins, so a folder found in both lists keeps its earlier place.
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(std::move(folder));
    }
  }
  return folders;
}

}  // namespace zenip::server
