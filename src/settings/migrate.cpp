/*
 * Decides whether an installation keeps its former defaults, from a process-wide state, the marker
 * in config.toml and the store file. settle_migration_marker or finish_transition sets the state;
 * while it is undecided, predates_settings_migration judges by the files alone.
 */
#include "settings/migrate.hpp"

#include <atomic>
#include <filesystem>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "settings/change.hpp"
#include "settings/home.hpp"
#include "settings/settings.hpp"
#include "settings/home_files.hpp"

namespace zenip::settings {
namespace {

std::atomic<MigrationState> state{MigrationState::undecided};

// The marker as config.toml holds it: the boolean true. A whole number, as older
// builds wrote it, still counts (config_has_migration_marker).
void write_marker() { set_setting("migrated", SettingValue{true}); }

bool store_file_exists() {
  try {
    std::filesystem::path store = home_folder() / home_files::store;
    // With a relative home folder the answer would depend on the current folder, so it counts as
    // no store.
    if (store.is_relative()) return false;
    std::error_code ec;
    return fs::exists(store, ec);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

bool config_has_migration_marker() {
  try {
    // The table is kept while its entry is read: find points into it.
    const toml::Value table = read_config_table();
    const toml::Value* marker = table.find("migrated");
    if (marker == nullptr) return false;
    // An integer counts whatever its value, even 0, while `migrated = false` does not count.
    return marker->kind() == toml::Kind::integer ||
           (marker->kind() == toml::Kind::boolean && marker->as_boolean());
  } catch (const Error&) {
    return false;
  }
}

void settle_migration_marker(bool store_existed) {
  if (config_has_migration_marker()) {
    state = MigrationState::settled;
  } else if (store_existed) {
    state = MigrationState::predates;
  } else {
    // The write comes first: if it throws, the state does not claim a marker that was not stored.
    write_marker();
    state = MigrationState::settled;
  }
}

void finish_transition() {
  write_marker();
  state = MigrationState::settled;
}

bool predates_settings_migration() {
  switch (state.load()) {
    case MigrationState::settled:
      return false;
    case MigrationState::predates:
      // The state stays at predates, so the file is asked again on each call.
      return !config_has_migration_marker();
    case MigrationState::undecided:
      break;
  }
  if (config_has_migration_marker()) return false;
  return store_file_exists();
}

MigrationState migration_state() { return state.load(); }

void reset_migration_state() { state = MigrationState::undecided; }

}  // namespace zenip::settings
