#include "server/pull_cards/pull_cache.hpp"

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "core/env.hpp"
#include "core/error.hpp"
#include "github/gh_runner.hpp"
#include "github/local_clones.hpp"
#include "github/pull_card.hpp"
#include "github/refresh.hpp"
#include "github/switch.hpp"
#include "model/reviews/pull_request.hpp"
#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zenip::server {

using PullClock = std::chrono::steady_clock;

struct PullCacheEntry {
  github::PullCard card;
  std::optional<std::string> local_head;
  PullClock::time_point fetched_at;
};

// One pull request's slot. `turn` holds one pending wake while the slot is free (an
// asynchronous binary lock); `busy` tells the peek that a fetch holds it; `entry` is
// read and written under `mutex`, held only for a copy.
struct PullSlot {
  PullSlot() { turn.notify_one(); }
  async::WakeSignal turn;
  std::atomic<bool> busy{false};
  std::mutex mutex;
  std::optional<PullCacheEntry> entry;

  std::optional<PullCacheEntry> copy() {
    std::lock_guard lock(mutex);
    return entry;
  }
};

namespace {

namespace stdfs = std::filesystem;
using Clock = PullClock;

// Gives the slot back when the fetch ends, also when its caller goes away.
class SlotHold {
 public:
  explicit SlotHold(std::shared_ptr<PullSlot> slot) : slot_(std::move(slot)) { slot_->busy.store(true); }
  ~SlotHold() {
    slot_->busy.store(false);
    slot_->turn.notify_one();
  }
  SlotHold(const SlotHold&) = delete;
  SlotHold& operator=(const SlotHold&) = delete;

 private:
  std::shared_ptr<PullSlot> slot_;
};

std::shared_ptr<PullSlot> pull_cache_slot(PullCache& cache, const std::string& repo, std::uint64_t number) {
  std::lock_guard lock(cache.mutex);
  auto& slot = cache.slots[{repo, number}];
  if (!slot) slot = std::make_shared<PullSlot>();
  return slot;
}

bool young_enough(const PullCacheEntry& entry, std::chrono::milliseconds max_age) {
  const auto now = clock::steady_now();
  const auto age = now < entry.fetched_at ? Clock::duration::zero() : now - entry.fetched_at;
  return age < max_age;
}

// Runs gh for the card: the query with owner, name (raw) and the number (typed).
github::PullCard fetch_card(const github::PullRef& pull) {
  auto arguments = github::graphql_arguments(github::pull_card_query(), github::pull_request_fields(pull));
  const auto output = github::run_program_with_timeout(github::gh_time_limit, "gh", arguments);
  json::value answer;
  try {
    answer = json::parse(output);
  } catch (const Error& error) {
    throw Error("gh answered with no JSON: " + error.message());
  }
  return github::parse_pull_card(answer, pull);
}

// The coroutine itself lives here, beside the types its frame holds: a frame of a
// function with external linkage may not hold types of this anonymous namespace.
async::Task<model::PullStatus> fetch_through_cache(PullCache& cache, git::GitChoiceCache& git, async::Runtime& runtime,
                                                   std::chrono::milliseconds max_age, github::PullRef pull,
                                                   std::vector<stdfs::path> folders) {
  if (!github::pull_requests_on()) throw Error(std::string(github::github_off_text));
  auto slot = pull_cache_slot(cache, pull.repo, pull.number);
  co_await slot->turn.wait();
  SlotHold hold(slot);
  const auto kept = slot->copy();
  std::optional<std::string> current_head;
  if (kept) {
    // Every asker queued behind a fetch passes here in turn, holding the slot: ask the
    // blocking pool only when git has to answer.
    if (auto known = cache.clones.branch_head_without_git(pull.repo, kept->card.head, folders)) {
      current_head = std::move(*known);
    } else {
      // Named, not built inside the co_await: GCC 12 destroys such a temporary twice.
      std::function<void()> look = [&] {
        current_head = cache.clones.branch_head(*git.current(), pull.repo, kept->card.head, folders);
      };
      co_await runtime.run_blocking(std::move(look));
    }
    if (young_enough(*kept, max_age) && kept->local_head == current_head) {
      co_return github::pull_status_from_entry(kept->card, kept->local_head, kept->fetched_at);
    }
  }
  github::PullCard card;
  std::optional<std::string> local_head;
  std::function<void()> fetch = [&] {
    card = fetch_card(pull);
    local_head = kept && kept->card.head == card.head
                     ? current_head
                     : cache.clones.branch_head(*git.current(), pull.repo, card.head, folders);
  };
  co_await runtime.run_blocking(std::move(fetch));
  PullCacheEntry entry{std::move(card), std::move(local_head), clock::steady_now()};
  auto status = github::pull_status_from_entry(entry.card, entry.local_head, entry.fetched_at);
  {
    std::lock_guard lock(slot->mutex);
    slot->entry = std::move(entry);
  }
  co_return status;
}

}  // namespace

async::Task<model::PullStatus> fetch_pull_request(PullCache& cache, git::GitChoiceCache& git, async::Runtime& runtime,
                                                  std::chrono::milliseconds max_age, github::PullRef pull,
                                                  std::vector<std::filesystem::path> folders) {
  return fetch_through_cache(cache, git, runtime, max_age, std::move(pull), std::move(folders));
}

std::optional<model::PullStatus> cached_pull_status(PullCache& cache, git::GitChoiceCache& git,
                                                    std::chrono::milliseconds max_age, const github::PullRef& pull,
                                                    const std::vector<std::filesystem::path>& folders) {
  auto slot = pull_cache_slot(cache, pull.repo, pull.number);
  if (slot->busy.load()) return std::nullopt;
  std::optional<model::PullStatus> status;
  {
    // The status is made from the entry in place: one copy of the card, not two.
    std::lock_guard lock(slot->mutex);
    const auto& kept = slot->entry;
    if (!kept || !young_enough(*kept, max_age)) return std::nullopt;
    status = github::pull_status_from_entry(kept->card, kept->local_head, kept->fetched_at);
  }
  if (cache.clones.branch_head(*git.current(), pull.repo, status->head, folders) != status->local_head)
    return std::nullopt;
  return status;
}

model::PullBlockData pull_block_data(const std::optional<github::PullRef>& pull,
                                     const std::optional<model::PullStatus>& status) {
  model::PullBlockData data;
  if (pull) data.pull = model::PullName{pull->repo, pull->number, github::pull_url(*pull)};
  data.refresh_ms = static_cast<std::uint64_t>(github::github_refresh_interval().count());
  data.snapshot = status;
  return data;
}

void PullCache::forget_all() {
  std::lock_guard lock(mutex);
  slots.clear();
}

}  // namespace zenip::server
