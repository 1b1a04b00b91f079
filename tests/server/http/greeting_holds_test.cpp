// The first pages' waits for their channels' greetings: a wait ends when its token is
// released, also by a release that came before it, or when its while has passed; and
// it forgets the token either way.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "core/env.hpp"
#include "server/tabs/greeting_holds.hpp"

namespace zenip::server::testing {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Runs one wait to its end on a context of its own; how long it took.
std::chrono::steady_clock::duration timed_wait(tabs::GreetingHolds& holds, const std::string& token,
                                               std::chrono::milliseconds longest) {
  asio::io_context context;
  const auto start = clock::steady_now();
  auto done = asio::co_spawn(context, holds.wait(token, longest), asio::use_future);
  context.run();
  done.get();
  return clock::steady_now() - start;
}

TEST(GreetingHolds, AReleaseBeforeTheWaitEndsItAtOnceAndTheTokenIsForgotten) {
  tabs::GreetingHolds holds;
  const std::string token = holds.open();
  EXPECT_TRUE(tabs::is_greeting_token(token)) << token;
  EXPECT_EQ(holds.held(), 1u);
  holds.greeted(token);
  // A minute's while: only the release can end it before the test's own limit.
  EXPECT_LT(timed_wait(holds, token, 60s), 30s);
  EXPECT_EQ(holds.held(), 0u);
}

TEST(GreetingHolds, AReleaseFromAnotherThreadEndsAWaitUnderWay) {
  tabs::GreetingHolds holds;
  const std::string token = holds.open();
  asio::io_context context;
  auto done = asio::co_spawn(context, holds.wait(token, 60s), asio::use_future);
  context.poll();  // the wait has begun
  ASSERT_NE(done.wait_for(0s), std::future_status::ready);
  std::thread releaser([&] { holds.greeted(token); });
  context.run();
  releaser.join();
  done.get();
  EXPECT_EQ(holds.held(), 0u);
}

TEST(GreetingHolds, AWaitNeverReleasedEndsWhenItsWhileHasPassed) {
  tabs::GreetingHolds holds;
  const std::string token = holds.open();
  const std::string other = holds.open();
  holds.greeted(other);  // another page's release does not end this wait
  EXPECT_GE(timed_wait(holds, token, 50ms), 50ms);
  EXPECT_EQ(holds.held(), 1u) << "the other page's token is still held for its wait";
  // A token no page was given, or one already forgotten, ends at once and holds nothing.
  holds.greeted(token);
  EXPECT_LT(timed_wait(holds, token, 60s), 30s);
  EXPECT_LT(timed_wait(holds, "0123456789abcdef0123456789abcdef", 60s), 30s);
}

TEST(GreetingHolds, TokensAreThirtyTwoLowercaseHexDigits) {
  for (const auto& [text, ok] : std::initializer_list<std::pair<std::string, bool>>{
           {"0123456789abcdef0123456789abcdef", true},
           {"0123456789ABCDEF0123456789abcdef", false},
           {"0123456789abcdef0123456789abcde", false},
           {"0123456789abcdef0123456789abcdef0", false},
           {"0123456789abcdef0123456789abcde\"", false},
           {"", false}}) {
    EXPECT_EQ(tabs::is_greeting_token(text), ok) << text;
  }
}

}  // namespace
}  // namespace zenip::server::testing
