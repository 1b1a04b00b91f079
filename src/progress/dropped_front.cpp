/*
 * Writes the note that heads a shortened log and reads it back. Both directions share the three
 * constants below, so a change of wording there stops notes already on disk from being recognised.
 * The size limit at the end of the note is not read back.
 */
#include "progress/dropped_front.hpp"

#include <charconv>
#include <fmt/format.h>

namespace zenip::progress {
namespace {

constexpr std::string_view note_start = "[zenip] the first ";
constexpr std::string_view between = " lines (";
constexpr std::string_view note_rest = " bytes) were dropped";

// Reads a decimal number at the front of `text` and removes it.
template <class Number>
bool take_number(std::string_view& text, Number& out) {
  // A value too large for `Number` fails: 4294967296 does not fit the 32-bit line count. A sign or
  // a leading space fails too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (error != std::errc{} || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool take(std::string_view& text, std::string_view part) {
  if (!text.starts_with(part)) return false;
  text.remove_prefix(part.size());
  return true;
}

}  // namespace

std::string dropped_front_note(const DroppedFront& dropped, std::uint64_t limit_bytes) {
  // Whole MiB, rounded down: 1073741824 bytes print as 1024.
  return fmt::format("{}{}{}{}{}: a run's log keeps its newest output, at most {} MiB", note_start, dropped.lines,
                     between, dropped.bytes, note_rest, limit_bytes / (1024 * 1024));
}

std::optional<DroppedFront> read_dropped_front(std::string_view first_line) {
  DroppedFront dropped;
  // Each step removes what it matched, so the order must follow the note; the first mismatch ends
  // the chain and no half-read numbers get out.
  if (!take(first_line, note_start) || !take_number(first_line, dropped.lines) || !take(first_line, between) ||
      !take_number(first_line, dropped.bytes) || !take(first_line, note_rest)) {
    return std::nullopt;
  }
  return dropped;
}

}  // namespace zenip::progress
