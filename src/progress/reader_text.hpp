#pragma once
// Small text pieces the output readers share: unsigned numbers as test output writes
// them, prefixes and suffixes, and cuts counted in characters rather than bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/progress.hpp"

namespace zenip::progress {

// An unsigned 32-bit decimal number: an optional leading "+", then digits only, no
// overflow. The text is taken as it is (no trimming).
std::optional<std::uint32_t> read_u32(std::string_view text);

// The text without its leading white space (Unicode White_Space).
std::string_view trim_start(std::string_view text);

// A failure as a reader creates it: the name, no file, step 0, an empty excerpt.
model::ProgressFailure new_failure(std::string name, std::optional<std::uint32_t> line);

inline bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

}  // namespace zenip::progress
