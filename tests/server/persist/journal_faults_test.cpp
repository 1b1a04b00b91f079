// The journal when the disk does not cooperate, on a FaultEnv under the file layer: a
// commit is answered as saved only once a restart would find it; one the disk refused
// is answered with the error, kept, and written once the disk takes it again, with no
// commit needed to start it, also when the disk refused the journal's first file; a
// full save that fails leaves the journal going.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "server/persist/journal_sessions.hpp"
#include "server/state/journal.hpp"
#include "support/eventually.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

// The disk every test here runs on; made before the state and gone after it.
struct FaultyDisk {
  zenip::testing::FaultEnv disk;
  UseEnv in_use{disk};

  void fail(const stdfs::path& under, int error_number) { disk.fail({.under = under, .error_number = error_number}); }
  void mend() { disk.clear_faults(); }
};

using testing::add_session;
using testing::running_state;
using testing::sessions_after_restart;

class JournalFaults : public ::testing::TestWithParam<int> {};

TEST_P(JournalFaults, ARefusedAppendIsAnsweredAsNotSavedAndWrittenOnceTheDiskTakesIt) {
  FaultyDisk disk;
  zenip::testing::TempDir home;
  auto state = running_state(home.path());
  ASSERT_TRUE(add_session(*state, "before"));

  disk.fail(home.path(), GetParam());
  std::string error;
  EXPECT_FALSE(add_session(*state, "while failing", &error));
  EXPECT_EQ(error, "the change could not be saved: writing " + (home.path() / "state.journal").string() + ": " +
                       Error::from_errno(GetParam()).message());
  auto trouble = state->journal()->append_trouble();
  ASSERT_TRUE(trouble);
  EXPECT_NE(trouble->cause.find(Error::from_errno(GetParam()).message()), std::string::npos);
  EXPECT_FALSE(add_session(*state, "still failing"));
  // A kill now: what was answered as saved is there, what was not is not, and the
  // half of an append the full disk took was cut back.
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before"}));

  // The disk takes writes again: what was held goes out without another commit.
  disk.mend();
  EXPECT_TRUE(zenip::testing::eventually([&] { return !state->journal()->append_trouble(); }));
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before", "while failing", "still failing"}));
  EXPECT_TRUE(add_session(*state, "after"));
  EXPECT_EQ(sessions_after_restart(home.path()).count("after"), 1u);
}

INSTANTIATE_TEST_SUITE_P(DiskFullAndReadOnly, JournalFaults, ::testing::Values(ENOSPC, EROFS),
                         [](const auto& info) { return info.param == ENOSPC ? "disk_full" : "read_only"; });

TEST(JournalFaults, AJournalTheDiskRefusesAtAStartWithoutOneHoldsTheCommitsUntilItTakesIt) {
  FaultyDisk disk;
  zenip::testing::TempDir home;
  {
    auto before = new_server_state(home / "state.json");
    testing::commit_session(*before, "before");
  }
  ASSERT_FALSE(stdfs::exists(home / "state.journal"));
  disk.fail(home.path(), EROFS);
  auto state = running_state(home.path());
  std::string error;
  EXPECT_FALSE(add_session(*state, "while failing", &error));
  EXPECT_EQ(error.rfind("the change could not be saved: ", 0), 0u) << error;
  EXPECT_NE(error.find(Error::from_errno(EROFS).message()), std::string::npos) << error;
  EXPECT_TRUE(state->journal()->append_trouble());
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before"}));

  disk.mend();
  EXPECT_TRUE(zenip::testing::eventually([&] { return !state->journal()->append_trouble(); }));
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before", "while failing"}));
  EXPECT_TRUE(add_session(*state, "after"));
  EXPECT_EQ(sessions_after_restart(home.path()).count("after"), 1u);
}

TEST(JournalFaults, AJournalFoundAfterACleanStopTakesTheAppendsWhenTheHomeTakesNoNewFile) {
  FaultyDisk disk;
  zenip::testing::TempDir home;
  {
    auto before = running_state(home.path());
    ASSERT_TRUE(add_session(*before, "before"));
    // A clean stop: state.json holds every change, the journal its header alone.
    ASSERT_TRUE(before->journal()->checkpoint());
  }
  disk.disk.fail({.under = home.path(),
                  .ops = zenip::testing::FaultEnv::creates | zenip::testing::FaultEnv::renames |
                         zenip::testing::FaultEnv::unlinks,
                  .error_number = EROFS});
  auto state = running_state(home.path());
  EXPECT_TRUE(add_session(*state, "while locked"));
  EXPECT_FALSE(state->journal()->append_trouble());
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"before", "while locked"}));
}

TEST(JournalFaults, AFailedFullSaveLeavesTheJournalGoing) {
  FaultyDisk disk;
  zenip::testing::TempDir home;
  auto state = running_state(home.path());
  ASSERT_TRUE(add_session(*state, "first"));
  // state.json cannot be replaced; the journal beside it can still be written.
  disk.fail(home.path() / "state.json", EROFS);
  EXPECT_FALSE(state->journal()->checkpoint());
  ASSERT_TRUE(state->journal()->checkpoint_trouble());
  EXPECT_FALSE(state->journal()->append_trouble());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(add_session(*state, "after " + std::to_string(i)));
  EXPECT_EQ(sessions_after_restart(home.path()).size(), 21u);

  disk.mend();
  EXPECT_TRUE(state->journal()->checkpoint());
  EXPECT_FALSE(state->journal()->checkpoint_trouble());
  // state.json alone now holds them all.
  Store saved = load_store(home / "state.json");
  EXPECT_EQ(saved.sessions.size(), 21u);
  ASSERT_TRUE(add_session(*state, "last"));
  EXPECT_EQ(sessions_after_restart(home.path()).size(), 22u);
}

TEST(JournalFaults, AServerStartsOnAFullDiskAndGoesOnWithTheJournalItFound) {
  FaultyDisk disk;
  zenip::testing::TempDir home;
  {
    auto state = running_state(home.path());
    // Gone without a full save, as after a kill: the change is in the journal alone.
    ASSERT_TRUE(add_session(*state, "kept in the journal"));
  }
  disk.fail(home.path() / "state.json", ENOSPC);
  auto state = running_state(home.path());
  EXPECT_TRUE(add_session(*state, "after the restart"));
  disk.mend();
  EXPECT_EQ(sessions_after_restart(home.path()), (std::set<std::string>{"kept in the journal", "after the restart"}));
}

}  // namespace
}  // namespace zenip::server::persist
