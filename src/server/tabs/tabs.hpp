#pragma once
// The tab registry: one Tab per page connected over /api/ws, in a browser or in the
// desktop app. It picks the tab that shall show a document and queues it a "show"
// message, lets the caller wait for the page's "shown", remembers that the start of a
// new tab was just asked for (so requests within 15 seconds do not start another, and
// the coming tab shows the last document asked for), and keeps each page's focus,
// visibility, peer and the caller's identification of the browser that holds it.
//
// One lock guards it all; every operation holds it for a short run and never waits
// under it. Tab ids and request numbers start at 1 and are never given out twice.
// A show request whose caller stops waiting (its ShowConfirmation is destroyed) is
// forgotten, so unconfirmed requests do not pile up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/env.hpp"
#include "core/json.hpp"
#include "server/async/task.hpp"
#include "server/tabs/peer.hpp"

namespace zenip::server::tabs {

namespace detail {
struct TabsCore;
struct TabQueueCore;
struct ConfirmCore;
}  // namespace detail

// What the ui.show handling found out about the browser holding a tab; the registry
// only keeps it.
struct UnidentifiedBrowser {
  bool operator==(const UnidentifiedBrowser&) const = default;
};
struct KnownBrowser {
  std::string name;
  std::string detail;
  std::uint8_t kind = 0;
  bool operator==(const KnownBrowser&) const = default;
};
using TabHolder = std::variant<UnidentifiedBrowser, KnownBrowser>;

// The receiving end of a tab's queue, read by its connection's task only. Destroying
// it closes the queue: later show messages to the tab are not delivered.
class TabReceiver {
 public:
  explicit TabReceiver(std::shared_ptr<detail::TabQueueCore> core);
  TabReceiver(TabReceiver&&) noexcept;
  TabReceiver& operator=(TabReceiver&&) noexcept;
  ~TabReceiver();

  std::optional<json::value> try_next();
  // The next value; none once the registry dropped the tab (the queue is closed).
  async::Task<std::optional<json::value>> next();

 private:
  void close();
  std::shared_ptr<detail::TabQueueCore> core_;
};

// The caller's half of a show request waiting for its "shown".
class ShowConfirmation {
 public:
  ShowConfirmation(std::shared_ptr<detail::ConfirmCore> core, std::weak_ptr<detail::TabsCore> tabs,
                   std::uint64_t request);
  ShowConfirmation(ShowConfirmation&&) noexcept;
  ShowConfirmation& operator=(ShowConfirmation&&) noexcept;
  ~ShowConfirmation();

  std::uint64_t request() const { return request_; }
  // True once a page confirmed; false at once when the show message was not delivered.
  // Cancellable.
  async::Task<bool> wait();
  // The same, false after `limit` without an answer.
  async::Task<bool> wait_for(std::chrono::milliseconds limit);

 private:
  void forget();
  std::shared_ptr<detail::ConfirmCore> core_;
  std::weak_ptr<detail::TabsCore> tabs_;
  std::uint64_t request_ = 0;
};

struct ShowFound {
  std::uint64_t tab = 0;
  std::optional<Peer> peer;
};
struct ShowSent {
  std::uint64_t tab = 0;
  std::optional<Peer> peer;
  ShowConfirmation confirmation;
};
struct ShowStarting {};
struct ShowStartOne {};
struct ShowNoTab {};
using ShowOutcome = std::variant<ShowFound, ShowSent, ShowStarting, ShowStartOne, ShowNoTab>;

inline constexpr std::chrono::seconds pending_start_window{15};

class Tabs {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `now` is the monotonic clock (tests give their own).
  explicit Tabs(Clock now = &clock::steady_now);
  ~Tabs();
  Tabs(const Tabs&) = delete;
  Tabs& operator=(const Tabs&) = delete;

  struct Registered {
    std::uint64_t id = 0;
    TabReceiver receiver;
  };
  // A new tab; a document waiting for the next tab is queued to it as "show" without
  // `request`, and the pending start ends.
  Registered register_tab(std::optional<Peer> peer, bool is_app);
  void remove_tab(std::uint64_t tab);
  void confirm_shown(std::uint64_t request);
  void set_presence(std::uint64_t tab, bool focused, bool visible);
  ShowOutcome show_in_tab(const std::string& document, bool front, bool launch);
  bool tab_is_app(std::uint64_t tab) const;
  void clear_pending_start();
  std::optional<TabHolder> tab_holder(std::uint64_t tab) const;
  void set_tab_holder(std::uint64_t tab, TabHolder holder);

  // For status and tests.
  std::size_t tab_count() const;
  std::size_t waiting_requests() const;
  std::optional<std::string> pending_document() const;
  // The tab's presence flags (focused, visible); none for an unknown tab.
  std::optional<std::pair<bool, bool>> presence(std::uint64_t tab) const;

 private:
  std::shared_ptr<detail::TabsCore> core_;
};

// The "show" message: type, document_id, then request when a confirmation is awaited.
json::value show_message(const std::string& document, std::optional<std::uint64_t> request);

}  // namespace zenip::server::tabs
