// The reader of `node --test` output, with either reporter: TAP (test lines "ok" and
// "not ok", YAML diagnostic blocks, subtest headings, the plan, "# key n" summaries)
// and spec (marks before test names, indented suites, "ℹ key n" summaries and the
// closing section that repeats each failed test with its error).
#include <algorithm>

#include "core/text.hpp"
#include "progress/output_reader.hpp"
#include "progress/reader_text.hpp"

namespace zenip::progress {
namespace {

enum class TestKind { pass, fail, skip };

// A suite opened by a spec heading and not yet closed; a result line must match both fields to
// close it.
struct SuiteMark {
  std::size_t indent = 0;
  std::string name;
};

// A TAP result held back until the lines after it show whether it is a test or a suite, since a
// suite's result must not be counted.
struct PendingTest {
  std::string name;
  TestKind kind = TestKind::pass;
  std::uint32_t line = 0;
};

// "file:///home/me/math.test.js:12:5" gives "math.test.js:12".
std::string file_location(std::string_view location) {
  std::string_view t = text::trim(location);
  while (starts_with(t, "file://")) t.remove_prefix(7);
  std::size_t slash = t.rfind('/');
  // The path goes before colons are looked for, so one in a directory or drive name cannot be
  // taken for the line number's.
  if (slash != std::string_view::npos) t = t.substr(slash + 1);
  std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) return std::string(t);
  std::size_t next = t.find(':', colon + 1);
  return std::string(t.substr(0, next));
}

// "adds (0.3ms)" gives "adds".
std::string strip_duration(std::string_view name) {
  std::string_view t = text::trim(name);
  // The last " (" is taken, so "adds (fast) (0.3ms)" keeps "adds (fast)".
  std::size_t open = t.rfind(" (");
  if (open != std::string_view::npos && t.ends_with("s)")) return std::string(t.substr(0, open));
  return std::string(t);
}

std::optional<std::uint32_t> parse_count(std::string_view value) { return read_u32(text::trim(value)); }

bool apply_summary_count(std::string_view rest, StepCounts& counts) {
  std::size_t space = rest.find(' ');
  if (space == std::string_view::npos) return false;
  std::string_view key = rest.substr(0, space);
  static constexpr std::string_view known[] = {"tests", "pass", "fail", "skipped", "todo",
                                               "suites", "cancelled", "duration_ms"};
  // Suites, cancelled and duration_ms are recognised but stored nowhere; a value with a fraction
  // is no count, so such a line gives false.
  if (std::find(std::begin(known), std::end(known), key) == std::end(known)) return false;
  auto value = read_u32(text::trim(rest.substr(space + 1)));
  if (!value) return false;
  if (key == "tests") counts.total = *value;
  if (key == "pass") counts.passed = *value;
  if (key == "fail") counts.failed = *value;
  if (key == "skipped") counts.skipped = *value;
  if (key == "todo") counts.skipped += *value;
  return true;
}

// The name and the directive of "name # SKIP why".
std::pair<std::string_view, std::string_view> split_directive(std::string_view rest) {
  // Found by its hash: most names hold none, and most spaces are no directive's.
  for (std::size_t hash = rest.find('#'); hash != std::string_view::npos; hash = rest.find('#', hash + 1)) {
    if (hash > 0 && hash + 1 < rest.size() && rest[hash - 1] == ' ' && rest[hash + 1] == ' ') {
      return {rest.substr(0, hash - 1), rest.substr(hash + 2)};
    }
  }
  return {rest, {}};
}

bool skips(std::string_view directive) {
  return directive.size() >= 4 && (directive.starts_with("SKIP") || directive.starts_with("TODO"));
}

// The same for a TAP directive, whose word may be written in any case.
bool skips_in_any_case(std::string_view directive) {
  if (directive.size() < 4) return false;
  char word[4];
  for (std::size_t i = 0; i < 4; ++i) word[i] = text::ascii_upper(directive[i]);
  return skips(std::string_view(word, 4));
}

// Reads both reporters with one state. A TAP result waits in pending_ until its diagnostics, or a
// later line that flushes it, settle it; a spec result is complete on its line and counted at
// once. failure_ then directs the error lines that follow to the right excerpt.
class NodeReader final : public OutputReader {
 public:
  // The lines of a test's TAP are looked at first ("ok", the diagnostics between "---"
  // and "..."): a long run is mostly those, and the rest is read out of line. Inline in
  // read_batch's loop.
  [[gnu::always_inline]] std::uint8_t read_line(std::string_view line, std::uint32_t n, StepCounts& counts) override {
    const std::string_view t = trim_start(line);
    // Checked before anything else, so error text inside a block that looks like a result line is
    // not counted as a test.
    if (in_diagnostics_) return read_diagnostic(t, counts);
    if (equals(t, "---") && has_pending_) {
      in_diagnostics_ = true;
      return tone::ordinary;
    }
    if (starts_with(t, "ok ")) return read_tap_test(after(t, 3), TestKind::pass, n, counts);
    return read_other_line(line, t, n, counts);
  }

  void read_batch(std::string_view batch, const LineEnds& ends, std::uint32_t first, StepCounts& counts,
                  std::vector<TonedLine>& toned) override {
    read_each_line(*this, batch, ends, first, counts, toned);
  }

  // A result with no diagnostic block after it at the end of the output is still pending here.
  void finish(StepCounts& counts) override { flush_pending_test(counts); }

 private:
  // `name` is copied where it is kept: the pending test's name is written again by the next.
  void record_test(TestKind kind, std::string_view name, std::uint32_t n, StepCounts& counts) {
    counts.current = name;
    count_test(kind, name, n, counts);
  }

  void count_test(TestKind kind, std::string_view name, std::uint32_t n, StepCounts& counts) {
    if (kind == TestKind::pass) counts.passed += 1;
    if (kind == TestKind::skip) counts.skipped += 1;
    if (kind == TestKind::fail) {
      counts.failed += 1;
      counts.failures.push_back(new_failure(std::string(name), n));
      failure_ = counts.failures.size() - 1;
    }
  }

  [[gnu::noinline]] std::uint8_t read_other_line(std::string_view line, std::string_view t, std::uint32_t n,
                                                 StepCounts& counts) {
    const bool indented = t.size() < line.size();
    if (starts_with(t, "# Subtest: ")) {
      // Flushed first, because the flush sets counts.current to the finished test's name and would
      // overwrite the subtest's.
      flush_pending_test(counts);
      counts.current = std::string(after(t, 11));
      return tone::ordinary;
    }
    if (starts_with(t, "not ok ")) return read_tap_test(after(t, 7), TestKind::fail, n, counts);
    if (starts_with(t, "1..")) {
      // An indented plan covers one subtest only; just the outer one gives the run's total, so
      // "1..5" sets 5.
      if (!indented) {
        flush_pending_test(counts);
        counts.total = parse_count(after(t, 3));
      }
      return tone::ordinary;
    }
    if (starts_with(t, "# ") && apply_summary_count(after(t, 2), counts)) {
      flush_pending_test(counts);
      return tone::notable;
    }
    return read_spec_line(line, t, indented, n, counts);
  }

  // Counts the waiting result once: the flag is cleared here, so the calls at "...", a plan, the
  // next result and finish cannot count it twice.
  void flush_pending_test(StepCounts& counts) {
    if (!has_pending_) return;
    has_pending_ = false;
    count_test(pending_.kind, pending_.name, pending_.line, counts);
    // The name becomes what runs now without a copy: the pending test is done with it,
    // and takes the room of the name before for the next test.
    if (!counts.current) counts.current.emplace();
    counts.current->swap(pending_.name);
    if (pending_.kind != TestKind::fail) failure_.reset();
  }

  std::uint8_t read_diagnostic(std::string_view t, StepCounts& counts) {
    if (equals(t, "...")) {
      in_diagnostics_ = false;
      flush_pending_test(counts);
      return tone::ordinary;
    }
    // A suite's tests have result lines of their own, so its result is dropped uncounted. This
    // line must come before those read_failing_diagnostic looks for: once one of them has counted
    // the failure, clearing the flag does not take it back.
    if (starts_with(t, "type: 'suite'")) {
      has_pending_ = false;
      failure_.reset();
    }
    if (has_pending_ && pending_.kind == TestKind::fail) return read_failing_diagnostic(t, counts);
    if (!has_pending_ && failure_) append_excerpt(counts, failure_, t);
    return tone::ordinary;
  }

  // A diagnostic line of the failing test still pending.
  [[gnu::noinline]] std::uint8_t read_failing_diagnostic(std::string_view t, StepCounts& counts) {
    if (starts_with(t, "location: ")) {
      std::string_view rest = after(t, 10);
      while (rest.starts_with('\'')) rest.remove_prefix(1);
      while (rest.ends_with('\'')) rest.remove_suffix(1);
      location_ = file_location(rest);
    }
    static constexpr std::string_view keys[] = {"error:", "location:", "expected:", "actual:", "code:"};
    // The first of these keys counts the failure and starts its excerpt; earlier lines, such as a
    // duration, are left out.
    if (std::any_of(std::begin(keys), std::end(keys), [&](std::string_view k) { return t.starts_with(k); })) {
      // Cleared so that the closing "..." does not count the failure again; pending_ itself still
      // holds the name and line used next.
      has_pending_ = false;
      record_test(TestKind::fail, pending_.name, pending_.line, counts);
      counts.failures.back().file = location_;
      append_excerpt(counts, failure_, t);
    }
    return tone::ordinary;
  }

  std::uint8_t read_tap_test(std::string_view rest, TestKind kind, std::uint32_t n, StepCounts& counts) {
    flush_pending_test(counts);
    failure_.reset();
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    rest.remove_prefix(digits);
    rest = trim_start(rest);
    if (starts_with(rest, "- ")) rest.remove_prefix(2);
    auto [name, directive] = split_directive(rest);
    if (skips_in_any_case(directive)) kind = TestKind::skip;
    // Otherwise a failure without a location could take the file of the test before.
    location_.reset();
    // The pending test's strings keep their room from test to test.
    pending_.name.assign(trim(name));
    pending_.kind = kind;
    pending_.line = n;
    has_pending_ = true;
    return kind == TestKind::fail ? tone::failing : tone::ordinary;
  }

  std::uint8_t read_spec_line(std::string_view line, std::string_view t, bool indented, std::uint32_t n,
                              StepCounts& counts) {
    if (equals(t, "\u2716 failing tests:")) {
      in_failing_section_ = true;
      failure_.reset();
      return tone::notable;
    }
    if (in_failing_section_) return read_failing_section(line, t, indented, counts);
    if (starts_with(t, "\u2139 ")) return apply_summary_count(t.substr(4), counts) ? tone::notable : tone::ordinary;
    if (starts_with(t, "\u25B6 ")) {
      failure_.reset();
      suites_.push_back({line.size() - t.size(), std::string(text::trim(t.substr(4)))});
      return tone::ordinary;
    }
    if (starts_with(t, "\u2714 ")) return read_spec_test(after(t, 4), TestKind::pass, line.size() - t.size(), n, counts);
    if (starts_with(t, "\u2716 ")) return read_spec_test(after(t, 4), TestKind::fail, line.size() - t.size(), n, counts);
    if (starts_with(t, "\uFE63 ")) return read_spec_test(after(t, 4), TestKind::skip, line.size() - t.size(), n, counts);
    if (failure_ && indented && !t.empty()) append_excerpt(counts, failure_, t);
    return tone::ordinary;
  }

  std::uint8_t read_failing_section(std::string_view line, std::string_view t, bool indented, StepCounts& counts) {
    if (t.empty()) return tone::ordinary;
    if (starts_with(t, "test at ")) {
      // Until a mark finds its failure, lines are dropped rather than added to the failure before.
      failure_.reset();
      location_ = file_location(t.substr(8));
      return tone::ordinary;
    }
    if (starts_with(t, "\u2716 ") && !indented) {
      std::string name = strip_duration(t.substr(4));
      std::optional<std::string> location = std::move(location_);
      location_.reset();
      for (std::size_t i = 0; i < counts.failures.size(); ++i) {
        // Failures of the same name are told apart by their empty excerpts: the second "adds" is
        // reached once the first has text. One that already has an excerpt is not matched, and so
        // gets no file here either.
        if (counts.failures[i].name == name && counts.failures[i].excerpt.empty()) {
          counts.failures[i].file = std::move(location);
          failure_ = i;
          break;
        }
      }
      return tone::ordinary;
    }
    std::string_view rest = starts_with(line, "  ") ? line.substr(2) : line;
    append_excerpt(counts, failure_, rest);
    return tone::ordinary;
  }

  std::uint8_t read_spec_test(std::string_view rest, TestKind kind, std::size_t indent, std::uint32_t n,
                              StepCounts& counts) {
    failure_.reset();
    // The directive is cut first, since strip_duration needs the duration at the end: "adds
    // (0.3ms) # SKIP" gives "adds".
    auto [name_part, directive] = split_directive(rest);
    std::string name = strip_duration(name_part);
    // A mark with the indent and name of an open suite closes it and is not counted, as its tests
    // were. The innermost match is taken, and suites left open inside it go with it.
    for (std::size_t i = suites_.size(); i-- > 0;) {
      if (suites_[i].indent == indent && suites_[i].name == name) {
        suites_.erase(suites_.begin() + static_cast<std::ptrdiff_t>(i), suites_.end());
        return tone::ordinary;
      }
    }
    if (skips(directive)) kind = TestKind::skip;
    record_test(kind, name, n, counts);
    return kind == TestKind::fail ? tone::failing : tone::ordinary;
  }

  // The place in counts.failures of the failure gathering excerpt lines, or none; an index stays
  // right when the vector grows.
  std::optional<std::size_t> failure_;
  std::vector<SuiteMark> suites_;
  // The "file:line" read last, kept until the failure it belongs to is recorded or found.
  std::optional<std::string> location_;
  PendingTest pending_;  // the test read last, while has_pending_
  bool has_pending_ = false;
  bool in_failing_section_ = false;
  bool in_diagnostics_ = false;
};

}  // namespace

std::unique_ptr<OutputReader> make_node_reader() { return std::make_unique<NodeReader>(); }

}  // namespace zenip::progress
