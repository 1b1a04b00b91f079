// The built-in producer's own hunks: change ranges grouped into hunks with 3 lines of
// context, rows, counts, the section line, and the size estimate behind `large`.
#include "core/text.hpp"
#include "git/review_diff.hpp"

namespace zenip::git {

namespace {

using model::DiffHunk;
using model::DiffRow;
using model::RowKind;

constexpr std::size_t context_lines = 3;
// Twice the context. With a gap of six unchanged lines or fewer, the context after one range
// touches or overlaps the context before the next. If a range ends at 10 and the next starts at
// 16, they share a hunk. A start at 17 opens a new one, whose context begins at 14, just past the
// earlier hunk's end at 13.
constexpr std::size_t join_distance = 6;
constexpr std::size_t section_bytes = 80;

// Lines with their LF (the last may lack it); an empty text has none.
std::vector<std::string_view> lines_with_ends(std::string_view text) {
  return text::split_lines(text, text::LineEnds::kept);
}

// Drops one LF and then one CR, in that order, so "a\r\n" and "a\n" both show as "a". A pair of
// lines that differ only in their ending therefore appears as a deletion and an addition with
// equal text.
std::string row_text(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return text::from_utf8_lossy(line);
}

bool starts_like_declaration(std::string_view line) {
  if (line.empty()) return false;
  unsigned char first = static_cast<unsigned char>(line.front());
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '$' || first == '_';
}

// Searches upward from the line just above first_line, which must not exceed the number of old
// lines. The test runs before the decrement, so first_line 0 looks at nothing and the unsigned
// index does not wrap. The 80-byte cut may split a multi-byte character; the lossy conversion
// deals with the broken tail.
std::string section_above(const std::vector<std::string_view>& old_lines, std::size_t first_line) {
  for (std::size_t i = first_line; i-- > 0;) {
    if (!starts_like_declaration(old_lines[i])) continue;
    std::string_view cut = old_lines[i].substr(0, section_bytes);
    while (!cut.empty() && std::isspace(static_cast<unsigned char>(cut.back()))) cut.remove_suffix(1);
    return std::string(text::trim(text::from_utf8_lossy(cut)));
  }
  return "";
}

struct HunkPlan {
  std::size_t first;  // index of the first range
  std::size_t last;   // index of the last range
};

std::vector<HunkPlan> group_ranges(const std::vector<ChangeRange>& ranges) {
  std::vector<HunkPlan> plans;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    // Measured from the last range joined so far, not from the first, so a chain of close changes
    // grows into one hunk of any length. This relies on the ranges being in ascending order.
    if (!plans.empty() && ranges[i].old_start <= ranges[plans.back().last].old_end + join_distance) {
      plans.back().last = i;
    } else {
      plans.push_back({i, i});
    }
  }
  return plans;
}

std::size_t estimate_start(const ReviewFile& file) {
  return 2 * (file.path.size() + (file.old_path ? file.old_path->size() : file.path.size())) + 64;
}

}  // namespace

// Ranges are zero-based and half-open. For ten old lines and one range, old [4,5) to new [4,6),
// the hunk spans old [1,8) and new [1,9): three context rows, one deletion, two additions and
// three context rows, with both starts shown as 2.
void diff_texts(ReviewFile& file, std::string_view old_text, std::string_view new_text) {
  auto old_lines = lines_with_ends(old_text);
  auto new_lines = lines_with_ends(new_text);
  auto ranges = change_ranges(old_text, new_text);
  std::size_t estimate = estimate_start(file);
  std::size_t rows = 0;
  std::vector<DiffHunk> hunks;
  for (const auto& plan : group_ranges(ranges)) {
    const auto& first = ranges[plan.first];
    const auto& last = ranges[plan.last];
    std::size_t old_begin = first.old_start >= context_lines ? first.old_start - context_lines : 0;
    std::size_t old_end = std::min(old_lines.size(), last.old_end + context_lines);
    // The lines before the first range are equal on both sides, so the new side steps back by the
    // same number. With old_start 10, new_start 12 and old_begin 7, the new side begins at 9.
    std::size_t new_begin = first.new_start - (first.old_start - old_begin);
    DiffHunk hunk;
    // Starts are one-based, except that an empty side keeps its zero-based position, as in unified
    // diffs: a diff from an empty text has old start 0 and new start 1.
    hunk.old_start = static_cast<std::uint32_t>(old_end > old_begin ? old_begin + 1 : old_begin);
    std::size_t new_end = last.new_end + (old_end - last.old_end);
    hunk.new_start = static_cast<std::uint32_t>(new_end > new_begin ? new_begin + 1 : new_begin);
    hunk.section = section_above(old_lines, old_begin);
    estimate += 32 + hunk.section.size();
    std::size_t old_at = old_begin;
    std::size_t new_at = new_begin;
    auto push = [&](RowKind kind, std::optional<std::uint32_t> old, std::optional<std::uint32_t> new_,
                    std::string_view line) {
      estimate += line.size() + 1;
      ++rows;
      hunk.rows.push_back(DiffRow{kind, old, new_, row_text(line)});
    };
    // Moves both positions in step, which keeps the row numbers paired. The old line stands for
    // both sides, as the text is unchanged here.
    auto context_to = [&](std::size_t old_stop) {
      for (; old_at < old_stop; ++old_at, ++new_at) {
        push(RowKind::same, std::uint32_t(old_at + 1), std::uint32_t(new_at + 1), old_lines[old_at]);
      }
    };
    for (std::size_t r = plan.first; r <= plan.last; ++r) {
      const auto& range = ranges[r];
      context_to(range.old_start);
      for (; old_at < range.old_end; ++old_at) push(RowKind::del, std::uint32_t(old_at + 1), std::nullopt, old_lines[old_at]);
      // Leaves new_at at the range's new_end, where the next context_to must begin.
      for (new_at = range.new_start; new_at < range.new_end; ++new_at) {
        push(RowKind::add, std::nullopt, std::uint32_t(new_at + 1), new_lines[new_at]);
      }
      // Counted while the hunks are built, so a file found too large below still reports its added
      // and deleted lines.
      file.del += static_cast<std::uint32_t>(range.old_end - range.old_start);
      file.add += static_cast<std::uint32_t>(range.new_end - range.new_start);
    }
    context_to(old_end);
    hunks.push_back(std::move(hunk));
  }
  // Hunks reach the file only after this check, so a file over a limit ends with no hunks instead
  // of a cut-off list.
  if (estimate > review_size_limit || rows > review_row_limit) {
    file.large = true;
    file.hunks.clear();
    return;
  }
  for (auto& hunk : hunks) file.hunks.push_back(std::move(hunk));
}

}  // namespace zenip::git
