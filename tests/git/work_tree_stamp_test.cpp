// The work tree stamp read from a real repository's files, against what git itself
// says: the commit of HEAD (loose and packed refs, a branch with no commit yet, a
// linked work tree) and the object staged for a file, in index versions 2, 3 and 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "core/text.hpp"
#include "git/work_tree_stamp.hpp"
#include "support/scoped.hpp"
#include "support/git_run.hpp"

namespace zenip::git {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::TempDir;
using zenip::testing::write_text;

std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  return std::string(text::trim(zenip::testing::git_in(folder, arguments)));
}

// What git says the stamp of the file is.
WorkTreeStamp told_by_git(const stdfs::path& top, const std::string& relative) {
  const std::string staged = git(top, {"ls-files", "-s", "--", relative});
  return {git(top, {"rev-parse", "HEAD"}), staged.empty() ? std::string() : staged.substr(7, 40)};
}

TEST(WorkTreeStamp, ReadsHeadAndTheStagedObjectAsGitDoes) {
  TempDir dir;
  const stdfs::path top = stdfs::canonical(dir.path()) / "repo";
  stdfs::create_directories(top);
  WorkTreeStamps stamps;
  EXPECT_EQ(stamps.of(top / "page.md"), std::nullopt) << "no repository yet";
  git(top, {"init", "-q", "-b", "main"});
  write_text(top / "page.md", "one\n");
  const auto unborn = stamps.of(top / "page.md");
  ASSERT_TRUE(unborn);
  EXPECT_EQ(unborn->head, "ref: refs/heads/main");
  EXPECT_EQ(unborn->staged, "");

  // Enough files that the paths of version 4 share their beginnings.
  for (int i = 0; i < 12; ++i) write_text(top / "docs" / ("part-" + std::to_string(i) + ".md"), std::to_string(i));
  git(top, {"add", "-A"});
  git(top, {"commit", "-q", "-m", "one"});
  const std::vector<std::string> files = {"page.md", "docs/part-0.md", "docs/part-7.md", "docs/part-11.md"};
  for (const char* version : {"2", "3", "4"}) {
    SCOPED_TRACE(std::string("index version ") + version);
    git(top, {"update-index", "--index-version", version});
    for (const auto& file : files) EXPECT_EQ(stamps.of(top / file), told_by_git(top, file)) << file;
    EXPECT_EQ(stamps.of(top / "docs" / "new.md")->staged, "");
  }

  // A commit moves HEAD, a staged change the file's object; packed refs read alike.
  write_text(top / "page.md", "two\n");
  const auto before = stamps.of(top / "page.md");
  git(top, {"commit", "-q", "-am", "two"});
  const auto after = stamps.of(top / "page.md");
  EXPECT_NE(after->head, before->head);
  EXPECT_NE(after->staged, before->staged);
  EXPECT_EQ(after, told_by_git(top, "page.md"));
  git(top, {"pack-refs", "--all"});
  EXPECT_EQ(stamps.of(top / "page.md"), told_by_git(top, "page.md"));

  // A linked work tree on another branch has a HEAD and an index of its own.
  git(top, {"branch", "other", "HEAD~1"});
  const stdfs::path linked = stdfs::canonical(dir.path()) / "linked";
  git(top, {"worktree", "add", "-q", linked.string(), "other"});
  EXPECT_EQ(stamps.of(linked / "page.md"), told_by_git(linked, "page.md"));
  EXPECT_NE(stamps.of(linked / "page.md"), stamps.of(top / "page.md"));
}

}  // namespace
}  // namespace zenip::git
