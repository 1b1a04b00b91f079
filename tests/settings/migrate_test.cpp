/*
 * Checks how an installation is judged to predate the settings migration, and which defaults it
 * gets as a result. The answer rests on the marker in config.toml, on whether a store exists, and
 * on a state remembered for the whole process. settle_migration_marker decides that state,
 * finish_transition ends the older standing, and predates_settings_migration answers with or
 * without a decided state.
 */
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "settings/change.hpp"
#include "settings/migrate.hpp"
#include "settings/settings.hpp"
#include "support/home_fixture.hpp"

namespace zenip::settings {
namespace {

// The remembered state outlives a single test, so it is reset before and after each one. Otherwise
// a test that expects undecided would depend on which test ran earlier.
class Migration : public testing::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    reset_migration_state();
  }
  void TearDown() override {
    reset_migration_state();
    HomeTest::TearDown();
  }
  // An existing state.json is what makes a home without the marker count as an older installation.
  void write_store() {
    fs::create_dirs(home_);
    fs::write_file_atomic(home_ / "state.json", "{}");
  }
};

// The argument false means there was no earlier installation, so the marker is written at once,
// creating the file if needed.
TEST_F(Migration, FreshInstallationIsMarked) {
  settle_migration_marker(false);
  EXPECT_TRUE(config_exists());
  EXPECT_TRUE(config_has_migration_marker());
  EXPECT_NO_THROW(load_config());  // the marker is written in the form the record reads
  EXPECT_EQ(migration_state(), MigrationState::settled);
  EXPECT_FALSE(predates_settings_migration());
}

TEST_F(Migration, OlderInstallationStaysOlderUntilMarked) {
  write_store();
  write_config("[server]\nport = 1\n");
  settle_migration_marker(true);
  EXPECT_EQ(read_config(), "[server]\nport = 1\n");
  EXPECT_EQ(migration_state(), MigrationState::predates);
  EXPECT_TRUE(predates_settings_migration());
  // Settling again must not turn an older installation into a settled one.
  settle_migration_marker(true);
  EXPECT_TRUE(predates_settings_migration());

  write_config("migrated = 1\n[server]\nport = 1\n");  // added by hand
  // The remembered state is still predates here, so the marker must be looked up in the file
  // again.
  EXPECT_FALSE(predates_settings_migration());
}

// The marker is found even where load_config refuses the file for an unknown key, so looking for
// it must not depend on the strict record. The reset repeats the check without a remembered state.
TEST_F(Migration, StrayKeyDoesNotHideTheMarker) {
  write_store();
  write_config("migrated = 1\n[server]\nport = 1\nprot = 2\n");
  EXPECT_THROW(load_config(), Error);
  settle_migration_marker(true);
  EXPECT_EQ(migration_state(), MigrationState::settled);
  EXPECT_FALSE(predates_settings_migration());
  reset_migration_state();
  EXPECT_FALSE(predates_settings_migration());
}

TEST_F(Migration, FinishingTheTransition) {
  write_store();
  settle_migration_marker(true);
  EXPECT_TRUE(predates_settings_migration());
  finish_transition();
  EXPECT_EQ(migration_state(), MigrationState::settled);
  EXPECT_FALSE(predates_settings_migration());
  EXPECT_TRUE(config_has_migration_marker());
}

// Nothing settles the state here, so each answer comes from the files as they are, and asking
// leaves the state undecided.
TEST_F(Migration, CommandLineProcessDecidesFromFiles) {
  EXPECT_FALSE(predates_settings_migration());  // fresh: no store
  write_store();
  EXPECT_TRUE(predates_settings_migration());
  write_config("migrated = true\n");  // the boolean form counts as well
  EXPECT_FALSE(predates_settings_migration());
  EXPECT_EQ(migration_state(), MigrationState::undecided);
}

// An older installation keeps its earlier defaults only where the file says nothing.
TEST_F(Migration, EarlierDefaultsOnlyForAbsentKeys) {
  write_store();
  write_config("[github]\nenabled = false\n[plugins]\nbook = \"ask\"\n[jira]\n");
  settle_migration_marker(true);
  auto config = load_config();
  // The arguments are the stored value, the earlier default and the present one. A stored false
  // wins over the earlier true; [jira] has no enabled key, so it gets true until the transition is
  // finished.
  EXPECT_FALSE(with_earlier_default(config.github->enabled, true, false));
  EXPECT_TRUE(with_earlier_default(config.jira->enabled, true, false));
  EXPECT_EQ(with_earlier_default(config.plugins->book, std::string("always"), std::string("ask")), "ask");
  EXPECT_EQ(with_earlier_default(std::optional<std::string>(), std::string("always"), std::string("ask")), "always");

  finish_transition();
  EXPECT_FALSE(with_earlier_default(load_config().jira->enabled, true, false));
}

// The state may change only once the marker is in the file, so a throw leaves it undecided.
TEST_F(Migration, FailedWriteLeavesStateUndecided) {
  write_config("[server]\nprot = 1\n");  // unreadable: the marker cannot be added
  EXPECT_THROW(settle_migration_marker(false), Error);
  EXPECT_EQ(migration_state(), MigrationState::undecided);
}

}  // namespace
}  // namespace zenip::settings
