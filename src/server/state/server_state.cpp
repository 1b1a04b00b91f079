#include "server/state/server_state.hpp"

#include "review/cache.hpp"

#include <optional>
#include <utility>

#include "core/fs.hpp"
#include "core/log.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/signal.hpp"
#include "server/state/clock.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/load.hpp"
#include "server/state/journal.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {

namespace {

// The folder beside the store file (a bare relative name when it has no folder).
std::filesystem::path beside_store(const std::filesystem::path& state_path, std::string_view name) {
  return state_path.has_parent_path() ? state_path.parent_path() / name : std::filesystem::path(name);
}

std::optional<std::filesystem::path> home_of(const std::filesystem::path& state_path) {
  if (!state_path.has_parent_path()) return std::nullopt;
  return state_path.parent_path();
}

std::optional<std::filesystem::path> beside_home(const std::filesystem::path& state_path, std::string_view name) {
  auto home = home_of(state_path);
  if (!home) return std::nullopt;
  return *home / name;
}

std::shared_ptr<plugin::PluginRegistry> installed_plugins(const std::filesystem::path& state_path) {
  auto registry = plugin::load_plugin_registry(beside_home(state_path, settings::home_files::plugins));
  for (const auto& problem : registry->problems) log::warn("zenip::plugin", "{}", problem.message);
  return registry;
}

}  // namespace

ServerState::ServerState(std::filesystem::path path, Store store, FeaturesMaker make_features)
    : env(zenip::env()),
      state_path(std::move(path)),
      attachments_dir(beside_store(state_path, settings::home_files::attachments)),
      http_dir(beside_store(state_path, settings::home_files::http)),
      started_at(server_now()),
      events(std::make_unique<async::Broadcast<model::Event>>(event_channel_capacity)),
      saver_wake(std::make_unique<async::WakeSignal>()),
      shutdown(std::make_unique<async::WakeSignal>()),
      reviews(std::make_shared<review::ReviewCache>()),
      plugins(installed_plugins(state_path)),
      plugin_host(beside_home(state_path, settings::home_files::logs),
                  beside_home(state_path, settings::home_files::plugins)),
      journal_replay(std::make_unique<persist::Replay>()),
      store_(std::move(store)),
      features_(make_features(*this)) {}

ServerState::~ServerState() {
  journal_.store(nullptr);
  journal_owner_.reset();
}

void ServerState::start_journal() {
  if (journal_owner_) return;
  // Under the save lock: a commit that saved the store whole beside the start (with no
  // journal in use yet) rewrote what the start reads of the file it follows, on another
  // thread at the same time; one that saves now waits, and finds the journal in use.
  std::lock_guard save(save_lock);
  journal_owner_ = std::make_unique<Journal>(*this);
  journal_.store(journal_owner_.get(), std::memory_order_release);
}

namespace {
// Versions of the URLs are unique in the process, not only within one state: a state
// made where a freed one was never passes for it.
std::uint64_t next_urls_version() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

void ServerState::set_server_url(std::string url) {
  std::unique_lock lock(url_mutex_);
  server_url_ = std::move(url);
  urls_version_.store(next_urls_version(), std::memory_order_release);
}

void ServerState::set_local_url(std::string url) {
  std::unique_lock lock(url_mutex_);
  local_url_ = std::move(url);
  urls_version_.store(next_urls_version(), std::memory_order_release);
}

std::string ServerState::server_url() const {
  std::shared_lock lock(url_mutex_);
  return server_url_;
}

std::string ServerState::server_local_url() const {
  std::shared_lock lock(url_mutex_);
  return local_url_.empty() ? server_url_ : local_url_;
}

std::string ServerState::status_socket() const {
  std::shared_lock lock(url_mutex_);
  return status_socket_;
}

void ServerState::keep_status_socket(std::string path) {
  std::unique_lock lock(url_mutex_);
  status_socket_ = std::move(path);
}

std::shared_ptr<ServerState> load_server_state(const std::filesystem::path& state_path, FeaturesMaker make_features) {
  // A server killed while it saved left its half-written copies of the store and the
  // journal beside them; nothing reads them, and each may be as large as the store.
  std::size_t leftovers = fs::remove_dead_temporaries(state_path);
  leftovers += fs::remove_dead_temporaries(persist::journal_path(state_path));
  if (leftovers > 0) {
    log::info("zenip::server::store", "removed {} temporary save files that a stopped server left", leftovers);
  }
  // With no journal entries to replay, nothing needs the file's hash before the server
  // answers: it is left to the journal, which takes it beside the server's first answers.
  persist::StateFile file;
  Store store = persist::load_store(state_path, &file,
                                    persist::journal_may_hold_entries(state_path) ? persist::HashTaken::beside_the_reading
                                                                                  : persist::HashTaken::later);
  persist::Replay replay = persist::replay_journal(state_path, store, std::move(file));
  if (replay.applied > 0) {
    log::info("zenip::server::store", "{} changes since the last save were read back from the journal", replay.applied);
  }
  auto state = std::make_shared<ServerState>(state_path, std::move(store), make_features);
  state->journal_marks.commit = replay.commit;
  state->commits = replay.commit;
  *state->journal_replay = std::move(replay);
  return state;
}

std::uint64_t current_cursor(ServerState& state) { return state.lock_store()->cursor; }

}  // namespace zenip::server
