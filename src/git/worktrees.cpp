/*
 * Runs the git operations that need the git program itself, and checks that a path is the top of a
 * linked worktree. An operation that takes a branch, commit, remote or refspec checks it, then
 * gets a program from require_git_program and hands the folder and arguments to git_output.
 * Listing sends that output through parse_worktree_list, while require_worktree_root compares the
 * folders that repository_folders reports. The code here keeps no state between calls.
 */
#include "git/worktrees.hpp"

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "git/arguments.hpp"
#include "git/find.hpp"
#include "git/missing.hpp"
#include "git/queries.hpp"
#include "git/run.hpp"

namespace zenip::git {

namespace {

// When the path cannot be made absolute it comes back as given. Normalising is textual: links are
// not followed, and "/r/w/." becomes "/r/w/", still with a slash.
std::filesystem::path absolute_or_given(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal();
}

// Component by component, and as the same folder when links lead to it.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Path comparison counts a trailing slash as an empty last part, so "/r/w/" and "/r/w" would
  // differ without this. A lone "/" is kept.
  auto strip = [](const std::filesystem::path& p) {
    auto text = p.native();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return std::filesystem::path(text);
  };
  if (strip(a) == strip(b)) return true;
  std::error_code error_a;
  std::error_code error_b;
  // Reached only when the texts differ; an error on either side counts as different.
  auto canonical_a = fs::weakly_canonical(a, error_a);
  auto canonical_b = fs::weakly_canonical(b, error_b);
  return !error_a && !error_b && strip(canonical_a) == strip(canonical_b);
}

}  // namespace

// The settings are loaded anew for each search, so a program path set after the choice was made
// still counts. In builtin mode nothing is searched.
std::filesystem::path require_git_program(const GitChoice& choice, std::string_view what) {
  if (choice.writes) return *choice.writes;
  if (choice.mode != GitMode::builtin) {
    if (auto found = find_git_program(load_git_settings().path)) {
      forget_source(choice);
      return *found;
    }
  }
  throw missing_git(what, choice.mode == GitMode::builtin);
}

void git_worktree_add(const GitChoice& choice, const std::filesystem::path& folder,
                      const std::filesystem::path& worktree, std::string_view branch) {
  check_branch(branch);
  auto git = require_git_program(choice, "Checking out a pull request");
  git_output(git, folder, {"worktree", "add", worktree.string(), std::string(branch)});
}

// With --ff-only git refuses when the branch checked out in `folder` has commits that `commit`
// lacks, so no merge commit is ever made.
void git_fast_forward(const GitChoice& choice, const std::filesystem::path& folder, std::string_view commit) {
  check_commit(commit);
  auto git = require_git_program(choice, "Moving a pull request on");
  git_output(git, folder, {"merge", "--ff-only", "--quiet", std::string(commit)});
}

void git_create_branch(const GitChoice& choice, const std::filesystem::path& folder, std::string_view name,
                       std::string_view start) {
  check_branch(name);
  check_branch(start);
  auto git = require_git_program(choice, "Creating a branch");
  git_output(git, folder, {"branch", std::string(name), std::string(start)});
}

void git_fetch(const GitChoice& choice, const std::filesystem::path& folder, std::string_view remote,
               const std::vector<std::string>& refspecs) {
  check_remote(remote);
  for (const auto& refspec : refspecs) check_remote(refspec);
  auto git = require_git_program(choice, "Fetching a pull request");
  std::vector<std::string> arguments = {"fetch", "--quiet", "--no-tags", std::string(remote)};
  arguments.insert(arguments.end(), refspecs.begin(), refspecs.end());
  git_output(git, folder, arguments, fetch_time_limit);
}

// Blocks are divided by an empty line. "worktree /r\nbranch refs/heads/main\n\nworktree
// /w\ndetached\n\n" gives {"/r", "main"} and {"/w", none}; the empty block after the last divider
// has no path and adds nothing.
std::vector<Worktree> parse_worktree_list(std::string_view porcelain) {
  std::vector<Worktree> out;
  std::size_t start = 0;
  while (start <= porcelain.size()) {
    auto end = porcelain.find("\n\n", start);
    std::string_view block = porcelain.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::optional<std::string> path;
    std::optional<std::string> branch;
    std::size_t line_start = 0;
    while (line_start <= block.size()) {
      auto line_end = block.find('\n', line_start);
      std::string_view line = block.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                                         : line_end - line_start);
      if (line.ends_with('\r')) line.remove_suffix(1);
      // 9 and 18 are the lengths of the two prefixes, so a line with nothing after its prefix sets
      // no value.
      if (line.size() > 9 && line.starts_with("worktree ")) path = std::string(line.substr(9));
      if (line.size() > 18 && line.starts_with("branch refs/heads/")) branch = std::string(line.substr(18));
      if (line_end == std::string_view::npos) break;
      line_start = line_end + 1;
    }
    if (path) out.push_back({*path, branch});
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return out;
}

std::vector<Worktree> git_worktree_list(const GitChoice& choice, const std::filesystem::path& folder) {
  auto git = require_git_program(choice, "Listing the worktrees");
  return parse_worktree_list(git_output(git, folder, {"worktree", "list", "--porcelain"}));
}

std::filesystem::path require_worktree_root(const GitChoice& choice, const std::filesystem::path& path) {
  auto absolute = absolute_or_given(path);
  RepositoryFolders folders;
  try {
    folders = repository_folders(choice, absolute);
  } catch (const Error&) {
    throw Error(absolute.string() + " is not inside a git worktree");
  }
  auto top = absolute_or_given(folders.top);
  if (!same_path(top, absolute)) {
    throw Error(absolute.string() + " is a folder inside the worktree " + top.string() + ", not the worktree itself");
  }
  // In the main checkout both folders are the same, such as "/r/.git". A linked worktree has a git
  // folder of its own, such as "/r/.git/worktrees/w", beside the shared "/r/.git".
  if (same_path(absolute_or_given(folders.git_dir), absolute_or_given(folders.common_dir))) {
    throw Error(absolute.string() + " is the main checkout of its repository, not a worktree of its own");
  }
  return absolute;
}

}  // namespace zenip::git
