/*
 * Finds the repository that a link into a branch reads, and splits the link's path into a branch
 * and a remainder. Both root lookups end in repository_root_of, which turns an Error into none.
 * The prefix match is pure text work on the branch names its caller supplies.
 */
#include "git/branches.hpp"

#include <algorithm>

#include "core/fs_ops.hpp"
#include "core/lexical_path.hpp"
#include "core/error.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"

namespace zenip::git {

namespace {

// A repository named by a link is a folder beside the book's repository: one plain
// segment. An absolute name or ".." would let a page run git in any folder.
bool is_plain_segment(std::string_view name) {
  // The backslash is refused whatever the platform, and NUL because it would cut the name short
  // once the path is passed on as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> repository_root_of(const GitChoice& choice, const std::filesystem::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return std::nullopt;
  try {
    return repository_folders(choice, folder).top;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::filesystem::path> book_repository_root(const GitChoice& choice,
                                                          const std::filesystem::path& book_dir,
                                                          const std::optional<std::string>& repo) {
  // With book_dir "/w/book", a `repo` of "../code" gives "/w/code"; an absolute `repo` replaces
  // book_dir, as joining paths does.
  return repository_root_of(choice, repo ? zenip::fs::normalize_lexically(book_dir / *repo) : book_dir);
}

std::optional<std::filesystem::path> link_repository_root(const GitChoice& choice,
                                                          const std::optional<std::string>& link_repository,
                                                          const std::optional<std::filesystem::path>& book_root) {
  if (!book_root) return std::nullopt;
  if (!link_repository) return book_root;
  if (!is_plain_segment(*link_repository)) return std::nullopt;
  // The folder "/" is its own parent, so the second test is what keeps it from having neighbours.
  if (!book_root->has_parent_path() || book_root->parent_path() == *book_root) return std::nullopt;
  return repository_root_of(choice, book_root->parent_path() / *link_repository);
}

std::vector<std::string> list_local_branches(const GitChoice& choice, const std::filesystem::path& root) {
  std::vector<std::string> names;
  try {
    for (auto& branch : branches(choice, root)) names.push_back(std::move(branch.name));
  } catch (const Error&) {
    names.clear();
  }
  return names;
}

std::optional<BranchMatch> match_branch_prefix(std::string_view path, const std::filesystem::path& root,
                                               std::span<const std::string> branches) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    // An empty path gives one empty segment, so `segments` holds at least one.
    segments.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  auto join = [&](std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      if (i > from) out += '/';
      out += segments[i];
    }
    return out;
  };
  // Longest first: with branches "feature" and "feature/x", the path "feature/x/a.md" matches
  // "feature/x" and leaves "a.md". Stopping below 1 keeps the unsigned k from wrapping.
  for (std::size_t k = segments.size(); k >= 1; --k) {
    std::string prefix = join(0, k);
    auto found = std::find(branches.begin(), branches.end(), prefix);
    if (found != branches.end()) return BranchMatch{root, *found, join(k, segments.size())};
  }
  return std::nullopt;
}

}  // namespace zenip::git
