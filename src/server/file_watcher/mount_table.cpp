/*
 * Turns the text of /proc/self/mountinfo into a sorted set of mount numbers and folders, and
 * compares two such sets. Each line is cut into fields from the left, and a line whose number or
 * folder does not parse is dropped without failing the rest. The comparison relies on both sets
 * sharing one order, by number first and then by folder.
 */
#include "server/file_watcher/mount_table.hpp"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

#include "core/error.hpp"
#include "core/fs.hpp"

namespace zenip::server::file_watcher {

namespace {

// The next field of a line separated by single spaces; empty at its end.
std::string_view next_field(std::string_view& line) {
  const auto end = line.find(' ');
  auto field = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return field;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Undoes the kernel's escapes of a path field: a backslash and three octal digits.
std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t at = 0; at < field.size(); ++at) {
    // All three digits must lie inside the field, so a backslash near its end is kept as it
    // stands. For "\040" the value is 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (field[at] == '\\' && at + 3 < field.size() && is_octal(field[at + 1]) && is_octal(field[at + 2]) &&
        is_octal(field[at + 3])) {
      const int value = (field[at + 1] - '0') * 64 + (field[at + 2] - '0') * 8 + (field[at + 3] - '0');
      // Three octal digits reach 511, more than a byte holds: "\777" stays as written.
      if (value <= 0xff) {
        out.push_back(static_cast<char>(value));
        at += 3;
        continue;
      }
    }
    out.push_back(field[at]);
  }
  return out;
}

std::optional<MountEntry> parse_line(std::string_view line) {
  const auto id_field = next_field(line);
  std::uint64_t id = 0;
  const auto [end, error] = std::from_chars(id_field.data(), id_field.data() + id_field.size(), id);
  // The number must fill its whole field: "12x" stops at the x and the line is refused.
  if (id_field.empty() || error != std::errc() || end != id_field.data() + id_field.size()) return std::nullopt;
  for (int skipped = 0; skipped < 3; ++skipped) next_field(line);  // parent, device, root
  const auto point = next_field(line);
  if (point.empty() || point.front() != '/') return std::nullopt;
  auto folder = std::filesystem::path(unescape(point)).lexically_normal();
  if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();  // "/a/" is "/a"
  return MountEntry{id, std::move(folder)};
}

}  // namespace

MountTable parse_mount_table(std::string_view text) {
  MountTable table;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (auto entry = parse_line(text.substr(0, end))) table.insert(std::move(*entry));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return table;
}

std::optional<MountTable> read_mount_table() {
  try {
    return parse_mount_table(fs::read_file("/proc/self/mountinfo"));
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::vector<std::filesystem::path> changed_mount_points(const MountTable& before, const MountTable& after) {
  std::vector<MountEntry> changed;
  // A folder unmounted and mounted again differs by number, as {40, /mnt} and {57, /mnt}: both
  // entries come out here, and the set of points below folds them into one /mnt.
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(changed));
  std::set<std::filesystem::path> points;
  for (auto& entry : changed) points.insert(std::move(entry.point));
  return {points.begin(), points.end()};
}

}  // namespace zenip::server::file_watcher
