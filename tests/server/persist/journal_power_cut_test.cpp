// Power cuts under the journal: the store's state runs on a FaultEnv that loses every
// byte not yet synced (and every rename whose folder was not synced) at a random call
// of its work: an append, its sync, a full save's temporary file, its rename, the new
// journal, the start's own writes. After each of 200 cuts the store opens from what
// the disk kept, with no damage, and holds every session whose commit was answered as
// saved, in this round and all the rounds before. A kill (journal_crash_test) keeps the
// page cache; this is where a missing sync shows.
//
// The seed is random and printed with any failure; ZENIP_POWER_CUT_SEED repeats a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "core/env.hpp"
#include "server/persist/journal_sessions.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

std::uint64_t power_cut_seed() {
  if (const char* given = std::getenv("ZENIP_POWER_CUT_SEED"); given != nullptr && *given != '\0') {
    return std::strtoull(given, nullptr, 10);
  }
  return std::random_device{}();
}

TEST(JournalPowerCut, NothingAnsweredAsSavedIsLostAtTwoHundredRandomCuts) {
  const std::uint64_t seed = power_cut_seed();
  SCOPED_TRACE("power cut seed " + std::to_string(seed) + " (ZENIP_POWER_CUT_SEED=" + std::to_string(seed) +
               " repeats this run)");
  std::mt19937_64 random(seed);
  zenip::testing::FaultEnv disk;
  UseEnv in_use(disk);
  zenip::testing::TempDir home;

  std::set<std::string> saved;
  std::uint64_t next = 0;
  std::uint64_t unsaved = 0;
  std::uint64_t checkpoints = 0;
  for (int cut = 0; cut < 200; ++cut) {
    // What the disk kept opens whole and holds everything answered as saved.
    const std::set<std::string> found = testing::sessions_after_restart(home.path());
    std::size_t lost = 0;
    for (const auto& name : saved) lost += found.count(name) == 0;
    ASSERT_EQ(lost, 0u) << "of " << saved.size() << " sessions answered as saved, after cut " << cut;

    auto state = testing::running_state(home.path());
    // Somewhere in the start's own writes, the next commits, or a full save among them.
    disk.cut_power_after(std::uniform_int_distribution<std::uint64_t>(0, 48)(random));
    while (!disk.power_is_cut()) {
      const std::string name = "session " + std::to_string(next++);
      if (testing::add_session(*state, name)) {
        saved.insert(name);
      } else {
        ++unsaved;
      }
      if (std::uniform_int_distribution<int>(0, 5)(random) == 0) {
        state->journal()->checkpoint();
        ++checkpoints;
      }
    }
    // The machine is down: what the state still tries to write is refused.
    state.reset();
    disk.restore_power();
  }
  const std::set<std::string> found = testing::sessions_after_restart(home.path());
  std::size_t lost = 0;
  for (const auto& name : saved) lost += found.count(name) == 0;
  EXPECT_EQ(lost, 0u) << "of " << saved.size() << " sessions answered as saved";
  // The cuts fell on work of every kind: commits saved and refused, full saves.
  EXPECT_GT(saved.size(), 200u);
  EXPECT_GT(unsaved, 20u);
  EXPECT_GT(checkpoints, 100u);
}

}  // namespace
}  // namespace zenip::server::persist
