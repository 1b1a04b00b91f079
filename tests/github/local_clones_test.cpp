// Local clones of GitHub repositories: which repository a remote URL points at, and
// the commit a clone's remote-tracking branch holds, found by scanning the known
// folders once, first folder and first remote winning, a deleted clone forgotten.
#include <gtest/gtest.h>

#include "core/fs.hpp"
#include "git/fixture.hpp"
#include "github/local_clones.hpp"
#include "github/refresh.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

TEST(GithubRepositoryOfUrl, Forms) {
  struct Case {
    std::string url;
    std::optional<std::string> repo;
  };
  const std::vector<Case> cases = {
      {"git@github.com:Owner/Repo.git", "owner/repo"},
      {"https://github.com/owner/name/", "owner/name"},
      {"https://github.com/owner/name.git/", "owner/name"},
      {"https://user:secret@github.com/owner/name", "owner/name"},
      {"ssh://git@github.com:443/owner/name.git", "owner/name"},
      {"https://github.com:8443/owner/name", std::nullopt},
      {"https://GITHUB.COM/owner/name", std::nullopt},
      {"https://gitlab.com/owner/name", std::nullopt},
      {"me@github.com:owner/name.git", std::nullopt},
      {"https://github.com/owner/name/extra", std::nullopt},
      {"https://github.com/owner/name.git.git", "owner/name.git"},
      {"https://github.com/.owner/name", std::nullopt},
      {"https://github.com/owner/-name", std::nullopt},
      {"https://github.com//name", std::nullopt},
      {"https://github.com/own%20er/name", std::nullopt},
      {"https://github.com/owner", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(github::github_repository_of_url(c.url), c.repo) << c.url;
}

struct Clones {
  TempDir dir;
  GitEnvironment env{dir / "home"};
  git::GitChoiceCache choices;  // the test's own, as a server keeps one

  // A repository in `name` whose remotes are given (name, URL), and a remote-tracking
  // ref refs/remotes/<first remote>/topic at its commit.
  std::string clone(const std::string& name, const std::vector<std::pair<std::string, std::string>>& remotes) {
    const auto repo = dir / name;
    stdfs::create_directories(repo);
    sh(repo, "git init -q -b main && echo " + name + " > f && git add f && git commit -q -m " + name);
    for (const auto& [remote, url] : remotes) sh(repo, "git remote add " + remote + " " + url);
    sh(repo, "git update-ref refs/remotes/" + remotes.front().first + "/topic HEAD");
    return sh(repo, "git rev-parse HEAD").substr(0, 40);
  }
};

TEST(LocalBranchHead, FirstFolderAndFirstRemoteWin) {
  Clones clones;
  github::LocalClones table;
  const auto plain = clones.dir / "plain";
  stdfs::create_directories(plain);
  const auto first = clones.clone("first", {{"upstream", "git@github.com:Acme/Tool.git"},
                                            {"origin", "https://github.com/acme/tool"}});
  const auto second = clones.clone("second", {{"origin", "https://github.com/acme/tool.git"}});
  const std::vector<stdfs::path> folders = {plain, clones.dir / "first", clones.dir / "second"};
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "ACME/tool", "topic", folders), first);
  EXPECT_EQ(table.find("acme/tool"),
            (github::LocalClone{clones.dir / "first" / ".git", "upstream"}));
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/tool", "", folders), std::nullopt);
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/tool", "no-such-branch", folders), std::nullopt);
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/other", "topic", folders), std::nullopt);
  EXPECT_NE(first, second);
}

TEST(LocalBranchHead, ADeletedCloneIsForgotten) {
  Clones clones;
  github::LocalClones table;
  const auto commit = clones.clone("gone", {{"origin", "https://github.com/acme/tool"}});
  const auto later = clones.clone("later", {{"origin", "https://github.com/acme/tool"}});
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/tool", "topic", {clones.dir / "gone"}), commit);
  stdfs::remove_all(clones.dir / "gone");
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/tool", "topic", {clones.dir / "gone"}), std::nullopt);
  EXPECT_EQ(table.find("acme/tool"), std::nullopt);
  // Only a folder not scanned before can supply the clone again.
  EXPECT_EQ(
      table.branch_head(*clones.choices.current(), "acme/tool", "topic", {clones.dir / "gone", clones.dir / "later"}),
      later);
}

// The answer without git is "none" only where git could not answer otherwise: an
// empty branch, or no clone known after every folder was scanned. A folder not
// scanned yet, or a known clone, leaves it to git.
TEST(LocalBranchHead, AnswerWithoutGitOnlyWhenNoGitCouldChangeIt) {
  Clones clones;
  github::LocalClones table;
  const auto commit = clones.clone("tool", {{"origin", "https://github.com/acme/tool"}});
  const auto plain = clones.dir / "plain";
  stdfs::create_directories(plain);
  const std::optional<std::optional<std::string>> none_known = std::optional<std::string>();
  const std::vector<stdfs::path> folders = {plain, clones.dir / "tool"};
  EXPECT_EQ(table.branch_head_without_git("acme/tool", "", folders), none_known);
  EXPECT_EQ(table.branch_head_without_git("acme/tool", "topic", folders), std::nullopt);
  EXPECT_EQ(table.branch_head_without_git("acme/tool", "topic", {}), none_known);
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/other", "topic", {plain}), std::nullopt);
  EXPECT_EQ(table.branch_head_without_git("acme/other", "topic", {plain}), none_known);
  EXPECT_EQ(table.branch_head_without_git("acme/tool", "topic", folders), std::nullopt);  // tool not scanned
  EXPECT_EQ(table.branch_head(*clones.choices.current(), "acme/tool", "topic", folders), commit);
  EXPECT_EQ(table.branch_head_without_git("ACME/tool", "topic", {}), std::nullopt);  // the clone is known
  EXPECT_EQ(table.branch_head_without_git("acme/other", "topic", folders), none_known);
}

TEST(RefreshIntervals, VariablesThenSettingThenDefault) {
  TempDir dir;
  ScopedEnv home("ZENIP_HOME", dir.path().string());
  ScopedEnv pull("ZENIP_PULL_REFRESH_MS", nullptr);
  struct Case {
    const char* variable;
    std::string setting;  // config.toml's developer.github_refresh, "" for none
    std::int64_t ms;
  };
  const std::vector<Case> cases = {
      {"1500", "", 1500},  {"+7", "", 7},        {"0", "60", 0},      {" 1500", "", 300000},
      {"1.5", "60", 60000}, {"-1", "", 300000}, {nullptr, "60", 60000}, {nullptr, "1.5", 300000},
      {nullptr, "\"60\"", 300000}, {nullptr, "-5", 300000}, {"99999999999999999999", "", 300000},
  };
  for (const auto& c : cases) {
    ScopedEnv variable("ZENIP_GITHUB_REFRESH_MS", c.variable);
    fs::write_file_atomic(dir / "config.toml", c.setting.empty() ? "" : "[developer]\ngithub_refresh = " + c.setting + "\n");
    EXPECT_EQ(github::github_refresh_interval().count(), c.ms) << (c.variable ? c.variable : "-") << " " << c.setting;
  }
  EXPECT_EQ(github::pull_refresh_interval().count(), 300000);
  ScopedEnv set("ZENIP_PULL_REFRESH_MS", "250");
  EXPECT_EQ(github::pull_refresh_interval().count(), 250);
}

}  // namespace
}  // namespace zenip::testing
