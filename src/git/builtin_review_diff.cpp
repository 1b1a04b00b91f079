// The built-in producer of review diffs: the reader compares two trees, or a commit's
// tree with the index and the working tree, with rename tracking; the line diff and
// the hunks are our own (git/review_diff_texts.cpp).
#include <git2.h>
#include <unistd.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "git/builtin_open.hpp"
#include "git/owned.hpp"
#include "git/review_diff.hpp"

namespace zenip::git {

namespace {

// How many leading bytes are searched for a zero byte to tell binary from text.
constexpr std::size_t binary_probe = 8000;

// One side of a change. id_known is false when the library gave no usable id, as can happen for a
// worktree file it has not hashed; the contents must then come from disk.
struct Side {
  git_oid id{};
  bool id_known = false;
  std::uint32_t mode = 0;
  std::string path;
};

// At least one side is set: an added file has just the new one, a deleted file just the old one,
// and other changes have both.
struct Change {
  std::string status;
  std::optional<Side> old_side;
  std::optional<Side> new_side;
  bool from_workdir = false;  // the new side may be a file on disk
};

// Accepts whatever peels to a commit, so an annotated tag works, while a revision naming a blob or
// a tree fails. The caller owns the result and must free it. Each intermediate object is freed
// before its result is checked, so a throw leaks nothing.
git_tree* tree_of(git_repository* repository, const std::string& revision) {
  git_object* object = nullptr;
  if (git_revparse_single(&object, repository, revision.c_str()) != 0) {
    throw Error("git does not know " + revision);
  }
  git_object* peeled = nullptr;
  int failed = git_object_peel(&peeled, object, GIT_OBJECT_COMMIT);
  git_object_free(object);
  if (failed != 0) throw Error(last_reader_error("git does not know " + revision));
  git_tree* tree = nullptr;
  failed = git_commit_tree(&tree, reinterpret_cast<git_commit*>(peeled));
  git_object_free(peeled);
  if (failed != 0) throw Error(last_reader_error("reading the tree of " + revision));
  return tree;
}

Side side_of(const git_diff_file& file) {
  Side side;
  side.id = file.id;
  // Both tests are needed: without the flag the id's bytes mean nothing, and a zero id names no
  // object.
  side.id_known = (file.flags & GIT_DIFF_FLAG_VALID_ID) != 0 && !git_oid_is_zero(&file.id);
  side.mode = file.mode;
  side.path = file.path == nullptr ? "" : file.path;
  return side;
}

std::string status_letter(const git_diff_delta& delta) {
  switch (delta.status) {
    case GIT_DELTA_ADDED:
    case GIT_DELTA_UNTRACKED:
      return "A";
    case GIT_DELTA_DELETED:
      return "D";
    case GIT_DELTA_RENAMED:
      return "R";
    case GIT_DELTA_COPIED:
      return "C";
    case GIT_DELTA_TYPECHANGE:
      return "T";
    // What is left is in the main modified files. A link that became a plain file, or the reverse,
    // is still reported as a type change, so its two texts are not compared line by line.
    default: {
      bool old_link = delta.old_file.mode == GIT_FILEMODE_LINK;
      bool new_link = delta.new_file.mode == GIT_FILEMODE_LINK;
      return old_link != new_link ? "T" : "M";
    }
  }
}

std::vector<Change> collect_changes(git_diff* diff, bool from_workdir) {
  std::vector<Change> changes;
  for (std::size_t i = 0, n = git_diff_num_deltas(diff); i < n; ++i) {
    const git_diff_delta* delta = git_diff_get_delta(diff, i);
    // Untracked files are dropped here, so a worktree diff covers tracked files only.
    if (delta->status == GIT_DELTA_UNMODIFIED || delta->status == GIT_DELTA_IGNORED ||
        delta->status == GIT_DELTA_UNTRACKED || delta->status == GIT_DELTA_UNREADABLE) {
      continue;
    }
    if (delta->old_file.mode == GIT_FILEMODE_TREE || delta->new_file.mode == GIT_FILEMODE_TREE) continue;
    Change change;
    change.status = status_letter(*delta);
    change.from_workdir = from_workdir;
    if (delta->status != GIT_DELTA_ADDED) change.old_side = side_of(delta->old_file);
    if (delta->status != GIT_DELTA_DELETED) change.new_side = side_of(delta->new_file);
    changes.push_back(std::move(change));
  }
  return changes;
}

// Needs one or two revisions; the caller checks, since revisions[0] is read unconditionally. One
// compares its tree with the index and worktree, two compare their trees. from_workdir tells the
// caller which it was, so that file contents may later be read from disk.
OwnedDiff diff_of(git_repository* repository, const std::vector<std::string>& revisions, bool& from_workdir) {
  git_diff_options options = GIT_DIFF_OPTIONS_INIT;
  // Without this flag a type change would arrive as a deletion and an addition.
  options.flags = GIT_DIFF_INCLUDE_TYPECHANGE;
  git_diff* raw = nullptr;
  git_tree* old_tree = tree_of(repository, revisions[0]);
  int failed;
  if (revisions.size() == 2) {
    git_tree* new_tree = nullptr;
    try {
      new_tree = tree_of(repository, revisions[1]);
    } catch (...) {
      git_tree_free(old_tree);
      throw;
    }
    failed = git_diff_tree_to_tree(&raw, repository, old_tree, new_tree, &options);
    git_tree_free(new_tree);
    from_workdir = false;
  } else {
    failed = git_diff_tree_to_workdir_with_index(&raw, repository, old_tree, &options);
    from_workdir = true;
  }
  git_tree_free(old_tree);
  if (failed != 0) throw Error(last_reader_error("comparing the trees"));
  OwnedDiff diff(raw);
  git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
  find.flags = GIT_DIFF_FIND_RENAMES;
  // A deleted and an added file pair up as a rename from 50 percent similarity.
  find.rename_threshold = 50;
  // The clamp keeps the cast from wrapping where size_t is narrower than 64 bits.
  find.rename_limit = static_cast<std::size_t>(std::min<std::uint64_t>(rename_limit(repository), SIZE_MAX));
  // Rewrites the diff in place, merging pairs into renames, so it has to run before the changes
  // are collected.
  if (git_diff_find_similar(diff.get(), &find) != 0) throw Error(last_reader_error("finding renames"));
  return diff;
}

// A submodule's id names a commit of another repository, so there is no blob to read here; this
// line stands in for its contents, as in git's own diffs.
std::string submodule_text(const Side& side) {
  char hex[GIT_OID_HEXSZ + 1] = {};
  git_oid_tostr(hex, sizeof hex, &side.id);
  return std::string("Subproject commit ") + hex + "\n";
}

std::string read_disk_side(git_repository* repository, const Side& side) {
  const char* workdir = git_repository_workdir(repository);
  std::filesystem::path path = std::filesystem::path(workdir == nullptr ? "" : workdir) / side.path;
  // Git stores a link as a blob holding its target, so the target is the text to compare, not the
  // file it leads to.
  if (side.mode == GIT_FILEMODE_LINK) {
    std::error_code error;
    auto target = fs::read_symlink(path, error);
    if (error) throw Error("reading " + path.string(), Error::from_errno(error.value()));
    return target.native();
  }
  return fs::read_file(path);
}

// Tries the object database first and the disk second. A worktree file's id can be known without a
// stored blob, for example after an edit that was not added; the failed lookup then falls through
// to the disk. A side from a tree has no such fallback and throws.
std::string read_side(git_repository* repository, const Side& side, bool from_disk) {
  if (side.id_known) {
    git_blob* blob = nullptr;
    if (git_blob_lookup(&blob, repository, &side.id) == 0) {
      std::string bytes(static_cast<const char*>(git_blob_rawcontent(blob)), std::size_t(git_blob_rawsize(blob)));
      git_blob_free(blob);
      return bytes;
    }
    if (!from_disk) throw Error(last_reader_error("reading " + side.path));
  }
  if (!from_disk) throw Error(last_reader_error("reading " + side.path));
  return read_disk_side(repository, side);
}

// A zero byte at offset 7999 makes the file binary, one at offset 8000 does not. Empty input
// counts as text.
bool looks_binary(std::string_view bytes) {
  return bytes.substr(0, binary_probe).find('\0') != std::string_view::npos;
}

bool marked_generated(git_repository* repository, const std::string& path) {
  const char* value = nullptr;
  // With flags 0 the library looks in the worktree's attribute files before the index, so the
  // answer does not depend on the revisions compared. A failed lookup counts as not generated.
  if (git_attr_get(&value, repository, 0, path.c_str(), "linguist-generated") != 0) return false;
  auto kind = git_attr_value(value);
  return kind == GIT_ATTR_VALUE_TRUE || (kind == GIT_ATTR_VALUE_STRING && std::string_view(value) == "true");
}

// Turns a change into its hunks, or into nothing when neither text nor mode differs.
std::optional<ReviewFile> file_of(git_repository* repository, const Change& change) {
  ReviewFile file;
  file.status = change.status;
  const Side& named = change.new_side ? *change.new_side : *change.old_side;
  file.path = named.path;
  if ((change.status == "R" || change.status == "C") && change.old_side) file.old_path = change.old_side->path;
  const auto& old_side = change.old_side;
  const auto& new_side = change.new_side;
  // Equal ids mean equal bytes, as in an exact rename or a mode change, so the file is listed
  // without reading or diffing it. Type changes are excluded: a link and a plain file containing
  // its target share one blob id, yet must show as replaced.
  if (old_side && new_side && change.status != "T" && old_side->id_known && new_side->id_known &&
      git_oid_equal(&old_side->id, &new_side->id)) {
    return file;
  }
  auto text_of = [&](const std::optional<Side>& side, bool new_one) -> std::string {
    // A missing side is empty text, so an added file diffs as all additions and a deleted one as
    // all removals.
    if (!side) return "";
    if (side->mode == GIT_FILEMODE_COMMIT) return submodule_text(*side);
    return read_side(repository, *side, new_one && change.from_workdir);
  };
  std::string old_text = text_of(old_side, false);
  std::string new_text = text_of(new_side, true);
  bool submodule = (old_side && old_side->mode == GIT_FILEMODE_COMMIT) || (new_side && new_side->mode == GIT_FILEMODE_COMMIT);
  if (!submodule && (looks_binary(old_text) || looks_binary(new_text))) {
    file.binary = true;
    return file;
  }
  // Drops a file that was reported as changed but has the same text and mode. A switch from 100644
  // to 100755 stays, as do renames and copies.
  if (old_side && new_side && old_text == new_text && old_side->mode == new_side->mode && change.status != "R" &&
      change.status != "C") {
    return std::nullopt;
  }
  if (change.status == "T") {
    // Two diffs against empty text remove all of the old and add all of the new, so a link's
    // target is never matched with a file's lines.
    diff_texts(file, old_text, "");
    diff_texts(file, "", new_text);
    join_hunks(file);
  } else {
    diff_texts(file, old_text, new_text);
  }
  return file;
}

}  // namespace

// Gives zero-based, half-open line ranges, one per hunk; equal texts give none. No repository is
// needed, but the library must be started first.
std::vector<ChangeRange> change_ranges(std::string_view old_text, std::string_view new_text) {
  start_repository_reader();
  git_diff_options options = GIT_DIFF_OPTIONS_INIT;
  // No context lines, so a range holds changed lines only.
  options.context_lines = 0;
  options.interhunk_lines = 0;
  // Without this, a zero byte in either text would make the library treat it as binary and report
  // no hunks.
  options.flags = GIT_DIFF_FORCE_TEXT;
  std::vector<ChangeRange> ranges;
  auto on_hunk = [](const git_diff_delta*, const git_diff_hunk* hunk, void* payload) -> int {
    auto* out = static_cast<std::vector<ChangeRange>*>(payload);
    std::size_t old_begin = hunk->old_lines == 0 ? std::size_t(hunk->old_start) : std::size_t(hunk->old_start - 1);
    std::size_t new_begin = hunk->new_lines == 0 ? std::size_t(hunk->new_start) : std::size_t(hunk->new_start - 1);
    out->push_back({old_begin, old_begin + std::size_t(hunk->old_lines), new_begin,
                    new_begin + std::size_t(hunk->new_lines)});
    return 0;
  };
  if (git_diff_buffers(old_text.data(), old_text.size(), nullptr, new_text.data(), new_text.size(), nullptr,
                       &options, nullptr, nullptr, on_hunk, nullptr, &ranges) != 0) {
    throw Error(last_reader_error("diffing two texts"));
  }
  return ranges;
}

std::vector<ReviewFile> builtin_review_diff(RepositoryCache* repositories, const std::filesystem::path& folder,
                                            const std::vector<std::string>& revisions) {
  auto repository = open_repository(repositories, folder);
  // Must come before diff_of, which indexes revisions without checking.
  if (revisions.size() != 1 && revisions.size() != 2) {
    throw Error("a diff is of one commit with the worktree, or of two commits");
  }
  bool from_workdir = false;
  auto diff = diff_of(repository.get(), revisions, from_workdir);
  auto changes = collect_changes(diff.get(), from_workdir);
  // Sorts by the new path, or the old one for a deletion, the same choice file_of makes for the
  // reported path; a rename from z to a is listed under a.
  auto key = [](const Change& change) { return change.new_side ? change.new_side->path : change.old_side->path; };
  std::stable_sort(changes.begin(), changes.end(), [&](const Change& a, const Change& b) { return key(a) < key(b); });
  std::vector<ReviewFile> files;
  for (const auto& change : changes) {
    if (!change.old_side && !change.new_side) throw Error("a change without a file");
    auto file = file_of(repository.get(), change);
    if (!file) continue;
    file->generated = marked_generated(repository.get(), file->path);
    files.push_back(std::move(*file));
  }
  return files;
}

}  // namespace zenip::git
