#pragma once
// `TabViews`: the record of every window's tab views (one child web view per tab of
// the pages: a session, a document without a session, the settings). It knows labels
// only; the shell reaches a view by its label. One lock guards the records and both
// counters, held for one lookup or one change, never while a view is touched.
//
// Labels: "<window>-tab-<n>", n counted app-wide from 1. The front view of a window is
// its record with the greatest stamp (the later record on equal stamps). At most five
// views per window stay: `evict` names the oldest beyond five, the first view included.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zenip::desktop {

struct TabView {
  std::string window;
  std::string view;
  std::string title;
  std::optional<std::string> tab;
  std::uint64_t stamp = 0;
};

inline constexpr std::size_t tab_views_kept = 5;

class TabViews {
 public:
  std::string new_view_label(const std::string& window);
  // The record of a window's first view, stamped at once.
  void add_first(const std::string& window, const std::string& view);
  // The record of a view `tab_view_show` made (stamp 0 until brought to front).
  void add_shown(const std::string& window, const std::string& view, const std::string& tab);
  // The view label of the window's first record holding `tab`.
  std::optional<std::string> find_tab(const std::string& window, const std::string& tab) const;
  // Takes the next stamp (always) and gives it to the view's record; its title when
  // the record exists and has one.
  std::optional<std::string> bring_to_front(const std::string& view);
  // The labels of the oldest views beyond five in the window, their records removed.
  std::vector<std::string> evict(const std::string& window);
  std::optional<std::string> front_view(const std::string& window) const;
  // Sets the tab of the view's record when it has none yet.
  void own(const std::string& view, const std::string& tab);
  // Records a title change ("zenip" for an empty one) and gives the title to show.
  std::string set_title(const std::string& view, const std::string& title);
  void forget_window(const std::string& window);
  void forget_view(const std::string& view);
  std::vector<TabView> records() const;

 private:
  mutable std::mutex lock_;
  std::vector<TabView> entries_;
  std::uint64_t last_stamp_ = 0;
  std::uint32_t last_number_ = 0;
};

// `Badge`: the attention count each window last reported; the app's badge is the sum.
class Badge {
 public:
  // Stores `count` (below 0 as 0) for the window and gives the new total.
  std::int64_t record(const std::string& window, std::int64_t count);
  // Drops the window's count and gives the new total.
  std::int64_t forget(const std::string& window);

 private:
  std::int64_t total_locked() const;
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, std::int64_t>> counts_;
};

}  // namespace zenip::desktop
