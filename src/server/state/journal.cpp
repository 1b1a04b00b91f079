#include "server/state/journal.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/waiter.hpp"
#include "server/persist/file.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view journal_target = "zenip::server::state";

bool check_requested() {
  const char* value = std::getenv("ZENIP_JOURNAL_CHECK");
  return value != nullptr && std::string_view(value) == "1";
}

// Names what differs between the journal's copy and the store, for the check's message.
std::string first_difference(const Store& image, const Store& store) {
  if (image.sessions != store.sessions) return "the sessions";
  if (image.documents != store.documents) return "the documents";
  if (image.comments.size() != store.comments.size()) return "the number of threads";
  for (std::size_t i = 0; i < image.comments.size(); ++i) {
    if (!(image.comments[i] == store.comments[i])) return "thread " + store.comments[i].id;
  }
  if (image.events != store.events) return "the event log";
  return "the store";
}

std::optional<std::uint64_t> hash_of_store_file(const std::filesystem::path& path) {
  std::optional<std::string> bytes = fs::read_file_if_exists(path);
  if (!bytes) return std::nullopt;
  return persist::state_hash(*bytes);
}

}  // namespace

std::uint64_t journal_size_limit() {
  constexpr std::uint64_t mib = 1024 * 1024;
  if (const char* value = std::getenv("ZENIP_JOURNAL_LIMIT_MIB")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(value, &end, 10);
    if (end != value && *end == '\0' && n > 0) return n * mib;
  }
  return 64 * mib;
}

Journal::Journal(ServerState& state)
    : state_(state),
      path_(persist::journal_path(state.state_path)),
      limit_(journal_size_limit()),
      check_(check_requested()) {
  std::lock_guard file(file_mutex_);
  {
    auto store = state_.lock_store();
    image_ = *store;
    written_ = state_.journal_marks.commit;
    state_.journal_marks.tracking = true;
    state_.journal_marks.threads.clear();
    state_.journal_marks.all_threads = false;
  }
  durable_ = written_;
  if (state_.journal_replayed) {
    // What the replay added is in no file but the old journal: a state.json that holds
    // it comes first, then the journal that follows that file.
    if (!save_whole()) throw Error("the changes read back from " + path_.string() + " could not be saved");
  } else {
    start_file(hash_of_store_file(state_.state_path));
  }
  writer_ = std::thread([this] { run(); });
}

Journal::~Journal() {
  {
    std::lock_guard lock(wake_mutex_);
    stopping_ = true;
  }
  wake_cv_.notify_one();
  if (writer_.joinable()) writer_.join();
  try {
    // Whatever came after the last pass is written now, so a waiter is never left hanging.
    std::lock_guard file(file_mutex_);
    write_pending();
  } catch (...) {
    log::error(journal_target, "the journal's last pass: {}", current_error().message());
  }
  release(~std::uint64_t{0});
}

void Journal::start_file(std::optional<std::uint64_t> follows) {
  const std::string start = persist::journal_start(follows);
  auto failure = fs::replace_file(path_, start, {.mode = 0600});
  if (failure) throw Error("writing " + failure->temporary.string(), Error::from_errno(failure->error_number));
  fd_ = fs::open_append(path_);
  size_ = start.size();
}

void Journal::wake() {
  if (wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  { std::lock_guard lock(wake_mutex_); }
  wake_cv_.notify_one();
}

void Journal::run() {
  for (;;) {
    {
      std::unique_lock lock(wake_mutex_);
      wake_cv_.wait(lock, [&] { return stopping_ || wake_pending_.load(std::memory_order_acquire); });
      if (stopping_) return;
      wake_pending_.store(false, std::memory_order_release);
    }
    try {
      std::lock_guard file(file_mutex_);
      write_pending();
      if (size_.load() > limit_) checkpoint_held();
    } catch (...) {
      log::error(journal_target, "the journal's writer: {}", current_error().message());
    }
  }
}

// One pass: what the commits since the last one changed, appended and made durable.
// True when the journal holds every commit so far.
bool Journal::write_pending() {
  std::uint64_t commit = 0;
  persist::JournalEntry entry;
  std::string bytes;
  {
    auto store = state_.lock_store();
    auto& marks = state_.journal_marks;
    commit = marks.commit;
    if (commit <= written_) return true;
    entry = persist::diff_stores(image_, *store, commit, marks.threads, marks.all_threads);
    marks.threads.clear();
    marks.all_threads = false;
    if (check_) {
      bytes = persist::frame(record::to_compact(entry));
      persist::apply_entry(image_, std::move(entry));
      if (!(image_ == *store)) {
        log::error(journal_target, "the journal missed a change: {} differs from the store", first_difference(image_, *store));
        std::abort();
      }
    }
  }
  if (!check_) {
    bytes = persist::frame(record::to_compact(entry));
    persist::apply_entry(image_, std::move(entry));
  }
  written_ = commit;
  if (!broken_) {
    int error = fs::write_all(fd_.get(), bytes);
    if (error == 0) error = fs::sync_data(fd_.get());
    if (error == 0) {
      size_ += bytes.size();
      release(commit);
      return true;
    }
    log::error(journal_target, "could not write the journal {}: {}; the whole store is saved instead", path_.string(),
               Error::from_errno(error).message());
  }
  // The copy holds the change, so a whole save writes it. Failing that too, the
  // commits go on as they would without a journal, each pass trying again: logged,
  // as a failed save is.
  const bool saved = save_whole();
  release(commit);
  return saved;
}

bool Journal::checkpoint() {
  std::lock_guard file(file_mutex_);
  return checkpoint_held();
}

bool Journal::checkpoint_held() {
  // The journal first holds everything, so a failed write of state.json loses nothing.
  write_pending();
  const bool saved = save_whole();
  release(written_);
  return saved;
}

// state.json from the copy, then a new journal that follows it. Until both are
// written the journal counts as broken: its entries would follow a copy no file holds.
bool Journal::save_whole() {
  broken_ = true;
  try {
    const std::string& bytes = persist::write_store(image_);
    persist::write_file_atomically(state_.state_path, bytes);
    start_file(persist::state_hash(bytes));
  } catch (...) {
    log::error(journal_target, "could not persist state: {}", current_error().message());
    return false;
  }
  broken_ = false;
  return true;
}

void Journal::release(std::uint64_t commit) {
  std::uint64_t now = durable_.load();
  while (now < commit && !durable_.compare_exchange_weak(now, commit)) {
  }
  std::vector<std::shared_ptr<async::detail::Waiter>> woken;
  {
    std::lock_guard lock(waiters_mutex_);
    std::erase_if(waiters_, [&](auto& waiting) {
      if (waiting.first > commit) return false;
      if (auto waiter = waiting.second.lock()) woken.push_back(std::move(waiter));
      return true;
    });
  }
  durable_cv_.notify_all();
  for (auto& waiter : woken) waiter->wake();
}

async::Task<void> Journal::wait_durable(std::uint64_t commit) {
  if (durable(commit)) co_return;
  auto waiter = std::make_shared<async::detail::Waiter>(co_await boost::asio::this_coro::executor);
  {
    std::lock_guard lock(waiters_mutex_);
    if (durable(commit)) co_return;
    waiters_.emplace_back(commit, waiter);
  }
  co_await waiter->sleep();
}

void Journal::wait_durable_blocking(std::uint64_t commit) {
  std::unique_lock lock(waiters_mutex_);
  durable_cv_.wait(lock, [&] { return durable(commit); });
}

}  // namespace zenip::server
