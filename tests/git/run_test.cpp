// How every git process is built and how its end becomes a result: a logging
// stand-in git shows the argument prefix, the environment and the empty input.
#include <gtest/gtest.h>

#include "git/missing.hpp"
#include "git/program_queries.hpp"
#include "git/run.hpp"
#include "git/fixture.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

const stdfs::path fake_git = stdfs::path(ZENIP_FAKES_DIR) / "git-logging" / "git";

// Sets the variables to values other than those a git run must have, so the log proves that each
// run overrides what it inherits. `dir` and `log` come first because `log_env` needs the path.
struct Logged {
  TempDir dir;
  stdfs::path log = dir / "log";
  ScopedEnv log_env{"ZENIP_FAKE_GIT_LOG", log.string()};
  ScopedEnv locks{"GIT_OPTIONAL_LOCKS", "1"};
  ScopedEnv locale{"LC_ALL", "de_DE.UTF-8"};
};

TEST(RunGit, EveryRunHasTheFixedPrefixEnvironmentAndEmptyInput) {
  Logged logged;
  EXPECT_EQ(git::git_output(fake_git, "/some/folder", {"status"}), "ok\n");
  // The fixed options stand before the caller's `status`, where git expects its global options. An
  // empty `stdin:` shows that git can't wait for input.
  EXPECT_EQ(read_text(logged.log),
            "arg:-C\narg:/some/folder\narg:-c\narg:core.quotePath=false\narg:-c\narg:core.fsmonitor=false\narg:-c\narg:log.showSignature=false\narg:status\n"
            "env:GIT_OPTIONAL_LOCKS=0\nenv:LC_ALL=C\nenv:GIT_TERMINAL_PROMPT=0\nstdin:\n");
}

TEST(RunGit, FailuresBecomeGitsOwnWordsOrTheMissingError) {
  Logged logged;
  {
    ScopedEnv answer("ZENIP_FAKE_GIT_ANSWER", "fail128");
    EXPECT_EQ(message_of([&] { git::run_git(fake_git, "/f", {"x"}); }), "fatal: not a git repository");
  }
  {
    ScopedEnv answer("ZENIP_FAKE_GIT_ANSWER", "fail-silent");
    EXPECT_EQ(message_of([&] { git::run_git(fake_git, "/f", {"x"}); }), "");
    // With input, a silent failure returns the empty output and doesn't throw; `git check-ignore`
    // exits with 1 when no path is ignored.
    EXPECT_EQ(git::run_git_with_input(fake_git, "/f", {"check-ignore"}, "a\n"), "");
  }
  {
    ScopedEnv answer("ZENIP_FAKE_GIT_ANSWER", "bad-utf8");
    // `run_git` hands over the bytes as they are, while `git_output` replaces the invalid byte
    // with U+FFFD.
    EXPECT_EQ(git::run_git(fake_git, "/f", {"x"}), "a\xff" "b");
    EXPECT_EQ(git::git_output(fake_git, "/f", {"x"}), "a\xEF\xBF\xBD" "b");
  }
  try {
    git::run_git(logged.dir / "no-git", "/f", {"status"});
    ADD_FAILURE() << "a missing program ran";
  } catch (const Error& error) {
    EXPECT_TRUE(git::is_git_missing(error));
    EXPECT_EQ(error.message(),
              "Running git needs a git program, and zenip found none. Install Git, or choose it under "
              "Settings \u203a Integrations \u203a Git.");
  }
  // Here a missing program gives `nullopt`, which differs from the empty output of a git that ran.
  EXPECT_EQ(git::run_git_with_input(logged.dir / "no-git", "/f", {"x"}, "in"), std::nullopt);
  try {
    git::git_repository_folders(logged.dir / "no-git", "/f");
    ADD_FAILURE() << "a missing program named folders";
  } catch (const Error& error) {
    EXPECT_TRUE(git::is_git_missing(error)) << error.message();
  }
  write_text(logged.dir / "not-executable", "#!/bin/sh\n");
  // A result of 0 means that the message starts with this text; the system's reason follows and
  // isn't compared.
  EXPECT_EQ(message_of([&] { git::run_git(logged.dir / "not-executable", "/f", {"x"}); }).find(
                (logged.dir / "not-executable").string() + " could not be started: "),
            0u);
}

TEST(RunGit, AStuckGitIsStoppedAtItsTimeLimit) {
  Logged logged;
  ScopedEnv answer("ZENIP_FAKE_GIT_ANSWER", "sleep");
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(message_of([&] { git::run_git(fake_git, "/f", {"fetch"}, std::chrono::milliseconds(300)); }),
            fake_git.string() + " did not answer in time");
  // The limit is 300 ms; the wide bound leaves room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(RunGit, InputIsFedWhileTheOutputIsRead) {
  Logged logged;
  // Four MiB are more than a pipe holds by default. If all input were written before any output
  // was read, `cat` would block on its full output and both sides would wait forever.
  std::string big(4 * 1024 * 1024, 'x');
  write_program(logged.dir / "echo-git", "#!/bin/sh\ncat\nexit 1\n");
  auto out = git::run_git_with_input(logged.dir / "echo-git", "/", {}, big);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), big.size());
}

TEST(MissingGit, BothEndings) {
  EXPECT_EQ(git::git_missing_message("Listing the worktrees", true),
            "Listing the worktrees needs a git program, and config.toml keeps zenip from starting one "
            "(git.mode = \"builtin\"). Undo it under Settings \u203a Integrations \u203a Git.");
  auto error = git::missing_git("Running git", false);
  ASSERT_TRUE(error.body());
  // Callers can recognise the error by this code and need not compare its text.
  EXPECT_EQ(error.body()->code, "git_missing");
}

}  // namespace
}  // namespace zenip::testing
