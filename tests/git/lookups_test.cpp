// The peek's and the GitHub view's small lookups through the current git choice.
#include <gtest/gtest.h>

#include "git/choice.hpp"
#include "git/fixture.hpp"
#include "git/lookups.hpp"

namespace zenip::testing {
namespace {

TEST(Lookups, PeekPlacesObjectKindsAndRemotes) {
  GitFixture f;
  git::forget_git_choice();
  for (const std::string mode : {"builtin", "system"}) {
    write_text(f.dir / "home" / "zenip" / "config.toml", "[git]\nmode = \"" + mode + "\"\n");
    git::forget_git_choice();
    auto place = git::resolve_peek_place(f.repo / "src", "main");
    EXPECT_EQ(place.top, f.repo) << mode;
    EXPECT_EQ(place.commit, sh(f.repo, "git rev-parse main").substr(0, 40)) << mode;
    EXPECT_EQ(git::resolve_peek_place(f.repo, "nope").commit, std::nullopt) << mode;
    EXPECT_EQ(message_of([&] { git::resolve_peek_place(f.repo, "-x"); }), "-x is no commit");
    EXPECT_EQ(git::object_kind_at(f.repo, "main", f.repo), "tree");
    EXPECT_EQ(git::object_kind_at(f.repo, "main", f.repo / "src"), "tree") << mode;
    EXPECT_EQ(git::object_kind_at(f.repo, "main", "src/app.rs"), "blob") << mode;
    EXPECT_EQ(git::object_kind_at(f.repo, "main", f.outside), std::nullopt);
    EXPECT_EQ(git::object_kind_at(f.repo, "-x", "src"), std::nullopt);
    auto remotes = git::repository_remotes(f.feature_tree);
    ASSERT_TRUE(remotes) << mode;
    EXPECT_EQ(remotes->common_dir, f.repo / ".git");
    EXPECT_EQ(remotes->lines, (std::vector<std::string>{"remote.origin.url " + f.origin.string()})) << mode;
    EXPECT_EQ(git::remotes_of_folders({f.outside, f.repo}).size(), 1u);
    EXPECT_EQ(git::commit_or_none(f.repo, "-x"), std::nullopt);
  }
  git::forget_git_choice();
}

}  // namespace
}  // namespace zenip::testing
