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
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::git {

enum class GitMode { auto_, builtin, system };
// "auto", "builtin" or "system".
std::string_view mode_text(GitMode mode);
// The text of git.mode: "system" and the older "path" give system, "builtin" gives
// builtin, anything else (case matters) and no value give auto.
GitMode parse_git_mode(const std::optional<std::string>& text);

struct GitSettings {
  GitMode mode = GitMode::auto_;
  std::optional<std::filesystem::path> path;  // git.path, "~/" under HOME; blank counts as absent
};

class GitChoiceCache;
class RepositoryCache;

struct GitChoice {
  std::optional<std::filesystem::path> reads;   // the program that also reads repositories
  std::optional<std::filesystem::path> diffs;   // the program that makes review diffs
  std::optional<std::filesystem::path> writes;  // the program for what only git can do
  GitMode mode = GitMode::auto_;
  // Where the built-in reader finds the repositories it opened before
  // (git/repository_cache.hpp); none: each read searches again.
  RepositoryCache* repositories = nullptr;
  // The cache that worked the choice out, forgotten when a fresh search finds the
  // program the choice lacks (git/worktrees.hpp); none for a choice made by hand.
  // Both outlive every choice they gave out.
  GitChoiceCache* source = nullptr;
};

// The choice's paths for a mode and a found program (none in mode builtin).
GitChoice make_git_choice(GitMode mode, const std::optional<std::filesystem::path>& found);

// The `git` table of config.toml (an unreadable file gives the defaults, logged).
GitSettings load_git_settings();

// One owner's choice: worked out again when config.toml's modification time changed
// (looked at no more than every 100 ms) or after forget(). Any thread may call either.
class GitChoiceCache {
 public:
  // Choices whose built-in reader searches every time (a command's one-off reads).
  GitChoiceCache() = default;
  // Choices whose built-in reader opens repositories through `repositories`, which
  // must outlive this cache.
  explicit GitChoiceCache(RepositoryCache& repositories) : repositories_(&repositories) {}
  GitChoiceCache(const GitChoiceCache&) = delete;
  GitChoiceCache& operator=(const GitChoiceCache&) = delete;

  // The shared choice. Never fails. Blocks while the choice is worked out.
  std::shared_ptr<const GitChoice> current();
  // The next current() works the choice out again (git.* settings changed).
  void forget();

 private:
  struct Snapshot;
  RepositoryCache* repositories_ = nullptr;
  std::mutex lock_;  // held while a choice is worked out, so callers share one search
  std::atomic<std::shared_ptr<const Snapshot>> snapshot_;
};

}  // namespace zenip::git
