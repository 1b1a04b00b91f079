// `events.wait` from an old cursor on a long conversation, against a real server: every
// logged reply carries the whole conversation as it is now, so one answer for the whole
// log would grow as the square of the replies. An answer stops at a bound, and asking
// again from its cursor gets every event, also across a restart of the server.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/events/event.hpp"
#include "model/events/event_comment.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// Seeds a home folder with a saved store of one long conversation and its log, then pages through
// that log over real connections to a server process. The state file has to be written before the
// server starts on that home. Each result is boiled down to its cursor, sequence numbers and size,
// and its cursor is the `since` of the next request. The log is read once from 0 to its end, then
// again on a second process from the cursor of the first part.
constexpr int reply_count = 300;

time::Timestamp at(int seconds) { return time::Timestamp::from_unix(1797000000 + seconds); }

// One conversation of 300 replies of about a kilobyte, and the log of its replies.
server::Store long_conversation_store() {
  server::Store store;
  model::Comment thread;
  thread.id = "c1";
  thread.document_id = "d1";
  thread.body = "Shall we go through the whole plan, part by part?";
  thread.created_at = thread.updated_at = at(0);
  // Even `r` is the agent's and odd `r` the user's, so r1 is by the agent and r2 by the user. The
  // letters repeat after 26 replies: `r` = 26 is written in 'a' again.
  for (int r = 0; r < reply_count; ++r) {
    model::Reply reply;
    reply.id = "r" + std::to_string(r + 1);
    reply.author = r % 2 ? model::Author::user : model::Author::agent;
    reply.body = std::string(1000, static_cast<char>('a' + r % 26));
    reply.created_at = at(r + 1);
    thread.replies.push_back(reply);
  }
  store.comments.push_back(thread);
  for (int r = 0; r < reply_count; ++r) {
    // A fresh copy for each event, because `reduce_for_log` changes its argument in place and
    // `thread` has to stay whole for the next round.
    model::Comment logged = thread;
    model::reduce_for_log(logged);
    model::Reply reply = thread.replies[static_cast<std::size_t>(r)];
    store.events.push_back(model::Event{static_cast<std::uint64_t>(r + 1), at(r + 1), std::nullopt, "d1",
                                        model::CommentReplied{logged, reply}});
  }
  // Must equal the last event's seq. The counters below likewise stand at the highest ids in use,
  // c1 and r300.
  store.cursor = reply_count;
  store.counters.comment = 1;
  store.counters.reply = reply_count;
  return store;
}

struct Answer {
  std::uint64_t cursor = 0;
  std::vector<std::uint64_t> seqs;
  std::size_t bytes = 0;
  bool whole_threads = true;  // every event carried the conversation as it is now
};

// `since` is exclusive: 0 asks for events from seq 1 on. With a timeout of 0 nothing is waited
// for, so an empty list means the end of the log.
Answer wait_from(LineClient& client, std::uint64_t since) {
  json::value result =
      client.call("events.wait", json::object{{"since", since}, {"timeout_ms", 0}}, std::chrono::seconds(120))
          .at("result");
  Answer answer;
  answer.cursor = result.at("cursor").to_number<std::uint64_t>();
  answer.bytes = json::to_compact(result).size();
  for (const auto& event : result.at("events").as_array()) {
    answer.seqs.push_back(event.at("seq").to_number<std::uint64_t>());
    // Only the number of replies is compared. One event that falls short marks the whole answer,
    // and later events cannot set it right.
    if (event.at("comment").at("replies").as_array().size() != reply_count) answer.whole_threads = false;
  }
  return answer;
}

class EventsWaitLong : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(home());
    const server::Store store = long_conversation_store();
    // One whole conversation as compact text, the unit in which the test measures an answer.
    thread_bytes_ = record::to_compact(store.comments.front()).size();
    server::persist::write_file_atomically(home() / "state.json", server::persist::write_store(store));
  }
  std::filesystem::path home() const { return dir_.path() / "home"; }

  TempDir dir_;
  std::size_t thread_bytes_ = 0;
};

TEST_F(EventsWaitLong, AnOldCursorIsAnsweredInBoundedPartsThatTogetherHoldEveryEvent) {
  std::vector<std::uint64_t> seen;
  std::vector<std::uint64_t> after_first;  // what the second server answers from the first cursor
  {
    ServerProcess server(home());
    ASSERT_TRUE(server.wait_listening()) << server.log();
    auto client = LineClient::to(home());
    Answer answer = wait_from(client, 0);
    ASSERT_FALSE(answer.seqs.empty());
    EXPECT_LT(answer.seqs.size(), static_cast<std::size_t>(reply_count)) << "the whole log in one answer";
    const std::uint64_t first_cursor = answer.cursor;
    EXPECT_EQ(first_cursor, answer.seqs.back()) << "a part gives its last event's cursor";
    // At one event an answer, 300 turns are enough. The cap ends the loop if the cursor stops
    // moving.
    for (int turn = 0; !answer.seqs.empty() && turn <= reply_count; ++turn) {
      // The log in one piece would carry the conversation 300 times, far beyond 20. `seen` does
      // not hold this part yet, so its last entry is the cursor the part was asked from.
      EXPECT_LE(answer.bytes, 20 * thread_bytes_) << "from cursor " << (seen.empty() ? 0 : seen.back());
      EXPECT_TRUE(answer.whole_threads);
      seen.insert(seen.end(), answer.seqs.begin(), answer.seqs.end());
      answer = wait_from(client, answer.cursor);
    }
    EXPECT_EQ(answer.cursor, static_cast<std::uint64_t>(reply_count)) << "the last empty answer";
    client.close();
    server.signal(SIGTERM);
    // The first process has to be gone before the next one starts on the same home.
    ASSERT_EQ(server.wait_exit(), 0) << server.log();
    ServerProcess again(home());
    ASSERT_TRUE(again.wait_listening()) << again.log();
    auto later = LineClient::to(home());
    for (Answer part = wait_from(later, first_cursor); !part.seqs.empty(); part = wait_from(later, part.cursor)) {
      EXPECT_TRUE(part.whole_threads);
      after_first.insert(after_first.end(), part.seqs.begin(), part.seqs.end());
      // Ends the loop if the cursor does not advance; the surplus then fails the comparison below.
      if (after_first.size() > static_cast<std::size_t>(reply_count)) break;
    }
    std::vector<std::uint64_t> expected_after;
    // If the first part ended at 15, this expects 16 to 300.
    for (auto seq = first_cursor + 1; seq <= static_cast<std::uint64_t>(reply_count); ++seq) {
      expected_after.push_back(seq);
    }
    EXPECT_EQ(after_first, expected_after) << "a restarted server goes on from the same cursor";
  }
  std::vector<std::uint64_t> every;
  for (int seq = 1; seq <= reply_count; ++seq) every.push_back(static_cast<std::uint64_t>(seq));
  // Comparing the vectors in order shows a gap, a repeat and a wrong order alike.
  EXPECT_EQ(seen, every) << "nothing lost, nothing twice";
}

}  // namespace
}  // namespace zenip::testing
