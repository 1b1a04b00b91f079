/*
 * Keeps the registry of connected tabs and picks the one that is to show a document. Each
 * registered tab owns the sending half of a queue whose receiving half goes to the caller of
 * register_tab; removing the tab closes the queue and so ends the receiver's loop. A show request
 * puts a message in the chosen tab's queue and returns a confirmation, which confirm_shown settles
 * by request number. When no tab fits, a start may be noted as pending, and its document goes to
 * the next tab that registers. The registry's mutex guards the maps and the pending start; each
 * queue and confirmation has its own.
 */
#include "server/tabs/tabs.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::tabs {

namespace detail {

// Shared by the sender in a Tab and the TabReceiver, so either may go first. Each side sets its
// own flag under the mutex: receiver_gone makes push refuse, while sender_gone still lets queued
// items be read.
struct TabQueueCore {
  std::mutex mutex;
  std::deque<json::value> items;
  bool sender_gone = false;
  bool receiver_gone = false;
  async::WakeSignal signal;

  // False when the receiving task has ended.
  bool push(json::value value) {
    {
      std::lock_guard lock(mutex);
      if (receiver_gone) return false;
      items.push_back(std::move(value));
    }
    // Signalled after the mutex is released, so the woken task does not run into a lock still held
    // here.
    signal.notify_one();
    return true;
  }
  void close_sender() {
    {
      std::lock_guard lock(mutex);
      sender_gone = true;
    }
    signal.notify_one();
  }
};

// The outcome of one show request: neither flag set means still undecided. The flags hold the
// answer and the signal only wakes the waiter, so a confirmation that comes before the wait is not
// lost.
struct ConfirmCore {
  std::mutex mutex;
  bool fired = false;
  bool dropped = false;
  async::WakeSignal signal;

  void settle(bool confirmed) {
    {
      std::lock_guard lock(mutex);
      (confirmed ? fired : dropped) = true;
    }
    signal.notify_one();
  }
};

// The sending half held in a Tab: the queue closes when the tab goes.
class TabSender {
 public:
  explicit TabSender(std::shared_ptr<TabQueueCore> core) : core_(std::move(core)) {}
  TabSender(TabSender&&) noexcept = default;
  TabSender& operator=(TabSender&&) noexcept = default;
  ~TabSender() {
    // A moved-from sender has a null core and closes nothing. Without this, moving a Tab into the
    // map would end its queue at once.
    if (core_) core_->close_sender();
  }
  bool send(json::value value) const { return core_->push(std::move(value)); }

 private:
  std::shared_ptr<TabQueueCore> core_;
};

struct Tab {
  std::uint64_t id = 0;
  std::optional<TabHolder> holder;
  std::chrono::steady_clock::time_point connected_at;
  std::optional<std::chrono::steady_clock::time_point> focused_at;
  std::optional<Peer> peer;
  TabSender sender;
  bool focused = false;
  bool visible = false;
  bool is_app = false;
};

struct TabsCore {
  explicit TabsCore(Tabs::Clock clock) : now(std::move(clock)) {}
  Tabs::Clock now;
  mutable std::mutex mutex;
  std::optional<std::string> pending_document;
  std::optional<std::chrono::steady_clock::time_point> pending_since;
  std::map<std::uint64_t, Tab> tabs;
  // Requests awaiting confirmation. An entry goes when the tab confirms or when its
  // ShowConfirmation is destroyed, whichever is first.
  std::map<std::uint64_t, std::shared_ptr<ConfirmCore>> requests;
  std::uint64_t next_tab_id = 0;
  std::uint64_t next_request_id = 0;
};

}  // namespace detail

namespace {

using Key = std::tuple<bool, bool, std::optional<std::chrono::steady_clock::time_point>,
                       std::chrono::steady_clock::time_point>;

// Compared from left to right: focused now, then visible now, then last focused, then connected. A
// visible tab thus beats a hidden one that was focused more recently, and a tab never focused
// ranks below one that was, since an empty optional is the smallest value.
Key choice_key(const detail::Tab& tab) { return {tab.focused, tab.visible, tab.focused_at, tab.connected_at}; }

}  // namespace

json::value show_message(const std::string& document, std::optional<std::uint64_t> request) {
  json::object message;
  message["type"] = "show";
  message["document_id"] = document;
  // Left out for a pending document, where nobody waits for a confirmation.
  if (request) message["request"] = *request;
  return message;
}

// ---- TabReceiver

TabReceiver::TabReceiver(std::shared_ptr<detail::TabQueueCore> core) : core_(std::move(core)) {}
TabReceiver::TabReceiver(TabReceiver&&) noexcept = default;
TabReceiver& TabReceiver::operator=(TabReceiver&& other) noexcept {
  if (this != &other) {
    close();
    core_ = std::move(other.core_);
  }
  return *this;
}
TabReceiver::~TabReceiver() { close(); }

void TabReceiver::close() {
  if (!core_) return;
  std::lock_guard lock(core_->mutex);
  // Set together with the clearing under one lock, so no push can slip an item in afterwards.
  // Closing twice does no harm.
  core_->receiver_gone = true;
  core_->items.clear();
}

std::optional<json::value> TabReceiver::try_next() {
  std::lock_guard lock(core_->mutex);
  if (core_->items.empty()) return std::nullopt;
  json::value value = std::move(core_->items.front());
  core_->items.pop_front();
  return value;
}

async::Task<std::optional<json::value>> TabReceiver::next() {
  for (;;) {
    {
      std::lock_guard lock(core_->mutex);
      if (!core_->items.empty()) {
        json::value value = std::move(core_->items.front());
        core_->items.pop_front();
        co_return value;
      }
      // Looked at only once the queue is empty, so items sent before the tab went are still
      // delivered before the end is reported.
      if (core_->sender_gone) co_return std::nullopt;
    }
    // The loop checks the queue again after each wake, since a signal may be left over from an
    // item already taken.
    co_await core_->signal.wait();
  }
}

// ---- ShowConfirmation

ShowConfirmation::ShowConfirmation(std::shared_ptr<detail::ConfirmCore> core, std::weak_ptr<detail::TabsCore> tabs,
                                   std::uint64_t request)
    : core_(std::move(core)), tabs_(std::move(tabs)), request_(request) {}
// Moving empties the source's core_, which makes its forget do nothing; the request stays
// registered for the new owner.
ShowConfirmation::ShowConfirmation(ShowConfirmation&&) noexcept = default;
ShowConfirmation& ShowConfirmation::operator=(ShowConfirmation&& other) noexcept {
  if (this != &other) {
    forget();
    core_ = std::move(other.core_);
    tabs_ = std::move(other.tabs_);
    request_ = other.request_;
  }
  return *this;
}
ShowConfirmation::~ShowConfirmation() { forget(); }

void ShowConfirmation::forget() {
  if (!core_) return;
  core_.reset();
  // The weak pointer lets a confirmation outlive the registry. Erasing a request that was already
  // confirmed does nothing, and its number is not given out again.
  if (auto tabs = tabs_.lock()) {
    std::lock_guard lock(tabs->mutex);
    tabs->requests.erase(request_);
  }
}

// Reads core_ through this object, which must therefore neither move nor go away while the task
// runs.
async::Task<bool> ShowConfirmation::wait() {
  for (;;) {
    {
      std::lock_guard lock(core_->mutex);
      if (core_->fired) co_return true;
      if (core_->dropped) co_return false;
    }
    co_await core_->signal.wait();
  }
}

async::Task<bool> ShowConfirmation::wait_for(std::chrono::milliseconds limit) {
  using namespace boost::asio::experimental::awaitable_operators;
  // Whichever ends first cancels the other. Index 0 is the wait, so both a passed limit and a
  // dropped request give false.
  auto done = co_await (wait() || async::sleep_for(limit));
  co_return done.index() == 0 && std::get<0>(done);
}

// ---- Tabs

Tabs::Tabs(Clock now) : core_(std::make_shared<detail::TabsCore>(std::move(now))) {}
Tabs::~Tabs() = default;

Tabs::Registered Tabs::register_tab(std::optional<Peer> peer, bool is_app) {
  auto queue = std::make_shared<detail::TabQueueCore>();
  std::lock_guard lock(core_->mutex);
  std::uint64_t id = ++core_->next_tab_id;
  // Any new tab ends the pending start, whether or not it is an app's.
  core_->pending_since.reset();
  if (auto document = std::exchange(core_->pending_document, std::nullopt)) {
    // Queued before the tab enters the map, so the pending document is the first message its
    // receiver gets.
    queue->push(show_message(*document, std::nullopt));
  }
  detail::Tab tab{id, std::nullopt, core_->now(), std::nullopt, std::move(peer), detail::TabSender(queue),
                  false, false, is_app};
  core_->tabs.emplace(id, std::move(tab));
  return {id, TabReceiver(queue)};
}

void Tabs::remove_tab(std::uint64_t tab) {
  // Declared before the lock and so destroyed after it: the tab's queue is closed and its receiver
  // woken with the registry's mutex already free.
  std::optional<detail::Tab> gone;
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  if (it == core_->tabs.end()) return;
  gone.emplace(std::move(it->second));
  core_->tabs.erase(it);
}

void Tabs::confirm_shown(std::uint64_t request) {
  std::shared_ptr<detail::ConfirmCore> waiting;
  {
    std::lock_guard lock(core_->mutex);
    auto it = core_->requests.find(request);
    if (it == core_->requests.end()) return;
    waiting = std::move(it->second);
    core_->requests.erase(it);
  }
  waiting->settle(true);
}

void Tabs::set_presence(std::uint64_t tab, bool focused, bool visible) {
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  if (it == core_->tabs.end()) return;
  it->second.focused = focused;
  it->second.visible = visible;
  if (focused) it->second.focused_at = core_->now();
}

ShowOutcome Tabs::show_in_tab(const std::string& document, bool front, bool launch) {
  // Only a request to come to the front can launch; with front false, launch is ignored and tabs
  // of every kind are considered.
  launch = launch && front;
  std::lock_guard lock(core_->mutex);
  const detail::Tab* chosen = nullptr;
  for (const auto& [id, tab] : core_->tabs) {
    if (launch && !tab.is_app) continue;
    // On equal keys the later one wins; the map runs by ascending id, so that is the newer tab.
    if (!chosen || !(choice_key(tab) < choice_key(*chosen))) chosen = &tab;
  }
  if (chosen) {
    if (!front) return ShowFound{chosen->id, chosen->peer};
    std::uint64_t request = ++core_->next_request_id;
    auto confirm = std::make_shared<detail::ConfirmCore>();
    if (chosen->sender.send(show_message(document, request))) {
      // The tab may answer at once, but confirm_shown needs the mutex held here, so it cannot look
      // for the request before it is entered.
      core_->requests.emplace(request, confirm);
    } else {
      confirm->dropped = true;
    }
    return ShowSent{chosen->id, chosen->peer, ShowConfirmation(confirm, core_, request)};
  }
  const auto now = core_->now();
  // A start counts as under way until the window has passed, and also if the clock reads earlier
  // than its beginning. Further requests then start nothing; with front set, the latest document
  // replaces the one noted before.
  if (core_->pending_since && (now < *core_->pending_since || now - *core_->pending_since < pending_start_window)) {
    if (front) core_->pending_document = document;
    return ShowStarting{};
  }
  if (launch) {
    core_->pending_since = now;
    core_->pending_document = document;
    return ShowStartOne{};
  }
  return ShowNoTab{};
}

bool Tabs::tab_is_app(std::uint64_t tab) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  return it != core_->tabs.end() && it->second.is_app;
}

void Tabs::clear_pending_start() {
  std::lock_guard lock(core_->mutex);
  // Clears only the time: a noted document stays and still goes to the next tab that registers.
  core_->pending_since.reset();
}

std::optional<TabHolder> Tabs::tab_holder(std::uint64_t tab) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  if (it == core_->tabs.end()) return std::nullopt;
  return it->second.holder;
}

void Tabs::set_tab_holder(std::uint64_t tab, TabHolder holder) {
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  if (it != core_->tabs.end()) it->second.holder = std::move(holder);
}

std::size_t Tabs::tab_count() const {
  std::lock_guard lock(core_->mutex);
  return core_->tabs.size();
}

std::size_t Tabs::waiting_requests() const {
  std::lock_guard lock(core_->mutex);
  return core_->requests.size();
}

std::optional<std::string> Tabs::pending_document() const {
  std::lock_guard lock(core_->mutex);
  return core_->pending_document;
}

std::optional<std::pair<bool, bool>> Tabs::presence(std::uint64_t tab) const {
  std::lock_guard lock(core_->mutex);
  auto it = core_->tabs.find(tab);
  if (it == core_->tabs.end()) return std::nullopt;
  return std::pair{it->second.focused, it->second.visible};
}

}  // namespace zenip::server::tabs
