// What the features keep belongs to one server: two in one process share none of it,
// and it goes with its server, also from a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cancel.hpp"
#include "core/text.hpp"
#include "figma/loader.hpp"
#include "git/queries.hpp"
#include "links/acli_jira_site.hpp"
#include "render/picture_block.hpp"
#include "server/features.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/state/server_state.hpp"
#include "support/eventually.hpp"
#include "support/git_run.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

TEST(Features, TwoServersInOneProcessShareNone) {
  zenip::testing::TempDir home;
  auto first = new_server_state(home / "one" / "state.json");
  auto second = new_server_state(home / "two" / "state.json");

  const std::string token = pages::record_page_undo(*first, "d1", {}, {});
  EXPECT_FALSE(pages::page_undos(*second).take(token)) << "the other server's delete is not this one's to undo";
  EXPECT_TRUE(pages::page_undos(*first).take(token));
  EXPECT_NE(&first->features(), &second->features());
}

// Each server works out its own git choice and reads repositories through its own
// cache: a change of git settings that one server forgets its choice for (as
// settings.set does) leaves the other's choice as it was, and a repository one server
// opened is one the other has never seen.
TEST(Features, TwoServersInOneProcessKeepTheirOwnGitChoice) {
  namespace stdfs = std::filesystem;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv zenip_home("ZENIP_HOME", (home / "zenip").string());
  const auto config = home / "zenip" / "config.toml";
  zenip::testing::write_text(config, "[git]\nmode = \"builtin\"\n");
  const auto repo = home / "repo";
  stdfs::create_directories(repo);
  zenip::testing::git_in(repo, {"init", "-q"});
  auto first = new_server_state(home / "one" / "state.json");
  auto second = new_server_state(home / "two" / "state.json");

  auto first_before = first->features().git_choice.current();
  auto second_before = second->features().git_choice.current();
  EXPECT_NE(first_before.get(), second_before.get()) << "each server works its choice out itself";
  EXPECT_EQ(second_before->mode, git::GitMode::builtin);

  // The built-in reader of the first server remembers where the repository lies; the
  // second server's cache has no entry for it.
  const auto key = stdfs::canonical(repo);
  EXPECT_EQ(git::repository_folders(*first_before, repo).top, key);
  EXPECT_TRUE(first->features().git_repositories->find(key));
  EXPECT_FALSE(second->features().git_repositories->find(key));

  // The same modification time: only a forgotten choice is worked out again.
  const auto time = stdfs::last_write_time(config);
  zenip::testing::write_text(config, "[git]\nmode = \"system\"\n");
  stdfs::last_write_time(config, time);
  first->features().git_choice.forget();
  EXPECT_EQ(first->features().git_choice.current()->mode, git::GitMode::system);
  auto second_after = second->features().git_choice.current();
  EXPECT_EQ(second_after->mode, git::GitMode::builtin) << "the other server's forgetting reached this one";
  EXPECT_EQ(second_after.get(), second_before.get());
}

// The locks a server holds while it types into a herdr pane or checks an integration
// are its own: the other server's caller of the same pane or integration goes on.
TEST(Features, TwoServersInOneProcessHoldTheirOwnLocks) {
  using namespace std::chrono_literals;
  zenip::testing::TempDir home;
  auto first = new_server_state(home / "one" / "state.json");
  auto second = new_server_state(home / "two" / "state.json");

  auto pane = first->features().pane_locks.lock("w1:p1");
  auto integration = first->features().integration_locks.lock("jira");
  auto other = std::async(std::launch::async, [&] {
    auto other_pane = second->features().pane_locks.lock("w1:p1");
    auto other_integration = second->features().integration_locks.lock("jira");
    return other_pane.owns_lock();
  });
  ASSERT_EQ(other.wait_for(30s), std::future_status::ready)
      << "waited for the second server's locks of pane w1:p1 and of jira while the first held its own";
  EXPECT_TRUE(other.get());

  // The first server's own second caller of the pane waits for the first.
  auto same = std::async(std::launch::async, [&] { return first->features().pane_locks.lock("w1:p1").owns_lock(); });
  EXPECT_EQ(same.wait_for(20ms), std::future_status::timeout) << "the pane's second caller went in while it was held";
  pane.unlock();
  ASSERT_EQ(same.wait_for(30s), std::future_status::ready) << "waited for the pane's second caller once it was let go";
  EXPECT_TRUE(same.get());
}

// What a server learned from the world outside is its own: once the world changed, the
// server that asked keeps its answer, and the other, which had not asked, learns the new
// one.
TEST(Features, TwoServersInOneProcessKeepWhatEachLearnedApart) {
  namespace stdfs = std::filesystem;
  zenip::testing::TempDir home;
  const stdfs::path picture = home / "book" / "shot.png";
  zenip::testing::write_text(picture, "first");
  stdfs::create_directories(home / "zenip" / "figma");
  stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "figma" / "pulled", home / "zenip" / "figma",
              stdfs::copy_options::recursive);
  const stdfs::path figma_settings = home / "zenip" / "figma" / "AbC123" / "figma.toml";
  zenip::testing::ScopedEnv zenip_home("ZENIP_HOME", (home / "zenip").string());
  zenip::testing::ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/links:/usr/bin:/bin");
  zenip::testing::ScopedEnv path_only("ZENIP_PATH_ONLY", "1");
  std::optional<zenip::testing::ScopedEnv> jira_site;
  jira_site.emplace("ZENIP_FAKE_JIRA_SITE", "one.atlassian.net");
  // A file written anew under its old modification time, which alone a cache checks
  // besides the length.
  const auto rewrite_in_place = [](const stdfs::path& file, const std::string& text) {
    const auto time = stdfs::last_write_time(file);
    zenip::testing::write_text(file, text);
    stdfs::last_write_time(file, time);
  };

  auto first = new_server_state(home / "one" / "state.json");
  auto second = new_server_state(home / "two" / "state.json");
  struct Case {
    const char* what;
    std::function<std::string(Features&)> ask;
    std::function<void()> change;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"the Jira site acli names",
       [](Features& features) {
         auto site = zenip::links::acli_jira_site(*features.jira_site);
         return site ? *site : "error: " + site.error();
       },
       [&] {
         jira_site.reset();
         jira_site.emplace("ZENIP_FAKE_JIRA_SITE", "two.atlassian.net");
       },
       "one.atlassian.net", "two.atlassian.net"},
      {"a picture's checksum",
       [&](Features& features) {
         return render::picture_checksum(features.picture_checksums, picture).value_or("(none)");
       },
       [&] { rewrite_in_place(picture, "other"); }, text::fnv1a64_hex("first"), text::fnv1a64_hex("other")},
      {"a pulled Figma file",
       [](Features& features) {
         auto file = figma::load_figma_settings(features.figma_files, "AbC123");
         return file ? (*file)->settings.name.value_or("(no name)") : "error: " + file.error();
       },
       [&] { rewrite_in_place(figma_settings, "name = \"Kit 2\"\n"); }, "Kit", "Kit 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.ask(first->features()), c.before);
    c.change();
    EXPECT_EQ(c.ask(first->features()), c.before) << "the first server forgot what it learned";
    EXPECT_EQ(c.ask(second->features()), c.after) << "the second server knew what only the first had learned";
  }
}

// A dictionary build that holds the last reference to its server: the server goes on
// the build's own thread when the build ends, and nothing waits for that thread.
TEST(Features, AServerCanGoOnItsDictionaryBuildsThread) {
  zenip::testing::TempDir home;
  auto state = new_server_state(home / "state.json");
  std::weak_ptr<ServerState> watched = state;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> started;
  state->features().dictionary_builds.push([state, released, &started] {
    started.set_value();
    released.wait();
  });
  started.get_future().wait();
  state.reset();
  EXPECT_FALSE(watched.expired()) << "the running build holds its server";
  release.set_value();
  EXPECT_TRUE(zenip::testing::eventually([&] { return watched.expired(); }));
}

// The server's stop ends the build running (it hears the stop through its caller
// flag) and waits for it; the jobs queued behind it and those pushed later never run.
TEST(Features, StoppingTheDictionaryBuildsEndsTheRunningBuildAndWaitsForIt) {
  zenip::testing::TempDir home;
  auto state = new_server_state(home / "state.json");
  auto& builds = state->features().dictionary_builds;
  std::promise<void> started;
  std::atomic<bool> heard{false};
  std::atomic<bool> ended{false};
  std::atomic<int> others{0};
  builds.push([&] {
    started.set_value();
    heard = zenip::testing::eventually([] { return cancel::requested(); });
    ended = true;
  });
  builds.push([&] { ++others; });
  started.get_future().wait();
  builds.stop();
  EXPECT_TRUE(ended) << "the stop returned while the build still ran";
  EXPECT_TRUE(heard) << "the build did not hear the stop";
  builds.push([&] { ++others; });
  state.reset();
  EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace zenip::server
