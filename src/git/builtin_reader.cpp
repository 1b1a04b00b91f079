/*
 * Answers questions about commits, status, remotes, branches and trees by calling libgit2
 * directly. The public functions open a repository handle of their own through the cache they are
 * given, and owning wrappers free most library objects on return or throw. Some functions let an
 * Error out, while others catch it and give none, false or an empty list, so a caller has to know
 * which kind it is using. The helpers turn revisions into commits and folder-relative paths into
 * paths from the top folder.
 */
#include "git/builtin_reader.hpp"

#include <git2.h>

#include <algorithm>
#include <set>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/builtin_open.hpp"
#include "git/owned.hpp"

namespace zenip::git {

namespace {

std::string oid_text(const git_oid* oid) {
  // The extra byte is for the closing NUL; without it git_oid_tostr would drop the last digit.
  char hex[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(hex, sizeof hex, oid);
  return hex;
}

// A path that does not resolve, such as a folder that is gone, is used as it was given.
std::filesystem::path canonical_or_given(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

std::filesystem::path trimmed_path(const char* text) {
  std::string path(text == nullptr ? "" : text);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A revision peeled to one commit; none when it does not resolve or names a range.
std::optional<OwnedCommit> peel_commit(git_repository* repository, std::string_view revision) {
  git_object* raw = nullptr;
  // The copy supplies the closing NUL that the library needs and a string_view need not have.
  if (git_revparse_single(&raw, repository, std::string(revision).c_str()) != 0) return std::nullopt;
  OwnedObject object(raw);
  git_object* peeled = nullptr;
  // Peeling follows an annotated tag to its commit. A revision that names a blob or a tree
  // resolves above but fails here, and so gives none.
  if (git_object_peel(&peeled, object.get(), GIT_OBJECT_COMMIT) != 0) return std::nullopt;
  // The object was peeled to GIT_OBJECT_COMMIT, so the cast only states the type it already has.
  return OwnedCommit(reinterpret_cast<git_commit*>(peeled));
}

// Turns the none of peel_commit into an Error naming the revision, for callers that cannot go on
// without a commit.
OwnedCommit require_commit(git_repository* repository, std::string_view revision) {
  auto commit = peel_commit(repository, revision);
  if (!commit) throw Error("git does not know " + std::string(revision));
  return std::move(*commit);
}

// A path given relative to `folder` as a path relative to the repository's top folder.
std::optional<std::string> relative_to_top(git_repository* repository, const std::filesystem::path& folder,
                                           std::string_view path) {
  const char* workdir = git_repository_workdir(repository);
  // A bare repository has no work tree to measure from, so the path is taken as already counting
  // from the top.
  if (workdir == nullptr) return std::string(path);
  // Both the top and the folder are resolved the same way. If only one had its links resolved, a
  // folder inside the repository would look as if it lay outside.
  auto top = canonical_or_given(trimmed_path(workdir));
  // Only the folder is resolved through links; the path itself is tidied as text, so a deleted
  // file works and a link keeps its own name. With top "/w" and folder "/w/docs", the path
  // "../a.md" becomes "/w/a.md" and then "a.md".
  auto full = (canonical_or_given(folder) / std::filesystem::path(path)).lexically_normal();
  auto relative = full.lexically_relative(top);
  if (relative.empty() || relative.native().starts_with("..")) return std::nullopt;
  std::string text = relative.generic_string();
  // The top folder itself becomes the empty path, which entry_id answers with the root tree.
  if (text == ".") return std::string();
  while (text.ends_with('/')) text.pop_back();
  return text;
}

// The tree entry's id at a path of a commit, or none.
std::optional<git_oid> entry_id(git_commit* commit, const std::string& path) {
  git_tree* raw_tree = nullptr;
  if (git_commit_tree(&raw_tree, commit) != 0) return std::nullopt;
  OwnedTree tree(raw_tree);
  // The root tree has no entry in any tree, so its id comes from the tree object.
  if (path.empty()) return *git_tree_id(tree.get());
  git_tree_entry* raw = nullptr;
  if (git_tree_entry_bypath(&raw, tree.get(), path.c_str()) != 0) return std::nullopt;
  OwnedTreeEntry entry(raw);
  // The id is copied out, because the entry that holds it is freed on return.
  return *git_tree_entry_id(entry.get());
}

std::optional<std::string> status_path(const git_status_entry* entry) {
  // A file can differ both between HEAD and the index and between the index and the work tree. The
  // staged difference is used when there is one.
  const git_diff_delta* delta = entry->head_to_index != nullptr ? entry->head_to_index : entry->index_to_workdir;
  if (delta == nullptr) return std::nullopt;
  // The new name comes first, so a rename is listed under the name the file has now.
  const char* path = delta->new_file.path != nullptr ? delta->new_file.path : delta->old_file.path;
  if (path == nullptr) return std::nullopt;
  return text::from_utf8_lossy(path);
}

OwnedStatusList status_list(git_repository* repository, unsigned int flags) {
  git_status_options options = GIT_STATUS_OPTIONS_INIT;
  // Compares HEAD with the index and the index with the work tree in one list.
  options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
  options.flags = flags;
  // A similarity in percent: a deleted and an added file count as a rename from 50 upwards. It
  // matters only when `flags` ask for rename detection.
  options.rename_threshold = 50;
  git_status_list* raw = nullptr;
  if (git_status_list_new(&raw, repository, &options) != 0) throw Error(last_reader_error("reading the status"));
  return OwnedStatusList(raw);
}

// Recursing lists each new file inside an untracked folder; without it the folder would appear as
// one entry.
constexpr unsigned int untracked_flags = GIT_STATUS_OPT_INCLUDE_UNTRACKED | GIT_STATUS_OPT_RECURSE_UNTRACKED_DIRS;

// `path` must count from the top folder, since the lookup starts at the commit's root tree.
// `revision` serves only the error text; the content comes from `commit`.
std::string read_blob_at(git_repository* repository, git_commit* commit, std::string_view revision,
                         std::string_view path) {
  git_tree* raw_tree = nullptr;
  if (git_commit_tree(&raw_tree, commit) != 0) throw Error(last_reader_error("reading a tree"));
  OwnedTree tree(raw_tree);
  git_tree_entry* raw_entry = nullptr;
  if (git_tree_entry_bypath(&raw_entry, tree.get(), std::string(path).c_str()) != 0) {
    throw Error(last_reader_error("no such path"));
  }
  OwnedTreeEntry entry(raw_entry);
  // Folders and submodules have tree entries as well, but no file content to return.
  if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB) {
    throw Error(std::string(path) + " at " + std::string(revision) + " is no file");
  }
  git_blob* raw_blob = nullptr;
  if (git_blob_lookup(&raw_blob, repository, git_tree_entry_id(entry.get())) != 0) {
    throw Error(last_reader_error("reading a blob"));
  }
  OwnedBlob blob(raw_blob);
  // The size is passed because a blob may hold NUL bytes, and the bytes are copied because the
  // buffer goes when `blob` is freed.
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob.get())),
                     static_cast<std::size_t>(git_blob_rawsize(blob.get())));
}

// Which worktree has each branch checked out: branch ref name -> work folder.
std::map<std::string, std::string> checked_out_branches(git_repository* repository) {
  std::map<std::string, std::string> out;
  auto note_head = [&](git_repository* repo) {
    git_reference* head = nullptr;
    if (git_reference_lookup(&head, repo, "HEAD") != 0) return;
    // HEAD was looked up without being resolved, so the target is a full name such as
    // "refs/heads/main". A detached HEAD has no symbolic target and adds nothing.
    const char* target = git_reference_symbolic_target(head);
    const char* workdir = git_repository_workdir(repo);
    // emplace keeps the first folder noted for a branch, and the main work tree is noted before
    // the linked ones.
    if (target != nullptr && workdir != nullptr) out.emplace(target, trimmed_path(workdir).string());
    git_reference_free(head);
  };
  // Starting from the common folder gives the same map whether `repository` is the main one or a
  // linked worktree.
  git_repository* main_repository = nullptr;
  const char* common = git_repository_commondir(repository);
  // seam: git
  if (git_repository_open_ext(&main_repository, common, GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) == 0) {
    RepositoryHandle main_handle(main_repository);
    // A bare main repository has no work tree to note, but linked worktrees can still belong to
    // it, so the listing below goes on.
    if (!git_repository_is_bare(main_handle.get())) note_head(main_handle.get());
    git_strarray names{};
    if (git_worktree_list(&names, main_handle.get()) == 0) {
      for (std::size_t i = 0; i < names.count; ++i) {
        git_worktree* worktree = nullptr;
        // A worktree that cannot be looked up or opened is left out, and the others are still
        // read.
        if (git_worktree_lookup(&worktree, main_handle.get(), names.strings[i]) != 0) continue;
        git_repository* linked = nullptr;
        if (git_repository_open_from_worktree(&linked, worktree) == 0) {  // seam: git
          RepositoryHandle linked_handle(linked);
          note_head(linked_handle.get());
        }
        git_worktree_free(worktree);
      }
      git_strarray_dispose(&names);
    }
  }
  return out;
}

}  // namespace

RepositoryFolders builtin_repository_folders(RepositoryCache* repositories, const std::filesystem::path& path) {
  auto repository = open_repository(repositories, path);
  const char* workdir = git_repository_workdir(repository.get());
  // A bare repository opens without trouble but has no top folder to give, so it is reported like
  // a path outside any repository.
  if (workdir == nullptr) throw Error(path.string() + " is in no git repository");
  RepositoryFolders folders;
  folders.top = canonical_or_given(trimmed_path(workdir));
  // In a linked worktree this is the worktree's own folder inside the common one; in a plain
  // repository the two are the same.
  folders.git_dir = canonical_or_given(trimmed_path(git_repository_path(repository.get())));
  folders.common_dir = canonical_or_given(trimmed_path(git_repository_commondir(repository.get())));
  return folders;
}

std::string builtin_resolve_commit(RepositoryCache* repositories, const std::filesystem::path& folder,
                                   std::string_view revision) {
  auto repository = open_repository(repositories, folder);
  auto commit = require_commit(repository.get(), revision);
  // Whatever form the revision had, a branch, a tag or a shortened id, the answer is the commit's
  // full hexadecimal id.
  return oid_text(git_commit_id(commit.get()));
}

std::string builtin_merge_base(RepositoryCache* repositories, const std::filesystem::path& folder, std::string_view a,
                               std::string_view b) {
  // Shared by both throws below: a revision that does not resolve gives the same message as two
  // histories that never meet.
  auto none = [&] { return Error(std::string(a) + " and " + std::string(b) + " have no commit in common"); };
  auto repository = open_repository(repositories, folder);
  auto first = peel_commit(repository.get(), a);
  auto second = peel_commit(repository.get(), b);
  if (!first || !second) throw none();
  git_oid base;
  if (git_merge_base(&base, repository.get(), git_commit_id(first->get()), git_commit_id(second->get())) != 0) {
    throw none();
  }
  return oid_text(&base);
}

// `a` is an ancestor of `b` exactly when their merge base is `a`. In a history A, B, C the base of
// A and C is A, so A is an ancestor of C; asked the other way round the base is still A, which is
// not C, so the answer is false. Failures also read as false.
bool builtin_is_ancestor(RepositoryCache* repositories, const std::filesystem::path& folder, std::string_view a,
                         std::string_view b) {
  try {
    auto repository = open_repository(repositories, folder);
    auto first = peel_commit(repository.get(), std::string(a) + "^{commit}");
    auto second = peel_commit(repository.get(), std::string(b) + "^{commit}");
    if (!first || !second) return false;
    const git_oid* first_id = git_commit_id(first->get());
    // A commit counts as its own ancestor, and this answers it without walking the history.
    if (git_oid_equal(first_id, git_commit_id(second->get()))) return true;
    git_oid base;
    if (git_merge_base(&base, repository.get(), first_id, git_commit_id(second->get())) != 0) return false;
    return git_oid_equal(&base, first_id);
  } catch (const Error&) {
    return false;
  }
}

std::vector<CommitLine> builtin_commit_log(RepositoryCache* repositories, const std::filesystem::path& folder,
                                           std::string_view range) {
  auto repository = open_repository(repositories, folder);
  git_revwalk* raw = nullptr;
  if (git_revwalk_new(&raw, repository.get()) != 0) throw Error(last_reader_error("walking the history"));
  OwnedWalk walk(raw);
  // Reversing the topological order puts parents before their children, so the list runs from the
  // oldest commit to the newest.
  git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_TIME | GIT_SORT_REVERSE);
  std::string spec(range);
  // "main..topic" walks the commits reachable from topic but not from main. A text without ".." is
  // one revision, and the walk then takes in that commit and its ancestors.
  if (spec.find("..") != std::string::npos) {
    if (git_revwalk_push_range(walk.get(), spec.c_str()) != 0) throw Error(last_reader_error("bad range " + spec));
  } else {
    auto commit = require_commit(repository.get(), spec);
    git_revwalk_push(walk.get(), git_commit_id(commit.get()));
  }
  std::vector<CommitLine> out;
  git_oid id;
  while (git_revwalk_next(&id, walk.get()) == 0) {
    git_commit* commit_raw = nullptr;
    if (git_commit_lookup(&commit_raw, repository.get(), &id) != 0) throw Error(last_reader_error("reading a commit"));
    OwnedCommit commit(commit_raw);
    const char* summary = git_commit_summary(commit.get());
    // A commit without a summary gets an empty subject and stays in the list.
    std::string subject = text::from_utf8_lossy(summary == nullptr ? "" : summary);
    while (!subject.empty() && std::isspace(static_cast<unsigned char>(subject.back()))) subject.pop_back();
    out.push_back({oid_text(&id), std::move(subject)});
  }
  return out;
}

std::vector<std::string> builtin_status_files(RepositoryCache* repositories, const std::filesystem::path& folder) {
  auto repository = open_repository(repositories, folder);
  // With this flag a staged rename is one entry under its new name; without it the old name would
  // be listed too, as a deletion.
  auto list = status_list(repository.get(), untracked_flags | GIT_STATUS_OPT_RENAMES_HEAD_TO_INDEX);
  // The set sorts the paths and drops repeats, so the result does not depend on the order of the
  // status entries.
  std::set<std::string> paths;
  for (std::size_t i = 0, n = git_status_list_entrycount(list.get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(list.get(), i);
    if (entry->status == GIT_STATUS_CURRENT || (entry->status & GIT_STATUS_IGNORED) != 0) continue;
    if (auto path = status_path(entry)) paths.insert(std::move(*path));
  }
  return {paths.begin(), paths.end()};
}

std::vector<std::string> builtin_untracked_files(RepositoryCache* repositories, const std::filesystem::path& folder) {
  auto repository = open_repository(repositories, folder);
  auto list = status_list(repository.get(), untracked_flags);
  std::set<std::string> paths;
  for (std::size_t i = 0, n = git_status_list_entrycount(list.get()); i < n; ++i) {
    const git_status_entry* entry = git_status_byindex(list.get(), i);
    // WT_NEW marks a file the index does not hold. A new file that has been staged carries an
    // index flag instead and is left out.
    if ((entry->status & GIT_STATUS_WT_NEW) == 0) continue;
    if (auto path = status_path(entry)) paths.insert(std::move(*path));
  }
  return {paths.begin(), paths.end()};
}

std::vector<std::string> builtin_check_ignore(RepositoryCache* repositories, const std::filesystem::path& folder,
                                              const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  try {
    auto repository = open_repository(repositories, folder);
    for (const auto& path : paths) {
      // A path that is not valid UTF-8 is passed over, which to the caller reads as not ignored.
      if (!text::is_valid_utf8(path)) continue;
      auto relative = relative_to_top(repository.get(), folder, path);
      int ignored = 0;
      // The return value tells whether the check worked and `ignored` tells its result, so both
      // are tested. The rules are applied whether or not the file is tracked.
      if (relative && git_ignore_path_is_ignored(&ignored, repository.get(), relative->c_str()) == 0 && ignored) {
        // The caller's own spelling is returned, not the path from the top folder, so results can
        // be matched against the list passed in.
        out.push_back(path);
      }
    }
  } catch (const Error&) {
    out.clear();
  }
  return out;
}

std::vector<Remote> builtin_remotes(RepositoryCache* repositories, const std::filesystem::path& folder) {
  std::vector<Remote> out;
  try {
    auto repository = open_repository(repositories, folder);
    git_config* raw = nullptr;
    // A snapshot keeps names and values steady while the iterator runs, even if the config file
    // changes meanwhile.
    if (git_repository_config_snapshot(&raw, repository.get()) != 0) return out;
    OwnedConfig config(raw);
    git_config_iterator* iterator = nullptr;
    if (git_config_iterator_glob_new(&iterator, config.get(), "^remote\\..*\\.url$") != 0) return out;
    git_config_entry* entry = nullptr;
    while (git_config_next(&entry, iterator) == 0) {
      std::string_view key(entry->name);
      // "remote." takes 7 characters and ".url" takes 4, so "remote.origin.url" with its 17 leaves
      // 6 from position 7: "origin". The test keeps the unsigned subtraction from wrapping. A
      // remote with several url lines gives one item for each.
      if (key.size() < 11) continue;
      std::string name(key.substr(7, key.size() - 11));
      if (name.empty()) continue;
      out.push_back({text::from_utf8_lossy(name), text::from_utf8_lossy(entry->value == nullptr ? "" : entry->value)});
    }
    git_config_iterator_free(iterator);
  } catch (const Error&) {
    out.clear();
  }
  return out;
}

std::optional<std::string> builtin_remote_url(RepositoryCache* repositories, const std::filesystem::path& folder,
                                              std::string_view name) {
  try {
    auto repository = open_repository(repositories, folder);
    git_config* raw = nullptr;
    // git_config_get_string works only on a snapshot, because the text it returns belongs to the
    // config object.
    if (git_repository_config_snapshot(&raw, repository.get()) != 0) return std::nullopt;
    OwnedConfig config(raw);
    const char* value = nullptr;
    std::string key = "remote." + std::string(name) + ".url";
    if (git_config_get_string(&value, config.get(), key.c_str()) != 0 || value == nullptr) return std::nullopt;
    // Makes a string of its own before `config`, which owns `value`, is freed.
    return text::from_utf8_lossy(value);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// `folder` only finds the repository; `path` counts from the top folder. The bytes come back as
// stored, with no UTF-8 check, and a missing path is an Error.
std::string builtin_file_at_commit(RepositoryCache* repositories, const std::filesystem::path& folder,
                                   std::string_view revision, std::string_view path) {
  auto repository = open_repository(repositories, folder);
  auto commit = require_commit(repository.get(), revision);
  return read_blob_at(repository.get(), commit.get(), revision, path);
}

std::vector<std::optional<std::string>> builtin_files_at_commit(RepositoryCache* repositories,
                                                                const std::filesystem::path& folder,
                                                                std::string_view revision,
                                                                const std::vector<std::string>& paths) {
  // One slot for each path in the same order, so out[i] answers paths[i]. An early return leaves
  // the slots at none.
  std::vector<std::optional<std::string>> out(paths.size());
  if (paths.empty()) return out;
  try {
    auto repository = open_repository(repositories, folder);
    auto commit = peel_commit(repository.get(), revision);
    if (!commit) return out;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // The inner try confines a missing path or a folder to its own slot; without it the first
      // such path would end the loop.
      try {
        std::string bytes = read_blob_at(repository.get(), commit->get(), revision, paths[i]);
        // A binary file leaves its slot at none, just like a path the commit does not have.
        if (text::is_valid_utf8(bytes)) out[i] = std::move(bytes);
      } catch (const Error&) {
      }
    }
  } catch (const Error&) {
  }
  return out;
}

// Walks back from HEAD until some commit changes the path, so a file deleted since still has
// history. A path that was never committed costs a walk through the whole history. Folders work
// too, because a tree's id changes with anything below it.
bool builtin_path_has_history(RepositoryCache* repositories, const std::filesystem::path& folder,
                              std::string_view path) {
  try {
    auto repository = open_repository(repositories, folder);
    auto relative = relative_to_top(repository.get(), folder, path);
    if (!relative) return false;
    git_revwalk* raw = nullptr;
    if (git_revwalk_new(&raw, repository.get()) != 0) return false;
    OwnedWalk walk(raw);
    // This fails when HEAD has no commit yet, which reads as no history.
    if (git_revwalk_push_head(walk.get()) != 0) return false;
    git_oid id;
    while (git_revwalk_next(&id, walk.get()) == 0) {
      git_commit* commit_raw = nullptr;
      if (git_commit_lookup(&commit_raw, repository.get(), &id) != 0) return false;
      OwnedCommit commit(commit_raw);
      auto mine = entry_id(commit.get(), *relative);
      unsigned parents = git_commit_parentcount(commit.get());
      // A commit without parents has nothing to be compared with, so holding the path is itself
      // the change.
      if (parents == 0 && mine) return true;
      for (unsigned i = 0; i < parents; ++i) {
        git_commit* parent_raw = nullptr;
        if (git_commit_parent(&parent_raw, commit.get(), i) != 0) continue;
        OwnedCommit parent(parent_raw);
        auto theirs = entry_id(parent.get(), *relative);
        // The path on one side only means it was added or deleted; on both sides with different
        // ids it was changed. The order of the tests matters: `theirs` is read only once both are
        // known to hold a value. For a merge, differing from one parent is enough.
        if (mine.has_value() != theirs.has_value() || (mine && !git_oid_equal(&*mine, &*theirs))) return true;
      }
    }
  } catch (const Error&) {
  }
  return false;
}

std::optional<std::string> builtin_file_attribute(RepositoryCache* repositories, const std::filesystem::path& file,
                                                  std::string_view name) {
  // The folder is used to find the repository and the file name to ask about, so both must be
  // there. The file itself need not exist.
  if (!file.has_parent_path() || !file.has_filename()) return std::nullopt;
  try {
    auto folder = file.parent_path();
    auto repository = open_repository(repositories, folder);
    auto relative = relative_to_top(repository.get(), folder, file.filename().string());
    if (!relative) return std::nullopt;
    const char* value = nullptr;
    if (git_attr_get(&value, repository.get(), 0, relative->c_str(), std::string(name).c_str()) != 0) {
      return std::nullopt;
    }
    // git_attr_get marks set and unset with special pointers, so `value` has to be classified
    // before it is read as text. In an attributes line, "text" gives "set", "-text" gives "unset"
    // and "eol=lf" gives "lf"; an attribute nobody mentions gives none.
    switch (git_attr_value(value)) {
      case GIT_ATTR_VALUE_TRUE:
        return "set";
      case GIT_ATTR_VALUE_FALSE:
        return "unset";
      case GIT_ATTR_VALUE_STRING:
        return std::string(value);
      default:
        return std::nullopt;
    }
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::vector<BranchInfo> builtin_branches(RepositoryCache* repositories, const std::filesystem::path& folder) {
  auto repository = open_repository(repositories, folder);
  // Built once ahead of the loop, since it opens the repository of each linked worktree.
  auto checked_out = checked_out_branches(repository.get());
  git_branch_iterator* iterator = nullptr;
  if (git_branch_iterator_new(&iterator, repository.get(), GIT_BRANCH_LOCAL) != 0) {
    throw Error(last_reader_error("listing the branches"));
  }
  std::vector<BranchInfo> out;
  git_reference* reference = nullptr;
  git_branch_t type;
  while (git_branch_next(&reference, &type, iterator) == 0) {
    BranchInfo info;
    info.name = git_reference_shorthand(reference);
    git_object* target = nullptr;
    // A branch that does not lead to a commit stays in the list, with its commit and time left
    // unfilled.
    if (git_reference_peel(&target, reference, GIT_OBJECT_COMMIT) == 0) {
      auto* commit = reinterpret_cast<git_commit*>(target);
      info.commit = oid_text(git_commit_id(commit));
      // The committer's time, not the author's, so a commit rebased today counts as recent even if
      // it was written long ago.
      info.committed = git_commit_committer(commit)->when.time;
      git_object_free(target);
    }
    // The map is keyed by full names such as "refs/heads/main", while info.name holds the short
    // "main".
    if (auto found = checked_out.find(git_reference_name(reference)); found != checked_out.end()) {
      info.worktree = found->second;
    }
    out.push_back(std::move(info));
    git_reference_free(reference);
  }
  git_branch_iterator_free(iterator);
  // Newest first, with equal times ordered by name so that the list comes out the same each time.
  std::stable_sort(out.begin(), out.end(), [](const BranchInfo& a, const BranchInfo& b) {
    return a.committed != b.committed ? a.committed > b.committed : a.name < b.name;
  });
  return out;
}

std::optional<std::string> builtin_current_branch(RepositoryCache* repositories, const std::filesystem::path& folder) {
  auto repository = open_repository(repositories, folder);
  git_reference* head = nullptr;
  // A branch without a commit yet fails here too, so a fresh repository has no current branch.
  if (git_repository_head(&head, repository.get()) != 0) return std::nullopt;
  std::optional<std::string> name;
  // With a detached HEAD the reference is HEAD itself, which is no branch, and the name stays
  // none. The short name belongs to `head`, so it is copied before the free below.
  if (git_reference_is_branch(head)) name = git_reference_shorthand(head);
  git_reference_free(head);
  return name;
}

std::optional<std::string> builtin_object_kind(RepositoryCache* repositories, const std::filesystem::path& folder,
                                               std::string_view revision, std::string_view path) {
  // The id of a tree without entries, the same in every SHA-1 repository because an id depends on
  // content alone.
  static constexpr std::string_view empty_tree = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
  try {
    auto repository = open_repository(repositories, folder);
    auto commit = peel_commit(repository.get(), revision);
    if (!commit) return std::nullopt;
    git_tree* raw_tree = nullptr;
    if (git_commit_tree(&raw_tree, commit->get()) != 0) return std::nullopt;
    OwnedTree tree(raw_tree);
    git_tree_entry* raw_entry = nullptr;
    if (git_tree_entry_bypath(&raw_entry, tree.get(), std::string(path).c_str()) != 0) return std::nullopt;
    OwnedTreeEntry entry(raw_entry);
    // Decided by the id alone, before the entry's type is looked at.
    if (oid_text(git_tree_entry_id(entry.get())) == empty_tree) return "tree";
    switch (git_tree_entry_type(entry.get())) {
      case GIT_OBJECT_TREE:
        return "tree";
      case GIT_OBJECT_BLOB:
        return "blob";
      // This is how a submodule appears: its entry names a commit of another repository.
      case GIT_OBJECT_COMMIT:
        return "commit";
      case GIT_OBJECT_TAG:
        return "tag";
      default:
        return std::nullopt;
    }
  } catch (const Error&) {
    return std::nullopt;
  }
}

namespace {

// The tree at `path` (relative to the top folder, empty for the top) of a commit.
OwnedTree tree_at(git_repository* repository, git_commit* commit, std::string_view path) {
  git_tree* raw_root = nullptr;
  if (git_commit_tree(&raw_root, commit) != 0) throw Error(last_reader_error("no tree"));
  OwnedTree root(raw_root);
  if (path.empty()) return root;
  git_tree_entry* raw_entry = nullptr;
  if (git_tree_entry_bypath(&raw_entry, root.get(), std::string(path).c_str()) != 0) {
    throw Error(last_reader_error("no such path"));
  }
  OwnedTreeEntry entry(raw_entry);
  // Checked before the object is loaded, so the cast to git_tree at the end holds.
  if (git_tree_entry_type(entry.get()) != GIT_OBJECT_TREE) throw Error("not a folder");
  git_object* raw = nullptr;
  if (git_tree_entry_to_object(&raw, repository, entry.get()) != 0) throw Error(last_reader_error("no tree"));
  return OwnedTree(reinterpret_cast<git_tree*>(raw));
}

}  // namespace

std::vector<TreeListEntry> builtin_list_tree(RepositoryCache* repositories, const std::filesystem::path& folder,
                                             std::string_view revision, std::string_view path) {
  auto repository = open_repository(repositories, folder);
  auto commit = require_commit(repository.get(), revision);
  auto tree = tree_at(repository.get(), commit.get(), path);
  std::vector<TreeListEntry> entries;
  const std::size_t count = git_tree_entrycount(tree.get());
  entries.reserve(count);
  // Lists one level: a subfolder is an entry marked true and is not entered. Files, links and
  // submodules are marked false.
  for (std::size_t i = 0; i < count; ++i) {
    // The entry is borrowed from `tree` and must not be freed, so it gets no owning wrapper.
    const git_tree_entry* entry = git_tree_entry_byindex(tree.get(), i);
    entries.push_back({git_tree_entry_name(entry), git_tree_entry_type(entry) == GIT_OBJECT_TREE});
  }
  return entries;
}

std::uint64_t builtin_object_size(RepositoryCache* repositories, const std::filesystem::path& folder,
                                  std::string_view revision, std::string_view path) {
  static constexpr std::string_view empty_tree = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
  auto repository = open_repository(repositories, folder);
  auto commit = require_commit(repository.get(), revision);
  git_tree* raw_tree = nullptr;
  if (git_commit_tree(&raw_tree, commit.get()) != 0) throw Error(last_reader_error("no tree"));
  OwnedTree tree(raw_tree);
  git_tree_entry* raw_entry = nullptr;
  if (git_tree_entry_bypath(&raw_entry, tree.get(), std::string(path).c_str()) != 0) {
    throw Error(last_reader_error("no such path"));
  }
  OwnedTreeEntry entry(raw_entry);
  // Git knows the empty tree without its being stored, so the object database need not hold it;
  // its size is answered before the lookup.
  if (oid_text(git_tree_entry_id(entry.get())) == empty_tree) return 0;
  git_odb* raw_odb = nullptr;
  if (git_repository_odb(&raw_odb, repository.get()) != 0) throw Error(last_reader_error("no object database"));
  OwnedOdb odb(raw_odb);
  std::size_t size = 0;
  git_object_t type{};
  // Asks for size and type without handing over the content, and works for folders as well as
  // files. A submodule's commit normally lies in another repository, so its lookup ends in the
  // Error.
  if (git_odb_read_header(&size, &type, odb.get(), git_tree_entry_id(entry.get())) != 0) {
    throw Error(last_reader_error("no such object"));
  }
  return size;
}

}  // namespace zenip::git
