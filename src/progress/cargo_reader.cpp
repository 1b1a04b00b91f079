// The reader of `cargo test` output: "running N tests" per test program, one line per
// test with its outcome, each failed test's captured output under "---- name stdout
// ----", the result line of each program, and compiler errors.
#include "core/text.hpp"
#include "progress/output_reader.hpp"
#include "progress/reader_text.hpp"

namespace zenip::progress {
namespace {

// Sorts each line by its prefix and keeps two things between lines: the running sum of announced
// tests, and the failure whose captured output is being read. Headings and result lines end that
// capture; other text goes to `append_excerpt` with the current index.
class CargoReader final : public OutputReader {
 public:
  std::uint8_t read_line(std::string_view line, std::uint32_t n, StepCounts& counts) override {
    std::string_view t = text::trim(line);
    if (t.empty()) return tone::ordinary;
    if (t.size() >= 14 && t.starts_with("running ") && read_running(t, counts)) return tone::ordinary;
    // "test result: ok. 3 passed" also starts with "test " but has no " ... ", so it falls through
    // to the result check below.
    if (t.starts_with("test ") && t.substr(5).find(" ... ") != std::string_view::npos) {
      return read_test(t.substr(5), n, counts);
    }
    // 17 is the length of both markers (5 and 12), so the subtraction below cannot go under zero
    // when they would overlap.
    if (t.size() >= 17 && t.starts_with("---- ") && t.ends_with(" stdout ----")) {
      failure_.reset();
      std::string_view name = t.substr(5, t.size() - 5 - 12);
      for (std::size_t i = 0; i < counts.failures.size(); ++i) {
        if (counts.failures[i].name == name) {
          failure_ = i;
          break;
        }
      }
      return tone::ordinary;
    }
    if (t.size() >= 12 && t.starts_with("test result:")) {
      failure_.reset();
      return t.find("FAILED") != std::string_view::npos ? tone::failing : tone::passing;
    }
    if (t == "failures:") {
      failure_.reset();
      return tone::ordinary;
    }
    if (t.starts_with("error[") || t.starts_with("error:")) return tone::failing;
    append_excerpt(counts, failure_, line);
    return tone::ordinary;
  }

 private:
  bool read_running(std::string_view t, StepCounts& counts) {
    std::string_view rest = t.substr(8);
    std::optional<std::string_view> number;
    if (rest.ends_with(" tests")) {
      number = rest.substr(0, rest.size() - 6);
    } else if (rest.ends_with(" test")) {
      number = rest.substr(0, rest.size() - 5);
    }
    if (!number) return false;
    auto count = read_u32(*number);
    if (!count) return false;
    failure_.reset();
    // Each test program announces its own number, so 3 and then 5 give a total of 8.
    tested_ += *count;
    counts.total = tested_;
    return true;
  }

  std::uint8_t read_test(std::string_view rest, std::uint32_t n, StepCounts& counts) {
    // The last separator counts, so a name may contain " ... " itself: "a::b ... ok" splits into
    // "a::b" and "ok".
    std::size_t cut = rest.rfind(" ... ");
    std::string name(rest.substr(0, cut));
    std::string_view outcome = rest.substr(cut + 5);
    failure_.reset();
    counts.current = name;
    if (outcome == "FAILED") {
      counts.failed += 1;
      counts.failures.push_back(new_failure(std::move(name), n));
      return tone::failing;
    }
    if (outcome == "ok") counts.passed += 1;
    // A prefix is enough, since a reason may follow, as in "ignored, too slow".
    if (outcome.size() >= 7 && outcome.starts_with("ignored")) counts.skipped += 1;
    return tone::ordinary;
  }

  // An index rather than a pointer, because `counts.failures` may move its elements when it grows.
  std::optional<std::size_t> failure_;
  std::uint32_t tested_ = 0;
};

}  // namespace

std::unique_ptr<OutputReader> make_cargo_reader() { return std::make_unique<CargoReader>(); }

}  // namespace zenip::progress
