/*
 * Gives out a reader by format name and holds what the readers share: cleaning a raw line, adding
 * error lines to a failure's excerpt, and a default batch read. A line should pass through
 * clean_output_line before a reader sees it, since the readers match plain text. The reader of the
 * "lines" format is here too; it keeps no state of its own and writes straight into the StepCounts
 * it is given.
 */
#include "progress/output_reader.hpp"

#include <algorithm>
#include <cstring>

#include "core/text.hpp"
#include "progress/reader_text.hpp"

namespace zenip::progress {

std::unique_ptr<OutputReader> reader_for_format(std::string_view name,
                                                const std::optional<std::string>& junit_folder) {
  if (name == "node" || name == "tap") return make_node_reader();
  if (name == "cargo") return make_cargo_reader();
  if (name == "gradle") return make_gradle_reader();
  if (name == "junit") return make_junit_reader(junit_folder.value_or("build/test-results"));
  if (name == "lines") return make_lines_reader();
  return nullptr;
}

// Reader is OutputReader itself here, so each line costs a virtual call.
void OutputReader::read_batch(std::string_view batch, const LineEnds& ends, std::uint32_t first,
                              StepCounts& counts, std::vector<TonedLine>& toned) {
  read_each_line(*this, batch, ends, first, counts, toned);
}

bool needs_cleaning(std::string_view line) {
  // An empty view may have a null pointer, which memchr must not be given.
  return !line.empty() && (std::memchr(line.data(), '\r', line.size()) != nullptr ||
         std::memchr(line.data(), '\x1b', line.size()) != nullptr);
}

std::string clean_output_line(std::string line) {
  // Most lines hold neither: they pass as they are, without a copy.
  if (!needs_cleaning(line)) return line;
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\r') continue;
    if (c != '\x1b') {
      out.push_back(c);
      continue;
    }
    if (i + 1 == line.size()) break;  // an escape at the very end
    if (line[i + 1] != '[') {
      // The escape and the character after it (a whole UTF-8 sequence when it is one).
      std::size_t next = i + 2;
      while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
      i = next - 1;
      continue;
    }
    // A control sequence runs to its first ASCII letter: ESC followed by "[31mred" skips to the
    // "m" and gives "red".
    std::size_t end = i + 2;
    while (end < line.size() && !((line[end] >= 'A' && line[end] <= 'Z') || (line[end] >= 'a' && line[end] <= 'z'))) {
      ++end;
    }
    if (end >= line.size()) break;  // no letter: the rest goes
    i = end;
  }
  return out;
}

void append_excerpt(StepCounts& counts, std::optional<std::size_t> at, std::string_view line) {
  if (!at || *at >= counts.failures.size()) return;
  std::string& excerpt = counts.failures[*at].excerpt;
  // 23 feeds make 24 lines, so the 24th line is still added and the 25th is not.
  if (std::count(excerpt.begin(), excerpt.end(), '\n') + 1 > 23) return;
  if (!excerpt.empty()) excerpt.push_back('\n');
  excerpt.append(line);
}

namespace {

// For commands that say their own progress: "::progress 3/8 Linking" and "::fail what";
// every other line names what runs now.
class LinesReader final : public OutputReader {
 public:
  std::uint8_t read_line(std::string_view line, std::uint32_t n, StepCounts& counts) override {
    std::string_view t = text::trim(line);
    if (t.empty()) return tone::ordinary;
    if (t.starts_with("::progress ")) {
      read_progress(t.substr(11), counts);
      return tone::notable;
    }
    // The trim takes the space of a bare "::fail ", which therefore does not match and becomes the
    // current text.
    if (t.starts_with("::fail ")) {
      counts.failed += 1;
      counts.failures.push_back(new_failure(std::string(t.substr(7)), n));
      return tone::failing;
    }
    counts.current = std::string(text::first_chars(t, 160));
    return tone::ordinary;
  }

 private:
  static void read_progress(std::string_view rest, StepCounts& counts) {
    std::size_t space = rest.find(' ');
    std::string_view head = rest.substr(0, space);
    std::string_view message = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    std::size_t slash = head.find('/');
    if (slash != std::string_view::npos) {
      auto done = read_u32(head.substr(0, slash));
      auto total = read_u32(head.substr(slash + 1));
      // If either number is unreadable the counts stay as they were, but the message still becomes
      // the current text.
      if (done && total) {
        counts.total = *total;
        std::uint32_t reached = std::min(*done, *total);
        // Failures are part of what is done: 3/8 after one failure gives 2 passed. With more
        // failures than done the result is 0, as the unsigned difference would wrap.
        counts.passed = reached >= counts.failed ? reached - counts.failed : 0;
      }
    }
    if (!message.empty()) counts.current = std::string(message);
  }
};

}  // namespace

std::unique_ptr<OutputReader> make_lines_reader() { return std::make_unique<LinesReader>(); }

}  // namespace zenip::progress
