/*
 * Aligns texts line by line and builds both the three-way merge and the line diff on that
 * alignment. For a merge, the base is aligned with each side; base lines matched in both are sync
 * lines, copied as they are, and the stretches between them go to Merger::chunk, which picks a
 * side or records a conflict. For a diff, the alignment becomes a list of marked entries, of which
 * only those near a change are written. Lines are views, so the input texts must outlive the work;
 * results own their strings.
 */
#include "merge/merge.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zenip::merge {
namespace {

using Lines = std::span<const std::string_view>;

// Above this many pairs of middle lines the quadratic table (16 MB of counts at the
// limit) is not worth it: the middle then counts as wholly changed.
constexpr std::size_t max_middle_pairs = 4'000'000;

// Numbers the distinct lines of both middles so that the table compares integers
// instead of bytes.
void number_lines(Lines a, Lines b, std::vector<std::uint32_t>& ids_a, std::vector<std::uint32_t>& ids_b) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  ids.reserve(a.size() + b.size());
  auto id_of = [&](std::string_view line) {
    // The map's size is read before the insertion, so a new line gets the next free number and a
    // repeated one keeps its first.
    return ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second;
  };
  ids_a.reserve(a.size());
  ids_b.reserve(b.size());
  for (auto line : a) ids_a.push_back(id_of(line));
  for (auto line : b) ids_b.push_back(id_of(line));
}

// Longest common subsequence of the middles a and b, which start at line `offset`
// of both texts; matches go into `out`.
void match_middle(Lines a, Lines b, std::size_t offset, Alignment& out) {
  const std::size_t rows = a.size() + 1;
  const std::size_t cols = b.size() + 1;
  std::vector<std::uint32_t> ida, idb;
  number_lines(a, b, ida, idb);

  // table[x * cols + y]: LCS length of a[x..] and b[y..]; the last row and column are 0.
  auto table = std::make_unique_for_overwrite<std::uint32_t[]>(rows * cols);
  std::fill_n(table.get() + (rows - 1) * cols, cols, 0u);
  for (std::size_t x = 0; x + 1 < rows; ++x) table[x * cols + cols - 1] = 0;
  for (std::size_t x = a.size(); x-- > 0;) {
    std::uint32_t* row = table.get() + x * cols;
    const std::uint32_t* below = row + cols;
    for (std::size_t y = b.size(); y-- > 0;) {
      // Each cell needs the row below and the cell to its right, hence both loops run backwards
      // from the zero edges.
      row[y] = ida[x] == idb[y] ? below[y + 1] + 1 : std::max(below[y], row[y + 1]);
    }
  }

  std::size_t x = 0, y = 0;
  while (x < a.size() && y < b.size()) {
    // Taking equal lines at once never shortens the result. For A = [p, q] and B = [q, p] the
    // first lines differ and both ways on promise 1, so p is passed over and q is matched: out[1]
    // = 0.
    if (ida[x] == idb[y]) {
      out[offset + x] = offset + y;
      ++x;
      ++y;
    } else if (table[(x + 1) * cols + y] >= table[x * cols + y + 1]) {
      ++x;  // on a tie the line of A is passed over first
    } else {
      ++y;
    }
  }
}

bool equal_lines(Lines a, Lines b) { return std::ranges::equal(a, b); }

std::string join(Lines lines) {
  std::string out;
  for (auto line : lines) out += line;
  return out;
}

class Merger {
 public:
  explicit Merger(bool prefer_theirs, std::size_t expected_size) : prefer_theirs_(prefer_theirs) {
    result_.text.reserve(expected_size);
  }

  void append(Lines lines) {
    for (auto line : lines) result_.text += line;
  }

  // Settles one stretch between sync lines. The order of tests matters: a side equal to the base
  // yields to the other, and the same change on both sides is written once, without a conflict.
  // Stretches of equal length are then settled line by line: base [a, b], ours [A, b], theirs [a,
  // B] gives A, B. The calls made there have one line each, so they never split again.
  void chunk(Lines base, Lines ours, Lines theirs) {
    if (equal_lines(base, ours)) return append(theirs);
    if (equal_lines(base, theirs)) return append(ours);
    if (equal_lines(ours, theirs)) return append(ours);
    if (base.size() >= 2 && base.size() == ours.size() && base.size() == theirs.size()) {
      for (std::size_t k = 0; k < base.size(); ++k) {
        chunk(base.subspan(k, 1), ours.subspan(k, 1), theirs.subspan(k, 1));
      }
      return;
    }
    append(prefer_theirs_ ? theirs : ours);
    result_.conflicts.push_back(Conflict{join(ours), join(theirs)});
  }

  // Moves the result out, so it has to be the last call on a Merger.
  MergeResult take() { return std::move(result_); }

 private:
  bool prefer_theirs_;
  MergeResult result_;
};

struct Entry {
  char marker;
  std::string_view line;
};

// Matched indexes must rise, as match_lines makes them. Between two matched lines the removed
// lines come before the added ones, because additions wait for the next match or the end.
std::vector<Entry> diff_entries(Lines old_lines, Lines new_lines) {
  const Alignment alignment = match_lines(old_lines, new_lines);
  std::vector<Entry> entries;
  entries.reserve(old_lines.size() + new_lines.size());
  std::size_t next_new = 0;
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    if (!alignment[i]) {
      entries.push_back({'-', old_lines[i]});
      continue;
    }
    for (; next_new < *alignment[i]; ++next_new) entries.push_back({'+', new_lines[next_new]});
    entries.push_back({' ', old_lines[i]});
    next_new = *alignment[i] + 1;
  }
  for (; next_new < new_lines.size(); ++next_new) entries.push_back({'+', new_lines[next_new]});
  return entries;
}

// The line feed is taken off and put back so that a last line without one still ends its row.
void write_entry(std::string& out, const Entry& entry) {
  std::string_view line = entry.line;
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  out += entry.marker;
  out += line;
  out += '\n';
}

}  // namespace

Alignment match_lines(Lines a, Lines b) {
  const std::size_t m = a.size();
  const std::size_t n = b.size();
  Alignment out(m);

  std::size_t p = 0;
  for (; p < m && p < n && a[p] == b[p]; ++p) out[p] = p;
  if (p == m || p == n) return out;

  std::size_t ea = m;
  std::size_t eb = n;
  // Stopping at p keeps the suffix from claiming lines the prefix has already matched.
  while (ea > p && eb > p && a[ea - 1] == b[eb - 1]) {
    --ea;
    --eb;
    out[ea] = eb;
  }

  const std::size_t middle_a = ea - p;
  const std::size_t middle_b = eb - p;
  if (middle_a == 0 || middle_b == 0) return out;
  // Dividing avoids an overflowing product, and the return above rules out a zero divisor. 2000 by
  // 2000 lines is still compared, 2001 by 2000 is not.
  if (middle_a > max_middle_pairs / middle_b) return out;  // product above the limit
  match_middle(a.subspan(p, middle_a), b.subspan(p, middle_b), p, out);
  return out;
}

MergeResult merge_texts(std::string_view base, std::string_view ours, std::string_view theirs,
                        bool prefer_theirs) {
  const auto base_lines = split_lines(base);
  const auto our_lines = split_lines(ours);
  const auto their_lines = split_lines(theirs);
  const Lines b_all = base_lines, o_all = our_lines, t_all = their_lines;
  const Alignment to_ours = match_lines(b_all, o_all);
  const Alignment to_theirs = match_lines(b_all, t_all);

  Merger merger(prefer_theirs, std::max(ours.size(), theirs.size()));
  std::size_t b = 0, o = 0, t = 0;
  for (std::size_t g = 0; g < b_all.size(); ++g) {
    if (!to_ours[g] || !to_theirs[g]) continue;  // not a sync line
    const std::size_t og = *to_ours[g];
    const std::size_t tg = *to_theirs[g];
    // Both alignments rise, so the starts never pass og or tg. For base a b c, ours a X c and
    // theirs a b d only a is a sync line; the last chunk gets [b, c], [X, c], [b, d] and gives X,
    // d.
    merger.chunk(b_all.subspan(b, g - b), o_all.subspan(o, og - o), t_all.subspan(t, tg - t));
    merger.append(o_all.subspan(og, 1));
    b = g + 1;
    o = og + 1;
    t = tg + 1;
  }
  merger.chunk(b_all.subspan(b), o_all.subspan(o), t_all.subspan(t));
  return merger.take();
}

std::string render_line_diff(std::string_view old_text, std::string_view new_text, std::size_t context) {
  const auto old_lines = split_lines(old_text);
  const auto new_lines = split_lines(new_text);
  const auto entries = diff_entries(old_lines, new_lines);

  std::string out;
  std::size_t previous_end = 0;  // one past the last entry written
  for (std::size_t c = 0; c < entries.size(); ++c) {
    if (entries[c].marker == ' ') continue;
    const std::size_t own_start = c >= context ? c - context : 0;
    // Compared by subtraction so that a huge `context` cannot overflow; the window then ends with
    // the entries.
    const std::size_t end = context >= entries.size() - c ? entries.size() : c + context + 1;
    // With context 1, a change at entry 3 writes up to 5. One at 6 starts at 5 and joins on; one
    // at 7 starts at 6 and gets the dots.
    if (own_start > previous_end && !out.empty()) out += "...\n";
    for (std::size_t k = std::max(own_start, previous_end); k < end; ++k) write_entry(out, entries[k]);
    previous_end = std::max(previous_end, end);
  }
  return out;
}

}  // namespace zenip::merge
