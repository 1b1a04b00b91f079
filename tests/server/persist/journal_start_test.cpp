// The journal's start on a loaded store: its copy of the store is made while the store
// is being read, and every commit from the start on is saved, also those that come
// while the copy is made. A start with no journal to replay, or one holding nothing to
// apply, leaves the hash of state.json to the journal, whose file then still follows
// state.json; a found journal that follows another file is kept aside then.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "core/fs.hpp"
#include "server/life/status.hpp"
#include "server/persist/journal_sessions.hpp"

namespace zenip::server::persist {
namespace {

using testing::add_session;
using testing::sessions_after_restart;

// A state loaded from a home holding a few sessions, its saver not running yet, as a
// start finds it.
std::shared_ptr<ServerState> loaded_state(const std::filesystem::path& home, int sessions) {
  {
    auto before = new_server_state(home / "state.json");
    for (int i = 0; i < sessions; ++i) testing::commit_session(*before, "before-" + std::to_string(i));
  }
  return new_server_state(home / "state.json");
}

TEST(JournalStart, StartsWhileTheStoreIsBeingRead) {
  zenip::testing::TempDir home;
  auto state = loaded_state(home.path(), 3);
  std::optional<ReadStore> reading(state->read_store());
  auto started = std::async(std::launch::async, [&] { state->start_journal(); });
  // Bounded only so that a journal that waits for the reader fails here instead of
  // hanging the suite.
  const bool beside_the_read = started.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  reading.reset();
  started.get();
  EXPECT_TRUE(beside_the_read) << "the journal's start waited for a read of the store";
  state->saver_running = true;
  ASSERT_TRUE(add_session(*state, "after"));
  EXPECT_EQ(sessions_after_restart(home.path()),
            (std::set<std::string>{"before-0", "before-1", "before-2", "after"}));
}

TEST(JournalStart, CommitsThatRaceItsStartAreEachSaved) {
  zenip::testing::TempDir home;
  auto state = loaded_state(home.path(), 1);
  std::atomic<bool> go{false};
  std::set<std::string> wanted{"before-0"};
  constexpr int racing = 40;
  for (int i = 0; i < racing; ++i) wanted.insert("racing-" + std::to_string(i));
  std::thread committer([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < racing; ++i) testing::commit_session(*state, "racing-" + std::to_string(i));
  });
  go = true;
  state->start_journal();
  committer.join();
  state->saver_running = true;
  ASSERT_TRUE(add_session(*state, "last"));
  wanted.insert("last");
  EXPECT_EQ(sessions_after_restart(home.path()), wanted);
}

TEST(JournalStart, AStartWithNoJournalToReplayLeavesTheFilesHashForTheJournalToTake) {
  for (const bool journal_found : {false, true}) {
    SCOPED_TRACE(journal_found ? "a journal beside state.json" : "state.json alone");
    zenip::testing::TempDir home;
    std::set<std::string> wanted{"before", "after"};
    {
      auto before = new_server_state(home / "state.json");
      testing::commit_session(*before, "before");
      if (journal_found) {
        before->start_journal();
        before->saver_running = true;
        // Gone without a full save, as after a kill: the change is in the journal alone.
        ASSERT_TRUE(add_session(*before, "in the journal"));
        wanted.insert("in the journal");
      }
    }
    ASSERT_EQ(std::filesystem::exists(home / "state.journal"), journal_found);
    const std::string file = fs::read_file(home / "state.json");
    auto state = new_server_state(home / "state.json");
    const StateFile& left = state->journal_replay->state_file;
    if (journal_found) {
      // The replay needed it to know whether the journal follows the file.
      EXPECT_EQ(left.hash, state_hash(file));
      EXPECT_FALSE(left.bytes);
    } else {
      EXPECT_FALSE(left.hash) << "the load took the hash nothing needed before the server answers";
      ASSERT_TRUE(left.bytes);
      EXPECT_EQ(left.bytes->bytes(), file);
    }
    state->start_journal();
    state->saver_running = true;
    ASSERT_TRUE(add_session(*state, "after"));
    // The replay finds the journal following the file beside it, with nothing set aside.
    EXPECT_EQ(sessions_after_restart(home.path()), wanted);
  }
}

TEST(JournalStart, AJournalFoundWithNothingToApplyIsCheckedOnceTheHashIsTaken) {
  struct Case {
    const char* name;
    // The journal found beside `file`, state.json's bytes.
    std::string (*journal)(const std::string& file);
    bool kept_aside;
  };
  const Case cases[] = {
      {"its header names the file", [](const std::string& file) { return journal_start(state_hash(file)); }, false},
      {"a mark names the file",
       [](const std::string& file) { return journal_start(12345) + mark_frame(state_hash(file), 0); }, false},
      {"it follows another file", [](const std::string&) { return journal_start(12345) + mark_frame(678, 0); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zenip::testing::TempDir home;
    {
      auto before = new_server_state(home / "state.json");
      testing::commit_session(*before, "before");
    }
    const std::string found = c.journal(fs::read_file(home / "state.json"));
    fs::write_file_atomic(home / "state.journal", found, 0600);
    auto state = new_server_state(home / "state.json");
    EXPECT_FALSE(state->journal_replay->state_file.hash) << "the load took the hash nothing needed before the server answers";
    EXPECT_FALSE(state->journal_replay->kept_aside);
    state->start_journal();
    state->saver_running = true;
    ASSERT_TRUE(add_session(*state, "after"));
    const std::filesystem::path aside = home / "state.journal.bad-1";
    const auto kept = status_answer(*state).journal_kept_aside;
    if (c.kept_aside) {
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->kept_as, aside);
      EXPECT_EQ(kept->damage, "it follows another state.json than the one beside it");
      EXPECT_EQ(fs::read_file(aside), found);
    } else {
      EXPECT_FALSE(kept);
      EXPECT_FALSE(std::filesystem::exists(aside));
    }
    EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before", "after"}));
  }
}

}  // namespace
}  // namespace zenip::server::persist
