// The undo table's ages on its own clock, its tokens, and the sub pages of a page.
#include <gtest/gtest.h>

#include "server/pages/sub_pages.hpp"
#include "server/pages/undo_tables.hpp"

namespace zenip::server::pages {
namespace {

using namespace std::chrono_literals;

// Time stands still until a test moves it. The tests share it with the table by pointer, so a
// change made after the table was built is seen at its next call.
struct ManualClock {
  UndoClock::time_point now = UndoClock::time_point(1000s);
};

// Both records go in at the same moment, one for each side of the limit: the first is taken at
// 29.9 s and is still there, the second at exactly 30 s and is gone.
TEST(UndoTable, ARecordLivesUnderThirtyWholeSeconds) {
  auto clock = std::make_shared<ManualClock>();
  UndoTable<int> table([clock] { return clock->now; });
  const auto token = table.insert(page_undo_token("d1"), 1);
  const auto later = table.insert(page_undo_token("d1"), 2);
  clock->now += 29900ms;
  EXPECT_EQ(table.take(token), 1);
  EXPECT_EQ(table.take(token), std::nullopt) << "a token is taken once";
  clock->now += 100ms;
  EXPECT_EQ(table.take(later), std::nullopt) << "30 seconds old";
}

// Nobody takes the first record, so a size of 1 shows that the insert itself dropped it. Without
// that, records never taken would pile up.
TEST(UndoTable, InsertingPurgesOldRecords) {
  auto clock = std::make_shared<ManualClock>();
  UndoTable<int> table([clock] { return clock->now; });
  table.insert(page_undo_token("d1"), 1);
  clock->now += 30s;
  table.insert(page_undo_token("d1"), 2);
  EXPECT_EQ(table.size(), 1u);
}

// The records go in at 0, 10, 5 and 20 s, so the order of insertion is not the order of age. A
// purge that stopped at the first young entry could miss the one of 5 s, which went in behind the
// one of 10 s.
TEST(UndoTable, APurgeTakesExactlyTheRecordsThirtySecondsOld) {
  auto clock = std::make_shared<ManualClock>();
  UndoTable<int> table([clock] { return clock->now; });
  const auto first = table.insert(page_undo_token("d1"), 1);  // at 0 s
  clock->now += 10s;
  const auto taken = table.insert(page_undo_token("d1"), 2);  // at 10 s
  clock->now -= 5s;
  const auto early = table.insert(page_undo_token("d1"), 3);  // the clock stood back: at 5 s
  clock->now += 15s;
  const auto young = table.insert(page_undo_token("d1"), 4);  // at 20 s
  EXPECT_EQ(table.take(taken), 2);
  clock->now += 15s;  // 35 s: the records of 0 s and 5 s are 30 seconds old
  table.insert(page_undo_token("d1"), 5);
  // Left are the record of 20 s, now 15 s old, and the one just inserted.
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.take(first), std::nullopt);
  EXPECT_EQ(table.take(early), std::nullopt);
  EXPECT_EQ(table.take(young), 4);
}

// Runs on the table's default clock, not on a manual one.
TEST(UndoTable, RecordsOfOneMicrosecondKeepTokensOfTheirOwn) {
  UndoTable<int> table;
  // Fifty inserts in a row share microseconds; none replaces another.
  std::vector<std::string> tokens;
  for (int n = 0; n < 50; ++n) tokens.push_back(table.insert(page_undo_token("d1"), n));
  // std::unique only finds equal neighbours, so the tokens are sorted first. If it returns the
  // end, no two were equal.
  std::sort(tokens.begin(), tokens.end());
  EXPECT_EQ(std::unique(tokens.begin(), tokens.end()), tokens.end());
  EXPECT_EQ(table.size(), 50u);
  EXPECT_TRUE(tokens.front().starts_with("d1-"));
}

// Sets only the id and the parent, the two fields these tests build their trees from.
book::Page page(std::string id, std::optional<std::string> parent) {
  book::Page p;
  p.id = std::move(id);
  p.parent = std::move(parent);
  return p;
}

std::vector<std::string> ids(const std::vector<book::Page>& pages) {
  std::vector<std::string> out;
  for (const auto& p : pages) out.push_back(p.id);
  return out;
}

// b and d are sub pages of a, and c is one of b. c comes before d because b's own sub pages are
// finished first; breadth first would give b, d, c.
TEST(SubPages, DepthFirstInListOrder) {
  const std::vector<book::Page> pages = {page("a", std::nullopt), page("b", "a"), page("c", "b"), page("d", "a")};
  EXPECT_EQ(ids(collect_sub_pages(pages, "a")), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(ids(collect_sub_pages(pages, "b")), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(collect_sub_pages(pages, "d").empty());
}

// a, b and c form a ring of parents, and s is its own parent. The walk from a gives b and c and
// stops on meeting a again: the page asked about is not among its own sub pages.
TEST(SubPages, AParentCycleEndsWithEachPageOnce) {
  const std::vector<book::Page> pages = {page("a", "c"), page("b", "a"), page("c", "b"), page("s", "s")};
  EXPECT_EQ(ids(collect_sub_pages(pages, "a")), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(collect_sub_pages(pages, "s").empty());
}

}  // namespace
}  // namespace zenip::server::pages
