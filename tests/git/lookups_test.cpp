// The peek's and the GitHub view's small lookups through a git choice.
#include <gtest/gtest.h>

#include "git/choice.hpp"
#include "git/fixture.hpp"
#include "git/lookups.hpp"
#include "git/repository_cache.hpp"

namespace zenip::testing {
namespace {

// Runs one set of lookups under both git modes, so an answer that holds in one mode must hold in
// the other.
TEST(Lookups, PeekPlacesObjectKindsAndRemotes) {
  GitFixture f;
  const std::shared_ptr<git::RepositoryCache> repositories = std::make_shared<git::RepositoryCache>();
  git::GitChoiceCache choices{repositories};
  for (const std::string mode : {"builtin", "system"}) {
    write_text(f.dir / "home" / "zenip" / "config.toml", "[git]\nmode = \"" + mode + "\"\n");
    // The new mode is on disk before the kept choice is forgotten, and `current()` comes last; a
    // choice kept from the first round would test "builtin" twice.
    choices.forget();
    const auto choice = choices.current();
    const git::GitChoice& c = *choice;
    auto place = git::resolve_peek_place(c, f.repo / "src", "main");
    EXPECT_EQ(place.top, f.repo) << mode;
    EXPECT_EQ(place.commit, sh(f.repo, "git rev-parse main").substr(0, 40)) << mode;
    // An unknown name gives an empty commit, while a name that starts with a dash throws.
    EXPECT_EQ(git::resolve_peek_place(c, f.repo, "nope").commit, std::nullopt) << mode;
    EXPECT_EQ(message_of([&] { git::resolve_peek_place(c, f.repo, "-x"); }), "-x is no commit");
    EXPECT_EQ(git::object_kind_at(c, f.repo, "main", f.repo), "tree");
    EXPECT_EQ(git::object_kind_at(c, f.repo, "main", f.repo / "src"), "tree") << mode;
    EXPECT_EQ(git::object_kind_at(c, f.repo, "main", "src/app.rs"), "blob") << mode;
    EXPECT_EQ(git::object_kind_at(c, f.repo, "main", f.outside), std::nullopt);
    EXPECT_EQ(git::object_kind_at(c, f.repo, "-x", "src"), std::nullopt);
    auto remotes = git::repository_remotes(c, f.feature_tree);
    ASSERT_TRUE(remotes) << mode;
    // `feature_tree` is a linked worktree, so its common folder is the `.git` of the main
    // checkout.
    EXPECT_EQ(remotes->common_dir, f.repo / ".git");
    EXPECT_EQ(remotes->lines, (std::vector<std::string>{"remote.origin.url " + f.origin.string()})) << mode;
    // Two folders go in and one result comes out, because `outside` lies in no repository.
    EXPECT_EQ(git::remotes_of_folders(c, {f.outside, f.repo}).size(), 1u);
    EXPECT_EQ(git::commit_or_none(c, f.repo, "-x"), std::nullopt);
  }
}

}  // namespace
}  // namespace zenip::testing
