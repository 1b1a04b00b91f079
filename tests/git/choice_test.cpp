// The git choice: git.mode and git.path read from config.toml, the search along PATH
// (Linux form: ":" separated, absolute folders, executable "git"), the cache, and the
// status report of the settings page.
#include <gtest/gtest.h>

#include <thread>

#include "core/env.hpp"
#include "core/process.hpp"
#include "git/choice.hpp"
#include "git/find.hpp"
#include "git/queries.hpp"
#include "git/repository_cache.hpp"
#include "git/status_report.hpp"
#include "git/worktrees.hpp"
#include "support/fake_clock.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// A home with its own config.toml and a PATH of the test's choosing.
struct ChoiceHome {
  TempDir dir;
  stdfs::path home = dir / "zenip";
  stdfs::path bin = dir / "bin";
  ScopedEnv zenip_home{"ZENIP_HOME", home.string()};
  ScopedEnv user_home{"HOME", (dir / "user").string()};
  ScopedEnv path{"PATH", bin.string()};
  // The test's own cache, as a server keeps one in its features.
  const std::shared_ptr<git::RepositoryCache> repositories = std::make_shared<git::RepositoryCache>();
  git::GitChoiceCache choices{repositories};
  ChoiceHome() {
    stdfs::create_directories(home);
    stdfs::create_directories(bin);
  }
  void config(const std::string& text) {
    write_text(home / "config.toml", text);
    // A new modification time even within the file system's time resolution.
    stdfs::last_write_time(home / "config.toml", stdfs::last_write_time(home / "config.toml") + std::chrono::seconds(++bumps_));
    // As the settings methods do after a change of theirs.
    choices.forget();
  }
  void config_by_hand(const std::string& text) {
    write_text(home / "config.toml", text);
    stdfs::last_write_time(home / "config.toml", stdfs::last_write_time(home / "config.toml") + std::chrono::seconds(++bumps_));
  }
  stdfs::path fake_git(const stdfs::path& folder, const std::string& version = "git version 2.39.5") {
    write_program(folder / "git", "#!/bin/sh\necho '" + version + "'\n");
    return folder / "git";
  }

 private:
  int bumps_ = 0;
};

TEST(GitMode, TextsAreComparedExactly) {
  using git::GitMode;
  const std::vector<std::pair<std::optional<std::string>, GitMode>> cases = {
      {"system", GitMode::system}, {"path", GitMode::system},  {"builtin", GitMode::builtin},
      {"SYSTEM", GitMode::auto_},  {"Builtin", GitMode::auto_}, {std::nullopt, GitMode::auto_}};
  for (const auto& [text, mode] : cases) EXPECT_EQ(git::parse_git_mode(text), mode) << text.value_or("none");
}

TEST(FindGit, PathIsSplitAtColonsAndOnlyExecutableFilesInAbsoluteFoldersCount) {
  ChoiceHome h;
  auto plain = h.dir / "plain";
  write_text(plain / "git", "not executable");
  stdfs::create_directories(h.dir / "folder" / "git");
  auto good = h.fake_git(h.dir / "good");
  h.fake_git(h.dir / "relative");
  ScopedEnv path("PATH", ":relative:" + plain.string() + ":" + (h.dir / "folder").string() + "::" +
                             (h.dir / "good").string());
  ScopedEnv cwd_guard("PWD", h.dir.path().string());
  EXPECT_EQ(git::find_git_program(std::nullopt), good);
  // A chosen path that is gone falls back to PATH; one that is there wins.
  EXPECT_EQ(git::find_git_program(h.dir / "gone" / "git"), good);
  auto chosen = h.fake_git(h.dir / "chosen");
  EXPECT_EQ(git::find_git_program(chosen), chosen);
  ScopedEnv empty_path("PATH", "");
  EXPECT_EQ(git::find_git_program(std::nullopt), std::nullopt);
}

TEST(GitChoice, FilledByModeAndCachedUntilConfigChanges) {
  ChoiceHome h;
  auto found = h.fake_git(h.bin);
  auto first = h.choices.current();
  EXPECT_EQ(first->mode, git::GitMode::auto_);
  EXPECT_EQ(first->reads, std::nullopt);
  EXPECT_EQ(first->diffs, found);
  EXPECT_EQ(first->writes, found);
  EXPECT_EQ(h.choices.current().get(), first.get());  // the same shared choice
  h.config("[git]\nmode = \"system\"\n");
  auto system = h.choices.current();
  EXPECT_EQ(system->reads, found);
  h.config("[git]\nmode = \"builtin\"\npath = \"" + found.string() + "\"\n");
  auto builtin = h.choices.current();
  EXPECT_FALSE(builtin->reads || builtin->diffs || builtin->writes);
  h.config("[git]\npath = \"   \"\n");
  EXPECT_EQ(git::load_git_settings().path, std::nullopt);
  h.config("[git]\npath = \"~/tools/git\"\n");
  EXPECT_EQ(git::load_git_settings().path, h.dir / "user" / "tools" / "git");
  h.config("[git]\npath = \"~\\\\tools\"\n");
  EXPECT_EQ(git::load_git_settings().path, stdfs::path("~\\tools"));
}

// On a clock the test moves: a tenth of a second passes when the test says.
TEST(GitChoice, AnEditByHandIsSeenWithinATenthOfASecond) {
  ChoiceHome h;
  FakeClock clock;
  UseEnv use(clock);
  h.fake_git(h.bin);
  EXPECT_EQ(h.choices.current()->mode, git::GitMode::auto_);
  h.config_by_hand("[git]\nmode = \"builtin\"\n");
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(h.choices.current()->mode, git::GitMode::builtin);
  stdfs::remove(h.home / "config.toml");
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(h.choices.current()->mode, git::GitMode::auto_);
}

TEST(GitChoice, ThreadsAfterAChangeShareOneNewChoice) {
  ChoiceHome h;
  FakeClock clock;
  UseEnv use(clock);
  h.fake_git(h.bin);
  h.choices.current();
  h.config_by_hand("[git]\nmode = \"system\"\n");
  clock.advance(std::chrono::milliseconds(100));
  std::shared_ptr<const git::GitChoice> a;
  std::shared_ptr<const git::GitChoice> b;
  std::thread one([&] { a = h.choices.current(); });
  std::thread two([&] { b = h.choices.current(); });
  one.join();
  two.join();
  EXPECT_EQ(a.get(), b.get());
}

// A choice still in use on a worker thread after its server (and so its cache) has
// gone keeps the repositories it reads through; while the cache lives, a choice can
// make it work the choice out again.
TEST(GitChoice, AChoiceOutlivesTheCacheThatGaveItOut) {
  ChoiceHome h;
  h.fake_git(h.bin);
  std::shared_ptr<const git::GitChoice> kept;
  std::weak_ptr<git::RepositoryCache> repositories;
  {
    git::GitChoiceCache cache{std::make_shared<git::RepositoryCache>()};
    kept = cache.current();
    EXPECT_EQ(cache.current().get(), kept.get());
    git::forget_source(*kept);
    EXPECT_NE(cache.current().get(), kept.get()) << "the choice's own cache worked it out again";
    repositories = kept->repositories;
  }
  EXPECT_FALSE(repositories.expired()) << "the choice still holds the repositories it reads through";
  EXPECT_TRUE(kept->source.expired());
  git::forget_source(*kept);  // its cache is gone: nothing to forget, nothing touched
}

// git installed while the server runs: the choice made without it finds it when a step
// needs it, and its cache gives a choice with it from then on; in mode builtin the step
// still fails, naming the mode.
TEST(GitChoice, AProgramInstalledLaterIsFoundWhenAStepNeedsIt) {
  ChoiceHome h;
  auto before = h.choices.current();
  ASSERT_EQ(before->writes, std::nullopt);
  EXPECT_THROW(git::require_git_program(*before, "Creating a branch"), std::exception);
  auto found = h.fake_git(h.bin);
  EXPECT_EQ(git::require_git_program(*before, "Creating a branch"), found);
  auto after = h.choices.current();
  EXPECT_NE(after.get(), before.get());
  EXPECT_EQ(after->writes, found);

  h.config("[git]\nmode = \"builtin\"\n");
  auto builtin = h.choices.current();
  try {
    git::require_git_program(*builtin, "Creating a branch");
    ADD_FAILURE() << "mode builtin runs no git program";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("Creating a branch"), std::string::npos) << error.what();
  }
  EXPECT_EQ(h.choices.current().get(), builtin.get()) << "a refused step leaves the choice as it is";
}

TEST(GitStatusReport, NoGitAnywhere) {
  ChoiceHome h;
  auto before = process::started_children();  // no program is started to look for one
  git::VersionAnswers answers;
  EXPECT_EQ(
      json::to_compact(record::to_value(git::git_status_report(h.choices, answers))),
      R"({"state":"none","mode":"auto","program":null,"found":null,"chosen":null,"reads_too":false,)"
      R"("candidates":[],"reads":null,"diffs":null,"writes":null,"install":"https://git-scm.com/download/linux"})");
  EXPECT_EQ(process::started_children(), before);
}

// git.path names the program every git run starts, with the fixed prefix and environment.
TEST(GitChoice, TheChosenProgramRunsTheQueriesInModeSystem) {
  ChoiceHome h;
  const stdfs::path fake = stdfs::path(ZENIP_FAKES_DIR) / "git-logging" / "git";
  ScopedEnv log("ZENIP_FAKE_GIT_LOG", (h.dir / "log").string());
  h.config("[git]\nmode = \"system\"\npath = \"" + fake.string() + "\"\n");
  auto choice = h.choices.current();
  ASSERT_EQ(choice->reads, fake);
  git::worktree_changes(*choice, h.dir.path());
  EXPECT_EQ(read_text(h.dir / "log"),
            "arg:-C\narg:" + h.dir.path().string() + "\narg:-c\narg:core.quotePath=false\narg:-c\narg:core.fsmonitor=false\narg:-c\narg:log.showSignature=false\narg:status\n"
            "arg:--porcelain=v1\narg:-z\narg:--untracked-files=all\n"
            "env:GIT_OPTIONAL_LOCKS=0\nenv:LC_ALL=C\nenv:GIT_TERMINAL_PROMPT=0\nstdin:\n");
}

TEST(GitStatusReport, StatesOfTheChoice) {
  ChoiceHome h;
  auto found = h.fake_git(h.bin, "git version 2.47.1.windows.2");
  ScopedEnv path("PATH", h.bin.string() + ":" + h.bin.string());
  const std::string described = R"({"path":")" + found.string() + R"(","version":"2.47.1","line":"git version 2.47.1.windows.2"})";
  git::VersionAnswers answers;
  auto report = record::to_value(git::git_status_report(h.choices, answers));
  EXPECT_EQ(report.at("state"), json::value("found"));
  EXPECT_EQ(json::to_compact(report.at("candidates")), "[" + described + "]");  // listed once
  EXPECT_EQ(json::to_compact(report.at("program")), described);
  h.config("[git]\nmode = \"system\"\n");
  report = record::to_value(git::git_status_report(h.choices, answers));
  EXPECT_EQ(report.at("reads_too"), json::value(true));
  EXPECT_EQ(report.at("reads"), json::value(found.string()));
  EXPECT_EQ(report.at("writes"), json::value(found.string()));
  h.config("[git]\npath = \"" + (h.dir / "removed" / "git").string() + "\"\n");
  report = record::to_value(git::git_status_report(h.choices, answers));
  EXPECT_EQ(report.at("state"), json::value("chosen_missing"));
  EXPECT_EQ(report.at("chosen"), json::value((h.dir / "removed" / "git").string()));
  EXPECT_EQ(json::to_compact(report.at("found")), described);
  h.config("[git]\nmode = \"builtin\"\n");
  report = record::to_value(git::git_status_report(h.choices, answers));
  EXPECT_EQ(report.at("state"), json::value("builtin"));
  EXPECT_EQ(report.at("program"), json::value(nullptr));
  EXPECT_EQ(report.at("writes"), json::value(nullptr));
  EXPECT_EQ(json::to_compact(report.at("found")), described);
  // The answers are cached: an unchanged program is not asked again.
  auto before = process::started_children();
  git::git_status_report(h.choices, answers);
  EXPECT_EQ(process::started_children(), before);
}

}  // namespace
}  // namespace zenip::testing
