#pragma once
// Readers of a followed command's output. One reader serves one run: it sees every
// output line once, in order (already cleaned by clean_output_line), counts tests
// into the run's StepCounts, names what runs now, collects failed tests with a few
// lines of why, and gives each line a tone that tells the run client whether the line
// is worth showing. Readers never fail: a line that matches nothing is ordinary.
//
//   auto reader = reader_for_format("node", std::nullopt);   // none: unknown format
//   StepCounts counts;
//   std::uint8_t tone = reader->read_line(clean_output_line(raw), n, counts);
//   ...
//   reader->finish(counts);                                  // once, at the end
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/progress/progress.hpp"
#include "progress/line_ends.hpp"

namespace zenip::progress {

// What the readers fill for the run client, which sends it in every update.
struct StepCounts {
  std::vector<model::ProgressFailure> failures;  // in the order found
  std::optional<std::string> current;            // what runs now
  std::optional<std::uint32_t> total;
  std::uint32_t passed = 0;
  std::uint32_t failed = 0;
  std::uint32_t skipped = 0;
  bool operator==(const StepCounts&) const = default;
};

// The tone read_line gives a line.
namespace tone {
inline constexpr std::uint8_t ordinary = 0;
inline constexpr std::uint8_t notable = 1;  // a summary, a count, a task heading
inline constexpr std::uint8_t passing = 2;
inline constexpr std::uint8_t failing = 3;
}  // namespace tone

// A line a reader gave a tone other than ordinary, where it lies in its batch.
struct TonedLine {
  std::string_view text;
  std::uint32_t n = 0;
  std::uint8_t tone = tone::ordinary;
};

class OutputReader {
 public:
  virtual ~OutputReader() = default;
  // One cleaned line without its line feed, its number in the run's log (0 without a
  // log), and the run's counts; gives the line's tone.
  virtual std::uint8_t read_line(std::string_view line, std::uint32_t n, StepCounts& counts) = 0;
  // The cleaned lines of a batch, in order, numbered from `first` on (up to 0xFFFFFFFF,
  // where numbers stop; all 0 when `first` is 0, for a run without a log): each read as
  // read_line reads it, the lines with a tone appended to `toned`. A reader of long
  // outputs overrides it with read_each_line, to read its lines without a call each.
  virtual void read_batch(std::string_view batch, const LineEnds& ends, std::uint32_t first, StepCounts& counts,
                          std::vector<TonedLine>& toned);
  // Once, after the last line.
  virtual void finish(StepCounts& counts) { (void)counts; }
};

// read_batch for a reader of type Reader: a final class's read_line is called directly.
template <class Reader>
void read_each_line(Reader& reader, std::string_view batch, const LineEnds& ends, std::uint32_t first,
                    StepCounts& counts, std::vector<TonedLine>& toned) {
  std::uint32_t n = first;
  for_each_line(batch, ends, [&](std::string_view line) {
    const std::uint8_t tone = reader.read_line(line, n, counts);
    if (tone != tone::ordinary) toned.push_back({line, n, tone});
    if (n != 0 && n != 0xFFFFFFFFu) ++n;
  });
}

// The format names `--format` takes, in the order the error message lists them.
inline constexpr std::string_view format_names = "node, gradle, cargo, junit, lines";

// The reader of a format name (compared exactly; "tap" is the node reader too), or
// none. `junit_folder` is the report folder of the junit reader, "build/test-results"
// when none is given.
std::unique_ptr<OutputReader> reader_for_format(std::string_view name,
                                                const std::optional<std::string>& junit_folder);

// The line without carriage returns and terminal control sequences.
std::string clean_output_line(std::string line);
// Whether clean_output_line would change the line (most lines hold neither).
bool needs_cleaning(std::string_view line);

// Adds `line` to the excerpt of the failure at `at` (nothing when none or out of
// range); an excerpt holds at most 24 lines.
void append_excerpt(StepCounts& counts, std::optional<std::size_t> at, std::string_view line);

// The readers, one per format.
std::unique_ptr<OutputReader> make_lines_reader();
std::unique_ptr<OutputReader> make_node_reader();
std::unique_ptr<OutputReader> make_cargo_reader();
std::unique_ptr<OutputReader> make_gradle_reader();
std::unique_ptr<OutputReader> make_junit_reader(std::string folder);

}  // namespace zenip::progress
