// `events.wait` against a real server whose store holds one logged event.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/events/event.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

class EventsWait : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::filesystem::create_directories(home());
    server::Store store;
    store.events.push_back(model::Event{1, time::Timestamp::from_unix(1797000000), std::nullopt, std::nullopt,
                                        model::DocumentClosed{}});
    store.cursor = 1;
    server::persist::write_file_atomically(home() / "state.json", server::persist::write_store(store));
    server_ = new ServerProcess(home());
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete dir_;
  }
  static std::filesystem::path home() { return dir_->path() / "home"; }
  static std::uint64_t listeners(LineClient& client) {
    return client.call("status").at("result").at("listeners").to_number<std::uint64_t>();
  }
  static bool listeners_become(LineClient& client, std::uint64_t count) {
    return eventually([&] { return listeners(client) == count; });
  }

  static inline TempDir* dir_ = nullptr;
  static inline ServerProcess* server_ = nullptr;
};

TEST_F(EventsWait, TimeoutZeroAnswersAtOnce) {
  auto client = LineClient::to(home());
  EXPECT_EQ(json::to_compact(client.call("events.wait", json::object{{"timeout_ms", 0}}).at("result")),
            R"({"cursor":1,"events":[],"timed_out":true})");
}

TEST_F(EventsWait, FiftyMillisecondsTimeOut) {
  auto client = LineClient::to(home());
  EXPECT_EQ(json::to_compact(client.call("events.wait", json::object{{"since", 1}, {"timeout_ms", 50}}).at("result")),
            R"({"cursor":1,"events":[],"timed_out":true})");
}

TEST_F(EventsWait, AnOldCursorAnswersFromTheLog) {
  auto client = LineClient::to(home());
  json::value result = client.call("events.wait", json::object{{"since", 0}, {"timeout_ms", 5000000}}).at("result");
  EXPECT_EQ(result.at("cursor").to_number<int>(), 1);
  EXPECT_FALSE(result.at("timed_out").as_bool());
  ASSERT_EQ(result.at("events").as_array().size(), 1u);
  EXPECT_EQ(result.at("events").at(0).at("kind").as_string(), "document_closed");
  // The array form: since in the first place.
  result = client.call("events.wait", json::array{0}).at("result");
  EXPECT_EQ(result.at("events").as_array().size(), 1u);
}

TEST_F(EventsWait, UnknownSessionOrDocumentIsNotFound) {
  auto client = LineClient::to(home());
  EXPECT_EQ(json::to_compact(client.call("events.wait", json::object{{"session", "nope"}}).at("error")),
            R"({"code":"not_found","message":"unknown session `nope`"})");
  EXPECT_EQ(client.call("events.wait", json::object{{"document", "d9"}}).at("error").at("code").as_string(),
            "not_found");
}

TEST_F(EventsWait, IsWokenByAChangeOnAnotherConnectionAndCountsAsListener) {
  auto waiter = LineClient::to(home());
  // Beyond the one-hour cap: cut to it, and woken long before.
  // The status behind it on the same connection answers once the wait listens.
  waiter.send(R"({"id":"w","method":"events.wait","params":{"since":0,"kinds":["listeners_changed"],"timeout_ms":5000000}})"
              "\n" R"({"id":"s","method":"status"})" "\n");
  ASSERT_EQ(reply_of(waiter.read_line()).at("id").as_string(), "s");
  auto other = LineClient::to(home());
  ASSERT_TRUE(listeners_become(other, 0));
  // Joining as a listener broadcasts the new count, which wakes the first wait.
  json::value joined = other.call("events.wait", json::object{{"timeout_ms", 0}, {"announce", true}});
  EXPECT_TRUE(joined.at("result").at("timed_out").as_bool());
  json::value woken = reply_of(waiter.read_line());
  EXPECT_EQ(woken.at("id").as_string(), "w");
  EXPECT_FALSE(woken.at("result").at("timed_out").as_bool());
  EXPECT_EQ(woken.at("result").at("events").at(0).at("kind").as_string(), "listeners_changed");
}

TEST_F(EventsWait, TheListenerCountFallsBackWhenTheClientGoesAway) {
  auto status = LineClient::to(home());
  ASSERT_TRUE(listeners_become(status, 0));
  {
    auto waiting = LineClient::to(home());
    waiting.send(R"({"id":"w","method":"events.wait","params":{"announce":true,"timeout_ms":60000}})" "\n");
    EXPECT_TRUE(listeners_become(status, 1));
  }
  EXPECT_TRUE(listeners_become(status, 0));
}

// While other listeners join and leave, each join and leave wakes the waiting call:
// a client that goes away in the middle of such a wake must still be let go, not
// kept as a listener until its own time limit.
TEST_F(EventsWait, AClientThatLeavesWhileOthersJoinAndLeaveStopsListening) {
  auto status = LineClient::to(home());
  ASSERT_TRUE(listeners_become(status, 0));
  std::atomic<bool> churning{true};
  std::thread churn([&] {
    auto other = LineClient::to(home());
    while (churning) other.call("events.wait", json::object{{"timeout_ms", 0}, {"announce", true}});
  });
  for (int round = 0; round < 40; ++round) {
    auto waiting = LineClient::to(home());
    waiting.send(R"({"id":"w","method":"events.wait","params":{"announce":true,"timeout_ms":600000}})" "\n");
    waiting.send(R"({"id":"s","method":"status"})" "\n");
    ASSERT_EQ(reply_of(waiting.read_line()).at("id").as_string(), "s");
  }
  churning = false;
  churn.join();
  EXPECT_TRUE(listeners_become(status, 0)) << listeners(status) << " still listening";
}

}  // namespace
}  // namespace zenip::testing
