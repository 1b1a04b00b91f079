#pragma once
// The settings migration marker. Features that send data off the computer (outside
// services, dictation clean-up, link previews, plugins) are off until the user
// turns them on; an installation from before that rule keeps its former defaults.
// The top-level key `migrated` of config.toml marks an installation that started
// under the new rules; without it, the existence of the store file (state.json)
// tells an older installation from a fresh one.
#include <cstdint>
#include <optional>
#include <utility>

namespace zenip::settings {

enum class MigrationState : std::uint8_t { undecided = 0, settled = 1, predates = 2 };

// Called once by the server's start, given whether state.json existed: a marked
// installation is settled, an older one predates, and a fresh one gets the marker
// written (and is settled when that write succeeds; its error is thrown).
void settle_migration_marker(bool store_existed);

// Ends the transition of an older installation: writes the marker, then settles.
void finish_transition();

// Whether the installation predates the new rules. Reads config.toml anew, so a
// marker added by hand counts at once. Never fails.
bool predates_settings_migration();

// The value a feature acts on for a setting whose default changed with the new
// rules: what config.toml says whenever it says anything (an explicit `enabled =
// false` or a plugin choice is always honoured), else the earlier default for an
// installation that predates the rules, else the current default.
template <class T>
T with_earlier_default(const std::optional<T>& written, T earlier_default, T current_default) {
  if (written) return *written;
  return predates_settings_migration() ? std::move(earlier_default) : std::move(current_default);
}

// The marker state of this process (undecided outside the server).
MigrationState migration_state();
// Back to undecided, as in a process that has not settled it (for tests).
void reset_migration_state();

// Whether config.toml carries the marker. Read from the generic table, so a stray
// key elsewhere in the file does not make a migrated installation look old.
bool config_has_migration_marker();

}  // namespace zenip::settings
