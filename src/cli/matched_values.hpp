#pragma once
// Reading the typed values of the matches: the line ranges, picture regions, time stretches,
// durations and numbers that the matcher has already checked.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/time_stretch.hpp"
#include "cli/tree.hpp"
#include "cli/values.hpp"

namespace zenip::cli {

std::vector<std::filesystem::path> take_paths(Matches& m, const std::string& id);
std::optional<std::uint32_t> take_optional_u32(Matches& m, const std::string& id);
std::optional<std::size_t> take_optional_usize(Matches& m, const std::string& id);
std::size_t take_usize(Matches& m, const std::string& id);
std::optional<std::uint64_t> take_optional_duration(Matches& m, const std::string& id);  // seconds
std::optional<LineRange> take_optional_line_range(Matches& m, const std::string& id);
std::vector<Region> take_regions(Matches& m, const std::string& id);
std::optional<TimeStretch> take_optional_time_stretch(Matches& m, const std::string& id);

}  // namespace zenip::cli
