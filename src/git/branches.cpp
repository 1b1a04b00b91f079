#include "git/branches.hpp"

#include <algorithm>
#include <chrono>

#include "book/book_paths.hpp"
#include "core/error.hpp"
#include "core/process.hpp"

namespace zenip::git {

namespace {

constexpr std::chrono::seconds git_time_limit{10};

// Git's standard output, or none when it cannot start or fails.
std::optional<std::string> git_output(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  process::Command command;
  command.argv = {"git", "-C", folder.string()};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.timeout = git_time_limit;
  command.env.emplace("GIT_TERMINAL_PROMPT", std::optional<std::string>(std::in_place, 1, '0'));
  try {
    auto result = process::run(command);
    if (!result.success()) return std::nullopt;
    return std::move(result.stdout_text);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::filesystem::path> repository_root_of(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return std::nullopt;
  auto out = git_output(folder, {"rev-parse", "--show-toplevel"});
  if (!out) return std::nullopt;
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  if (out->empty()) return std::nullopt;
  return std::filesystem::path(*out);
}

std::optional<std::filesystem::path> book_repository_root(const std::filesystem::path& book_dir,
                                                          const std::optional<std::string>& repo) {
  return repository_root_of(repo ? book::normalize_lexically(book_dir / *repo) : book_dir);
}

std::optional<std::filesystem::path> link_repository_root(const std::optional<std::string>& link_repository,
                                                          const std::optional<std::filesystem::path>& book_root) {
  if (!book_root) return std::nullopt;
  if (!link_repository) return book_root;
  if (!book_root->has_parent_path() || book_root->parent_path() == *book_root) return std::nullopt;
  return repository_root_of(book_root->parent_path() / *link_repository);
}

std::vector<std::string> list_local_branches(const std::filesystem::path& root) {
  auto out = git_output(root, {"for-each-ref", "--sort=-committerdate",
                               "--format=%(refname:short)%1f%(objectname)%1f%(committerdate:unix)%1f%(worktreepath)",
                               "refs/heads"});
  std::vector<std::string> names;
  if (!out) return names;
  std::size_t start = 0;
  while (start < out->size()) {
    auto end = out->find('\n', start);
    if (end == std::string::npos) end = out->size();
    std::string_view line(out->data() + start, end - start);
    auto field_end = line.find('\x1f');
    auto name = line.substr(0, field_end);
    if (!name.empty()) names.emplace_back(name);
    start = end + 1;
  }
  return names;
}

std::optional<BranchMatch> match_branch_prefix(std::string_view path, const std::filesystem::path& root,
                                               std::span<const std::string> branches) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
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
  for (std::size_t k = segments.size(); k >= 1; --k) {
    std::string prefix = join(0, k);
    auto found = std::find(branches.begin(), branches.end(), prefix);
    if (found != branches.end()) return BranchMatch{root, *found, join(k, segments.size())};
  }
  return std::nullopt;
}

}  // namespace zenip::git
