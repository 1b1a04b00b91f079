/*
 * Builds a repository from files held in memory: blobs first, then trees from the innermost folder
 * outward, then commits that set their references, and last the index. write_new_repository runs
 * the steps in that order because an object is named by the ids of those below it. One map of blob
 * ids is shared by main's tree and the branches' trees, so a file taken over from main is written
 * once. The work files must be on disk before the call, since the index takes their stat fields.
 */
#include "git/builtin_repository_writer.hpp"

#include <git2.h>
#include <git2/sys/repository.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>

#include "core/env.hpp"
#include "core/error.hpp"
#include "git/builtin_open.hpp"
#include "git/owned.hpp"

namespace zenip::git {
namespace {

// Commits name a mailbox that can never be delivered to.
constexpr const char* author_name = "zenip";
constexpr const char* author_email = "zenip@example.invalid";

// A failed library call: the library's own words.
void check(int result) {
  // Negative results are the library's errors; zero and positive ones pass as success.
  if (result < 0) throw Error(last_reader_error("the git library failed"));
}

// The files of a commit as folders of entries, so each folder becomes one tree.
struct Folder {
  // The pointers borrow the caller's files, which must outlive the folder tree.
  std::map<std::string, const CommitFile*> files;
  std::map<std::string, Folder> folders;
};

// Walks the path one name at a time, making missing folders on the way. For "src/git/a.cpp" the
// loop enters "src", then "git", and leaves "a.cpp" in rest, which is filed under "git"; a path
// without a slash lands in the root.
void place(Folder& root, const CommitFile& file) {
  Folder* folder = &root;
  std::string_view rest = file.path;
  for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    folder = &folder->folders[std::string(rest.substr(0, slash))];
    rest.remove_prefix(slash + 1);
  }
  folder->files[std::string(rest)] = &file;
}

// Each file's blob, written once: a branch shares most of main's files.
using BlobIds = std::map<const CommitFile*, git_oid>;

// The key is the file's address, not its path or bytes, so the CommitFile objects have to stay
// where they are while the map is in use.
git_oid blob_of(git_repository* repository, const CommitFile& file, BlobIds& written) {
  if (auto found = written.find(&file); found != written.end()) return found->second;
  git_oid blob;
  check(git_blob_create_from_buffer(&blob, repository, file.contents.data(), file.contents.size()));
  written.emplace(&file, blob);
  return blob;
}

// Recurses into an inner folder before inserting it, since the entry needs the id of a tree
// already written. Insertion order does not matter, as the builder sorts the entries the way git
// requires. With no files at all, the root becomes the empty tree.
git_oid write_tree(git_repository* repository, const Folder& folder, BlobIds& written) {
  git_treebuilder* raw = nullptr;
  check(git_treebuilder_new(&raw, repository, nullptr));
  OwnedTreeBuilder builder(raw);
  for (const auto& [name, file] : folder.files) {
    const git_oid blob = blob_of(repository, *file, written);
    const git_filemode_t mode = file->executable ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
    check(git_treebuilder_insert(nullptr, builder.get(), name.c_str(), &blob, mode));
  }
  for (const auto& [name, inner] : folder.folders) {
    const git_oid tree = write_tree(repository, inner, written);
    check(git_treebuilder_insert(nullptr, builder.get(), name.c_str(), &tree, GIT_FILEMODE_TREE));
  }
  git_oid tree;
  check(git_treebuilder_write(&tree, builder.get()));
  return tree;
}

OwnedTree tree_of(git_repository* repository, const std::vector<const CommitFile*>& files, BlobIds& written) {
  Folder root;
  for (const CommitFile* file : files) place(root, *file);
  const git_oid id = write_tree(repository, root, written);
  git_tree* tree = nullptr;
  check(git_tree_lookup(&tree, repository, &id));
  return OwnedTree(tree);
}

OwnedRepository init_repository(const std::filesystem::path& folder) {
  git_repository_init_options options = GIT_REPOSITORY_INIT_OPTIONS_INIT;
  options.flags = GIT_REPOSITORY_INIT_MKPATH;
  options.initial_head = "main";
  git_repository* raw = nullptr;
  check(git_repository_init_ext(&raw, folder.c_str(), &options));  // seam: git
  OwnedRepository repository(raw);
  // A new repository has no packs: only loose objects, so no write looks for packs first.
  git_odb* odb = nullptr;
  check(git_odb_new(&odb));
  OwnedOdb owned(odb);
  git_odb_backend* loose = nullptr;
  // The options ask for no bare repository, so the objects lie under ".git".
  const std::string objects = (folder / ".git" / "objects").string();
  check(git_odb_backend_loose(&loose, objects.c_str(), -1, 0, 0, 0));  // seam: git
  // On success the database takes over the backend, which is why nothing here frees it.
  check(git_odb_add_backend(odb, loose, 1));
  // The repository keeps its own reference to the database, so it stays usable when owned lets go
  // at the end of this function.
  check(git_repository_set_odb(repository.get(), odb));
  return repository;
}

OwnedSignature signature_now() {
  git_signature* raw = nullptr;
  check(git_signature_now(&raw, author_name, author_email));  // the local offset included
  return OwnedSignature(raw);
}

OwnedCommit commit(git_repository* repository, const std::string& reference, const git_signature* who,
                   const std::string& message, const git_tree* tree, const git_commit* parent) {
  const std::string text = message + "\n";
  const git_commit* parents[] = {parent};
  git_oid id;
  // A null parent makes a root commit. The library also sets the reference, and an existing one
  // must already point at the first parent: a second branch of the same name fails, because its
  // reference names the earlier branch's commit.
  check(git_commit_create(&id, repository, reference.c_str(), who, who, nullptr, text.c_str(), tree,
                          parent == nullptr ? 0 : 1, parent == nullptr ? nullptr : parents));
  git_commit* raw = nullptr;
  check(git_commit_lookup(&raw, repository, &id));
  return OwnedCommit(raw);
}

std::vector<const CommitFile*> pointers(const std::vector<CommitFile>& files) {
  std::vector<const CommitFile*> out;
  for (const auto& file : files) out.push_back(&file);
  return out;
}

// `main`'s files with the branch's replacing those of the same path.
std::vector<const CommitFile*> branch_files(const FirstCommit& main, const BranchCommit& branch) {
  // The later assignment wins: with main holding a and b and the branch b and c, the result is
  // main's a and the branch's b and c, in path order. Keys and results point into both arguments.
  std::map<std::string_view, const CommitFile*> by_path;
  for (const auto& file : main.files) by_path[file.path] = &file;
  for (const auto& file : branch.files) by_path[file.path] = &file;
  std::vector<const CommitFile*> out;
  for (const auto& [path, file] : by_path) out.push_back(file);
  return out;
}

// The entry's stat fields from the work file, so git sees the file unchanged.
void fill_from_work_file(git_index_entry& entry, const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / entry.path;
  struct stat info {};
  // lstat describes a link itself, not its target. A file of main that is absent from the folder
  // fails the whole write here.
  if (os::lstat(file.c_str(), &info) != 0) throw Error::from_errno(errno);
  if (info.st_mtim.tv_sec < 0 || info.st_ctim.tv_sec < 0) throw Error(file.string() + " has a time before 1970");
  entry.ctime.seconds = static_cast<std::int32_t>(info.st_ctim.tv_sec);
  entry.ctime.nanoseconds = static_cast<std::uint32_t>(info.st_ctim.tv_nsec);
  entry.mtime.seconds = static_cast<std::int32_t>(info.st_mtim.tv_sec);
  entry.mtime.nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  entry.dev = static_cast<std::uint32_t>(info.st_dev);
  entry.ino = static_cast<std::uint32_t>(info.st_ino);
  entry.uid = info.st_uid;
  entry.gid = info.st_gid;
  // The index keeps the low 32 bits of the size, and git compares just those: 4 GiB + 5 bytes is
  // recorded as 5.
  entry.file_size = static_cast<std::uint32_t>(info.st_size);
}

void write_index(git_repository* repository, const git_tree* tree, const std::filesystem::path& folder) {
  git_index* raw = nullptr;
  check(git_repository_index(&raw, repository));
  OwnedIndex index(raw);
  check(git_index_read_tree(index.get(), tree));
  const std::size_t count = git_index_entrycount(index.get());
  std::vector<git_index_entry> entries;
  std::vector<std::string> paths;  // the entries' paths outlive the index's own copies
  entries.reserve(count);
  paths.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    git_index_entry entry = *git_index_get_byindex(index.get(), i);
    paths.emplace_back(entry.path);
    entries.push_back(entry);
  }
  // A separate loop, because adding an entry replaces the index's own one, and because paths must
  // have stopped growing before c_str is taken: a moved short string would leave the pointer
  // dangling.
  for (std::size_t i = 0; i < count; ++i) {
    entries[i].path = paths[i].c_str();
    fill_from_work_file(entries[i], folder);
    check(git_index_add(index.get(), &entries[i]));
  }
  check(git_index_write(index.get()));
}

}  // namespace

void write_new_repository(const std::filesystem::path& folder, const FirstCommit& main,
                          const std::vector<BranchCommit>& branches) {
  start_repository_reader();
  // Every object a tree or commit names is written just before it: looking each one up
  // again on disk only costs time.
  static std::once_flag trusting;
  std::call_once(trusting, [] { git_libgit2_opts(GIT_OPT_ENABLE_STRICT_OBJECT_CREATION, 0); });
  // Declared before the tree and the commit, so it is destroyed after them; they must be freed
  // while their repository is open.
  OwnedRepository repository;
  BlobIds written;
  OwnedTree main_tree;
  OwnedCommit main_commit;
  with_context("committing the files of main", [&] {
    repository = init_repository(folder);
    const OwnedSignature who = signature_now();
    main_tree = tree_of(repository.get(), pointers(main.files), written);
    main_commit = commit(repository.get(), "refs/heads/main", who.get(), main.message, main_tree.get(), nullptr);
  });
  for (const auto& branch : branches) {
    const std::string reference = "refs/heads/" + branch.name;
    with_context(reference, [&] {
      const OwnedSignature who = signature_now();
      const OwnedTree tree = tree_of(repository.get(), branch_files(main, branch), written);
      // Each branch's parent is main's commit, not the branch before it.
      commit(repository.get(), reference, who.get(), branch.message, tree.get(), main_commit.get());
    });
  }
  with_context("pointing HEAD at main", [&] {
    git_reference* raw = nullptr;
    // The 1 forces the write: initialising already made a HEAD, and without force the call would
    // fail.
    check(git_reference_symbolic_create(&raw, repository.get(), "HEAD", "refs/heads/main", 1, nullptr));
    OwnedReference head(raw);
  });
  with_context("writing the index", [&] { write_index(repository.get(), main_tree.get(), folder); });
}

}  // namespace zenip::git
