#include "server/state/journal.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cstdlib>
#include <latch>
#include <string>
#include <string_view>
#include <utility>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/waiter.hpp"
#include "server/persist/file.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "server/state/clock.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

// Raises `mark` to `commit` unless it is there already; other threads raise it too.
void raise_to(std::atomic<std::uint64_t>& mark, std::uint64_t commit) {
  std::uint64_t now = mark.load();
  while (now < commit && !mark.compare_exchange_weak(now, commit)) {
  }
}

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
  const persist::Replay& replay = *state_.journal_replay;
  if (replay.applied > 0) {
    // The store as replayed is written whole below, from the copy: it is taken now.
    auto store = state_.read_store();
    start_tracking();
    image_ = *store;
    image_ready_ = true;
  } else {
    // The copy of a large store is a good part of a start: it is made on a thread of
    // its own, holding the store for reading, so that reads (a `status`, the start's
    // own) go on beside it while commits wait for it. Once that thread holds the store
    // no commit can come before the copy, and the journal goes on. A start that had no
    // journal entries to replay left the hash of state.json's bytes to be taken: that
    // thread takes it after the copy, and the writer's first pass then writes the new
    // journal.
    if (replay.state_known && replay.state_file.bytes && !replay.append_at) {
      later_bytes_ = std::exchange(state_.journal_replay->state_file.bytes, nullptr);
      unchecked_ = replay.unchecked;
      file_later_ = true;
    }
    std::latch holding(1);
    copier_ = std::jthread([this, &holding, wake_writer = file_later_] {
      Store image;
      {
        auto store = state_.read_store();
        start_tracking();
        holding.count_down();
        image = *store;
      }
      std::optional<std::uint64_t> follows;
      if (later_bytes_) follows = persist::state_hash(later_bytes_->bytes());
      later_bytes_.reset();
      {
        std::lock_guard ready(image_mutex_);
        image_ = std::move(image);
        later_follows_ = follows;
        image_ready_ = true;
        image_cv_.notify_all();
      }
      if (wake_writer) wake();
    });
    holding.wait();
  }
  durable_ = written_;
  // The journal found goes on first: whatever cannot be written below, it holds what
  // the replay read and takes the appends. What the replay added is in no file but
  // that journal: a state.json that holds it comes next, then a journal that follows it.
  bool continued = false;
  if (replay.append_at) {
    try {
      continue_file(*replay.append_at);
      continued = true;
    } catch (...) {
      log::warn(journal_target, "{} cannot take appends: {}", path_.string(), current_error().message());
    }
  }
  bool started = false;
  if (replay.applied > 0) {
    started = save_whole();
  } else if (file_later_) {
    // Written by the writer's first pass, with the hash the copy's thread takes.
    started = true;
  } else {
    try {
      // The start's load gave the file's hash: it is not read a second time.
      start_file(replay.state_known ? replay.state_file.taken_hash() : hash_of_store_file(state_.state_path), {});
      started = true;
    } catch (...) {
      log::error(journal_target, "could not start a new journal: {}", current_error().message());
    }
  }
  if (!started) {
    if (!continued) throw Error("the changes read back from " + path_.string() + " could not be saved");
    log::warn(journal_target, "{} goes on from where it was: no new journal could be written", path_.string());
  }
  // The checkpoint's copy is made by the first checkpoint, from the writer's: a second
  // copy of the whole store here was a third of a start on a large store, and the
  // server answers nobody before it has started.
  unapplied_.clear();
  unapplied_bytes_ = 0;
  checkpoint_copy_stale_ = true;
  writer_ = std::thread([this] { run(); });
}

// The commits from now on are numbered for the journal, which holds every one before.
// The state lock is held, shared by the copy alone or whole.
void Journal::start_tracking() {
  written_ = state_.journal_marks.commit;
  state_.journal_marks.tracking = true;
  state_.journal_marks.threads.clear();
  state_.journal_marks.replies.clear();
  state_.journal_marks.all_threads = false;
}

void Journal::wait_for_image() {
  std::unique_lock ready(image_mutex_);
  image_cv_.wait(ready, [&] { return image_ready_; });
}

Journal::~Journal() {
  {
    std::lock_guard lock(wake_mutex_);
    stopping_ = true;
  }
  wake_cv_.notify_one();
  if (writer_.joinable()) writer_.join();
  if (limit_thread_.joinable()) limit_thread_.join();
  try {
    // Whatever came after the last pass is written now, so a waiter is never left hanging.
    std::lock_guard file(file_mutex_);
    write_pending();
  } catch (...) {
    log::error(journal_target, "the journal's last pass: {}", current_error().message());
  }
  // Nothing more will be written: whoever still waits is told so.
  fail(~std::uint64_t{0}, "the server stopped before it could write the journal");
}

void Journal::start_file(std::optional<std::uint64_t> follows, std::string_view carried) {
  std::string start = persist::journal_start(follows);
  start.append(carried);
  auto failure = fs::replace_file(path_, start, {.mode = 0600});
  if (failure) throw Error("writing " + failure->temporary.string(), Error::from_errno(failure->error_number));
  fd_ = fs::open_append(path_);
  file_size_ = start.size();
  size_ = file_size_;
  torn_ = false;
}

void Journal::continue_file(std::uint64_t end) {
  fd_ = fs::open_append(path_);
  file_size_ = end;
  size_ = end;
  // The tail an append cut short goes before the next append; failing that, it does then.
  torn_ = fs::truncate_to(fd_.get(), end) != 0;
}

void Journal::wake() {
  if (wake_pending_.exchange(true, std::memory_order_acq_rel)) return;
  { std::lock_guard lock(wake_mutex_); }
  wake_cv_.notify_one();
}

bool Journal::holding_failure() const {
  std::lock_guard lock(waiters_mutex_);
  return append_trouble_.has_value();
}

void Journal::run() {
  // While appends fail, the writer tries again this often without being woken, so
  // what is held goes out once the disk takes it even when no commit comes.
  constexpr auto retry_period = std::chrono::milliseconds(500);
  for (;;) {
    {
      std::unique_lock lock(wake_mutex_);
      auto ready = [&] { return stopping_ || wake_pending_.load(std::memory_order_acquire); };
      if (holding_failure()) {
        // seam: timed wait: a retry in real time
        wake_cv_.wait_for(lock, retry_period, ready);
      } else {
        wake_cv_.wait(lock, ready);
      }
      if (stopping_) return;
      wake_pending_.store(false, std::memory_order_release);
    }
    try {
      std::lock_guard file(file_mutex_);
      write_pending();
    } catch (...) {
      log::error(journal_target, "the journal's writer: {}", current_error().message());
    }
    if (size_.load() > limit_) start_limit_checkpoint();
  }
}

// A full save of its own when the journal outgrew its limit, on a thread of its own so
// that the writer goes on appending meanwhile.
// One that fails is tried again a while later, not with every append meanwhile.
void Journal::start_limit_checkpoint() {
  constexpr auto retry_after = std::chrono::seconds(10);
  if (clock::steady_now() < limit_retry_at_.load()) return;
  if (limit_checkpoint_.exchange(true)) return;
  if (limit_thread_.joinable()) limit_thread_.join();
  limit_thread_ = std::thread([this, retry_after] {
    bool saved = false;
    try {
      saved = checkpoint();
    } catch (...) {
      log::error(journal_target, "the journal's full save: {}", current_error().message());
    }
    if (!saved) limit_retry_at_ = clock::steady_now() + retry_after;
    limit_checkpoint_ = false;
  });
}

// One pass: what the commits since the last one changed, appended and made durable.
// True when the journal holds every commit so far.
bool Journal::write_pending() {
  // The copy the entries are made against, first.
  wait_for_image();
  std::uint64_t commit = 0;
  persist::JournalEntry entry;
  std::string bytes;
  {
    auto store = state_.lock_store();
    auto& marks = state_.journal_marks;
    commit = marks.commit;
    if (commit > written_) {
      for (auto& [id, positions] : marks.replies) {
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
      }
      entry = persist::diff_stores(image_, *store, commit, marks.threads, marks.all_threads, marks.replies);
      marks.threads.clear();
      marks.replies.clear();
      marks.all_threads = false;
      if (check_) {
        bytes = persist::frame(record::to_compact(entry));
        unapplied_.push_back(entry);
        persist::apply_entry(image_, std::move(entry));
        if (!(image_ == *store)) {
          log::error(journal_target, "the journal missed a change: {} differs from the store",
                     first_difference(image_, *store));
          std::abort();
        }
      }
    }
  }
  if (commit > written_) {
    if (!check_) {
      bytes = persist::frame(record::to_compact(entry));
      unapplied_.push_back(entry);
      persist::apply_entry(image_, std::move(entry));
    }
    written_ = commit;
    unapplied_bytes_ += bytes.size();
    if (unapplied_bytes_ > limit_) {
      // The checkpoint's copy would take longer to bring up than to copy afresh.
      unapplied_.clear();
      unapplied_bytes_ = 0;
      checkpoint_copy_stale_ = true;
    }
    if (!folded_) {
      pending_ += bytes;
      pending_commit_ = commit;
      if (pending_.size() > limit_) {
        // Held too long: the copy holds it all, and a whole save writes it once it can.
        std::string().swap(pending_);
        folded_ = true;
      }
    }
  }
  return flush_pending();
}

// The journal that follows a state.json whose hash the copy's thread took, written
// before anything is appended. False while it cannot be: the commits so far are
// answered as not saved, and the writer tries again as it does for appends.
// A journal found with nothing to apply is checked first: kept aside when it follows
// another state.json, as the replay keeps one; otherwise it takes the appends when no
// new journal can be written, as at any start.
bool Journal::start_later_file() {
  try {
    if (unchecked_) {
      std::optional<persist::KeptAside> kept = persist::keep_aside_unless_followed(state_.state_path, *unchecked_, later_follows_);
      if (kept) {
        std::lock_guard lock(waiters_mutex_);
        kept_aside_ = std::move(kept);
      } else {
        found_end_ = unchecked_->end;
      }
      unchecked_.reset();
    }
    start_file(later_follows_, {});
  } catch (...) {
    const std::string failure = current_error().message();
    if (!found_end_) {
      fail(written_, failure);
      return false;
    }
    try {
      continue_file(*found_end_);
    } catch (...) {
      fail(written_, failure);
      return false;
    }
    log::warn(journal_target, "{} goes on from where it was: no new journal could be written ({})", path_.string(), failure);
  }
  found_end_.reset();
  file_later_ = false;
  return true;
}

std::optional<persist::KeptAside> Journal::kept_aside() const {
  std::lock_guard lock(waiters_mutex_);
  return kept_aside_;
}

// What is pending goes to the disk: true when nothing is left pending.
bool Journal::flush_pending() {
  if (file_later_ && !start_later_file()) return false;
  if (folded_) {
    if (!save_whole()) {
      fail(written_, append_trouble().value_or(WriteTrouble{"the whole store could not be written", {}}).cause);
      return false;
    }
    folded_ = false;
    std::string().swap(pending_);
    recovered();
    release(written_);
    return true;
  }
  if (pending_.empty()) return true;
  if (int error = append_now(pending_)) {
    fail(pending_commit_, "writing " + path_.string() + ": " + Error::from_errno(error).message());
    return false;
  }
  if (marking_) after_mark_ += pending_;
  pending_.clear();
  recovered();
  release(pending_commit_);
  return true;
}

bool Journal::checkpoint() {
  std::lock_guard one(checkpoint_mutex_);
  std::vector<persist::JournalEntry> entries;
  std::uint64_t through = 0;
  {
    std::lock_guard file(file_mutex_);
    // The journal first holds everything, so that what state.json is written from is
    // on disk whatever becomes of the file.
    if (!write_pending()) return false;
    through = written_;
    if (checkpoint_copy_stale_) {
      checkpoint_image_ = image_;
      checkpoint_copy_stale_ = false;
      unapplied_.clear();
    }
    entries.swap(unapplied_);
    unapplied_bytes_ = 0;
    marking_ = true;
    after_mark_.clear();
  }
  auto end_marking = [&] {
    std::lock_guard file(file_mutex_);
    marking_ = false;
    std::string().swap(after_mark_);
  };
  std::string bytes;
  try {
    // Neither the state lock nor the writer is held from here to the new journal.
    for (auto& entry : entries) persist::apply_entry(checkpoint_image_, std::move(entry));
    bytes = persist::write_store(checkpoint_image_);
  } catch (...) {
    // The copy can no longer be trusted: the next checkpoint copies the writer's.
    std::lock_guard file(file_mutex_);
    checkpoint_copy_stale_ = true;
    marking_ = false;
    log::error(journal_target, "could not persist state: {}", current_error().message());
    return false;
  }
  const std::uint64_t hash = persist::state_hash(bytes);
  {
    // The mark before the file: a journal that follows the old state.json still
    // leads to the new one, whenever the process ends.
    std::lock_guard file(file_mutex_);
    pending_ += persist::mark_frame(hash, through);
    if (pending_commit_ < written_) pending_commit_ = written_;
    if (!flush_pending()) {
      marking_ = false;
      return false;
    }
  }
  try {
    persist::write_file_atomically(state_.state_path, bytes);
  } catch (...) {
    const std::string failure = current_error().message();
    log::error(journal_target, "could not persist state: {}; the journal keeps every change meanwhile", failure);
    note_checkpoint(failure);
    end_marking();
    return false;
  }
  std::string().swap(bytes);
  {
    std::lock_guard file(file_mutex_);
    try {
      start_file(hash, after_mark_);
      note_checkpoint(std::nullopt);
    } catch (...) {
      // The old journal is whole and its mark leads to the new file: it goes on.
      const std::string failure = current_error().message();
      log::error(journal_target, "could not start a new journal: {}; {} goes on", failure, path_.string());
      note_checkpoint(failure);
    }
    marking_ = false;
    std::string().swap(after_mark_);
  }
  return true;
}

// state.json from the writer's copy, then a new journal that follows it: at start and
// after what was held outgrew the limit. The file lock is held. As a checkpoint does,
// it marks the journal it goes on from before state.json takes its place.
bool Journal::save_whole() {
  try {
    const std::string& bytes = persist::write_store(image_);
    const std::uint64_t hash = persist::state_hash(bytes);
    if (fd_) {
      if (int error = append_now(persist::mark_frame(hash, written_))) {
        throw Error("writing " + path_.string(), Error::from_errno(error));
      }
    }
    persist::write_file_atomically(state_.state_path, bytes);
    start_file(hash, {});
    // The checkpoint's copy follows on from the file just written.
    unapplied_.clear();
    unapplied_bytes_ = 0;
    checkpoint_copy_stale_ = true;
  } catch (...) {
    const std::string failure = current_error().message();
    log::error(journal_target, "could not persist state: {}", failure);
    note_checkpoint(failure);
    return false;
  }
  note_checkpoint(std::nullopt);
  return true;
}

// Appends `bytes` after the file's whole frames and makes them durable: the error
// number, or 0. A failure leaves no part of them in the file (cut back at once, or
// before the next append when even that fails).
int Journal::append_now(std::string_view bytes) {
  int error = 0;
  if (torn_) {
    error = fs::truncate_to(fd_.get(), file_size_);
    if (error == 0) torn_ = false;
  }
  if (error == 0) {
    error = fs::write_all(fd_.get(), bytes);
    if (error != 0) torn_ = true;
  }
  if (error == 0) error = fs::sync_data(fd_.get());
  if (error != 0) {
    torn_ = true;
    if (fs::truncate_to(fd_.get(), file_size_) == 0) torn_ = false;
    return error;
  }
  file_size_ += bytes.size();
  size_ = file_size_;
  return 0;
}

void Journal::fail(std::uint64_t commit, const std::string& cause) {
  std::vector<async::detail::WaiterRef> woken;
  {
    std::lock_guard lock(waiters_mutex_);
    if (!append_trouble_) {
      append_trouble_ = WriteTrouble{cause, server_now()};
      if (commit != ~std::uint64_t{0}) {
        log::error(journal_target, "could not persist state: {}; changes are answered as not saved until it can be written",
                   cause);
      }
    } else {
      append_trouble_->cause = cause;
    }
    raise_to(failed_, commit);
    woken = take_waiters_up_to(commit);
  }
  durable_cv_.notify_all();
  for (auto& waiter : woken) waiter.wake();
}

void Journal::recovered() {
  std::lock_guard lock(waiters_mutex_);
  if (!append_trouble_) return;
  log::info(journal_target, "{} is written again (it could not be since {})", path_.string(),
            time::to_rfc3339(append_trouble_->since));
  append_trouble_.reset();
}

void Journal::note_checkpoint(std::optional<std::string> failure) {
  std::lock_guard lock(waiters_mutex_);
  if (!failure) {
    checkpoint_trouble_.reset();
  } else if (!checkpoint_trouble_) {
    checkpoint_trouble_ = WriteTrouble{std::move(*failure), server_now()};
  } else {
    checkpoint_trouble_->cause = std::move(*failure);
  }
}

std::optional<WriteTrouble> Journal::append_trouble() const {
  std::lock_guard lock(waiters_mutex_);
  return append_trouble_;
}

std::optional<WriteTrouble> Journal::checkpoint_trouble() const {
  std::lock_guard lock(waiters_mutex_);
  return checkpoint_trouble_;
}

void Journal::release(std::uint64_t commit) {
  raise_to(durable_, commit);
  std::vector<async::detail::WaiterRef> woken;
  {
    std::lock_guard lock(waiters_mutex_);
    woken = take_waiters_up_to(commit);
  }
  durable_cv_.notify_all();
  for (auto& waiter : woken) waiter.wake();
}

// The waiters of commits up to `commit`, taken off the list; waiters_mutex_ is held.
std::vector<async::detail::WaiterRef> Journal::take_waiters_up_to(std::uint64_t commit) {
  std::vector<async::detail::WaiterRef> woken;
  std::erase_if(waiters_, [&](auto& waiting) {
    if (waiting.first > commit) return false;
    woken.push_back(std::move(waiting.second));
    return true;
  });
  return woken;
}

namespace {

[[noreturn]] void not_saved(const std::optional<WriteTrouble>& trouble) {
  throw Error::from_body(
      ErrorBody{"internal", "the change could not be saved: " + (trouble ? trouble->cause : std::string("the journal failed"))});
}

}  // namespace

async::Task<void> Journal::wait_durable(std::uint64_t commit) {
  for (;;) {
    if (durable(commit)) co_return;
    auto waiter = std::make_shared<async::detail::Waiter>(co_await boost::asio::this_coro::executor);
    std::optional<WriteTrouble> trouble;
    bool failed = false;
    {
      std::lock_guard lock(waiters_mutex_);
      if (durable(commit)) co_return;
      if (failed_.load() >= commit) {
        failed = true;
        trouble = append_trouble_;
      } else {
        waiters_.emplace_back(commit, async::detail::WaiterRef(waiter));
      }
    }
    if (failed) not_saved(trouble);
    co_await waiter->sleep();
    if (durable(commit)) co_return;
    if (failed_.load() >= commit) not_saved(append_trouble());
  }
}

async::Task<void> Journal::wait_settled(std::uint64_t commit) {
  for (;;) {
    if (durable(commit) || failed_.load() >= commit) co_return;
    auto waiter = std::make_shared<async::detail::Waiter>(co_await boost::asio::this_coro::executor);
    {
      std::lock_guard lock(waiters_mutex_);
      if (durable(commit) || failed_.load() >= commit) co_return;
      waiters_.emplace_back(commit, async::detail::WaiterRef(waiter));
    }
    co_await waiter->sleep();
  }
}

void Journal::wait_durable_blocking(std::uint64_t commit) {
  std::unique_lock lock(waiters_mutex_);
  durable_cv_.wait(lock, [&] { return durable(commit) || failed_.load() >= commit; });
  if (durable(commit)) return;
  const std::optional<WriteTrouble> trouble = append_trouble_;
  lock.unlock();
  not_saved(trouble);
}

}  // namespace zenip::server
