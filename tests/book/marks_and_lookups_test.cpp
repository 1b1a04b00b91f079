// Mark lists and diff numbering, the progress run lookup, program file candidates,
// the validation summary line and the answer of a new plugin.
#include <gtest/gtest.h>

#include "render/code_marks.hpp"
#include "plugin/plugin_answer.hpp"
#include "book/run_lookup.hpp"
#include "book/summary_line.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/code_mark.hpp"

namespace zenip::book::testing {
namespace {

using render::DiffLine;
using render::DiffNumbering;
using render::number_diff_lines;
using render::parse_mark_list;
using plugin::ScaffoldResult;
using plugin::scaffold_next_hint;
using plugin::write_scaffold_result;

// The value is split at commas, and a piece that is not a whole number within 32 bits is dropped
// without spoiling its neighbours. 4294967295 is the largest that fits, so 4294967296 goes. Spaces
// around a number and a leading plus are accepted; order and duplicates are kept.
TEST(CodeMarks, MarkLists) {
  const std::vector<std::pair<std::string, std::vector<std::uint32_t>>> rows = {
      {"83,87", {83, 87}},
      {"1,,2", {1, 2}},
      {"1, word ,2", {1, 2}},
      {"1,-3,2", {1, 2}},
      {" +5 , 6", {5, 6}},
      {"1,4294967296,4294967295", {1, 4294967295u}},
      {"+,-,", {}},
      {"3,3", {3, 3}},
      {"", {}},
  };
  for (const auto& [value, marks] : rows) EXPECT_EQ(parse_mark_list(value), marks) << value;
}

// Writes the numbering as one short text: "-" for a removed line, "_" for one without a number,
// else its number in the new file. Removed is asked first, so such a line shows as "-" whatever
// its other fields hold.
std::string numbering_of(const std::vector<std::string>& lines, std::uint32_t start) {
  DiffNumbering state{true, start};
  std::vector<DiffLine> out;
  number_diff_lines(lines, state, out);
  std::string text;
  for (const auto& line : out) {
    if (!text.empty()) text += ' ';
    text += line.removed ? "-" : line.numbered ? std::to_string(line.new_number) : "_";
  }
  return text;
}

TEST(CodeMarks, DiffNumbering) {
  // The context line takes 10, the removed line takes no number, and the added line goes on with
  // 11.
  EXPECT_EQ(numbering_of({" a", "-b", "+c"}, 10), "10 - 11");
  // A hunk header carries no number itself; the value after its plus, 124, is the number of the
  // next line that counts.
  EXPECT_EQ(numbering_of({"@@ -120 +124 @@", " ctx", "-old", "+new"}, 1), "_ 124 - 125");
  // A header without line numbers stops the numbering, and the lines after it stay blank until a
  // header with a plus value starts it again at 7.
  EXPECT_EQ(numbering_of({"@@ gap @@", " a", "+b", "@@ -1 +7 @@", " c"}, 1), "_ _ _ _ 7");
  // A bare "-" is a removed line, while an empty line counts as context and takes a number.
  EXPECT_EQ(numbering_of({"-", "", " x"}, 3), "- 3 4");
  // 99999999999 does not fit in 32 bits, so the header acts like one without numbers.
  EXPECT_EQ(numbering_of({"@@ +99999999999 @@", " a"}, 1), "_ _");
  EXPECT_EQ(numbering_of({"@", "@@"}, 5), "5 _");
}

// The cases the pages' numbering is checked with too (web/test/diff_lines.test.mjs):
// a mark the book check accepts is the one the pages draw.
TEST(CodeMarks, DiffNumberingAsThePagesDrawIt) {
  auto cases = json::parse(fs::read_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "render" / "diff_numbering.json"));
  // An empty fixture would let the loop pass without checking a single case.
  ASSERT_FALSE(cases.as_array().empty());
  for (const auto& c : cases.as_array()) {
    std::vector<std::string> lines;
    for (const auto& line : c.at("lines").as_array()) lines.emplace_back(line.as_string());
    EXPECT_EQ(numbering_of(lines, static_cast<std::uint32_t>(c.at("start").to_number<std::uint64_t>())),
              std::string(c.at("numbers").as_string()))
        << json::to_compact(c.at("lines"));
  }
}

// The fourth field is the language. It is left out when empty, and a missing key has to read back
// as empty, so the mark survives the round trip.
TEST(CodeMarks, RecordLeavesAnEmptyLanguageOut) {
  EXPECT_EQ(record::to_compact(model::CodeMark{3, 5, 2, ""}), R"({"n":3,"line":5,"block":2})");
  EXPECT_EQ(record::from_text<model::CodeMark>(R"({"n":3,"line":5,"block":2})"), (model::CodeMark{3, 5, 2, ""}));
}

model::ProgressRun run(std::string id, std::optional<std::string> agent, std::string title) {
  model::ProgressRun out;
  out.id = std::move(id);
  out.agent = std::move(agent);
  out.title = std::move(title);
  return out;
}

TEST(RunLookup, FindsTheRunAConditionNames) {
  // Two runs share the id "build", the newer one listed last. A run of the named agent wins; with
  // no agent, or one without such a run, the last run with the id is taken. Agent "a" has no
  // "test" run and so gets the anonymous one.
  const std::vector<model::ProgressRun> runs = {run("build", "a", "older"), run("build", "b", "newer"),
                                                run("test", std::nullopt, "anonymous")};
  auto title = [&](const std::optional<std::string>& agent, std::string_view id) -> std::string {
    const auto* found = find_progress_run(&runs, agent, id);
    return found ? found->title : "none";
  };
  EXPECT_EQ(title("a", "build"), "older");
  EXPECT_EQ(title(std::nullopt, "build"), "newer");
  EXPECT_EQ(title("c", "build"), "newer");
  EXPECT_EQ(title("a", "test"), "anonymous");
  EXPECT_EQ(title("a", "deploy"), "none");
  EXPECT_EQ(find_progress_run(nullptr, std::nullopt, "build"), nullptr);
  const std::vector<model::ProgressRun> none;
  EXPECT_EQ(find_progress_run(&none, std::nullopt, "build"), nullptr);
}

// Each extension is appended in the order given, even to a name that already ends in it, so
// "claude.exe" gives "claude.exe.exe". Without extensions there are no candidates, not even the
// bare name.
TEST(RunLookup, ProgramFileCandidates) {
  EXPECT_EQ(candidate_program_files("claude", "/tools", {"exe", "cmd", "bat"}),
            (std::vector<std::filesystem::path>{"/tools/claude.exe", "/tools/claude.cmd", "/tools/claude.bat"}));
  EXPECT_TRUE(candidate_program_files("claude", "/tools", {}).empty());
  EXPECT_EQ(candidate_program_files("claude.exe", "/t", {"exe"}), (std::vector<std::filesystem::path>{"/t/claude.exe.exe"}));
}

TEST(SummaryLine, BookReports) {
  BookReport report;
  report.path = "/work/book";
  report.pages = 3;
  report.diagrams = 2;
  // A warning alone leaves the book fine. It stays at index 0 for the whole test, so the first
  // error, which the line reports, is at index 1.
  report.findings = {{Severity::warning, "just a warning", std::nullopt, std::nullopt, std::nullopt}};
  EXPECT_EQ(book_report_summary_line(report), "/work/book is fine: 3 pages, 2 diagrams");
  report.findings.push_back({Severity::error, "broken arrow", "intro", std::nullopt, 12});
  report.findings.push_back({Severity::error, "later", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(book_report_summary_line(report), "/work/book page intro:12: broken arrow");
  // A finding with both a page and a file is reported by its file.
  report.findings[1] = {Severity::error, "bad svg", "intro", std::filesystem::path("/work/book/a.svg"), std::nullopt};
  EXPECT_EQ(book_report_summary_line(report), "/work/book/a.svg: bad svg");
  report.findings[1] = {Severity::error, "no pages", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(book_report_summary_line(report), "/work/book: no pages");
}

TEST(PluginAnswer, WritesAllFiveKeys) {
  // The files start out empty because their paths are built from result.dir.
  ScaffoldResult result{"chart", "chart", "/b/chart", {}, scaffold_next_hint("chart")};
  for (const char* name : {"zenip-plugin.toml", "server.mjs", "browser.js", "browser.css", "README.md"})
    result.files.push_back(result.dir / name);
  auto value = json::parse(write_scaffold_result(result));
  const auto& object = value.as_object();
  // Keys are gathered in written order, so the comparison pins their order as well as their names.
  std::vector<std::string> keys;
  for (const auto& entry : object) keys.emplace_back(entry.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "fence", "dir", "files", "next"}));
  EXPECT_EQ(object.at("files").as_array().size(), 5u);
  EXPECT_NE(std::string(object.at("next").as_string()).find("a ```chart block"), std::string::npos);
  EXPECT_TRUE(write_scaffold_result(result).starts_with("{\n  \"id\": \"chart\""));
  // The byte 0xFF occurs in no valid UTF-8 text, so this path cannot be written as JSON and the
  // call has to throw.
  result.dir = std::filesystem::path("/b/\xff");
  try {
    write_scaffold_result(result);
    ADD_FAILURE() << "a path that is no UTF-8 was written";
  } catch (const Error& error) {
    EXPECT_NE(error.message().find("path contains invalid UTF-8 characters"), std::string::npos) << error.message();
  }
}

}  // namespace
}  // namespace zenip::book::testing
