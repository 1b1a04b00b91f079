#pragma once
// Changing one setting of config.toml: checking a value a user gave against the
// setting's catalogue row, and writing or removing one dotted key in the file in
// place. A change after which the file would not read as a whole is refused and
// nothing is written.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"

namespace zenip::settings {

// A value that passed its check, as it is written into config.toml: a flag, a
// whole number, a text (a TOML basic string) or a list of texts.
using SettingValue = std::variant<bool, std::int64_t, std::string, std::vector<std::string>>;

// The value as TOML text: true, -5, "text", ["a", "b"].
std::string setting_value_toml(const SettingValue& value);

// Whether an agent of this name is found on this computer (agent detection). The
// check of an agent setting accepts such a name besides those under [agents].
using FoundAgent = std::function<bool(std::string_view name)>;

// Checks a raw JSON value for a key: a catalogue row or an agent command key.
// Fails with the message that says what the setting takes.
SettingValue check_setting_value(std::string_view key, const json::value& raw,
                                 const FoundAgent& found_agent = {});

// Writes `value` under `key` in config.toml, or removes the key when there is no
// value. Accepts catalogue keys, agent command keys, any "flags.<name>" and the
// top-level "migrated". Runs under one process-wide lock, so concurrent changes
// never lose each other. Writes nothing when the text would not change; refuses
// with "<key> would make <path> unreadable" a text that does not read as a Config.
// The file is replaced atomically, with mode 0600 when it holds a secret.
void set_setting(std::string_view key, const std::optional<SettingValue>& value);

// Whether a config.toml text holds a secret (such as dictation.jev_key), so that
// it must be readable by its owner alone. A text that does not parse counts as one.
bool holds_secret(std::string_view config_text);

// ---- the checks' pieces ----

// A boolean as "true"/"false", a number as written, a string trimmed. Fails with
// "<key> takes a text, not <json>" for anything else.
std::string value_text(std::string_view key, const json::value& raw);
// A list of texts from a JSON array of strings, a text holding one, or a text of
// comma-separated items.
std::vector<std::string> parse_list_value(std::string_view key, const json::value& raw);
// Three positive whole numbers separated by white space and/or commas.
std::optional<std::array<std::int32_t, 3>> parse_check_in_minutes(std::string_view text);

}  // namespace zenip::settings
