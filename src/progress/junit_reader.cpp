// The reader of JUnit XML reports: while the command runs it only names the latest
// line; when the output ends it reads every report under its folder and, when they
// hold any test, replaces the run's counts and failures with theirs.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "format/svg/xml_tree.hpp"
#include "progress/output_reader.hpp"
#include "progress/reader_text.hpp"

namespace zenip::progress {
namespace {

namespace stdfs = std::filesystem;

// Files ending ".xml" in `folder` and its sub-folders down to four levels below it.
void collect_xml_files(const stdfs::path& folder, int depth, std::vector<stdfs::path>& out) {
  // The first call passes depth 0. A folder that cannot be listed adds nothing and does not stop
  // the search elsewhere.
  std::error_code error;
  const auto entries = fs::folder_entries(folder, error);
  if (error) return;
  for (const auto& entry : entries) {
    std::error_code kind_error;
    if (entry.is_directory(kind_error)) {
      if (depth < 4) collect_xml_files(entry.path(), depth + 1, out);
    } else if (entry.path().extension() == ".xml" && entry.path().filename() != ".xml") {
      out.push_back(entry.path());
    }
  }
}

// Gathers the results of all reports apart from the run's own counts, so that these stay untouched
// until it is known that a test was found.
struct Found {
  StepCounts counts;
  std::uint32_t tests = 0;
};

std::string excerpt_of(const format::svg::XmlTree& tree, std::size_t element) {
  std::vector<std::string> lines;
  // Drops blank lines and trailing white space but keeps indentation, and ignores whatever comes
  // after 24 lines.
  auto keep = [&](std::string_view line) {
    std::size_t end = line.find_last_not_of(" \t\r\n\f\v");
    line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
    if (!text::trim(line).empty() && lines.size() < 24) lines.emplace_back(line);
  };
  // The `message` attribute goes first, so it has a place before a long text can use up the lines.
  keep(tree.nodes[element].attribute("message").value_or(""));
  if (auto child = tree.first_child(element); child && tree.nodes[*child].kind == format::svg::XmlNode::Kind::text) {
    for (std::string_view line : text::split_lines(tree.nodes[*child].text)) keep(line);
  }
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out.push_back('\n');
    out += line;
  }
  return out;
}

// Puts each test case into exactly one of skipped, passed and failed, so the three add up to
// `tests`. A "skipped" child decides before any failure is looked for.
void read_testcase(const format::svg::XmlTree& tree, std::size_t node, Found& found) {
  const auto& testcase = tree.nodes[node];
  found.tests += 1;
  if (tree.first_child_element(node, "skipped")) {
    found.counts.skipped += 1;
    return;
  }
  std::optional<std::size_t> failure;
  // The range covers all descendants, so the parent check keeps out deeper elements. The search
  // stops at the first match: a case with both a "failure" and an "error" counts as one failed
  // test.
  for (std::size_t i = node + 1; i < testcase.subtree_end; ++i) {
    const auto& child = tree.nodes[i];
    if (child.parent == node && child.kind == format::svg::XmlNode::Kind::element &&
        (child.name == "failure" || child.name == "error")) {
      failure = i;
      break;
    }
  }
  if (!failure) {
    found.counts.passed += 1;
    return;
  }
  found.counts.failed += 1;
  // A report has no place in the command's output, so the failure gets no line number.
  model::ProgressFailure record = new_failure(std::string(testcase.attribute("name").value_or("test")), std::nullopt);
  if (auto classname = testcase.attribute("classname")) record.file = std::string(*classname);
  record.excerpt = excerpt_of(tree, *failure);
  found.counts.failures.push_back(std::move(record));
}

// A report that cannot be read, is not UTF-8 or does not parse is passed over, and the others
// still count.
void read_report(const stdfs::path& path, Found& found) {
  std::optional<std::string> content;
  try {
    content = fs::read_regular_file(path);
  } catch (const std::exception&) {
    return;
  }
  if (!content || !text::is_valid_utf8(*content)) return;
  auto tree = format::svg::read_xml(*content);
  if (!tree) return;
  // Looks at the whole node list, so test cases are found at any depth of nested suites.
  for (std::size_t i = 0; i < tree->nodes.size(); ++i) {
    if (tree->nodes[i].kind == format::svg::XmlNode::Kind::element && tree->nodes[i].name == "testcase") {
      read_testcase(*tree, i, found);
    }
  }
}

class JunitReader final : public OutputReader {
 public:
  explicit JunitReader(std::string folder) : folder_(std::move(folder)) {}

  std::uint8_t read_line(std::string_view line, std::uint32_t, StepCounts& counts) override {
    std::string_view t = text::trim(line);
    if (!t.empty()) counts.current = std::string(text::first_chars(t, 160));
    return tone::ordinary;
  }

  void finish(StepCounts& counts) override {
    std::vector<stdfs::path> files;
    collect_xml_files(folder_, 0, files);
    // Sorting makes the order of the failures independent of the order in which the folder lists
    // its files.
    std::sort(files.begin(), files.end());
    Found found;
    for (const auto& file : files) read_report(file, found);
    // Without any test the counts stay as they were, so an empty or absent folder does not wipe
    // them.
    if (found.tests == 0) return;
    found.counts.total = found.tests;
    // Replaces the whole structure, including the `current` text set by `read_line`.
    counts = std::move(found.counts);
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<OutputReader> make_junit_reader(std::string folder) {
  return std::make_unique<JunitReader>(std::move(folder));
}

}  // namespace zenip::progress
