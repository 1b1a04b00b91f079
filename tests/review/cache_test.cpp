// The review cache: bounded history, entries due at most once in five seconds,
// refreshes that drop only changed reviews, pull checks, threads and no-git marks.
#include <gtest/gtest.h>

#include "review/cache.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

using review::Clock;
using review::ReviewCache;
using review::ReviewCacheEntry;
using review::ReviewKey;

// The function returned by function() holds a pointer to this object, so the clock must outlive
// the cache built with it and must not be moved or copied in between. Tests declare it before the
// cache, which makes it the later of the two to be destroyed. Adding to now moves the cache's time
// forward without sleeping.
struct FakeClock {
  Clock::time_point now = Clock::time_point(std::chrono::hours(1));
  std::function<Clock::time_point()> function() {
    return [this] { return now; };
  }
};

// Two entries with the same top get equal properties, so a test that needs them told apart changes
// properties itself. The scope is set to a non-null value so that a refresh that clears it can be
// seen.
ReviewCacheEntry entry_at(const std::string& top, const std::string& signature) {
  ReviewCacheEntry entry;
  entry.properties = json::value("props of " + top);
  entry.folders = {top, top + "/.git", top + "/.git"};
  entry.signature = signature;
  entry.scope = std::make_shared<model::ReviewScope>();
  return entry;
}

TEST(ReviewCache, HistoryKeepsTheSixteenMostRecent) {
  ReviewCache cache;
  // Seventeen keys overflow the limit of sixteen by one, so "0" is dropped and "1" is now the
  // oldest.
  for (int i = 0; i < 17; ++i) {
    cache.remember_review_history({"/r", std::to_string(i), "b"}, std::make_shared<int>(i));
  }
  EXPECT_EQ(cache.review_history({"/r", "0", "b"}), nullptr);
  EXPECT_NE(cache.review_history({"/r", "1", "b"}), nullptr);
  cache.remember_review_history({"/r", "1", "b"}, std::make_shared<int>(100));  // moves to the end
  // Storing "1" again left "2" as the oldest, so this insertion pushes out "2" and not "1".
  cache.remember_review_history({"/r", "17", "b"}, std::make_shared<int>(17));
  EXPECT_EQ(*std::static_pointer_cast<const int>(cache.review_history({"/r", "1", "b"})), 100);
  EXPECT_EQ(cache.review_history({"/r", "2", "b"}), nullptr);
}

TEST(ReviewCache, EntriesAreDueAtMostOnceInFiveSeconds) {
  FakeClock clock;
  ReviewCache cache(clock.function());
  ReviewKey key{"doc", "page"};
  EXPECT_EQ(cache.review_entry_due(key), std::nullopt);
  EXPECT_TRUE(cache.put_entry(key, entry_at("/r", "s1")));
  EXPECT_FALSE(cache.put_entry({"doc", "other"}, entry_at("/r", "s1")));  // the repository was known
  // Storing an entry starts its five seconds: the clock has not moved since, so nothing is due.
  EXPECT_EQ(cache.review_entry_due(key), std::nullopt);
  clock.now += std::chrono::seconds(5);
  // Exactly five seconds is enough. The call that returns the repository also takes the turn, so
  // the next one at the same time gets nothing.
  EXPECT_EQ(cache.review_entry_due(key), std::filesystem::path("/r"));
  EXPECT_EQ(cache.review_entry_due(key), std::nullopt);
  EXPECT_EQ(cache.reviewed_repositories().size(), 1u);
}

TEST(ReviewCache, RefreshDropsOnlyTheReviewsThatChanged) {
  ReviewCache cache;
  cache.put_entry({"d", "same"}, entry_at("/r", "s1"));
  auto changed = entry_at("/r", "s1");
  changed.properties = json::value("moves");
  cache.put_entry({"d", "moved"}, changed);
  cache.put_entry({"d", "elsewhere"}, entry_at("/other", "s1"));
  // The callback stands in for the signature computation. "same" gets the s1 it already holds and
  // keeps its scope, while "moved" goes from s1 to s2 and is the one key returned.
  auto keys = cache.refresh_review_entries("/r", [](const json::value& properties, const std::filesystem::path&) {
    return properties == json::value("moves") ? std::string("s2") : std::string("s1");
  });
  EXPECT_EQ(keys, (std::vector<ReviewKey>{{"d", "moved"}}));
  EXPECT_FALSE(cache.entry({"d", "moved"})->scope);
  EXPECT_EQ(cache.entry({"d", "moved"})->signature, "s2");
  EXPECT_TRUE(cache.entry({"d", "same"})->scope);
}

TEST(ReviewCache, PullChecksThreadsAndNoGitMarks) {
  FakeClock clock;
  ReviewCache cache(clock.function());
  {
    // The cache already exists when the variable is set, so the interval has to be read when the
    // check is made.
    ScopedEnv interval("ZENIP_PULL_REFRESH_MS", "1000");
    EXPECT_TRUE(cache.pull_check_due("/r"));
    EXPECT_FALSE(cache.pull_check_due("/r"));
    clock.now += std::chrono::seconds(1);
    EXPECT_TRUE(cache.pull_check_due("/r"));
  }
  {
    // With an interval of 0 each call is due, even though the clock stands still.
    ScopedEnv interval("ZENIP_PULL_REFRESH_MS", "0");
    EXPECT_TRUE(cache.pull_check_due("/r"));
    EXPECT_TRUE(cache.pull_check_due("/r"));
  }
  EXPECT_TRUE(cache.store_github_threads("/r", {}));  // a first list is a change, even empty
  // The id stays "t" and only the comment body differs, so the step from "a" to "b" shows that the
  // comparison reaches into the comments.
  const auto thread = [](const char* body) {
    model::GithubThread out;
    out.id = "t";
    model::GithubComment comment;
    comment.body = body;
    out.comments.push_back(comment);
    return out;
  };
  EXPECT_TRUE(cache.store_github_threads("/r", {thread("a")}));
  EXPECT_FALSE(cache.store_github_threads("/r", {thread("a")}));
  EXPECT_TRUE(cache.store_github_threads("/r", {thread("b")}));
  EXPECT_EQ(cache.review_cache_lookup("/r").size(), 1u);
  // The result says whether the mark changed, so setting it twice gives true and then false, and
  // taking it away is a change again.
  EXPECT_TRUE(cache.mark_folder_without_git("/r", true));
  EXPECT_FALSE(cache.mark_folder_without_git("/r", true));
  EXPECT_TRUE(cache.folder_without_git("/r"));
  EXPECT_TRUE(cache.mark_folder_without_git("/r", false));
}

TEST(ReviewCache, AWakeGivenBeforeTheWaitEndsItAtOnce) {
  ReviewCache cache;
  // The wake has to be remembered until someone waits, or the wait below would run its five
  // seconds and return false. That wait uses it up, so the second one times out.
  cache.wake_watcher();
  EXPECT_TRUE(cache.wait_for_wake(std::chrono::seconds(5)));
  EXPECT_FALSE(cache.wait_for_wake(std::chrono::milliseconds(10)));
  // Seventy entries are more than the line cache holds: an early one is gone and the newest is
  // still there.
  for (int i = 0; i < 70; ++i) {
    cache.remember_lines("/r", "c", std::to_string(i), std::make_shared<std::vector<std::string>>());
  }
  EXPECT_EQ(cache.cached_lines("/r", "c", "5"), nullptr);
  EXPECT_NE(cache.cached_lines("/r", "c", "69"), nullptr);
}

}  // namespace
}  // namespace zenip::testing
