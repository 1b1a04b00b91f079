// Placing the conversations of a review on its lines as commits come: lines that moved
// are found again by their excerpt (nearest match first), lines that went are
// outdated, and files outside the repository are left out.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "git/choice.hpp"
#include "git/repository_cache.hpp"
#include "review/open_review.hpp"
#include "review/place_threads.hpp"
#include "review/review_fixture.hpp"

namespace zenip::testing {
namespace {

TEST(NearestExcerptMatch, NearestWinsAndTheHigherOneOnATie) {
  std::vector<std::string> lines(60, "x");
  lines[10] = "needle";
  lines[40] = "needle";
  struct Case {
    std::size_t wanted;
    std::optional<std::size_t> found;
  };
  // The needles stand at indices 10 and 40, counted from zero. From 34 the distances are 24 and 6,
  // so 40 wins; from 25 both are 15 away and the higher line, 10, is taken; from 59 the nearer one
  // is 40.
  for (const auto& c : {Case{34, 40}, Case{25, 10}, Case{0, 10}, Case{59, 40}}) {
    EXPECT_EQ(review::nearest_excerpt_match(lines, {"needle"}, c.wanted), c.found) << c.wanted;
  }
  EXPECT_EQ(review::nearest_excerpt_match(lines, {"needle  "}, 0), 10u);  // trailing spaces ignored
  EXPECT_EQ(review::nearest_excerpt_match(lines, {"hay"}, 0), std::nullopt);
  // An excerpt longer than the file can match nowhere. The sizes are unsigned, so a last start
  // computed as 1 - 2 would wrap round to a huge number.
  EXPECT_EQ(review::nearest_excerpt_match({"a"}, {"a", "b"}, 0), std::nullopt);
}

TEST(TextLines, DropsCarriageReturnsAndTheEmptyLastLine) {
  EXPECT_EQ(review::text_lines("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(review::text_lines(""), std::vector<std::string>{});
}

TEST(ExcerptLines, KeepEveryReferencedLineABlankOneToo) {
  // Unlike text_lines, an excerpt keeps what follows its last newline: an empty excerpt is one
  // blank line, and "a\r\n" is "a" and a blank one. Dropping it would make the excerpt shorter
  // than the range it was taken from.
  EXPECT_EQ(review::excerpt_lines(""), std::vector<std::string>{""});
  EXPECT_EQ(review::excerpt_lines("a\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(review::excerpt_lines("\n\nb"), (std::vector<std::string>{"", "", "b"}));
}

class PlaceThreads : public ::testing::Test {
 protected:
  ReviewRepo repo;
  review::ReviewCache cache;
  const std::shared_ptr<git::RepositoryCache> repositories = std::make_shared<git::RepositoryCache>();
  git::GitChoiceCache choices{repositories};  // the test's own, as a server keeps one

  // Opens the review again under the same key each time and reduces it to what placing needs.
  // Tests that commit first refresh the cache entries, so that the basis is taken from the new
  // state.
  review::PlacementBasis basis() {
    choices.forget();
    review::ReviewPageProperties properties;
    properties.file = repo.repo / "review.md";
    auto scope = review::open_review(cache, *choices.current(), {"d1", "r"}, properties);
    return review::placement_basis(*scope);
  }

  review::ThreadReference at(std::uint32_t start, std::uint32_t end, std::optional<std::string> excerpt,
                             std::optional<std::string> commit) {
    review::ThreadReference reference;
    reference.thread = "c1";
    reference.file = repo.repo / "src/app.txt";
    reference.n = 1;
    reference.commit = std::move(commit);
    reference.start = start;
    reference.end = end;
    reference.excerpt = std::move(excerpt);
    return reference;
  }
};

TEST_F(PlaceThreads, LinesMoveDownWithThreeLinesInsertedAbove) {
  std::string commit = repo.head();
  auto reference = at(10, 11, "line ten\nline 11", commit);
  auto places = review::place_review_threads(cache, *choices.current(), basis(), {reference});
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].part, "commits");
  EXPECT_EQ(places[0].start, 10u);
  EXPECT_FALSE(places[0].outdated);

  // The reference still names the old commit, so its lines have to be found in the new text by
  // their excerpt. Three lines above move 10 and 11 to 13 and 14.
  write_text(repo.repo / "src/app.txt", "new a\nnew b\nnew c\n" + numbered_lines(20, 10, "line ten"));
  repo.commit(3, "three lines above");
  cache.refresh_review_entries(repo.repo, review::state_signatures_by(choices.current()));
  places = review::place_review_threads(cache, *choices.current(), basis(), {reference});
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].start, 13u);
  EXPECT_EQ(places[0].end, 14u);
  EXPECT_FALSE(places[0].outdated);
  EXPECT_EQ(places[0].path, "src/app.txt");
}

// Blank lines are lines like any other: one commented where it stands is current, and
// lines that end in a blank one move whole when lines come above them.
TEST_F(PlaceThreads, BlankLinesStandWhereTheyAreAndMoveWhole) {
  write_text(repo.repo / "src/app.txt", "fn a() {}\n\nfn b() {}\n\n\nfn c() {}\n");
  repo.commit(3, "blank lines");
  cache.refresh_review_entries(repo.repo, review::state_signatures_by(choices.current()));
  const std::string commit = repo.head();
  struct Case {
    std::uint32_t start, end;
    std::string excerpt;
    std::uint32_t now_start, now_end;  // after a line comes above them all
  };
  const std::vector<Case> cases = {
      {2, 2, "", 3, 3},
      {3, 4, "fn b() {}\n", 4, 5},
      {4, 5, "\n", 5, 6},
  };
  // Here the references name the commit at the head of the branch, so the lines are expected
  // exactly where they were written.
  for (const auto& c : cases) {
    auto places = review::place_review_threads(cache, *choices.current(), basis(), {at(c.start, c.end, c.excerpt, commit)});
    ASSERT_EQ(places.size(), 1u);
    EXPECT_FALSE(places[0].outdated) << c.start;
    EXPECT_EQ(places[0].start, c.start);
  }
  write_text(repo.repo / "src/app.txt", "// the head\nfn a() {}\n\nfn b() {}\n\n\nfn c() {}\n");
  repo.commit(4, "a line above");
  cache.refresh_review_entries(repo.repo, review::state_signatures_by(choices.current()));
  for (const auto& c : cases) {
    auto places = review::place_review_threads(cache, *choices.current(), basis(), {at(c.start, c.end, c.excerpt, commit)});
    ASSERT_EQ(places.size(), 1u);
    EXPECT_FALSE(places[0].outdated) << c.start;
    EXPECT_EQ(places[0].start, c.now_start) << c.start;
    EXPECT_EQ(places[0].end, c.now_end) << c.start;
  }
}

TEST_F(PlaceThreads, DeletedLinesAreOutdatedAndOutsideFilesLeftOut) {
  std::string commit = repo.head();
  auto reference = at(10, 10, "line ten", commit);
  auto outside = reference;
  // This path lies beside the repository folder, not in it, so the reference is dropped from the
  // result instead of being returned as outdated.
  outside.file = repo.dir / "elsewhere.txt";
  // Only nine lines are left, so "line ten" has no match. The place is still returned, marked
  // outdated and with its old line number.
  write_text(repo.repo / "src/app.txt", numbered_lines(9));
  repo.commit(3, "cut");
  cache.refresh_review_entries(repo.repo, review::state_signatures_by(choices.current()));
  auto places = review::place_review_threads(cache, *choices.current(), basis(), {reference, outside});
  ASSERT_EQ(places.size(), 1u);
  EXPECT_TRUE(places[0].outdated);
  EXPECT_EQ(places[0].start, 10u);
}

TEST_F(PlaceThreads, PartsFollowTheAnchorCommitAndSide) {
  auto b = basis();
  // The commit last read, as a review with `since` has it.
  const std::string last_read(40, 'a');
  b.since = last_read;
  struct Case {
    std::optional<std::string> commit;
    model::Side side;
    std::string part;
    bool outdated;
  };
  // The merge base is the old side of the commits part, the branch commit is its new side and also
  // the old side of the worktree part, and the commit last read is the old side of the since part.
  // Any other pairing that names a commit falls back to commits and is outdated here.
  const std::vector<Case> cases = {
      {std::nullopt, model::Side::new_side, "worktree", false},  // the worktree holds the branch
      {std::nullopt, model::Side::old_side, "commits", true},
      {b.merge_base, model::Side::old_side, "commits", false},
      {b.branch, model::Side::new_side, "commits", false},
      {b.branch, model::Side::old_side, "worktree", false},
      {std::string(40, 'f'), model::Side::new_side, "commits", true},
      // Lines last read are current in what changed since; on the new side they are
      // looked for in the branch like any other commit's.
      {last_read, model::Side::old_side, "since", false},
      {last_read, model::Side::new_side, "commits", true},
  };
  for (const auto& c : cases) {
    // Without an excerpt there is no text to search for, so the part and the outdated mark follow
    // from the commit and side alone.
    auto reference = at(3, 3, std::nullopt, c.commit);
    reference.side = c.side;
    auto places = review::place_review_threads(cache, *choices.current(), b, {reference});
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].part, c.part) << c.commit.value_or("none");
    EXPECT_EQ(places[0].outdated, c.outdated) << c.commit.value_or("none");
  }
}

}  // namespace
}  // namespace zenip::testing
