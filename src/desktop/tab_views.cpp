/*
 * Keeps a flat list of tab view records for all windows, and the attention counts behind the
 * badge. A new view takes its label from `new_view_label`, is recorded by `add_first` or
 * `add_shown`, and gets its place in the order from `bring_to_front`. `evict` belongs after that
 * stamping: a view just added by `add_shown` still has stamp 0 and would be among the first to go.
 * Results are copies, so callers can use them after the lock is released.
 */
#include "desktop/tab_views.hpp"

#include <algorithm>

namespace zenip::desktop {

std::string TabViews::new_view_label(const std::string& window) {
  std::lock_guard guard(lock_);
  // One counter serves all windows and does not go back when views are forgotten: after "a-tab-1"
  // the next label for window b is "b-tab-2".
  ++last_number_;
  return window + "-tab-" + std::to_string(last_number_);
}

void TabViews::add_first(const std::string& window, const std::string& view) {
  std::lock_guard guard(lock_);
  ++last_stamp_;
  entries_.push_back({window, view, "", std::nullopt, last_stamp_});
}

void TabViews::add_shown(const std::string& window, const std::string& view, const std::string& tab) {
  std::lock_guard guard(lock_);
  entries_.push_back({window, view, "", tab, 0});
}

std::optional<std::string> TabViews::find_tab(const std::string& window, const std::string& tab) const {
  std::lock_guard guard(lock_);
  for (const auto& entry : entries_) {
    // A record without a tab never equals a given tab, not even an empty one.
    if (entry.window == window && entry.tab == tab) return entry.view;
  }
  return std::nullopt;
}

std::optional<std::string> TabViews::bring_to_front(const std::string& view) {
  std::lock_guard guard(lock_);
  // An unknown view uses up a stamp too; the gap does no harm, as stamps are only compared for
  // order.
  ++last_stamp_;
  for (auto& entry : entries_) {
    if (entry.view != view) continue;
    entry.stamp = last_stamp_;
    if (entry.title.empty()) return std::nullopt;
    return entry.title;
  }
  return std::nullopt;
}

std::vector<std::string> TabViews::evict(const std::string& window) {
  std::lock_guard guard(lock_);
  std::vector<std::pair<std::uint64_t, std::string>> pairs;
  for (const auto& entry : entries_) {
    if (entry.window == window) pairs.emplace_back(entry.stamp, entry.view);
  }
  if (pairs.size() <= tab_views_kept) return {};
  // Sorts by stamp first, then by label as text, so among equal stamps "w-tab-10" goes before
  // "w-tab-9".
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::string> oldest;
  // The early return above keeps this unsigned subtraction from wrapping. With seven views, the
  // two with the lowest stamps are taken.
  for (std::size_t i = 0; i < pairs.size() - tab_views_kept; ++i) oldest.push_back(pairs[i].second);
  std::erase_if(entries_, [&](const TabView& entry) {
    return std::find(oldest.begin(), oldest.end(), entry.view) != oldest.end();
  });
  return oldest;
}

std::optional<std::string> TabViews::front_view(const std::string& window) const {
  std::lock_guard guard(lock_);
  const TabView* front = nullptr;
  for (const auto& entry : entries_) {
    if (entry.window == window && (front == nullptr || entry.stamp >= front->stamp)) front = &entry;
  }
  if (front == nullptr) return std::nullopt;
  return front->view;
}

void TabViews::own(const std::string& view, const std::string& tab) {
  std::lock_guard guard(lock_);
  for (auto& entry : entries_) {
    if (entry.view != view) continue;
    // The first tab stays: a later call with another tab changes nothing.
    if (!entry.tab) entry.tab = tab;
    return;
  }
}

std::string TabViews::set_title(const std::string& view, const std::string& title) {
  // The fallback is stored as well, so an empty title in a record means that no title was ever
  // reported. The text is returned even when the view has no record.
  std::string shown = title.empty() ? "zenip" : title;
  std::lock_guard guard(lock_);
  for (auto& entry : entries_) {
    if (entry.view == view) {
      entry.title = shown;
      break;
    }
  }
  return shown;
}

void TabViews::forget_window(const std::string& window) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const TabView& entry) { return entry.window == window; });
}

void TabViews::forget_view(const std::string& view) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const TabView& entry) { return entry.view == view; });
}

std::vector<TabView> TabViews::records() const {
  std::lock_guard guard(lock_);
  return entries_;
}

std::int64_t Badge::record(const std::string& window, std::int64_t count) {
  std::lock_guard guard(lock_);
  auto found = std::find_if(counts_.begin(), counts_.end(), [&](const auto& entry) { return entry.first == window; });
  // Without the floor, a negative count from one window would lower the sum of the others: 3 and
  // -1 give 3, not 2.
  std::int64_t stored = std::max<std::int64_t>(count, 0);
  if (found == counts_.end()) {
    counts_.emplace_back(window, stored);
  } else {
    found->second = stored;
  }
  return total_locked();
}

std::int64_t Badge::forget(const std::string& window) {
  std::lock_guard guard(lock_);
  std::erase_if(counts_, [&](const auto& entry) { return entry.first == window; });
  return total_locked();
}

// The caller must already hold `lock_`; the mutex is not recursive, so it must not be taken again
// here.
std::int64_t Badge::total_locked() const {
  std::int64_t total = 0;
  for (const auto& [window, count] : counts_) total += count;
  return total;
}

}  // namespace zenip::desktop
