// The reader of Gradle's plain console output: task headings, the per-device progress
// lines of connected device tests, test result lines ("Class > test() FAILED"), a test
// task's summary and the build's result. Once a device is announced, the counts are
// the sums over the devices and result lines or summaries no longer count.
#include <algorithm>

#include "core/text.hpp"
#include "progress/output_reader.hpp"
#include "progress/reader_text.hpp"

namespace zenip::progress {
namespace {

// The latest state of one device. Progress lines carry running figures, so `done`, `failed` and
// `skipped` are overwritten, not added to.
struct DeviceCounts {
  std::string name;
  std::uint32_t total = 0;
  std::uint32_t done = 0;
  std::uint32_t failed = 0;
  std::uint32_t skipped = 0;
};

// The pieces between "(" that end with " <key>)": "(1 skipped) (2 failed)".
std::uint32_t count_in_parens(std::string_view source, std::string_view key) {
  // For "(1 skipped) (2 failed)" and "failed" the pieces are "", "1 skipped)" and "2 failed)"; the
  // last one ends with " failed)" and gives 2. Without a match the count is 0.
  const std::string ending = " " + std::string(key) + ")";
  std::size_t start = 0;
  while (true) {
    std::size_t open = source.find('(', start);
    std::string_view piece = text::trim(source.substr(start, open == std::string_view::npos ? open : open - start));
    if (piece.ends_with(ending)) {
      if (auto value = read_u32(piece.substr(0, piece.size() - ending.size()))) return *value;
    }
    if (open == std::string_view::npos) return 0;
    start = open + 1;
  }
}

// The pieces between "," that end with the key: "24 tests completed, 2 failed".
std::uint32_t count_before_key(std::string_view source, std::string_view key) {
  // `read_summary` passes the text after " tests completed": ", 2 failed, 1 skipped" gives 2 for
  // "failed" and 1 for "skipped", and a key that is absent gives 0.
  std::size_t start = 0;
  while (true) {
    std::size_t comma = source.find(',', start);
    std::string_view piece = text::trim(source.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (piece.ends_with(key)) {
      if (auto value = read_u32(text::trim(piece.substr(0, piece.size() - key.size())))) return *value;
    }
    if (comma == std::string_view::npos) return 0;
    start = comma + 1;
  }
}

// Holds the sum at the largest 32-bit value instead of letting it wrap round to a small one.
std::uint32_t sum_saturating(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFull));
}

// Tries the line forms in a fixed order, and the first that accepts a line decides its tone. A
// non-empty `devices_` switches the source of the counts from result lines and summaries to
// `recompute`, while `failure_` marks the failed test that indented lines below it belong to.
class GradleReader final : public OutputReader {
 public:
  std::uint8_t read_line(std::string_view line, std::uint32_t n, StepCounts& counts) override {
    std::string_view t = text::trim(line);
    // Trimming moved the start of the view, so the line began with white space.
    const bool indented = !t.empty() && t.data() != line.data();
    if (t.starts_with("> Task ")) return read_task(t.substr(7), t, counts);
    if (t.starts_with("Starting ") && t.substr(9).find(" tests on ") != std::string_view::npos &&
        read_device_start(t.substr(9), counts)) {
      return tone::notable;
    }
    if (t.find(" Tests ") != std::string_view::npos && read_device_progress(t, counts)) return tone::ordinary;
    // "BUILD FAILED" ends like a result line too, but has no " > ", so `read_result` declines it
    // and the checks below see it.
    if (auto result = read_result(t, n, counts)) return *result;
    if (auto summary = read_summary(t, counts)) return *summary;
    if (t.starts_with("BUILD SUCCESSFUL")) return tone::passing;
    if (t.starts_with("BUILD FAILED") || t.starts_with("FAILURE:")) {
      // Ends the capture, so that the indented text of the build's own error report is not added
      // to the last failed test.
      failure_.reset();
      return tone::failing;
    }
    if (failure_ && indented) append_excerpt(counts, failure_, t);
    return tone::ordinary;
  }

 private:
  std::uint8_t read_task(std::string_view rest, std::string_view t, StepCounts& counts) {
    failure_.reset();
    std::string_view name = rest;
    while (name.ends_with(" FAILED")) name.remove_suffix(7);
    counts.current = std::string(name);
    // In "> Task FAILED" the space belongs to the prefix and `rest` is just "FAILED"; the length
    // check keeps that from counting as a failed task.
    return rest.size() >= 7 && t.ends_with(" FAILED") ? tone::failing : tone::notable;
  }

  bool read_device_start(std::string_view rest, StepCounts& counts) {
    std::size_t at = rest.find(" tests on ");
    auto count = read_u32(rest.substr(0, at));
    if (!count) return false;
    // "24 tests on Pixel" gives a device "Pixel" with a total of 24; the 10 is the length of "
    // tests on ".
    devices_.push_back({std::string(rest.substr(at + 10)), *count, 0, 0, 0});
    recompute(counts);
    return true;
  }

  // "Pixel Tests 5/24 completed. (1 skipped) (2 failed)" sets done 5, total 24, skipped 1 and
  // failed 2, from which `recompute` gets 2 passed. False leaves the line to the later checks.
  bool read_device_progress(std::string_view t, StepCounts& counts) {
    std::size_t at = t.find(" Tests ");
    std::string_view name = t.substr(0, at);
    std::string_view rest = t.substr(at + 7);
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return false;
    std::size_t completed = rest.find(" completed.", slash);
    if (completed == std::string_view::npos) return false;
    auto done = read_u32(rest.substr(0, slash));
    if (!done) return false;
    std::uint32_t to_run = read_u32(rest.substr(slash + 1, completed - slash - 1)).value_or(0);
    std::string_view after = rest.substr(completed + 11);
    DeviceCounts* device = nullptr;
    for (auto& d : devices_) {
      // The two kinds of line may write the name at different lengths, so either one may be the
      // beginning of the other.
      if (d.name.starts_with(name) || name.starts_with(d.name)) {
        device = &d;
        break;
      }
    }
    if (device == nullptr) {
      // Progress without a start line still registers the device, and from then on the devices
      // supply the counts.
      devices_.push_back({std::string(name), 0, 0, 0, 0});
      device = &devices_.back();
    }
    // The total does not shrink when a line names a smaller number, or one that cannot be read and
    // so counts as 0.
    device->total = std::max(device->total, to_run);
    device->done = *done;
    device->skipped = count_in_parens(after, "skipped");
    device->failed = count_in_parens(after, "failed");
    recompute(counts);
    return true;
  }

  std::optional<std::uint8_t> read_result(std::string_view t, std::uint32_t n, StepCounts& counts) {
    std::string_view ending;
    if (t.size() >= 7 && t.ends_with(" PASSED")) {
      ending = " PASSED";
    } else if (t.ends_with(" FAILED")) {
      ending = " FAILED";
    } else if (t.size() >= 8 && t.ends_with(" SKIPPED")) {
      ending = " SKIPPED";
    } else {
      return std::nullopt;
    }
    std::string_view test = t.substr(0, t.size() - ending.size());
    // The last arrow separates the test from its class: "A > B > c() FAILED" gives the file "A >
    // B" and the name "c()".
    std::size_t arrow = test.rfind(" > ");
    if (arrow == std::string_view::npos) return std::nullopt;
    failure_.reset();
    counts.current = std::string(test);
    // With devices the counts come from their progress lines, and adding here would count a test
    // twice. The failure itself is recorded either way.
    const bool no_devices = devices_.empty();
    if (ending == " PASSED") {
      if (no_devices) counts.passed += 1;
      return tone::ordinary;
    }
    if (ending == " SKIPPED") {
      if (no_devices) counts.skipped += 1;
      return tone::ordinary;
    }
    if (no_devices) counts.failed += 1;
    model::ProgressFailure failure = new_failure(std::string(test.substr(arrow + 3)), n);
    failure.file = std::string(test.substr(0, arrow));
    counts.failures.push_back(std::move(failure));
    failure_ = counts.failures.size() - 1;
    return tone::failing;
  }

  std::optional<std::uint8_t> read_summary(std::string_view t, StepCounts& counts) {
    std::size_t at = t.find(" tests completed");
    if (at == std::string_view::npos) return std::nullopt;
    auto number = read_u32(t.substr(0, at));
    if (!number) return std::nullopt;
    failure_.reset();
    // The summary replaces what the result lines added up: "24 tests completed, 2 failed" sets
    // total 24, failed 2, skipped 0 and passed 22.
    if (devices_.empty()) {
      std::string_view rest = t.substr(at + 16);
      counts.total = *number;
      counts.failed = count_before_key(rest, "failed");
      counts.skipped = count_before_key(rest, "skipped");
      // Added in 64 bits so that two large counts cannot wrap; if they exceed the number
      // completed, passed becomes 0.
      std::uint64_t not_passed = std::uint64_t{counts.failed} + counts.skipped;
      counts.passed = *number >= not_passed ? static_cast<std::uint32_t>(*number - not_passed) : 0;
    }
    return counts.failed != 0 ? tone::failing : tone::notable;
  }

  // Rebuilds the counts from scratch, so repeated progress lines are not added twice. Devices with
  // 5 done and 1 failed, and 7 done and 2 skipped, give 12 - 3 = 9 passed.
  void recompute(StepCounts& counts) const {
    std::uint64_t total = 0, done = 0, failed = 0, skipped = 0;
    for (const auto& d : devices_) {
      total += d.total;
      done += d.done;
      failed += d.failed;
      skipped += d.skipped;
    }
    counts.total = sum_saturating(total);
    counts.failed = sum_saturating(failed);
    counts.skipped = sum_saturating(skipped);
    std::uint64_t not_passed = std::uint64_t{counts.failed} + counts.skipped;
    counts.passed = done >= not_passed ? sum_saturating(done - not_passed) : 0;
  }

  std::optional<std::size_t> failure_;
  std::vector<DeviceCounts> devices_;
};

}  // namespace

std::unique_ptr<OutputReader> make_gradle_reader() { return std::make_unique<GradleReader>(); }

}  // namespace zenip::progress
