// The record of tab views: labels, the front view, eviction beyond five, claims of a
// tab, titles; and the attention badge's counts.
#include <gtest/gtest.h>

#include "desktop/tab_views.hpp"

namespace zenip::desktop {
namespace {

TEST(TabViews, LabelsCountAcrossWindows) {
  TabViews views;
  // One counter serves all windows, so the first label of window-2 ends in 3 and no number comes
  // twice.
  EXPECT_EQ(views.new_view_label("window-1"), "window-1-tab-1");
  EXPECT_EQ(views.new_view_label("window-1"), "window-1-tab-2");
  EXPECT_EQ(views.new_view_label("window-2"), "window-2-tab-3");
}

TEST(TabViews, TheFrontViewIsTheLastBroughtToFront) {
  TabViews views;
  // add_first puts its view in front at once, whereas a view from add_shown stays behind until
  // bring_to_front stamps it.
  views.add_first("window-1", "window-1-tab-1");
  EXPECT_EQ(views.front_view("window-1"), "window-1-tab-1");
  views.add_shown("window-1", "window-1-tab-2", "s:a");
  EXPECT_EQ(views.front_view("window-1"), "window-1-tab-1");  // stamp 0 until shown
  views.bring_to_front("window-1-tab-2");
  EXPECT_EQ(views.front_view("window-1"), "window-1-tab-2");
  // A tab is looked up within one window, so `s:a` of window-1 is not found from window-2.
  EXPECT_EQ(views.find_tab("window-1", "s:a"), "window-1-tab-2");
  EXPECT_EQ(views.find_tab("window-2", "s:a"), std::nullopt);
  EXPECT_EQ(views.front_view("window-2"), std::nullopt);
}

TEST(TabViews, KeepsTheFiveNewestViewsOfAWindow) {
  TabViews views;
  views.add_first("window-1", "window-1-tab-1");
  // The single view of window-2 shows that the limit is counted per window and that evicting in
  // window-1 leaves other windows alone.
  views.add_first("window-2", "window-2-tab-9");
  // Together with the first view, i = 5 makes five records and nothing goes. i = 6 makes a sixth,
  // and the view brought to front longest ago is evicted.
  for (int i = 2; i <= 6; ++i) {
    std::string label = "window-1-tab-" + std::to_string(i);
    views.add_shown("window-1", label, "d:" + std::to_string(i));
    views.bring_to_front(label);
    auto evicted = views.evict("window-1");
    if (i < 6) {
      EXPECT_TRUE(evicted.empty());
    }
    if (i == 6) {
      EXPECT_EQ(evicted, std::vector<std::string>{"window-1-tab-1"});  // the first view goes too
    }
  }
  // Views 2 to 6 are left at this point. Adding 7 and 8 without bringing them to front makes
  // seven, so two must go, and those with stamp 0 go before any stamped view, though they were
  // added last.
  views.bring_to_front("window-1-tab-2");
  views.add_shown("window-1", "window-1-tab-7", "d:7");
  views.add_shown("window-1", "window-1-tab-8", "d:8");
  // Two stamp-0 records among seven: both are the oldest, ordered by label.
  EXPECT_EQ(views.evict("window-1"), (std::vector<std::string>{"window-1-tab-7", "window-1-tab-8"}));
  EXPECT_EQ(views.records().size(), 6u);  // five of window-1, one of window-2
}

TEST(TabViews, ClaimsTitlesAndForgetting) {
  TabViews views;
  views.add_first("window-1", "window-1-tab-1");
  views.own("window-1-tab-1", "s:1");
  // A view can hold several tabs: claiming `s:2` does not release `s:1`.
  views.own("window-1-tab-1", "s:2");
  EXPECT_EQ(views.find_tab("window-1", "s:1"), "window-1-tab-1");
  // An empty title falls back to `zenip`. bring_to_front hands back the title kept for the view,
  // and for an unknown label it gives nothing and adds no record.
  EXPECT_EQ(views.set_title("window-1-tab-1", ""), "zenip");
  EXPECT_EQ(views.bring_to_front("window-1-tab-1"), "zenip");
  EXPECT_EQ(views.bring_to_front("no-such-view"), std::nullopt);
  views.forget_view("window-1-tab-1");
  EXPECT_TRUE(views.records().empty());
  views.add_first("window-3", "window-3-tab-4");
  views.forget_window("window-3");
  EXPECT_TRUE(views.records().empty());
}

TEST(Badge, SumsTheCountsOfTheWindows) {
  Badge badge;
  // record replaces the window's count and returns the sum over the windows: 3, then 3 + 4 = 7,
  // then 0 + 4 = 4. A negative count adds nothing, so -5 leaves 4 as well, and forgetting an
  // unknown window changes nothing.
  EXPECT_EQ(badge.record("window-1", 3), 3);
  EXPECT_EQ(badge.record("window-2", 4), 7);
  EXPECT_EQ(badge.record("window-1", 0), 4);
  EXPECT_EQ(badge.record("window-1", -5), 4);
  EXPECT_EQ(badge.forget("window-2"), 0);
  EXPECT_EQ(badge.forget("window-9"), 0);
}

}  // namespace
}  // namespace zenip::desktop
