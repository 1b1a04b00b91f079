// Validation of diagram files and books: real files in a temporary folder, Mermaid's
// own verdict through the stored script.
#include <gtest/gtest.h>

#include "book/summary_line.hpp"
#include "validate/validate.hpp"
#include "support/scoped.hpp"

namespace zenip::validate {
namespace {

// The formats and their checks are the format library's; validation joins them.
using namespace format;
using model::Diagnostic;
using model::Severity;
using testing::TempDir;
using testing::write_text;

// The smallest diagram the tests count on Mermaid to accept. It names no file type, so it also
// serves where the format must be told from the text.
const std::string good_flowchart = "flowchart TD\n  A --> B\n";

// A validation holds either a diagram's report or a book's. With the wrong one the expectation
// records a failure and std::get then throws, which ends the calling test.
book::Report as_report(const book::Validation& validation) {
  EXPECT_TRUE(std::holds_alternative<book::Report>(validation));
  return std::get<book::Report>(validation);
}

// The counterpart for books, with the same behaviour on the wrong kind.
book::BookReport as_book(const book::Validation& validation) {
  EXPECT_TRUE(std::holds_alternative<book::BookReport>(validation));
  return std::get<book::BookReport>(validation);
}

// The plain good case: the format is `mermaid`, the kind is read from the text, and an empty
// `unverified_reason` goes with a verdict from Mermaid itself.
TEST(ValidatePath, AGoodDiagramFileIsCheckedByMermaid) {
  TempDir dir;
  write_text(dir / "flow.mmd", good_flowchart);
  auto report = as_report(validate_path(diagram_formats(), dir / "flow.mmd"));
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.path, dir / "flow.mmd");
  EXPECT_EQ(report.format, "mermaid");
  EXPECT_EQ(report.kind, "flowchart");
  EXPECT_EQ(report.checked_by, "mermaid");
  EXPECT_FALSE(report.unverified_reason);
  EXPECT_TRUE(report.diagnostics.empty());
  // A report without diagnostics is summed up as the path and `is fine`.
  EXPECT_EQ(book::report_summary_line(report), (dir / "flow.mmd").string() + " is fine");
}

// There is no folder `sub`, so the `..` has to be resolved in the text of the path. Asking the
// file system to walk through `sub` would fail.
TEST(ValidatePath, ARelativePathIsMadeAbsolute) {
  TempDir dir;
  write_text(dir / "flow.mmd", good_flowchart);
  auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto validation = validate_path(diagram_formats(), "./sub/../flow.mmd");
  // The old working folder is restored before the result is looked at, because `as_report` may
  // throw and the temporary folder is removed at the end of the test.
  std::filesystem::current_path(here);
  EXPECT_EQ(as_report(validation).path, dir / "flow.mmd");
}

TEST(ValidatePath, ARefusedDiagramNamesItsLineOverTheWholeFile) {
  TempDir dir;
  write_text(dir / "bad.mmd", "---\ntitle: Bad\n---\nflowchart TD\n  A --> B --> ;;\n");
  auto report = as_report(validate_path(diagram_formats(), dir / "bad.mmd"));
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.checked_by, "mermaid");
  ASSERT_EQ(report.diagnostics.size(), 1U);
  EXPECT_EQ(report.diagnostics[0].line, 5U);
  EXPECT_EQ(book::report_summary_line(report),
            (dir / "bad.mmd").string() + ":5: " + report.diagnostics[0].message);
}

// A file that cannot be read still gets a report rather than an exception. Its format comes from
// the extension, and since there was no text to give to Mermaid, the native checker is named
// together with a reason.
TEST(ValidatePath, AMissingOrUnreadableFileGivesTheNativeReport) {
  TempDir dir;
  auto report = as_report(validate_path(diagram_formats(), dir / "gone.mmd"));
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.format, "mermaid");
  EXPECT_EQ(report.checked_by, native_checker);
  EXPECT_EQ(report.unverified_reason, "there is nothing to hand the renderer");
  // The diagnostic has no line, as nothing was read that could have one.
  EXPECT_EQ(report.diagnostics,
            (std::vector<Diagnostic>{{Severity::error, "cannot read the diagram: No such file or directory", {}}}));
  // Naming the Mermaid format for a folder reads the folder as a diagram file.
  auto folder = as_report(validate_path(diagram_formats(), dir.path(), "mermaid"));
  // The folder exists and still fails, with the system's own message for reading a directory as a
  // file.
  EXPECT_EQ(folder.diagnostics.at(0).message, "cannot read the diagram: Is a directory");
  // "book" names no diagram format: the folder is a book.
  EXPECT_EQ(as_book(validate_path(diagram_formats(), dir.path(), "book")).format, "book");
}

// Pins which paths go to the book check: real folders, and names ending in lower-case `.md` or
// `.markdown`. The rest are tried as diagram files.
TEST(ValidatePath, WhatValidatesAsABook) {
  TempDir dir;
  write_text(dir / "page.md", "# Page\n");
  write_text(dir / "page.markdown", "# Page\n");
  write_text(dir / "upper.MD", good_flowchart);
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_directory_symlink(dir / "folder", dir / "link");
  EXPECT_TRUE(is_book_path(dir / "page.md"));
  EXPECT_TRUE(is_book_path(dir / "page.markdown"));
  EXPECT_TRUE(is_book_path(dir / "folder"));
  // A link to a folder does not count as a book, though the folder it leads to does.
  EXPECT_FALSE(is_book_path(dir / "link"));
  EXPECT_FALSE(is_book_path(dir / "upper.MD"));
  // Nothing comes before the dot, so `.md` is a whole file name and has no extension. Neither this
  // file nor flow.mmd exists, and both get an answer all the same.
  EXPECT_FALSE(is_book_path(dir / ".md"));
  EXPECT_FALSE(is_book_path(dir / "flow.mmd"));
  EXPECT_EQ(as_book(validate_path(diagram_formats(), dir / "page.md")).pages, 1U);
  // The upper-case extension keeps the file from being a book page, and its flowchart text gets it
  // recognised as Mermaid.
  EXPECT_EQ(as_report(validate_path(diagram_formats(), dir / "upper.MD")).format, "mermaid");
}

TEST(CheckDiagram, ALineBothTheReaderAndMermaidRefuseIsReportedOnce) {
  // The sequence reader and Mermaid both refuse the message without ":" on line 2.
  auto report = check_diagram(*diagram_formats()[0], "sequenceDiagram\n  A->>B hi\n", "/x.mmd");
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.checked_by, "mermaid");
  ASSERT_EQ(report.diagnostics.size(), 1U);
  EXPECT_EQ(report.diagnostics[0].line, 2U);
  // This is the reader's wording. When both refuse the same line, the reader's error is kept and
  // Mermaid's is dropped, as the fixed format below pins.
  EXPECT_EQ(report.diagnostics[0].message, "the message to `B hi` has no text, and mermaid wants a `:` even for an empty one");
}

// A format whose outline and check are fixed, to pin how the two lists combine.
class FixedFormat final : public DiagramFormat {
 public:
  // Takes both results ready-made, so a test decides what the reader says and what the checker
  // says independently of the source text.
  FixedFormat(std::vector<Diagnostic> outline, CheckOutcome outcome)
      : outline_(std::move(outline)), outcome_(std::move(outcome)) {}
  std::string_view id() const override { return "fixed"; }
  std::string_view title() const override { return "Fixed"; }
  std::span<const std::string_view> extensions() const override { return {}; }
  // With no extensions and a score of 0 it makes no claim to a file. The tests hand it to
  // `check_diagram` directly instead of having it picked.
  std::uint8_t score(const std::filesystem::path&, std::string_view) const override { return 0; }
  // Stands in for the reader's pass: the given diagnostics come back whatever the text is, with a
  // kind that can be recognised in the report.
  model::DiagramOutline prepare(std::string_view) const override {
    model::DiagramOutline outline;
    outline.kind = "fixed-kind";
    outline.diagnostics = outline_;
    return outline;
  }
  // The verdict given at construction, which can be passed, refused or unverified.
  CheckOutcome check(std::string_view) const override { return outcome_; }
  Checker checker() const override { return {"fixed-checker"}; }
  RenderSpec render_spec() const override { return {"fixed", {}}; }
  std::optional<std::string> scaffold(std::optional<std::string_view>, std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::string_view> kinds() const override { return {}; }

 private:
  std::vector<Diagnostic> outline_;
  CheckOutcome outcome_;
};

// The same outline meets each of the three verdicts, which shows how a verdict changes the weight
// of the reader's findings.
TEST(CheckDiagram, CombinesTheOutlineWithTheVerdict) {
  const std::vector<Diagnostic> outline = {{Severity::error, "reader on 3", 3}, {Severity::warning, "reader note", 4}};
  {
    auto report = check_diagram(FixedFormat(outline, CheckPassed{}), "x", "/d.x");
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.checked_by, "fixed-checker");
    EXPECT_EQ(report.kind, "fixed-kind");
    EXPECT_EQ(report.diagnostics, (std::vector<Diagnostic>{{Severity::warning, "reader on 3", 3},
                                                           {Severity::warning, "reader note", 4}}));
  }
  {
    CheckDiagnostics refused{{{Severity::error, "check on 3", 3}, {Severity::error, "check on 4", 4},
                              {Severity::error, "check without line", {}}}};
    auto report = check_diagram(FixedFormat(outline, refused), "x", "/d.x");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.diagnostics, (std::vector<Diagnostic>{{Severity::error, "reader on 3", 3},
                                                           {Severity::warning, "reader note", 4},
                                                           {Severity::error, "check on 4", 4},
                                                           {Severity::error, "check without line", {}}}));
  }
  {
    // With no verdict the outline stands as it is: its error stays an error, the native checker is
    // named, and the reason is passed on.
    auto report = check_diagram(FixedFormat(outline, CheckUnverified{"no engine"}), "x", "/d.x");
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.checked_by, native_checker);
    EXPECT_EQ(report.unverified_reason, "no engine");
    EXPECT_EQ(report.diagnostics, outline);
  }
}

// A folder without pages is an error, not an empty success. The finding names the folder in its
// message, since there is no page, file or line to give.
TEST(CheckBook, AnEmptyFolderHoldsNoPages) {
  TempDir dir;
  auto report = check_book(diagram_formats(), dir.path());
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.pages, 0U);
  EXPECT_EQ(report.diagrams, 0U);
  EXPECT_EQ(report.checked_by, "mermaid");
  EXPECT_EQ(report.findings,
            (std::vector<book::Finding>{{Severity::error, dir.path().string() + " holds no markdown pages", {}, {}, {}}}));
}

// Two pages with many kinds of trouble, to pin the order of the findings and the line each one
// gets. All findings of `index` come before those of `other`, but within a page they are grouped
// by check and not sorted by line.
TEST(CheckBook, GathersTheFindingsOfEveryPage) {
  TempDir dir;
  write_text(dir / "flow.mmd", "flowchart TD\n  A --> B --> ;;\n");
  write_text(dir / "index.md",
             "# Intro\n"                        // 1
             "\n"                               // 2
             "See [gone](#nowhere) and [other](other.md#missing) and [fine](other.md#other).\n"  // 3
             "\n"                               // 4
             "```mermaid\n"                     // 5
             "flowchart TD\n"                   // 6
             "  A --> B --> ;;\n"               // 7
             "```\n"                            // 8
             "\n"                               // 9
             "![flow](flow.mmd)\n"              // 10
             "\n"                               // 11
             "![gone](gone.mmd)\n"              // 12
             "\n"                               // 13
             "<!-- zenip: id intro -->\n"       // 14
             "First.\n"                         // 15
             "\n"                               // 16
             "<!-- zenip: id intro -->\n"       // 17
             "Second.\n"                        // 18
             "\n"                               // 19
             "```kotlin source=App.kt:10-12 marks=11,25 note=\"12 gone: not there\"\n"  // 20
             "val a = 1\n"
             "val b = 2\n"
             "val c = 3\n"
             "```\n");
  write_text(dir / "other.md",
             "# Other\n\n```queue\nname: merge\nmark: ok\n```\n\n```progress\nrun: x\n```\n\n"
             "```setup\nstep: Guide\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  EXPECT_FALSE(report.ok);
  EXPECT_EQ(report.pages, 2U);
  EXPECT_EQ(report.diagrams, 2U);  // the fence and the readable file
  EXPECT_EQ(report.checked_by, "mermaid");
  // Each finding becomes one line of text, severity, page, file, line and message, with `-` for
  // what is absent. Only the file's name is kept, because the temporary folder differs from run to
  // run.
  std::vector<std::string> seen;
  for (const auto& finding : report.findings) {
    seen.push_back(fmt::format("{}|{}|{}|{}|{}", finding.severity == Severity::error ? "E" : "W",
                               finding.page.value_or("-"), finding.file ? finding.file->filename().string() : "-",
                               finding.line ? std::to_string(*finding.line) : "-", finding.message));
  }
  const std::string mark_range = "the block has lines 10 to 12";
  std::vector<std::string> expected_starts = {
      "E|index|-|12|the diagram gone.mmd is not on disk",
      "W|index|-|20|code block: mark 2 is on line 25, " + mark_range,
      "W|index|-|20|code block: the note's token `gone` is not in line 12",
      "E|index|-|18|two blocks on the page have the id `intro`",
      "W|index|-|3|the link to `#nowhere` leads to no heading or block `nowhere` on this page",
      "W|index|-|3|the link to `other.md#missing` leads to no heading or block `missing` on `other`",
      "E|index|-|7|diagram mermaid-1: Error at line 2, column 15:",
      "E|index|flow.mmd|2|diagram flow.mmd: Error at line 2, column 15:",
      "E|other|-|9|progress other/2: `run: x` is no key of a progress block",
      "E|other|-|8|progress other/2: name the run, `id: e2e`",
      "E|other|-|12|setup other/3: `Guide` is no step, one of agents, connect, guide",
  };
  // The sizes must agree before the loop, which uses the same index for both lists.
  ASSERT_EQ(seen.size(), expected_starts.size()) << ::testing::PrintToString(seen);
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_TRUE(seen[i].starts_with(expected_starts[i])) << seen[i] << "\nexpected " << expected_starts[i];
  EXPECT_TRUE(book::validation_summary_line(report).starts_with(dir.path().string() + " page index:12: "));
}

// The dead link is a finding, but only a warning, so the book passes and the summary gives the
// counts instead of the finding.
TEST(CheckBook, ABookWithOnlyWarningsIsFine) {
  TempDir dir;
  write_text(dir / "index.md", "# Intro\n\nSee [gone](#nowhere).\n\n```mermaid\nflowchart TD\n  A --> B\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  EXPECT_TRUE(report.ok);
  EXPECT_EQ(report.findings.size(), 1U);
  EXPECT_EQ(book::validation_summary_line(report), dir.path().string() + " is fine: 1 pages, 1 diagrams");
}

}  // namespace
}  // namespace zenip::validate

namespace zenip::validate {
namespace {

// Four links lead to ids written in raw HTML, within a page and across pages. Only `#nowhere`
// fails: a link without a page is looked up on its own page, and the id of that name stands in
// other.md.
TEST(CheckBook, RawHtmlIdsAreLinkTargets) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md",
                      "# Home\n\n"
                      "[a](#term) [b](#mir_built) [c](other.md#old) [d](other.md#across) [e](#nowhere)\n\n"
                      "<a id=\"term\"></a>A term.\n\n"
                      "Built <span id=\"mir_built\">here</span>.\n");
  // `old` is given by `name` instead of `id`, and the tag that holds `across` is split over two
  // lines. Both must be found inside the surrounding div.
  testing::write_text(dir / "other.md",
                      "# Other\n\n<div>\n<a name=\"old\"></a>\n<p\n  id=\"across\">lines</p>\n</div>\n\n"
                      "```html\n<a id=\"nowhere\"></a>\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  EXPECT_TRUE(report.ok);
  ASSERT_EQ(report.findings.size(), 1U) << book::validation_summary_line(report);
  EXPECT_EQ(report.findings[0].message, "the link to `#nowhere` leads to no heading or block `nowhere` on this page");
}

// The page `linked` has only front matter that points to a file outside the folder. When that file
// is missing the book still passes, with a warning at the page that wanted it.
TEST(CheckBook, APageWhoseShownFileIsMissingIsAWarning) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md", "# Home\n");
  testing::write_text(dir / "linked.md", "---\nfile: ../nowhere.md\n---\n");
  auto report = check_book(diagram_formats(), dir.path());
  EXPECT_TRUE(report.ok);
  ASSERT_EQ(report.findings.size(), 1U);
  EXPECT_EQ(report.findings[0].severity, model::Severity::warning);
  EXPECT_EQ(report.findings[0].page, "linked");
  EXPECT_TRUE(report.findings[0].message.starts_with("the file "));
  // The start and the end of the message are checked and the part between them is left open. The
  // end repeats the setting as the author wrote it.
  EXPECT_TRUE(report.findings[0].message.ends_with(" the page shows is missing, `file: ../nowhere.md`"));
}

}  // namespace
}  // namespace zenip::validate

namespace zenip::validate {
namespace {

// An SVG file goes the same way as a Mermaid file but gets its verdict from the `svg` check, for
// the good file and the bad one alike.
TEST(ValidatePath, AnSvgFileIsCheckedByTheSvgCheck) {
  testing::TempDir dir;
  testing::write_text(dir / "good.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>");
  // `</svg>` comes while `<g>` is still open, so the text is not well formed.
  testing::write_text(dir / "bad.svg", "<svg>\n<g>\n</svg>");
  auto good = std::get<book::Report>(validate_path(diagram_formats(), dir / "good.svg"));
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.format, "svg");
  EXPECT_EQ(good.checked_by, "svg");
  auto bad = std::get<book::Report>(validate_path(diagram_formats(), dir / "bad.svg"));
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.checked_by, "svg");
  // Asserted first, because `back()` on an empty list is undefined. Only the last diagnostic is
  // compared, so others may come before it.
  ASSERT_FALSE(bad.diagnostics.empty());
  EXPECT_TRUE(bad.diagnostics.back().message.starts_with("this is not well formed SVG: "));
}

}  // namespace
}  // namespace zenip::validate

namespace zenip::validate {
namespace {

TEST(CheckBook, ViewBlocksReportWhatTheirSpecCannotUse) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md", "# Views\n\n```view\nlayout: grid\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  ASSERT_EQ(report.findings.size(), 1U);
  EXPECT_EQ(report.findings[0].page, "index");
  EXPECT_EQ(report.findings[0].line, 4U);
  EXPECT_TRUE(report.findings[0].message.starts_with("view views/1: `layout: grid`")) << report.findings[0].message;
}

TEST(CheckBook, ViewFindingsComeBeforeThoseOfQueueBlocks) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md", "# Blocks\n\n```queue\nname: q\nlost line\n```\n\n```view\nlayout: grid\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  ASSERT_EQ(report.findings.size(), 2U);
  EXPECT_TRUE(report.findings[0].message.starts_with("view blocks/2: ")) << report.findings[0].message;
  EXPECT_EQ(report.findings[0].line, 9U);
  EXPECT_EQ(report.findings[1].message,
            "queue blocks/1: `lost line` is no key of a queue block, it takes `name` and `mark`");
  EXPECT_EQ(report.findings[1].line, 5U);
}

TEST(CheckBook, QuestionsBlocksReportTheirProblemsAndRepeatedIds) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md",
                      "# Ask\n\n```questions\nid: q1\nquestions:\n  - id: a\n```\n\n"
                      "```questions\nid: q1\nquestions:\n  - id: b\n    question: Why?\n```\n");
  auto report = check_book(diagram_formats(), dir.path());
  std::vector<std::string> messages;
  for (const auto& finding : report.findings) {
    // A finding without a line would show as `@0`, which is no line of a page, so it cannot pass
    // for a real one.
    messages.push_back(finding.message + " @" + std::to_string(finding.line.value_or(0)));
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"questions ask/1: question `a` has no `question` @6",
                                                "two questions blocks on the page have the id `q1` @9"}));
}

// Covers requests in a fence, in a file of the book and in a file outside it. `{{known}}` gives no
// finding because the environment file sets it for `dev`.
TEST(CheckBook, HttpBlocksReportTheirRequestsAtTheirLines) {
  testing::TempDir dir;
  const auto book = dir / "book";
  std::filesystem::create_directories(book / "api");
  testing::write_text(book / "index.md",
                      "# Calls\n\n```http\n# @name a\nGET https://x/{{id}}/{{known}}\n\n### again\n# @name a\n"
                      "FETCH https://x\n```\n\n![api](api/calls.http)\n\n![up](../outside.http)\n");
  testing::write_text(book / "http-client.env.json", R"({"dev": {"known": "1"}})");
  testing::write_text(book / "api" / "calls.http", "# the api\nGET https://{{host}}/x\n");
  // The file exists, so the finding about it comes from its place outside the book folder and not
  // from a failed read.
  testing::write_text(dir / "outside.http", "GET https://example.com\n");
  auto report = check_book(diagram_formats(), book);
  std::vector<std::string> messages;
  for (const auto& finding : report.findings) {
    std::string place = finding.file ? finding.file->string() + ":" : std::string();
    messages.push_back(finding.message + " @" + place + std::to_string(finding.line.value_or(0)));
  }
  const std::string file = (book / "api" / "calls.http").string();
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "http calls/1: unknown method FETCH @9",
                          "http calls/1: two requests are named `a` @7",
                          "http calls/1: {{id}} is set neither in the block nor in an environment @5",
                          "http calls/2: {{host}} is set neither in the block nor in an environment @" + file + ":2",
                          "http calls/3: ../outside.http is outside the book @14",
                      }));
  EXPECT_FALSE(report.ok);
}

// The first block shows a heading's section and gives no finding. The others name a missing
// target, a bad mode with a target that can shift, and the page section the block itself stands
// in.
TEST(CheckBook, EmbedBlocksNameAnExistingBlockNotThemselves) {
  testing::TempDir dir;
  testing::write_text(dir / "index.md",
                      "# Home\n\n```embed\nsrc: other.md#intro\n```\n\n```embed\nsrc: other.md#nothing\n```\n\n"
                      "```embed\nsrc: other.md#intro/1\nmode: edit\n```\n\n```embed\nsrc: index.md#home\n```\n");
  testing::write_text(dir / "other.md", "# Other\n\n## Intro\n\nText.\n");
  auto report = check_book(diagram_formats(), dir.path());
  std::vector<std::string> messages;
  for (const auto& finding : report.findings) {
    // Other checks may have findings on the same page, so only those of embed blocks are kept
    // before counting.
    if (finding.message.starts_with("embed")) messages.push_back(finding.message);
  }
  // Four messages from three blocks, since the third block has two problems and both are reported.
  // The assertion also guards the indexing below.
  ASSERT_EQ(messages.size(), 4U) << ::testing::PrintToString(messages);
  EXPECT_TRUE(messages[0].starts_with("embed home/2: ")) << messages[0];
  EXPECT_NE(messages[0].find("nothing"), std::string::npos) << messages[0];
  EXPECT_EQ(messages[1], "embed home/3: mode is `read` or `write`, not `edit`");
  // `intro/1` counts the block's position under the heading, so a paragraph added above would make
  // it name a different block. A target therefore needs a fixed id.
  EXPECT_EQ(messages[2],
            "embed home/3: `intro/1` is a key and moves when a block is added above it, give the block an id with "
            "`<!-- zenip: id ... -->`");
  EXPECT_EQ(messages[3], "embed home/4: the block shows itself");
}

}  // namespace
}  // namespace zenip::validate
