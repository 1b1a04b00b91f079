/*
 * Decides whether a requested root is a project the server knows and whether a path lies inside
 * it. The root is normalized and looked up directly, then through the other worktrees of its
 * repository, and the path is compared with the project that comes out. Callers must pass that
 * path through checked_path first, since it is compared as given.
 */
#include "server/peek/peek_project.hpp"

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "git/choice.hpp"
#include "git/missing.hpp"
#include "git/run.hpp"
#include "git/queries.hpp"
#include "server/features.hpp"
#include "server/peek/code_roots.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

Error no_project(const stdfs::path& root) {
  return Error(root.string() + " is no project a message or a review points into");
}

// The same folder in the other worktrees of the root's repository, when one of them
// is known: its kind, with the requested root.
std::optional<project::Project> sibling_worktree_project(ServerState& state, const stdfs::path& root) {
  auto choice = state.features().git_choice.current();
  auto folders = git::repository_folders(*choice, root);
  auto inside = relative_inside(root, folders.top);
  if (!inside) return std::nullopt;
  for (const auto& branch : git::branches(*choice, folders.top)) {
    if (!branch.worktree) continue;
    stdfs::path worktree(*branch.worktree);
    // The caller has already looked up the root itself, so its own worktree has nothing to add.
    if (worktree == folders.top) continue;
    stdfs::path candidate = inside->empty() ? worktree : worktree / *inside;
    // If /r/app is known and /w is another worktree of /r, a request for /w/app gets the kind of
    // /r/app but keeps /w/app as root.
    if (auto known = code_root_of(state, candidate)) return project::Project{root, known->kind};
  }
  return std::nullopt;
}

}  // namespace

stdfs::path checked_path(const stdfs::path& given) {
  if (!given.is_absolute()) {
    throw Error(given.string() +
                " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against "
                "the directory it runs in");
  }
  std::error_code error;
  auto canonical = fs::canonical(given, error);
  // A path that cannot be resolved is no error: a file gone from disk may still exist at a commit.
  if (!error) return canonical;
  auto normal = given.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();  // "a/b/" is "a/b"
  return normal;
}

std::optional<stdfs::path> relative_inside(const stdfs::path& path, const stdfs::path& root) {
  if (!project::path_starts_with(path, root)) return std::nullopt;
  stdfs::path relative;
  auto p = path.begin();
  // Skips as many parts as the root has, so /r/app/src under /r/app leaves "src". A root ending in
  // a separator has an empty last part, which must not be counted.
  for (auto r = root.begin(); r != root.end() && !r->empty(); ++r) ++p;
  for (; p != path.end(); ++p) {
    if (!p->empty()) relative /= *p;
  }
  return relative;
}

project::Project resolve_peek_project(ServerState& state, const stdfs::path& root, const stdfs::path& path) {
  const stdfs::path normalized = checked_path(root);
  std::optional<project::Project> project = code_root_of(state, normalized);
  if (!project) {
    try {
      project = sibling_worktree_project(state, normalized);
    } catch (const Error& failure) {
      // Git failures such as a root outside a repository mean the project is unknown; those that
      // pass through reach the client unchanged.
      if (git::passes_through(failure)) throw;
      throw no_project(root);
    }
  }
  if (!project) throw no_project(root);
  // Compared with the project's own root, which can differ from the requested one when a
  // referenced root is gone and code_root_of derives the project from the file.
  if (!project::path_starts_with(path, project->root)) {
    throw Error(path.string() + " lies outside the project " + project->root.string());
  }
  return *project;
}

}  // namespace zenip::server::peek
