/*
 * Looks a folder up in three sources in turn: the file references of stored messages, the reviews,
 * and the repositories opened through links. The first source that knows the folder decides its
 * kind. The store is read in a helper that hands back a copy, so its lock is gone before the
 * reviews or the registry are asked.
 */
#include "server/peek/code_roots.hpp"

#include "core/fs_ops.hpp"
#include "model/shared/reference.hpp"
#include "review/cache.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

// The whole root must be equal: a reference with root /r/app does not answer for /r/app/src.
const model::FileRef* file_ref_with_root(const std::vector<model::Reference>& refs, const stdfs::path& folder) {
  for (const auto& ref : refs) {
    if (ref.file && ref.file->root == folder) return &*ref.file;
  }
  return nullptr;
}

// Returns the reference by value, because a pointer into the store would outlive the lock taken
// here.
std::optional<model::FileRef> referenced_root(ServerState& state, const stdfs::path& folder) {
  auto store = state.lock_store();
  for (const auto& comment : store->comments) {
    if (const auto* found = file_ref_with_root(comment.refs, folder)) return *found;
    for (const auto& reply : comment.replies) {
      if (const auto* found = file_ref_with_root(reply.refs, folder)) return *found;
    }
  }
  return std::nullopt;
}

project::Project code_root_of_folder(const stdfs::path& folder) {
  auto kinds = project::load_project();
  auto found = project::best_project(kinds, project::folder_chain(folder, folder));
  return {folder, found ? found->kind : "other"};
}

}  // namespace

void remember_opened_repository(ServerState& state, const stdfs::path& top) {
  auto& registry = state.features().opened_repositories;
  std::lock_guard lock(registry.mutex);
  registry.tops.insert(top);
}

std::optional<project::Project> code_root_of(ServerState& state, const stdfs::path& folder) {
  if (auto ref = referenced_root(state, folder)) {
    std::error_code error;
    // A stored reference does not prove that its root still exists, hence this check before its
    // kind is used.
    if (fs::is_directory(ref->root, error)) return project::Project{ref->root, ref->kind};
    return project::project_root_of(project::load_project(), ref->path);
  }
  if (auto reviewed = state.reviews->reviewed_folder_project(folder)) return reviewed;
  auto& registry = state.features().opened_repositories;
  std::lock_guard lock(registry.mutex);
  if (registry.tops.contains(folder)) return code_root_of_folder(folder);
  return std::nullopt;
}

}  // namespace zenip::server::peek
