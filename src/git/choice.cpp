/*
 * Turns the git table of config.toml into one shared choice of git program and hands out that same
 * object until the file's time changes or the choice is forgotten. GitChoiceCache::current() first
 * tries the kept snapshot without a lock; otherwise it rereads the time and, under the lock, loads
 * the settings, searches for a program unless the mode is builtin, and builds the GitChoice. A
 * snapshot is replaced whole and never edited, so lock-free readers see a choice, time and check
 * moment that belong together. forget() takes the same lock, so it waits for a running search and
 * then drops its result.
 */
#include "git/choice.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdlib>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "git/find.hpp"
#include "settings/settings.hpp"

namespace zenip::git {

namespace {

using ConfigTime = std::optional<std::filesystem::file_time_type>;
using Clock = std::chrono::steady_clock;

// config.toml's time is read again at most this often: a metadata read costs more than
// a microsecond here, and the choice is asked for on many request paths. Changes made
// through zenip's own settings methods forget the choice at once.
constexpr auto recheck_interval = std::chrono::milliseconds(100);

// "No time" when there is no home folder or config.toml does not exist.
ConfigTime config_time() {
  try {
    std::error_code error;
    auto time = fs::last_write_time(settings::config_path(), error);
    if (error) return std::nullopt;
    return time;
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<std::filesystem::path> configured_path(const std::optional<std::string>& value) {
  if (!value || text::trim(*value).empty()) return std::nullopt;
  return std::filesystem::path(home_path::expanded(*value));
}

}  // namespace

GitMode parse_git_mode(const std::optional<std::string>& text) {
  // An empty optional compares unequal to each of these texts, so a missing value falls through to
  // auto_ without a test of its own.
  if (text == "system" || text == "path") return GitMode::system;
  if (text == "builtin") return GitMode::builtin;
  return GitMode::auto_;
}

GitChoice make_git_choice(GitMode mode, const std::optional<std::filesystem::path>& found) {
  GitChoice choice;
  choice.mode = mode;
  // Returning before the paths are set means that even a path passed in found is dropped in this
  // mode.
  if (mode == GitMode::builtin) return choice;
  if (mode == GitMode::system) choice.reads = found;
  choice.diffs = found;
  choice.writes = found;
  return choice;
}

GitSettings load_git_settings() {
  config::Config config = settings::load_config_or_default();
  GitSettings out;
  if (config.git) {
    out.mode = parse_git_mode(config.git->mode);
    out.path = configured_path(config.git->path);
  }
  return out;
}

struct ChoiceSource {
  struct Snapshot {
    std::shared_ptr<const GitChoice> choice;
    std::optional<std::filesystem::file_time_type> key;  // config.toml's time
    std::chrono::steady_clock::time_point checked;
  };
  std::mutex lock;  // held while a choice is worked out, so callers share one search
  std::atomic<std::shared_ptr<const Snapshot>> snapshot;

  void forget() {
    std::lock_guard guard(lock);
    snapshot.store(nullptr, std::memory_order_release);
  }
};

GitChoiceCache::GitChoiceCache() : source_(std::make_shared<ChoiceSource>()) {}

GitChoiceCache::GitChoiceCache(std::shared_ptr<RepositoryCache> repositories)
    : repositories_(std::move(repositories)), source_(std::make_shared<ChoiceSource>()) {}

std::shared_ptr<const GitChoice> GitChoiceCache::current() {
  auto& kept = source_->snapshot;
  auto snapshot = kept.load(std::memory_order_acquire);
  if (snapshot && clock::steady_now() - snapshot->checked < recheck_interval) return snapshot->choice;
  // The time is taken before the settings are read. If the file changes in between, the snapshot
  // carries the older time and a later check works the choice out again; the other order could
  // pair old settings with the new time and keep them.
  ConfigTime key = config_time();
  std::lock_guard guard(source_->lock);
  // Another thread may have finished the same search while this one waited for the lock, so the
  // snapshot is loaded again before any work is repeated.
  snapshot = kept.load(std::memory_order_acquire);
  std::shared_ptr<const GitChoice> choice;
  if (snapshot && snapshot->key == key) {
    choice = snapshot->choice;
  } else {
    GitSettings settings = load_git_settings();
    std::optional<std::filesystem::path> found;
    if (settings.mode != GitMode::builtin) found = find_git_program(settings.path);
    GitChoice made = make_git_choice(settings.mode, found);
    made.repositories = repositories_;
    // This becomes a weak reference: the source's snapshot owns the choice, so an owning pointer
    // back would keep both alive for good.
    made.source = source_;
    choice = std::make_shared<const GitChoice>(std::move(made));
  }
  // Stored even when the old choice is kept, because the new check moment opens the next 100 ms in
  // which callers return without the lock.
  kept.store(std::make_shared<const ChoiceSource::Snapshot>(ChoiceSource::Snapshot{choice, key, clock::steady_now()}),
             std::memory_order_release);
  return choice;
}

void GitChoiceCache::forget() { source_->forget(); }

void forget_source(const GitChoice& choice) {
  if (auto source = choice.source.lock()) source->forget();
}

}  // namespace zenip::git
