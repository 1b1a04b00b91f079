#pragma once
// Which git the server uses: a git program found on the computer, or the built-in
// repository reader. Worked out from the `git` table of config.toml and kept in a
// GitChoiceCache keyed by config.toml's modification time, so the many callers get
// the same shared, read-only choice for a metadata read and a lock. A server keeps
// one cache (its features), a command that runs without a server one of its own:
//
//   auto choice = state.features().git_choice.current();
//   if (choice->reads) { /* run *choice->reads */ } else { /* built-in reader */ }
//
// Mode auto: the built-in reader reads; a found program makes diffs and does what
// only git can (worktrees, branches, fetches). Mode system: the found program also
// reads. Mode builtin: no program is ever searched for or started.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::git {

enum class GitMode { auto_, builtin, system };
// The text of git.mode: "system" and the older "path" give system, "builtin" gives
// builtin, anything else (case matters) and no value give auto.
GitMode parse_git_mode(const std::optional<std::string>& text);

struct GitSettings {
  GitMode mode = GitMode::auto_;
  std::optional<std::filesystem::path> path;  // git.path, "~/" under HOME; blank counts as absent
};

class RepositoryCache;
struct ChoiceSource;

struct GitChoice {
  std::optional<std::filesystem::path> reads;   // the program that also reads repositories
  std::optional<std::filesystem::path> diffs;   // the program that makes review diffs
  std::optional<std::filesystem::path> writes;  // the program for what only git can do
  GitMode mode = GitMode::auto_;
  // Where the built-in reader finds the repositories it opened before
  // (git/repository_cache.hpp); none: each read searches again. Held, not borrowed: a
  // choice may still be in use on a worker thread after its server has gone.
  std::shared_ptr<RepositoryCache> repositories;
  // The cache that worked the choice out, forgotten when a fresh search finds the
  // program the choice lacks (git/worktrees.hpp); none for a choice made by hand, or
  // once that cache has gone.
  std::weak_ptr<ChoiceSource> source;
};

// Makes the cache that gave `choice` out work the choice out again, when it still exists.
void forget_source(const GitChoice& choice);

// The choice's paths for a mode and a found program (none in mode builtin).
GitChoice make_git_choice(GitMode mode, const std::optional<std::filesystem::path>& found);

// The `git` table of config.toml (an unreadable file gives the defaults, logged).
GitSettings load_git_settings();

// One owner's choice: worked out again when config.toml's modification time changed
// (looked at no more than every 100 ms) or after forget(). Any thread may call either.
class GitChoiceCache {
 public:
  // Choices whose built-in reader searches every time (a command's one-off reads).
  GitChoiceCache();
  // Choices whose built-in reader opens repositories through `repositories`.
  explicit GitChoiceCache(std::shared_ptr<RepositoryCache> repositories);
  GitChoiceCache(const GitChoiceCache&) = delete;
  GitChoiceCache& operator=(const GitChoiceCache&) = delete;

  // The shared choice. Never fails. Blocks while the choice is worked out.
  std::shared_ptr<const GitChoice> current();
  // The next current() works the choice out again (git.* settings changed).
  void forget();

 private:
  std::shared_ptr<RepositoryCache> repositories_;
  // Shared with the weak references of the choices given out (forget_source).
  std::shared_ptr<ChoiceSource> source_;
};

}  // namespace zenip::git
