// `zenip validate` as agents run it: no server, the report on standard output, or the
// does_not_render error with the report on standard error.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/process.hpp"
#include "support/scoped.hpp"

namespace zenip {
namespace {

using testing::TempDir;
using testing::write_text;

// One finished run: the raw process result plus each output stream parsed as JSON. A stream that
// stayed empty leaves its value null, so reading `err.at(...)` after a run that reported no error
// throws and fails the test.
struct Run {
  process::Result result;
  boost::json::value out;
  boost::json::value err;
};

// Runs the built binary with the temporary folder as working folder, so a relative name such as
// `flow.mmd` resolves there. Both home variables point into the same folder. Text on either stream
// that is not JSON makes the parse throw, which fails the calling test.
Run validate(const TempDir& home, std::vector<std::string> args) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "validate"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = (home / "home").string();
  command.env["HOME"] = home.path().string();
  command.cwd = home.path();
  command.timeout = std::chrono::seconds(60);
  Run run{process::run(command), nullptr, nullptr};
  // Guarded because parsing an empty string throws, and the tests expect one of the two streams to
  // be empty.
  if (!run.result.stdout_text.empty()) run.out = boost::json::parse(run.result.stdout_text);
  if (!run.result.stderr_text.empty()) run.err = boost::json::parse(run.result.stderr_text);
  return run;
}

TEST(ValidateCommand, AGoodDiagramFilePrintsItsReport) {
  TempDir dir;
  write_text(dir / "flow.mmd", "flowchart TD\n  A --> B\n");
  auto run = validate(dir, {"flow.mmd"});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.stderr_text;
  EXPECT_EQ(run.result.stderr_text, "");
  EXPECT_EQ(run.out, boost::json::parse(R"({"ok":true,"path":")" + (dir / "flow.mmd").string() +
                                        R"(","format":"mermaid","kind":"flowchart","checked_by":"mermaid","diagnostics":[]})"));
  // The comparison above ignores layout and member order; this line pins the two-space indent and
  // `ok` as the first member.
  EXPECT_TRUE(run.result.stdout_text.starts_with("{\n  \"ok\": true,\n"));
  EXPECT_FALSE(std::filesystem::exists(dir / "home" / "zenip.sock")) << "no server was started";
}

TEST(ValidateCommand, ABrokenDiagramFailsWithTheReport) {
  TempDir dir;
  write_text(dir / "bad.mmd", "---\ntitle: Bad\n---\nflowchart TD\n  A --> B --> ;;\n");
  auto run = validate(dir, {"bad.mmd"});
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_EQ(run.result.stdout_text, "");
  const auto& error = run.err.at("error").as_object();
  EXPECT_EQ(error.at("code"), "does_not_render");
  const auto& report = error.at("report").as_object();
  EXPECT_EQ(report.at("ok"), false);
  EXPECT_EQ(report.at("checked_by"), "mermaid");
  const auto& diagnostic = report.at("diagnostics").as_array().at(0).as_object();
  EXPECT_EQ(diagnostic.at("line"), 5);
  EXPECT_EQ(error.at("message").as_string(),
            (dir / "bad.mmd").string() + ":5: " + std::string(diagnostic.at("message").as_string()));
}

TEST(ValidateCommand, AFolderAndAPageValidateAsBooks) {
  TempDir dir;
  std::filesystem::create_directory(dir / "docs");
  write_text(dir / "docs" / "index.md", "# Intro\n\n```mermaid\nsequenceDiagram\n  A->>B: hi\n```\n");
  write_text(dir / "docs" / "other.md", "# Other\n\n```mermaid\nclassDiagram\n  class A\n```\n");
  auto folder = validate(dir, {"docs"});
  EXPECT_EQ(folder.result.exit_code, 0) << folder.result.stderr_text;
  EXPECT_EQ(folder.out, boost::json::parse(R"({"ok":true,"path":")" + (dir / "docs").string() +
                                           R"(","format":"book","pages":2,"diagrams":2,"checked_by":"mermaid","findings":[]})"));
  // Naming one page counts that page alone, although its folder holds two.
  auto page = validate(dir, {"docs/other.md"});
  EXPECT_EQ(page.result.exit_code, 0) << page.result.stderr_text;
  EXPECT_EQ(page.out.at("pages"), 1);
  EXPECT_EQ(page.out.at("diagrams"), 1);

  write_text(dir / "docs" / "index.md", "# Intro\n\n```mermaid\nflowchart TD\n  A --> B --> ;;\n```\n");
  auto broken = validate(dir, {"docs"});
  EXPECT_EQ(broken.result.exit_code, 1);
  const auto& error = broken.err.at("error").as_object();
  EXPECT_EQ(error.at("code"), "does_not_render");
  EXPECT_TRUE(error.at("message").as_string().starts_with((dir / "docs").string() + " page index:5: diagram mermaid-1: "))
      << error.at("message");
  EXPECT_EQ(error.at("report").at("findings").as_array().size(), 1U);
}

TEST(ValidateCommand, AMissingFileAndAForcedFormat) {
  TempDir dir;
  auto missing = validate(dir, {"gone.mmd"});
  EXPECT_EQ(missing.result.exit_code, 1);
  EXPECT_EQ(missing.err.at("error").at("message").as_string(),
            (dir / "gone.mmd").string() + ": cannot read the diagram: No such file or directory");
  // A file that cannot be read still yields a report, but marked `native` instead of `mermaid`.
  EXPECT_EQ(missing.err.at("error").at("report").at("checked_by"), "native");
  std::filesystem::create_directory(dir / "docs");
  // The option wins over what the path is: without it a folder is reported as a `book`.
  auto forced = validate(dir, {"--format", "mermaid", "docs"});
  EXPECT_EQ(forced.err.at("error").at("report").at("format"), "mermaid");
}

}  // namespace
}  // namespace zenip
