#pragma once
// Reading settings. Every part of zenip reads config.toml through these functions,
// and nothing is cached: each call reads the file anew, so a change written by
// set_setting is seen by the next read in any thread or process.
//
// Three forms of the file:
// - the typed `Config` record (load_config, load_config_or_default), for features
//   that read their table of the file;
// - the generic TOML table (read_config_table), which accepts any key, for reading
//   by dotted key (setting_value, lookup_dotted_key);
// - resolved settings (resolve_setting, list_settings, get_setting): a catalogue
//   row's effective value with its source: the environment before the file before
//   the default.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "config/toml.hpp"
#include "core/json.hpp"
#include "model/settings/settings_results.hpp"
#include "settings/catalogue.hpp"

namespace zenip::settings {

// config.toml in the home folder. Fails like home_folder ("HOME is not set").
std::filesystem::path config_path();

// The text of config.toml, or nothing when the file does not exist. Fails with
// "reading <path>" over the system's error, also for text that is not UTF-8.
std::optional<std::string> read_config_text(const std::filesystem::path& path);

// The file as a `Config`; a missing file gives the default record. Fails with
// "reading <path>" over the system's or the TOML reader's error.
config::Config load_config();
// The same, but a failure is logged as a warning (target zenip::config) and the
// default record is returned. Never fails.
config::Config load_config_or_default();

// The file as a generic table (keys sorted, any key accepted); a missing file gives
// an empty table. Fails with "reading <path>" over the cause.
toml::Value read_config_table();
// The item under a dotted key ("server.port"), or nullptr. Every part but the last
// must name a table; empty parts are looked up as empty names.
const toml::Value* lookup_dotted_key(const toml::Value& table, std::string_view key);
// A TOML item as JSON: tables as objects (sorted keys), date-times as their text,
// NaN and infinities as null.
json::value toml_to_json(const toml::Value& item);

// The JSON value the file holds under a dotted key, or nothing (no default, no
// override; an unreadable file gives nothing). Never fails.
std::optional<json::value> setting_value(std::string_view key);

// The log filter text config.toml holds under developer.log, when it is a text: what
// the server hands to log::init_logging. Never fails.
std::optional<std::string> configured_log_filter();

// A row's effective value with its source ("env", "file" or "default"), its override
// variable and its notice: as `config get` answers it.
using ResolvedSetting = model::SettingEntry;

// The effective value of a row: its environment variable when set (and usable),
// else the file's value as stored, else the row's default.
ResolvedSetting resolve_setting(const SettingSpec& spec, const toml::Value& table);

// Whether the feature flag `name` is on: its row resolves to the boolean true. An
// unknown flag is off. flag_enabled reads the file itself; an unreadable file
// leaves every flag off.
bool flag_enabled_in(const toml::Value& table, std::string_view name);
bool flag_enabled(std::string_view name);

// Every row whose gate flag (if any) is on, built-in rows then flag rows, then one
// entry "agents.<name>.command" per agent table of the file, by name.
std::vector<ResolvedSetting> list_settings();
std::vector<ResolvedSetting> list_settings(const toml::Value& table);

// The file's generic table as a `Config` for a listing, which must show a file that
// the record refuses too (an agent without its command, a flag written as text): the
// record when the table reads as one, else the default record holding the agent
// tables that read on their own. Never fails.
config::Config config_for_listing(const toml::Value& table);

// Fails with "<key> belongs to the experimental feature <title>, which is off; ..."
// when the key's catalogue row is gated by a flag that is off in `table`. Keys that
// are no catalogue row pass.
void check_setting_gate(const toml::Value& table, std::string_view key);

// One setting by key, as `config get` shows it. Refuses a row whose gate flag is
// off, an agent command key the file lacks, and a key that is no setting.
ResolvedSetting get_setting(const toml::Value& table, std::string_view key);

// Whether a switch-like bool row is on, as the code that acts on it must decide:
// resolve_setting's answer when it is a boolean, else the row's default, so that
// `config get` and the action agree. The browser and desktop switches are not read
// here: showing a page reads ZENIP_NO_BROWSER and ZENIP_NO_DESKTOP by its own rule
// (app_client/open_in_app.hpp). An unreadable file counts as no file. Never fails.
bool switch_on(std::string_view key);

// What ZENIP_NO_BROWSER or ZENIP_NO_DESKTOP says of its setting, as the settings
// show it: nothing when the variable is unset or empty; else the feature is on for
// exactly "0" and off for any other value (blanks included).
std::optional<bool> env_turns_off(const char* variable);

// "agents.<name>.command" with a name of ASCII letters, digits, "-" and "_".
bool is_agent_command_key(std::string_view key);
// The name inside an agent command key.
std::string_view agent_name_of(std::string_view key);

}  // namespace zenip::settings
