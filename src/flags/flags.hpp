#pragma once
// Feature flags: the catalogue of unfinished or optional features, with the titles
// and descriptions the settings page shows and their defaults. Whether a flag is on
// is the ordinary boolean setting `flags.<name>` (settings::flag_enabled); their
// settings rows are the settings catalogue's (settings::flag_settings).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings/settings_results.hpp"

namespace zenip::flags {

// A flag of the catalogue (its record is read strictly: each of the four keys once, no
// other key, or the array form).
using Flag = model::Flag;

// The catalogue in its fixed order. Loaded from the built-in flags.json on first
// use (concurrent first callers wait for the one load); a catalogue that does not
// read stops the program with "src/flags.json lists the flags".
std::span<const Flag> flags();

// The flag named exactly `name`, or nullptr.
const Flag* find_flag(std::string_view name);

// Reads a catalogue text strictly: an array of objects with exactly the keys name,
// title, description and default (or arrays of the four values in that order),
// nothing but white space after it. Fails with the reader's error.
std::vector<Flag> read_flag_catalogue(std::string_view text);

}  // namespace zenip::flags
