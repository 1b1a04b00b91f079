// The memory of link lookups on a runtime of the test's own, reaching pages of a
// server on 127.0.0.1 through a made-up name.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "links/page_server.hpp"
#include "server/async/runtime.hpp"
#include "server/links_feature/link_lookups.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"

namespace zenip::server::links {
namespace {

using zenip::links::testing::http_answer;

// Holds the answer to /slow back until the test lets it go, so that a lookup of it is
// surely unfinished for as long as the test needs.
class HeldAnswer {
 public:
  void hold_until_released() {
    std::unique_lock lock(mutex_);
    asked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return released_; });
  }
  bool asked_within(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return asked_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;
  bool released_ = false;
};

struct Pages {
  ~Pages() { slow.release(); }  // before the server stops, so that its handler returns

  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env{"ZENIP_HOME", home.path().string()};
  HeldAnswer slow;
  zenip::links::testing::PageServer server{[this](const std::string& path) {
    if (path == "/slow") slow.hold_until_released();
    return http_answer(200, "Content-Type: text/plain\r\n", "text");
  }};
  zenip::links::FetchNetwork network{
      [](const std::string&) { return std::vector{*zenip::links::read_ip_address("127.0.0.1")}; },
      [this](const zenip::links::IpAddress&, std::uint16_t port) { return port == server.port(); },
  };
  std::string at(const std::string& path) {
    return "http://page.example.test:" + std::to_string(server.port()) + path;
  }
};

TEST(LinkLookups, ALookupTornDownWithoutAnAnswerLeavesAnErrorAndNoRunningEntry) {
  Pages pages;
  LinkLookups lookups;
  lookups.context.network = &pages.network;
  std::string url = pages.at("/slow");
  {
    async::Runtime runtime(1, 1);
    lookups.join_or_start(url, zenip::links::Page{url}, runtime);
    EXPECT_EQ(lookups.running(), 1u);
    EXPECT_TRUE(pages.slow.asked_within(zenip::testing::patience));
  }  // the runtime stops with the lookup unfinished
  EXPECT_EQ(lookups.running(), 0u);
  auto kept = lookups.cached(url);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->error, "the lookup of " + url + " ended without an answer");
}

TEST(LinkLookups, AFinishedLookupIsKeptAndFreshForgetsIt) {
  Pages pages;
  LinkLookups lookups;
  lookups.context.network = &pages.network;
  std::string url = pages.at("/file.txt");
  async::Runtime runtime(1, 1);
  lookups.join_or_start(url, zenip::links::Page{url}, runtime);
  EXPECT_TRUE(zenip::testing::eventually([&] { return lookups.running() == 0; }));
  auto kept = lookups.cached(url);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->title, "file.txt");
  lookups.forget(url);
  EXPECT_FALSE(lookups.cached(url));
}

TEST(LinkLookups, TheAnswerTimeComesFromTheEnvironment) {
  struct Case {
    const char* value;
    long long ms;
  };
  for (const auto& c : std::vector<Case>{{nullptr, 10000}, {"0", 0}, {"+2500", 2500}, {"-1", 10000}, {"2.5", 10000},
                                          {"", 10000}, {"+", 10000}, {"99999999999999999999", 10000}}) {
    zenip::testing::ScopedEnv env("ZENIP_LOOKUP_ANSWER_MS", c.value);
    EXPECT_EQ(lookup_answer_wait().count(), c.ms) << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace zenip::server::links
