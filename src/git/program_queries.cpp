/*
 * Asks a git program questions on the command line and parses its output into values. Each
 * function builds an argument list, runs git in the given folder and cuts the output at separators
 * it asked for, such as NUL or the bytes 1f and 1e, which names and subjects rarely or never
 * contain. Revisions are checked before they reach git, so that one beginning like an option is
 * not read as an option. Failures are handled in two ways: some functions throw, often with a
 * message of their own, while others answer none, false or an empty list.
 */
#include "git/program_queries.hpp"

#include <charconv>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/arguments.hpp"
#include "git/missing.hpp"
#include "git/run.hpp"

namespace zenip::git {

namespace {

std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // The comparison includes the end of the text, so there is one more piece than there are
  // separators: "a\n" gives "a" and an empty piece, and empty text gives one empty piece. The
  // pieces point into the text, which must outlive them.
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> nonempty_pieces(std::string_view text, char separator) {
  std::vector<std::string> out;
  for (auto piece : split_at(text, separator)) {
    // Lists printed with -z end in a NUL, which would otherwise add an empty name at the end.
    if (!piece.empty()) out.emplace_back(piece);
  }
  return out;
}

std::string_view without_cr(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::string rstrip(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

std::filesystem::path absolute_folder(std::string_view line) {
  std::filesystem::path path{std::string(line)};
  std::error_code error;
  auto absolute = fs::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal();
}

std::int64_t signed_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that is not a whole number in range counts as 0: "+5" gives 5, but "12x" gives 0.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

RepositoryFolders git_repository_folders(const Program& git, const Folder& folder) {
  std::string out;
  try {
    out = git_output(git, folder, {"rev-parse", "--path-format=absolute", "--show-toplevel", "--git-dir",
                                   "--git-common-dir"});
  } catch (const Error& error) {
    // Errors that passes_through picks out keep their own message; the others are replaced by one
    // that names the folder.
    if (passes_through(error)) throw;
    throw Error(folder.string() + " is in no git repository");
  }
  auto lines = split_at(out, '\n');
  if (lines.size() < 3 || lines[0].empty() || lines[1].empty() || lines[2].empty()) {
    throw Error("git did not name the folders of " + folder.string());
  }
  // git answers in the order of the options above: the top folder, the git folder, then the common
  // one. Reordering the options would swap these fields without an error.
  return {absolute_folder(without_cr(lines[0])), absolute_folder(without_cr(lines[1])),
          absolute_folder(without_cr(lines[2]))};
}

std::string git_resolve_commit(const Program& git, const Folder& folder, std::string_view revision) {
  check_commit(revision);
  std::string out;
  try {
    // The suffix makes git follow an annotated tag to its commit and refuse a name that leads to a
    // file or folder.
    out = git_output(git, folder, {"rev-parse", "--verify", "--quiet", std::string(revision) + "^{commit}"});
  } catch (const Error& error) {
    if (passes_through(error)) throw;
    // A failed run and an empty answer then end in the same error below, whose text
    // resolve_peek_place compares.
    out.clear();
  }
  std::string id(text::trim(out));
  if (id.empty()) throw Error("git does not know " + std::string(revision));
  return id;
}

std::string git_merge_base(const Program& git, const Folder& folder, std::string_view a, std::string_view b) {
  if (looks_like_option(a) || looks_like_option(b)) {
    throw Error(std::string(a) + " and " + std::string(b) + " are no commits");
  }
  try {
    return std::string(text::trim(git_output(git, folder, {"merge-base", std::string(a), std::string(b)})));
  } catch (const Error& error) {
    if (passes_through(error)) throw;
    // git merge-base exits with 1 when the histories share nothing. Other failures, such as an
    // unknown name, get this same message.
    throw Error(std::string(a) + " and " + std::string(b) + " have no commit in common");
  }
}

bool git_is_ancestor(const Program& git, const Folder& folder, std::string_view a, std::string_view b) {
  if (looks_like_option(a) || looks_like_option(b)) return false;
  try {
    // The answer is the exit code: 0 means ancestor, and a commit counts as its own ancestor.
    // Failures also end as false, so false does not prove that the two are unrelated.
    run_git(git, folder, {"merge-base", "--is-ancestor", std::string(a), std::string(b)});
    return true;
  } catch (const Error&) {
    return false;
  }
}

std::vector<CommitLine> git_commit_log(const Program& git, const Folder& folder, std::string_view range) {
  check_range(range);
  // The byte 1f parts the id from the subject and 1e ends each commit. --reverse puts the oldest
  // commit first.
  std::string out = git_output(git, folder, {"log", "--reverse", "--format=%H%x1f%s%x1e", std::string(range)});
  std::vector<CommitLine> commits;
  for (auto piece : split_at(out, '\x1e')) {
    while (piece.starts_with('\n')) piece.remove_prefix(1);
    auto unit = piece.find('\x1f');
    if (unit == std::string_view::npos) continue;
    commits.push_back({std::string(piece.substr(0, unit)), rstrip(piece.substr(unit + 1))});
  }
  return commits;
}

std::vector<std::string> git_status_files(const Program& git, const Folder& folder) {
  // With -z names come unquoted, and --untracked-files=all lists the files inside a new folder
  // instead of the folder alone.
  std::string out = run_git(git, folder, {"status", "--porcelain=v1", "-z", "--untracked-files=all"});
  std::vector<std::string> names;
  auto entries = split_at(out, '\0');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    if (entry.size() < 3) continue;
    if (entry.size() > 3 && (static_cast<unsigned char>(entry[3]) & 0xC0) == 0x80) continue;
    // An entry is two status letters, a space and the name, so " M a.txt" gives a.txt.
    names.push_back(text::from_utf8_lossy(entry.substr(3)));
    // A rename takes two entries, and without this step the old name would be read as a status
    // entry: "R  new", NUL, "old" must give only new.
    if (entry[0] == 'R' || entry[0] == 'C') ++i;  // the old name follows
  }
  return names;
}

std::vector<std::string> git_untracked_files(const Program& git, const Folder& folder) {
  // Names are returned as the bytes git printed, while git_status_files replaces invalid UTF-8.
  return nonempty_pieces(git_output(git, folder, {"ls-files", "--others", "--exclude-standard", "-z"}), '\0');
}

std::vector<std::string> git_check_ignore(const Program& git, const Folder& folder,
                                          const std::vector<std::string>& paths) {
  std::string input;
  for (const auto& path : paths) {
    if (!text::is_valid_utf8(path)) continue;
    input += path;
    input += '\0';
  }
  // The paths go through standard input, so a long list does not meet the length limit of a
  // command line. git prints back only the ignored ones, so the result is a part of the input.
  auto out = run_git_with_input(git, folder, {"check-ignore", "-z", "--stdin"}, std::move(input));
  if (!out) return {};
  return nonempty_pieces(text::from_utf8_lossy(*out), '\0');
}

std::optional<Remote> parse_remote_url_line(std::string_view line) {
  auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view key = line.substr(0, space);
  // The 11 is the length of "remote." plus ".url". The length test also refuses "remote.url",
  // where the two would share a dot and the subtraction below would wrap around. For
  // "remote.origin.url", 17 characters, the name has 17 - 11 = 6: origin.
  if (key.size() < 11 || !key.starts_with("remote.") || !key.ends_with(".url")) return std::nullopt;
  return Remote{std::string(key.substr(7, key.size() - 11)), std::string(text::trim(line.substr(space + 1)))};
}

std::vector<Remote> git_remotes(const Program& git, const Folder& folder) {
  std::vector<Remote> out;
  try {
    std::string output = git_output(git, folder, {"config", "--get-regexp", "^remote\\..*\\.url$"});
    for (auto line : split_at(output, '\n')) {
      if (auto remote = parse_remote_url_line(line)) out.push_back(std::move(*remote));
    }
  } catch (const Error&) {
    // Here too git reports the absence of remotes as a failure, so callers get an empty list.
    out.clear();
  }
  return out;
}

std::optional<std::string> git_remote_url(const Program& git, const Folder& folder, std::string_view name) {
  if (looks_like_option(name)) return std::nullopt;
  try {
    std::string url(text::trim(git_output(git, folder, {"config", "--get", "remote." + std::string(name) + ".url"})));
    if (url.empty()) return std::nullopt;
    return url;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::string git_file_at_commit(const Program& git, const Folder& folder, std::string_view commit,
                               std::string_view path) {
  check_commit(commit);
  // Asking for a blob makes git refuse a path that is a folder. Failures reach the caller, unlike
  // in git_object_type.
  return run_git(git, folder, {"cat-file", "blob", std::string(commit) + ":" + std::string(path)});
}

bool git_path_has_history(const Program& git, const Folder& folder, std::string_view path) {
  try {
    std::string out = run_git(git, folder, {"log", "-1", "--format=%H", "--", std::string(path)});
    // git log succeeds even when no commit touched the path, so the printed id decides, not the
    // exit code. A deleted file still counts as having history.
    return out.find_first_not_of(" \t\n\f\r") != std::string::npos;
  } catch (const Error&) {
    return false;
  }
}

std::optional<std::string> git_file_attribute(const Program& git, const std::filesystem::path& file,
                                              std::string_view name) {
  if (!file.has_parent_path() || !file.has_filename()) return std::nullopt;
  std::string out;
  try {
    // Running in the file's own folder with its bare name lets git find the repository and the
    // attribute files by itself.
    out = git_output(git, file.parent_path(), {"check-attr", "-z", std::string(name), "--", file.filename().string()});
  } catch (const Error&) {
    return std::nullopt;
  }
  auto first = out.find('\0');
  if (first == std::string::npos) return std::nullopt;
  auto second = out.find('\0', first + 1);
  if (second == std::string::npos) return std::nullopt;
  auto end = out.find('\0', second + 1);
  // The output is path, attribute and value, each ended by a NUL, so the value lies between the
  // second and third. "a.png", "diff", "unset" gives "unset", which is returned as a word; only
  // "unspecified" means none.
  std::string value = out.substr(second + 1, end == std::string::npos ? std::string::npos : end - second - 1);
  if (value == "unspecified") return std::nullopt;
  return value;
}

std::optional<BranchInfo> parse_branch_line(std::string_view line) {
  auto first = line.find('\x1f');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = line.find('\x1f', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  BranchInfo info;
  info.name = std::string(line.substr(0, first));
  info.commit = std::string(line.substr(first + 1, second - first - 1));
  auto third = line.find('\x1f', second + 1);
  // A line with three fields is accepted and simply has no worktree. An unreadable time becomes 0
  // and does not reject the branch.
  info.committed = signed_number(line.substr(second + 1, third == std::string_view::npos ? std::string_view::npos
                                                                                            : third - second - 1));
  if (third != std::string_view::npos) {
    std::string_view rest = line.substr(third + 1);
    std::string_view worktree = rest.substr(0, rest.find('\x1f'));
    // git leaves this field empty for a branch that no worktree has checked out, and the member
    // then stays none.
    if (!worktree.empty()) info.worktree = std::string(worktree);
  }
  return info;
}

std::vector<BranchInfo> git_branches(const Program& git, const Folder& folder) {
  // The field order must match parse_branch_line. This command writes the separator byte as %1f,
  // where git log needs %x1f. The branch with the newest commit comes first.
  std::string out = git_output(
      git, folder,
      {"for-each-ref", "--sort=-committerdate",
       "--format=%(refname:short)%1f%(objectname)%1f%(committerdate:unix)%1f%(worktreepath)", "refs/heads"});
  std::vector<BranchInfo> branches;
  for (auto line : split_at(out, '\n')) {
    if (auto info = parse_branch_line(without_cr(line))) branches.push_back(std::move(*info));
  }
  return branches;
}

std::optional<std::string> git_current_branch(const Program& git, const Folder& folder) {
  std::string name(text::trim(git_output(git, folder, {"rev-parse", "--abbrev-ref", "HEAD"})));
  // With a detached HEAD git prints the word HEAD instead of a branch name.
  if (name.empty() || name == "HEAD") return std::nullopt;
  return name;
}

std::optional<std::string> git_object_type(const Program& git, const Folder& folder, std::string_view revision,
                                           std::string_view path) {
  if (looks_like_option(revision)) return std::nullopt;
  try {
    std::string kind(
        text::trim(git_output(git, folder, {"cat-file", "-t", std::string(revision) + ":" + std::string(path)})));
    if (kind.empty()) return std::nullopt;
    return kind;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace zenip::git
