#include "cli/matched_values.hpp"

#include "core/duration.hpp"

namespace zenip::cli {
namespace {

// The value read by `parse`, which the matcher has already accepted.
template <class Parse>
auto reread(const std::string& id, const std::string& text, Parse parse) {
  auto value = parse(text);
  if (!value) mismatched_definition(id);
  return *value;
}

template <class Parse>
auto take_optional_parsed(Matches& m, const std::string& id, Parse parse)
    -> std::optional<std::decay_t<decltype(*parse(std::string()))>> {
  auto text = take_optional(m, id);
  if (!text) return std::nullopt;
  return reread(id, *text, parse);
}

}  // namespace

std::vector<std::filesystem::path> take_paths(Matches& m, const std::string& id) {
  std::vector<std::filesystem::path> paths;
  for (std::string& text : take_list(m, id)) paths.emplace_back(std::move(text));
  return paths;
}

std::optional<std::uint32_t> take_optional_u32(Matches& m, const std::string& id) {
  return take_optional_parsed(m, id, [](const std::string& t) { return parse_u32(t); });
}

std::optional<std::size_t> take_optional_usize(Matches& m, const std::string& id) {
  auto value = take_optional_u64(m, id);
  if (!value) return std::nullopt;
  return static_cast<std::size_t>(*value);
}

std::size_t take_usize(Matches& m, const std::string& id) { return static_cast<std::size_t>(take_u64(m, id)); }

std::optional<std::uint64_t> take_optional_duration(Matches& m, const std::string& id) {
  return take_optional_parsed(m, id, [](const std::string& t) { return parse_duration(t); });
}

std::optional<LineRange> take_optional_line_range(Matches& m, const std::string& id) {
  return take_optional_parsed(m, id, [](const std::string& t) { return parse_line_range(t); });
}

std::vector<Region> take_regions(Matches& m, const std::string& id) {
  std::vector<Region> regions;
  for (const std::string& text : take_list(m, id)) {
    regions.push_back(reread(id, text, [](const std::string& t) { return parse_region(t); }));
  }
  return regions;
}

std::optional<TimeStretch> take_optional_time_stretch(Matches& m, const std::string& id) {
  return take_optional_parsed(m, id, [](const std::string& t) { return parse_time_stretch(t); });
}

}  // namespace zenip::cli
