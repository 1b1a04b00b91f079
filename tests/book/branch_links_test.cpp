// Branch links: their grammar, and the check against a real repository made here with
// the git program.
#include <gtest/gtest.h>

#include "book/book_load.hpp"
#include "book/branch_links.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "support/git_run.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;
using Lines = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Checks how a `branch:` link is split into repository, path and lines, and which message a link
// gets when its repository or branch can't be found. The grammar needs only text and runs from a
// table. The other tests make repositories with git, load a book from one of them and hand it to a
// `BranchLinkChecker`, whose answer is empty for a link in order. The parsed path still has the
// branch in front, as a branch name may itself contain slashes; only the checker, which knows the
// repository, can tell where it ends.
TEST(BranchLinks, Grammar) {
  struct Case {
    const char* target;
    bool link;
    const char* path;
    std::optional<std::string> repository;
    Lines lines;
  };
  // Text before "@" names a repository only if it is not empty and has no slash before it, so
  // `@main` and `docs/a@b` stay in the path. A range that starts at 0, runs backwards, lacks its
  // end or exceeds 32 bits loses its lines, but the link stays valid. One line such as `#L5`
  // becomes the range 5 to 5.
  const std::vector<Case> cases = {
      {"branch:main/docs/plan.md", true, "main/docs/plan.md", std::nullopt, std::nullopt},
      {"branch:other-repo@feature/x/notes/plan.txt#L10-L20", true, "feature/x/notes/plan.txt", "other-repo",
       Lines{{10, 20}}},
      {"branch:main/README.md#L5", true, "main/README.md", std::nullopt, Lines{{5, 5}}},
      {"branch:@main/a.md", true, "@main/a.md", std::nullopt, std::nullopt},
      {"branch:docs/a@b/c.md", true, "docs/a@b/c.md", std::nullopt, std::nullopt},
      {"branch://main/a%20b.md/", true, "main/a b.md", std::nullopt, std::nullopt},
      {"branch:m/a#L20-L10", true, "m/a", std::nullopt, std::nullopt},
      {"branch:m/a#L0", true, "m/a", std::nullopt, std::nullopt},
      {"branch:m/a#L-5", true, "m/a", std::nullopt, std::nullopt},
      {"branch:m/a#L5-", true, "m/a", std::nullopt, std::nullopt},
      {"branch:m/a#L3-LL9", true, "m/a", std::nullopt, Lines{{3, 9}}},
      {"branch:m/a#L+3-9", true, "m/a", std::nullopt, Lines{{3, 9}}},
      {"branch:m/a#L1-99999999999", true, "m/a", std::nullopt, std::nullopt},
      {"Branch:main/a.md", false, "", std::nullopt, std::nullopt},
      {"main/a.md", false, "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto link = parse_branch_link(c.target);
    ASSERT_EQ(link.has_value(), c.link) << c.target;
    // A target that is no branch link has nothing more to compare.
    if (!link) continue;
    EXPECT_EQ(link->path, c.path) << c.target;
    EXPECT_EQ(link->repository, c.repository) << c.target;
    EXPECT_EQ(link->lines, c.lines) << c.target;
  }
}

void git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) { zenip::testing::git_in(folder, arguments); }

// A new repository on `branch` whose first commit holds what the folder has.
void first_commit(const std::filesystem::path& folder, const std::string& branch) {
  // Naming the branch here keeps the tests independent of the default branch set in the user's git
  // configuration.
  git(folder, {"init", "-q", "-b", branch});
  git(folder, {"add", "."});
  // Git refuses a commit with nothing in it, so callers must write a file before they call this.
  git(folder, {"commit", "-q", "-m", "first"});
}

TEST(BranchLinks, CheckedAgainstARepository) {
  git::GitChoiceCache choices;
  TempDir dir;
  const auto repo = dir / "repo";
  write_text(repo / "book/index.md", "# Home\n");
  first_commit(repo, "main");
  // This has to follow the first commit, as before it there is nothing for a second branch to
  // point to.
  git(repo, {"branch", "feature"});
  const auto sibling = dir / "other-repo";
  write_text(sibling / "a.txt", "x\n");
  first_commit(sibling, "trunk");

  auto book = load_book(repo / "book", {});
  BranchLinkChecker checker(book, *choices.current());
  // No `README.md` was committed: the check covers the repository and the branch, not whether the
  // file exists.
  EXPECT_EQ(checker.check("branch:main/README.md#L5"), std::nullopt);
  EXPECT_EQ(checker.check("branch:feature/notes.md"), std::nullopt);
  EXPECT_EQ(checker.check("docs/plain.md"), std::nullopt);
  EXPECT_EQ(checker.check("branch:nope/a.md"),
            "the link to `branch:nope/a.md` names no branch of " + repo.string());
  // The other repository is looked for beside `repo`, the root of the book's repository, and not
  // beside the `book` folder.
  EXPECT_EQ(checker.check("branch:other-repo@trunk/a.txt"), std::nullopt);
  // `main` exists in the book's own repository but not in the named one, so the branches of the
  // two must not be mixed.
  EXPECT_EQ(checker.check("branch:other-repo@main/a.txt"),
            "the link to `branch:other-repo@main/a.txt` names no branch of " + sibling.string());
  EXPECT_EQ(checker.check("branch:missing-repo@main/a.txt"),
            "the link to `branch:missing-repo@main/a.txt` finds no git repository");
  auto check = checker.as_link_check();
  EXPECT_EQ(check("branch:main/x"), std::nullopt);
  // `no_link_check` accepts even the branch that the checker above reports.
  EXPECT_EQ(no_link_check("branch:nope/x"), std::nullopt);

  TempDir outside;
  write_text(outside / "index.md", "# Home\n");
  auto lonely = load_book(outside.path(), {});
  BranchLinkChecker none(lonely, *choices.current());
  EXPECT_EQ(none.check("branch:main/a.md"), "the link to `branch:main/a.md` finds no git repository");
  // Without a repository, links of other kinds still pass.
  EXPECT_EQ(none.check("a.md"), std::nullopt);
}

TEST(BranchLinks, LongestBranchPrefixWins) {
  git::GitChoiceCache choices;
  TempDir dir;
  const auto repo = dir / "repo";
  write_text(repo / "index.md", "# Home\n");
  // Git can't hold a branch `feature` next to `feature/x`, so `feature` alone names no branch
  // here.
  first_commit(repo, "feature/x");
  auto book = load_book(repo, {});
  BranchLinkChecker checker(book, *choices.current());
  // The path could be split after `feature` or after `feature/x`; the branch that exists decides,
  // and `notes.md` is the file.
  EXPECT_EQ(checker.check("branch:feature/x/notes.md"), std::nullopt);
  EXPECT_NE(checker.check("branch:feature/notes.md"), std::nullopt);
}

}  // namespace
}  // namespace zenip::book

namespace zenip::book {
namespace {

// A link names a repository beside the book's: ".." would reach any folder above it.
TEST(BranchLinks, ARepositoryNameIsOnePlainFolderName) {
  git::GitChoiceCache choices;
  TempDir dir;
  const auto outer = dir / "outer";
  write_text(outer / "a.txt", "x\n");
  // The outer repository is committed before the inner one exists, so its commit holds only
  // `a.txt`.
  first_commit(outer, "secret");
  // Beside `repo`, the name ".." leads to `outer`, a real repository with a branch `secret`. The
  // link would therefore resolve if the name were simply joined to the path.
  const auto repo = outer / "inner" / "repo";
  write_text(repo / "book/index.md", "# Home\n");
  first_commit(repo, "main");
  auto book = load_book(repo / "book", {});
  BranchLinkChecker checker(book, *choices.current());
  EXPECT_EQ(checker.check("branch:..@secret/a.txt"), "the link to `branch:..@secret/a.txt` finds no git repository");
  EXPECT_EQ(checker.check("branch:.@main/a.txt"), "the link to `branch:.@main/a.txt` finds no git repository");
}

}  // namespace
}  // namespace zenip::book
