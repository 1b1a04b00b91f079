// Saving the store: the saver's period, batching, failures and the file writer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"
#include "server/state/journal.hpp"
#include "server/state/saver.hpp"
#include "server/persist/file.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "server/persist/load.hpp"
#include "server/state/state_driver.hpp"
#include "support/eventually.hpp"
#include "support/fake_clock.hpp"

namespace zenip::server::testing {
namespace {

using std::chrono::milliseconds;

// Follows a change from the commit to the disk: the saver's period, the background saver, direct
// saves, the journal and the atomic file writer. A commit marks the store dirty and wakes the
// saver, which sleeps one period and then writes all changes made so far in one go; a clean store
// is not written. Until a saver runs, the commit saves on its own thread, and several tests rely
// on that to have a file at once.
TEST(SavePeriod, ReadsWholeMillisecondsAndFallsBackToOneSecond) {
  struct Case {
    std::optional<std::string_view> value;
    milliseconds period;
  };
  // One leading plus and digits are all that is accepted. Other text falls back as a whole and is
  // never read in part, so 1.5 does not become 1. Zero is a valid period and not a missing one.
  const Case cases[] = {
      {std::nullopt, milliseconds(1000)},
      {"", milliseconds(1000)},
      {"abc", milliseconds(1000)},
      {"-1", milliseconds(1000)},
      {"-5", milliseconds(1000)},
      {"+", milliseconds(1000)},
      {"++5", milliseconds(1000)},
      {"1.5", milliseconds(1000)},
      {" 250", milliseconds(1000)},
      {"18446744073709551616", milliseconds(1000)},  // one past the 64-bit range
      {"250", milliseconds(250)},
      {"+250", milliseconds(250)},
      {"0", milliseconds(0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_save_period(c.value), c.period) << (c.value ? *c.value : "unset");
  }
}

TEST(SavePeriod, ComesFromTheEnvironmentOnEveryCall) {
  {
    // The inner scope ends before the variable is set below, so the second call shows that no
    // earlier answer is kept.
    zenip::testing::ScopedEnv env("ZENIP_SAVE_EVERY_MS", nullptr);
    EXPECT_EQ(store_save_period(), milliseconds(1000));
  }
  zenip::testing::ScopedEnv env("ZENIP_SAVE_EVERY_MS", "+40");
  EXPECT_EQ(store_save_period(), milliseconds(40));
}

// An atomic write puts a new file in place of the old one, so a changed inode number reveals a
// write even when the bytes are equal. A missing file gives 0.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool wait_for_file(const std::filesystem::path& path) {
  return zenip::testing::eventually([&] { return std::filesystem::exists(path); });
}

TEST(StoreSaver, TwoChangesCloseTogetherAreWrittenOnce) {
  // The saver's period on a clock the test moves: both changes fall into it.
  constexpr milliseconds save_period(3000);
  zenip::testing::ScopedEnv period("ZENIP_SAVE_EVERY_MS", std::to_string(save_period.count()));
  zenip::testing::FakeClock clock;
  // The fake clock must be in use before the saver starts, or its first sleep would run on real
  // time.
  UseEnv use(clock);
  StateDriver driver;
  // Declared after the clock and the driver, so it is destroyed before them, while what its
  // threads use still exists.
  async::Runtime runtime(1, 1);
  start_store_saver(driver.state, runtime);
  driver.commit({page_edited("one")});
  driver.commit({page_edited("two")});
  // Time may move only once the saver sleeps. Advanced earlier, the clock would start the sleep
  // late and the saver would wait beyond the 3000 ms counted here.
  ASSERT_TRUE(clock.wait_for_waits(1)) << "the saver waits one period first";
  EXPECT_FALSE(driver.file_text().has_value()) << "the saver waits one period first";
  // This brings the clock to 2999 ms, just short of the period; the next millisecond completes it.
  clock.advance(save_period - milliseconds(1));
  EXPECT_FALSE(driver.file_text().has_value()) << "the period is not over";
  clock.advance(milliseconds(1));
  // The clock only wakes the saver; the write itself happens on another thread in real time, so it
  // is polled for.
  ASSERT_TRUE(wait_for_file(driver.state_file()));
  const auto first_write = inode_of(driver.state_file());
  // The cycles after it (the second change's kept wake may run one) find nothing to
  // write. Each is woken without a change; the saver sleeps again only once the cycle
  // before is over, so its sleep shows that cycle's save done.
  for (int cycle = 0; cycle < 2; ++cycle) {
    driver.state->saver_wake->notify_one();
    ASSERT_TRUE(clock.wait_for_waits(1));
    clock.advance(save_period);
  }
  driver.state->saver_wake->notify_one();
  ASSERT_TRUE(clock.wait_for_waits(1));
  EXPECT_EQ(inode_of(driver.state_file()), first_write);
  // Cursor 2 in the file of the first write shows that it held both changes.
  EXPECT_EQ(persist::load_store(driver.state_file()).cursor, 2u);
}

TEST(StoreSaver, ChangeDuringACycleIsWrittenByTheNextOne) {
  // With no pause between cycles, the commits below can land while a save is under way. Such a
  // change must leave the store dirty for the next cycle.
  zenip::testing::ScopedEnv period("ZENIP_SAVE_EVERY_MS", "0");
  StateDriver driver;
  async::Runtime runtime(1, 1);
  start_store_saver(driver.state, runtime);
  for (int i = 0; i < 50; ++i) driver.commit({page_edited()});
  zenip::testing::eventually(
      [&] { return !driver.state->dirty && persist::load_store(driver.state_file()).cursor == 50; });
  // The result of the wait above is not checked, so this line is what reports a change that never
  // reached the file.
  EXPECT_EQ(persist::load_store(driver.state_file()).cursor, 50u);
}

TEST(SaveStore, FailedSaveKeepsTheStoreDirtyAndTheNextSaveWritesIt) {
  zenip::testing::TempDir home;
  // The folder does not exist, so the state starts empty and writes fail until the folder is
  // created below. The commit still succeeds: a failed save does not undo the change in memory.
  auto state = new_server_state(home / "missing" / "state.json");
  commit_state_events(*state, [](Store& store, ChangeList&) { store.counters.session = 3; });
  EXPECT_TRUE(state->dirty);
  EXPECT_FALSE(save_store_at_shutdown(*state)) << "tried twice, then the loss is logged";
  // If a failed save cleared the flag, the save below would find a clean store, report success and
  // write nothing.
  EXPECT_TRUE(state->dirty);
  std::filesystem::create_directories(home / "missing");
  EXPECT_TRUE(save_store(*state));
  EXPECT_FALSE(state->dirty);
  EXPECT_EQ(persist::load_store(home / "missing" / "state.json").counters.session, 3u);
}

// A start reads the store's file once and the journal follows the hash it read; a save
// before the journal starts makes another file, which the journal must follow instead,
// or the next start would set the journal and the changes in it aside.
TEST(SaveStore, AJournalStartedAfterASaveFollowsTheFileAsSaved) {
  for (bool saved_first : {false, true}) {
    zenip::testing::TempDir home;
    const auto path = home / "state.json";
    Store first;
    first.counters.session = 1;
    // Written before the state is created, so that the start has a file to read and a hash for the
    // journal to follow.
    persist::write_file_atomically(path, persist::write_store(first));
    {
      auto state = new_server_state(path);
      if (saved_first) {
        // No saver runs yet, so this commit replaces the whole file, and the hash taken at the
        // start no longer fits it.
        commit_state_events(*state, [](Store& store, ChangeList&) { store.counters.session = 2; });
      }
      state->start_journal();
      // Claims a running saver although none was started, so the next commit leaves the file
      // alone. The document counter can then reach the disk only through the journal.
      state->saver_running = true;
      commit_state_events(*state, [](Store& store, ChangeList&) { store.counters.document = 7; });
      // Waits until the journal holds everything up to the latest commit, because the state goes
      // at the end of this block and nothing else has saved the change.
      state->journal()->wait_durable_blocking(state->commits.load());
    }
    auto again = new_server_state(path);
    // A journal that follows another file than the one on disk would be kept aside, and the
    // document counter would be lost with it.
    EXPECT_FALSE(again->journal_replay->kept_aside) << "saved first: " << saved_first;
    EXPECT_EQ(again->lock_store()->counters.document, 7u) << "saved first: " << saved_first;
    // The session counter comes from the file, 1 as first written or 2 after the extra save, while
    // the 7 above comes from the journal.
    EXPECT_EQ(again->lock_store()->counters.session, saved_first ? 2u : 1u);
  }
}

TEST(SaveStore, CleanStoreWritesNothing) {
  StateDriver driver;
  EXPECT_TRUE(save_store(*driver.state));
  EXPECT_FALSE(driver.file_text().has_value());
}

TEST(StoreFile, RoundTripsAndOnlyItsOwnerReadsIt) {
  StateDriver driver;
  commit_state_events(*driver.state, [](Store& store, ChangeList& changes) {
    model::Session session;
    session.id = "s" + std::to_string(++store.counters.session);
    session.name = "work";
    store.sessions.push_back(session);
    changes.push(session.id, std::nullopt, model::SessionCreated{session});
  });
  // A second state reads the file as a restart would, and the comparison covers the cursor and the
  // log as well as the session.
  auto reloaded = new_server_state(driver.state_file());
  EXPECT_EQ(*reloaded->lock_store(), *driver.state->lock_store());
  struct stat info {};
  ASSERT_EQ(::stat(driver.state_file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(StoreFile, UnreadableFileStopsTheStart) {
  zenip::testing::TempDir home;
  // The text breaks off in the middle of the object. The start must fail: going on with an empty
  // store would let the next save replace the file.
  zenip::testing::write_text(home / "state.json", "{\"cursor\": ");
  try {
    new_server_state(home / "state.json");
    FAIL() << "expected a failure";
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().front(), "parsing " + (home / "state.json").string());
  }
}

TEST(WriteAtomically, ReplacesTheFileThroughADotSiblingNamedAfterTheProcess) {
  zenip::testing::TempDir folder;
  write_atomically(folder / "notes.md", "one");
  write_atomically(folder / "notes.md", "two");
  EXPECT_EQ(zenip::testing::read_text(folder / "notes.md"), "two");
  // Counts the folder's entries: after two writes just notes.md may be left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary stays";
  // The number the next temporary will take, read right before the failing write. Another write in
  // between would use it up and the expected name would be wrong.
  const std::uint64_t next = fs::temporaries_taken();
  try {
    write_atomically(folder / "gone" / "state.json", "x");
    FAIL() << "expected a failure";
  } catch (const Error& error) {
    EXPECT_EQ(error.chain().front(), "cannot write " + fs::temporary_sibling(folder / "gone" / "state.json", next).string());
    // The chain holds two entries, the message naming the temporary file and the cause beneath it.
    EXPECT_EQ(error.chain().size(), 2u);
  }
  // With process 4321 and number 2 the name is .state.json.4321-2.tmp, in the target's own folder,
  // so the final rename stays within one directory.
  EXPECT_EQ(fs::temporary_sibling(folder / "gone" / "state.json", next).filename(),
            ".state.json." + std::to_string(::getpid()) + "-" + std::to_string(next) + ".tmp");
}

}  // namespace
}  // namespace zenip::server::testing
