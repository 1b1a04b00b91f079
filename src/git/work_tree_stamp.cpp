/*
 * Stamps a file with the commit its repository's HEAD leads to and the object staged for it, by
 * reading git's files directly without starting git. WorkTreeStamps::of finds the repository,
 * takes the lock, then asks head_commit and staged_object. Both use table_of, which keeps the
 * parsed packed-refs and index files in kept_ and parses them again only after a change. kept_ is
 * shared between calls, so these helpers must run with the lock held.
 */
#include "git/work_tree_stamp.hpp"

#include <sys/stat.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::git {
namespace {

namespace stdfs = std::filesystem;

struct Repository {
  stdfs::path top;     // the work tree
  stdfs::path gitdir;  // its HEAD and index
  stdfs::path common;  // the refs, shared by the work trees of one repository
};

// Reads at most 64 KiB, ample for the one-line files it is used on.
std::optional<std::string> small_file(const stdfs::path& path) { return fs::read_regular_file_prefix(path, 64 * 1024); }

stdfs::path joined(const stdfs::path& base, std::string_view relative) {
  const stdfs::path path{std::string(relative)};
  return path.is_absolute() ? path : (base / path).lexically_normal();
}

// The repository whose work tree holds `file`: the nearest folder above it with a
// `.git` folder, or a `.git` file naming the repository (a linked work tree, a
// submodule).
std::optional<Repository> repository_of(const stdfs::path& file) {
  for (stdfs::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    const stdfs::path dot_git = folder / ".git";
    struct stat info {};
    if (os::stat(dot_git.c_str(), &info) == 0) {
      Repository repository{folder, dot_git, dot_git};
      if (S_ISREG(info.st_mode)) {
        auto text = small_file(dot_git);
        const std::string_view line = text ? text::trim(*text) : std::string_view();
        // A .git file that is unreadable or has other content ends the search; a repository
        // further up is not tried.
        if (!line.starts_with("gitdir:")) return std::nullopt;
        // A relative target counts from the folder holding the .git file: in /w/sub, "gitdir:
        // ../.git/modules/sub" leads to /w/.git/modules/sub.
        repository.gitdir = joined(folder, text::trim(line.substr(7)));
        repository.common = repository.gitdir;
      } else if (!S_ISDIR(info.st_mode)) {
        return std::nullopt;
      }
      // A linked work tree keeps its own HEAD and index but shares the refs. Its commondir file,
      // often "../..", leads from .git/worktrees/name back to .git.
      if (auto common = small_file(repository.gitdir / "commondir"))
        repository.common = joined(repository.gitdir, text::trim(*common));
      return repository;
    }
    // The root is its own parent, so without this the loop would not end.
    if (folder == folder.parent_path()) break;
  }
  return std::nullopt;
}

using Table = std::unordered_map<std::string, std::string>;  // a name, and the object it names

// The refs of a packed-refs file.
std::optional<Table> read_packed_refs(std::string_view text) {
  Table refs;
  for (auto line : text::split_lines(text)) {
    const auto space = line.find(' ');
    // Skips the header line and the "^" lines, which give the object behind the annotated tag
    // above them and name no ref.
    if (space == std::string_view::npos || line.starts_with('#') || line.starts_with('^')) continue;
    refs.try_emplace(std::string(text::trim(line.substr(space + 1))), std::string(line.substr(0, space)));
  }
  return refs;
}

// The caller makes sure that four bytes follow. The cast to unsigned char keeps bytes above 127
// from being sign-extended; 00 00 01 02 gives 258.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : bytes) {
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 15]);
  }
  return out;
}


// The entries of an index file (versions 2 to 4, 20-byte object ids); none when it
// does not read as one.
std::optional<Table> read_index(std::string_view bytes) {
  constexpr std::size_t id_size = 20;
  if (bytes.size() < 12 || bytes.substr(0, 4) != "DIRC") return std::nullopt;
  const std::uint32_t version = big_endian(bytes, 4);
  const std::uint32_t count = big_endian(bytes, 8);
  if (version < 2 || version > 4) return std::nullopt;
  Table entries;  // the first stage of each path
  std::string path;
  std::size_t at = 12;
  for (std::uint32_t n = 0; n < count; ++n) {
    const std::size_t start = at;
    // 62 bytes: 40 of file status data, the object id and two bytes of flags. The path starts
    // after them.
    const std::size_t fixed = 40 + id_size + 2;
    if (at + fixed > bytes.size()) return std::nullopt;
    const std::string_view id = bytes.substr(at + 40, id_size);
    const auto flags = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at + 60]) << 8) |
                                                  static_cast<unsigned char>(bytes[at + 61]));
    at += fixed;
    // The extended flag announces two more bytes of flags. Should this step pass the end of the
    // data, the checks below still return none.
    if (version >= 3 && (flags & 0x4000)) at += 2;
    if (version == 4) {
      // The length of the previous path's end to drop, then the rest of this one.
      std::size_t drop = 0;
      for (bool first = true;; first = false) {
        if (at >= bytes.size()) return std::nullopt;
        const auto c = static_cast<unsigned char>(bytes[at++]);
        // Each further byte adds 1 before shifting, so that no length has two encodings: 0x80 0x00
        // means 128, not 0.
        drop = first ? (c & 127u) : (((drop + 1) << 7) | (c & 127u));
        if (!(c & 128u)) break;
      }
      if (drop > path.size()) return std::nullopt;
      // Version 4 stores a path relative to the one before. After "src/a.cpp", a drop of 5 and the
      // rest "b.cpp" give "src/b.cpp", so path must survive from one entry to the next.
      path.resize(path.size() - drop);
    } else {
      path.clear();
    }
    const auto end = bytes.find('\0', at);
    if (end == std::string_view::npos) return std::nullopt;
    path.append(bytes.substr(at, end - at));
    at = end + 1;
    // Before version 4, entries are padded with NULs to a multiple of 8 counted from their own
    // start. A 5-byte path ends at 62 + 5 + 1 = 68, and the next entry begins at 72.
    if (version < 4) at = start + ((at - start + 7) / 8) * 8;
    entries.try_emplace(path, hex(id));
  }
  return entries;
}

}  // namespace

// A null result has two meanings, told apart by missing: true for a file that stat cannot reach,
// false for one that could not be read or parsed. The pointer leads into kept_, so it must be used
// before the lock is released.
const WorkTreeStamps::Table* WorkTreeStamps::table_of(const std::filesystem::path& file,
                                                      std::optional<Table> (*read)(std::string_view), bool& missing) {
  struct stat info {};
  missing = os::stat(file.c_str(), &info) != 0;
  if (missing) return nullptr;
  const std::int64_t modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  KeptTable& kept = kept_[file];
  // A failed parse is kept as well, so a file that does not parse is not read again until its
  // size, time or inode changes.
  if (!kept.read || kept.size != static_cast<std::uint64_t>(info.st_size) || kept.modified != modified ||
      kept.inode != info.st_ino) {
    // Read after the stat. If the file changes in between, the kept values are the older ones, and
    // the next call sees the difference and reads again.
    const auto bytes = fs::read_regular_file(file);
    kept = {static_cast<std::uint64_t>(info.st_size), modified, static_cast<std::uint64_t>(info.st_ino), true,
            bytes ? read(*bytes) : std::nullopt};
  }
  return kept.table ? &*kept.table : nullptr;
}

// Gives the id itself for a detached HEAD, the id its ref names for a branch, and an empty string
// when HEAD cannot be read.
std::string WorkTreeStamps::head_commit(const std::filesystem::path& gitdir, const std::filesystem::path& common) {
  auto head = small_file(gitdir / "HEAD");
  if (!head) return {};
  std::string_view text = text::trim(*head);
  if (!text.starts_with("ref:")) return std::string(text);
  const std::string name(text::trim(text.substr(4)));
  // Loose refs come before packed-refs because git updates a ref by writing the loose file, which
  // leaves an older id in the packed one. The work tree's own folder goes first, for refs that are
  // not shared.
  for (const auto& folder : {gitdir, common}) {
    if (auto loose = small_file(folder / name)) return std::string(text::trim(*loose));
  }
  bool missing = false;
  if (const Table* packed = table_of(common / "packed-refs", read_packed_refs, missing)) {
    if (auto found = packed->find(name); found != packed->end()) return found->second;
  }
  // A branch without a commit yet still gets a distinct value, so switching between two such
  // branches changes the stamp.
  return "ref: " + name;
}

std::string WorkTreeStamps::staged_object(const std::filesystem::path& gitdir, const std::string& relative) {
  bool missing = false;
  const Table* index = table_of(gitdir / "index", read_index, missing);
  if (missing) return {};  // no index yet: nothing staged
  // An index that is there but cannot be read gets its own mark, distinct from the empty string
  // for a file that is not staged.
  if (!index) return "?";
  auto found = index->find(relative);
  return found == index->end() ? std::string() : found->second;
}

std::optional<WorkTreeStamp> WorkTreeStamps::of(const std::filesystem::path& file) {
  auto repository = repository_of(file);
  if (!repository) return std::nullopt;
  const auto relative = file.lexically_relative(repository->top);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  // Taken only now, since the search for the repository touches no shared state and need not hold
  // up other callers.
  std::lock_guard guard(lock_);
  return WorkTreeStamp{head_commit(repository->gitdir, repository->common),
                       staged_object(repository->gitdir, relative.generic_string())};
}

}  // namespace zenip::git
