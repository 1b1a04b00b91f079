/*
 * Turns a filesystem path into a path under the repository's top folder and asks git for that
 * object at one commit. resolve_peek_commit comes first, since its RepoCommit carries the top
 * folder, the commit id and the git choice that the two readers need. read_repo_file finds out
 * what the object is, loads its bytes only when the size allows, and then lists each folder of the
 * path's chain through list_repo_folder.
 */
#include "server/peek/repo_peek.hpp"

#include "core/error.hpp"
#include "git/arguments.hpp"
#include "git/choice.hpp"
#include "git/lookups.hpp"
#include "git/queries.hpp"
#include "git/tree_queries.hpp"
#include "server/peek/listing.hpp"

namespace zenip::server::peek {
namespace {

namespace stdfs = std::filesystem;

std::string short_commit(std::string_view commit) { return std::string(commit.substr(0, 7)); }

}  // namespace

RepoCommit resolve_peek_commit(std::shared_ptr<const git::GitChoice> git, const stdfs::path& root,
                               std::string_view at) {
  auto place = git::resolve_peek_place(*git, root, at);
  if (!place.commit) throw Error("git does not know " + std::string(at));
  return {place.top, *place.commit, std::move(git)};
}

// Compares whole components, so /work/app2 does not count as lying under /work/app. Top /work/app
// with path /work/app/src/a.cpp gives "src/a.cpp". The comparison is purely textual: no link is
// followed and nothing is normalized, so both paths must be spelled alike.
std::string repo_relative_path(const stdfs::path& top, const stdfs::path& path) {
  auto p = path.begin();
  for (auto t = top.begin(); t != top.end(); ++t, ++p) {
    if (t->empty()) break;  // a trailing separator of the top folder
    if (p == path.end() || *p != *t) throw Error(path.string() + " lies outside the repository");
  }
  std::string relative;
  for (; p != path.end(); ++p) {
    // A trailing separator yields an empty last component; skipping it makes "src/" and "src" the
    // same.
    if (p->empty()) continue;
    if (*p == "." || *p == ".." || p->has_root_path()) {
      throw Error(path.string() + " is no path inside the repository");
    }
    if (!relative.empty()) relative += '/';
    relative += p->string();
  }
  return relative;
}

model::FolderListing list_repo_folder(const RepoCommit& commit, const stdfs::path& dir) {
  const std::string rel = repo_relative_path(commit.top, dir);
  if (git::looks_like_option(commit.commit)) throw Error(commit.commit + " is no commit");
  std::vector<git::TreeListEntry> tree;
  try {
    tree = git::list_tree(*commit.git, commit.top, commit.commit, rel);
  } catch (const Error&) {
    throw Error(short_commit(commit.commit) + " has no folder " + rel);
  }
  std::vector<model::FolderEntry> entries;
  entries.reserve(tree.size());
  for (auto& entry : tree) entries.push_back({std::move(entry.name), entry.folder});
  return make_listing(dir, std::move(entries));
}

model::FilePeek read_repo_file(const RepoCommit& commit, const project::Project& project, const stdfs::path& path) {
  refuse_private_env_file(path);
  const git::GitChoice& choice = *commit.git;
  const std::string rel = repo_relative_path(commit.top, path);
  // An option-like commit text never reaches git here: it leaves the kind empty and ends in the
  // "has no file" error below.
  std::optional<std::string> kind =
      git::looks_like_option(commit.commit) ? std::nullopt : git::object_kind(choice, commit.top, commit.commit, rel);
  model::FilePeek peek;
  peek.root = project.root;
  peek.kind = project.kind;
  peek.path = path;
  peek.at = commit.commit;
  if (kind == "blob") {
    // The size is asked for first, so the bytes of a large file are never loaded.
    peek.size = git::object_size(choice, commit.top, commit.commit, rel);
    if (peek.size > large_file_bytes) {
      peek.withheld = "large";
    } else {
      std::string bytes = git::file_at_commit(choice, commit.top, commit.commit, rel);
      if (is_binary_content(bytes)) {
        peek.withheld = "binary";
      } else {
        peek.text = std::move(bytes);
      }
    }
  } else if (kind == "tree" && path.lexically_normal() == project.root.lexically_normal()) {
    peek.withheld = "folder";
  } else {
    throw Error(short_commit(commit.commit) + " has no file " + path.string());
  }
  // A folder that cannot be listed throws and fails the whole peek.
  for (const auto& folder : peek_folder_chain(project, path, kind != "blob")) {
    peek.folders.push_back(list_repo_folder(commit, folder));
  }
  return peek;
}

}  // namespace zenip::server::peek
