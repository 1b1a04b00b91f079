// The pull request cache in process, with the gh stand-in first on PATH and a real
// local clone: a kept card is handed out again (by a fetch and by the pages' peek)
// while the clone's branch stays where it was, and fetched again once it moved.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>

#include <future>

#include "core/fs.hpp"
#include "git/fixture.hpp"
#include "github/local_clones.hpp"
#include "server/async/runtime.hpp"
#include "server/pull_cards/pull_cache.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

server::async::Task<void> fetch_into(server::PullCache& cards, git::GitChoiceCache& git,
                                     server::async::Runtime& runtime, std::vector<stdfs::path> folders,
                                     std::promise<model::PullStatus>& out) {
  // Named, not braced inside the co_await: GCC 12 destroys such a temporary twice.
  github::PullRef pull{"acme/tool", 7};
  try {
    out.set_value(co_await server::fetch_pull_request(cards, git, runtime, std::chrono::hours(1), std::move(pull),
                                                      std::move(folders)));
  } catch (...) {
    out.set_exception(std::current_exception());
  }
}

struct PullCacheWorld {
  TempDir dir;
  GitEnvironment env{dir / "home"};
  ScopedEnv path{"PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + std::getenv("PATH")};
  ScopedEnv path_only{"ZENIP_PATH_ONLY", "1"};
  ScopedEnv log{"ZENIP_GH_LOG", (dir / "gh.log").string()};
  stdfs::path clone = dir / "tool";
  server::async::Runtime runtime{1, 1};
  server::PullCache cards;
  git::GitChoiceCache git;  // the test's own, as a server keeps one

  PullCacheWorld() {
    fs::write_file_atomic(dir / "home" / "zenip" / "config.toml", "[github]\nenabled = true\n");
    stdfs::create_directories(clone);
    sh(clone, "git init -q -b main && echo a > f && git add f && git commit -q -m a");
    sh(clone, "git remote add origin https://github.com/acme/tool && git update-ref refs/remotes/origin/topic HEAD");
  }

  model::PullStatus fetch() {
    std::promise<model::PullStatus> out;
    auto answer = out.get_future();
    runtime.spawn(fetch_into(cards, git, runtime, {clone}, out), "fetch a pull request");
    return answer.get();
  }
  std::size_t gh_runs() const {
    auto text = fs::read_file_if_exists(dir / "gh.log");
    return text ? static_cast<std::size_t>(std::count(text->begin(), text->end(), '\n')) : 0;
  }
  std::string topic() const { return sh(clone, "git rev-parse refs/remotes/origin/topic").substr(0, 40); }
};

TEST(PullCache, KeptWhileTheLocalBranchStaysThenFetchedAgain) {
  PullCacheWorld world;
  const github::PullRef pull{"acme/tool", 7};
  const auto first_head = world.topic();
  auto first = world.fetch();
  EXPECT_EQ(first.title, "Add the topic");
  EXPECT_EQ(first.local_head, first_head);
  EXPECT_EQ(world.gh_runs(), 1u);

  EXPECT_EQ(world.fetch().local_head, first_head);
  EXPECT_EQ(world.gh_runs(), 1u);
  auto peeked = server::cached_pull_status(world.cards, world.git, std::chrono::hours(1), pull, {world.clone});
  ASSERT_TRUE(peeked);
  EXPECT_EQ(peeked->local_head, first_head);
  EXPECT_EQ(server::cached_pull_status(world.cards, world.git, std::chrono::milliseconds(0), pull, {world.clone}),
            std::nullopt);

  // The clone's view of the head branch moves: neither the peek nor a fetch keeps the card.
  sh(world.clone, "echo b > f && git commit -q -am b && git update-ref refs/remotes/origin/topic HEAD");
  const auto moved = world.topic();
  ASSERT_NE(moved, first_head);
  EXPECT_EQ(server::cached_pull_status(world.cards, world.git, std::chrono::hours(1), pull, {world.clone}),
            std::nullopt);
  EXPECT_EQ(world.fetch().local_head, moved);
  EXPECT_EQ(world.gh_runs(), 2u);
  EXPECT_EQ(server::cached_pull_status(world.cards, world.git, std::chrono::hours(1), pull, {world.clone})->local_head,
            moved);
}

}  // namespace
}  // namespace zenip::testing
