#pragma once
// A run log that reached its size limit drops its older output from the front. The
// first line of the file then says so, and says how much went: the lines and bytes
// before the first line kept. Line numbers and byte offsets go on as if nothing had
// been dropped, so that a failure's line number and a reader's offset stay good: the
// note stands as the last dropped line (its number is `lines`), and the first line
// kept starts at offset `bytes` of the whole output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::progress {

struct DroppedFront {
  std::uint32_t lines = 0;  // lines dropped: the first line kept is number lines + 1
  std::uint64_t bytes = 0;  // bytes dropped: the first line kept starts at this offset

  // Added to an offset in the file, whose note takes `note_size` bytes with its line
  // feed, to give the offset in the whole output.
  std::int64_t offset_shift(std::uint64_t note_size) const {
    return static_cast<std::int64_t>(bytes) - static_cast<std::int64_t>(note_size);
  }
};

// "[zenip] the first 120 lines (4096 bytes) were dropped: a run's log keeps its
// newest output, at most 1024 MiB", without a line feed.
std::string dropped_front_note(const DroppedFront& dropped, std::uint64_t limit_bytes);

// What a log's first line (without its line feed) says was dropped; none for any
// other line.
std::optional<DroppedFront> read_dropped_front(std::string_view first_line);

}  // namespace zenip::progress
