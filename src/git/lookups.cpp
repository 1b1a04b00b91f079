/*
 * Answers small questions about a repository by combining the general git queries with path
 * handling and a chosen treatment of failures. resolve_peek_place lets repository failures out and
 * turns just one error, an unknown revision, into an empty commit. The other functions turn a
 * caught Error into none or an empty list, so their callers cannot tell a failure from an absent
 * answer. Remotes come out as lines of one form whether a program or the built-in reader supplied
 * them.
 */
#include "git/lookups.hpp"

#include "core/error.hpp"
#include "git/arguments.hpp"
#include "git/builtin_reader.hpp"
#include "git/choice.hpp"
#include "git/missing.hpp"
#include "git/program_queries.hpp"
#include "git/queries.hpp"
#include "git/run.hpp"

namespace zenip::git {

PeekPlace resolve_peek_place(const GitChoice& choice, const std::filesystem::path& folder, std::string_view revision) {
  PeekPlace place{repository_folders(choice, folder).top, std::nullopt};
  // Checked outside the try block, so a malformed revision is reported as a failure and not as an
  // unknown commit. An empty revision goes to resolve_commit unchecked.
  if (!revision.empty()) check_commit(revision);
  try {
    place.commit = resolve_commit(choice, folder, revision);
  } catch (const Error& error) {
    if (passes_through(error)) throw;
    // The error is recognised by its exact text, which git_resolve_commit also builds. Changing
    // the wording in one place would turn an unknown revision into a failure of the whole peek.
    if (error.message() != "git does not know " + std::string(revision)) throw;
  }
  return place;
}

std::optional<std::string> object_kind_at(const GitChoice& choice, const std::filesystem::path& top,
                                          std::string_view revision, const std::filesystem::path& path) {
  // This works on the text of the paths alone and follows no links. With top /r, the path
  // "src/../a/" becomes /r/a/, then "a/" relative to the top, and finally "a".
  auto full = (path.is_absolute() ? path : top / path).lexically_normal();
  auto relative = full.lexically_relative(top.lexically_normal());
  if (relative.empty() || relative.native().starts_with("..")) return std::nullopt;
  std::string inside = relative.generic_string();
  if (inside == ".") inside.clear();
  while (inside.ends_with('/')) inside.pop_back();
  // The top folder is answered without asking git, so the revision is not looked at in this case.
  if (inside.empty()) return "tree";
  if (looks_like_option(revision)) return std::nullopt;
  return object_kind(choice, top, revision, inside);
}

std::optional<RepositoryRemotes> repository_remotes(const GitChoice& choice, const std::filesystem::path& folder) {
  RepositoryRemotes out;
  try {
    out.common_dir = repository_folders(choice, folder).common_dir;
  } catch (const Error&) {
    return std::nullopt;
  }
  if (choice.reads) {
    try {
      // git config exits with 1 when no key matches, so an error here is read as a repository
      // without remotes. The question is asked in the common folder, which the worktrees of one
      // repository share.
      std::string text = git_output(*choice.reads, out.common_dir, {"config", "--get-regexp", "^remote\\..*\\.url$"});
      std::size_t start = 0;
      while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.pop_back();
        if (!line.empty()) out.lines.push_back(std::move(line));
        start = end + 1;
      }
    } catch (const Error&) {
      out.lines.clear();
    }
  } else {
    for (const auto& remote : builtin_remotes(choice.repositories.get(), out.common_dir)) {
      // Copies the form in which git config prints a remote, so readers of the lines need to
      // handle one form only.
      out.lines.push_back("remote." + remote.name + ".url " + remote.url);
    }
  }
  return out;
}

std::vector<RepositoryRemotes> remotes_of_folders(const GitChoice& choice,
                                                  const std::vector<std::filesystem::path>& folders) {
  std::vector<RepositoryRemotes> out;
  for (const auto& folder : folders) {
    // Folders that are in no repository leave no entry, so positions do not match those in
    // folders. Two folders of the same repository give two entries.
    if (auto remotes = repository_remotes(choice, folder)) out.push_back(std::move(*remotes));
  }
  return out;
}

std::optional<std::string> commit_or_none(const GitChoice& choice, const std::filesystem::path& folder,
                                          std::string_view revision) {
  if (looks_like_option(revision)) return std::nullopt;
  try {
    return resolve_commit(choice, folder, revision);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace zenip::git
