/*
 * Runs file, JSON and git-fetch failures and compares their messages, which name the operation,
 * its subject and the underlying reason.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/fs.hpp"
#include "settings/file_errors.hpp"
#include "support/home_fixture.hpp"

namespace zenip::settings {
namespace {

using FileErrors = testing::HomeTest;

// Only Error is caught; success becomes a text, so both outcomes can be compared the same way.
std::string failure_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Error& error) {
    return error.message();
  }
  return "(succeeded)";
}

TEST_F(FileErrors, ContextsNameOperationAndPath) {
  // A regular file where a folder is needed makes the creation fail with ENOTDIR.
  auto blocker = root_ / "file";
  fs::write_file_atomic(blocker, "x");
  auto folder = blocker / ".claude";
  EXPECT_EQ(failure_of([&] { fs::create_dirs(folder); }),
            "creating " + folder.string() + ": " + std::strerror(ENOTDIR));
  auto missing = root_ / "missing.json";
  EXPECT_EQ(failure_of([&] { copy_file_over(missing, root_ / "b"); }),
            "copying " + missing.string() + " to " + (root_ / "b").string() + ": " + std::strerror(ENOENT));
  EXPECT_EQ(failure_of([&] { copy_file_over(blocker, root_ / "b"); }), "(succeeded)");
  EXPECT_EQ(fs::read_file(root_ / "b"), "x");
  std::string bad = failure_of([&] { parse_json_file(missing, "{"); });
  EXPECT_TRUE(bad.starts_with(missing.string() + " is no JSON, left alone: ")) << bad;
  // The path only labels the message: the JSON comes from the second argument, so a file that does
  // not exist is no obstacle.
  EXPECT_EQ(json::to_compact(parse_json_file(missing, "[1]")), "[1]");
  EXPECT_EQ(no_parent_directory("SKILL.md").message(), "SKILL.md has no parent directory");
}

TEST(PullRequestFetch, GitMissingPassesThrough) {
  EXPECT_EQ(pull_request_fetch_error(7, Error("exit 128", Error("no such ref"))).message(),
            "git fetch of pull request #7 failed: exit 128: no such ref");
  // An error with the code git_missing keeps its body and message, without the pull request
  // prefix.
  Error missing = Error::from_body({"git_missing", "git is not installed"});
  Error passed = pull_request_fetch_error(7, missing);
  ASSERT_TRUE(passed.body());
  EXPECT_EQ(passed.body()->code, "git_missing");
  EXPECT_EQ(passed.message(), "git is not installed");
}

}  // namespace
}  // namespace zenip::settings
