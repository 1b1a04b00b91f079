// The command line's checks before it shows something, against a real server: `open`
// without --force refuses what does not render, `document validate` checks the file
// behind a document, and `validate` asks a running server (here a stand-in that answers
// one request, so the test sees exactly what was sent and that its answer is printed).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"
#include "support/socket_stand_in.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

Outcome run_zenip(const stdfs::path& home, const stdfs::path& cwd, std::vector<std::string> args) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = home.string();
  command.env["ZENIP_NO_BROWSER"] = "1";
  command.env["ZENIP_NO_DESKTOP"] = "1";
  command.cwd = cwd;
  command.timeout = std::chrono::seconds(120);  // a guard against a hang, not a measure
  process::Result result = process::run(command);
  return {result.exit_code.value_or(-1), result.stdout_text, result.stderr_text};
}

json::value error_of(const Outcome& outcome) {
  json::value line = json::parse(outcome.err);
  return line.at("error");
}

TEST(OpenAndDocumentValidate, RefuseWhatDoesNotRenderUnlessForced) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  stdfs::create_directories(home);
  write_text(dir / "good.mmd", "flowchart TD\n  A --> B\n");
  write_text(dir / "bad.mmd", "flowchart TD\n  A --> B --> ;;\n");
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();

  Outcome refused = run_zenip(home, dir.path(), {"open", "bad.mmd", "--session", "work", "--no-open"});
  EXPECT_EQ(refused.code, 1) << refused.err;
  EXPECT_EQ(refused.out, "");
  json::value error = error_of(refused);
  EXPECT_EQ(error.at("code"), "does_not_render");
  std::string message(error.at("message").as_string());
  EXPECT_TRUE(message.starts_with((dir / "bad.mmd").string() + ":2: ")) << message;
  EXPECT_TRUE(message.ends_with(". Fix it and open again, or pass --force to show it anyway")) << message;
  EXPECT_EQ(error.at("report").at("ok"), false);

  Outcome listed = run_zenip(home, dir.path(), {"document", "list"});
  EXPECT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out.find("bad.mmd"), std::string::npos) << "nothing was opened: " << listed.out;

  Outcome good = run_zenip(home, dir.path(), {"open", "good.mmd", "--session", "work", "--no-open"});
  EXPECT_EQ(good.code, 0) << good.err;
  Outcome forced = run_zenip(home, dir.path(), {"open", "bad.mmd", "--session", "work", "--no-open", "--force"});
  EXPECT_EQ(forced.code, 0) << forced.err;

  Outcome fine = run_zenip(home, dir.path(), {"document", "validate", "d1"});
  EXPECT_EQ(fine.code, 0) << fine.err;
  EXPECT_EQ(json::parse(fine.out).at("path"), json::value((dir / "good.mmd").string()));
  Outcome broken = run_zenip(home, dir.path(), {"document", "validate", "bad.mmd"});
  EXPECT_EQ(broken.code, 1) << broken.err;
  EXPECT_EQ(error_of(broken).at("code"), "does_not_render");
  EXPECT_EQ(error_of(broken).at("report").at("path"), json::value((dir / "bad.mmd").string()));
}

// A book whose flowchart has a step left blank and sized to nothing (`[ ]` and a class
// of width and height 0), with labelled arrows to and from it: Mermaid draws it, so
// `validate` passes it, on its own and through a server, and `open` shows it.
TEST(OpenAndDocumentValidate, ABookWithABlankStepSizedToNothingValidatesAndOpens) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  stdfs::create_directories(home);
  stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "web" / "blank_step", dir / "bread");

  Outcome alone = run_zenip(home, dir.path(), {"validate", "bread"});
  EXPECT_EQ(alone.code, 0) << alone.err;
  const json::value report = json::parse(alone.out.empty() ? "{}" : alone.out);
  EXPECT_EQ(report, json::parse(R"({"ok":true,"path":")" + (dir / "bread").string() +
                                R"(","format":"book","pages":1,"diagrams":1,"checked_by":"mermaid","findings":[]})"));

  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  Outcome asked = run_zenip(home, dir.path(), {"validate", "bread"});
  EXPECT_EQ(asked.code, 0) << asked.err;
  EXPECT_EQ(json::parse(asked.out.empty() ? "{}" : asked.out), report);
  Outcome opened = run_zenip(home, dir.path(), {"open", "bread", "--session", "work", "--no-open"});
  EXPECT_EQ(opened.code, 0) << opened.err;
  EXPECT_EQ(opened.err, "");
}

TEST(ValidateCommand, AsksARunningServerWithTheAbsolutePath) {
  TempDir dir;
  write_text(dir / "flow.mmd", "flowchart TD\n  A --> B\n");
  // An answer the local check would never give for a diagram file: a book's report.
  json::value canned = json::parse(R"({"ok":true,"path":"/from/the/server","format":"book","pages":7,)"
                                   R"("diagrams":3,"checked_by":"mermaid","findings":[]})");
  SocketStandIn server(dir / "home" / "zenip.sock", std::string(64, 'a'), canned);
  Outcome validated = run_zenip(dir / "home", dir.path(), {"validate", "flow.mmd"});
  EXPECT_EQ(validated.code, 0) << validated.err;
  EXPECT_EQ(json::parse(validated.out), canned);
  std::vector<std::string> lines = server.received();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(64, 'a'));
  EXPECT_EQ(json::parse(lines[1]).at("method"), "diagram.validate");
  EXPECT_EQ(json::parse(lines[1]).at("params"),
            (json::value(json::object{{"path", (dir / "flow.mmd").string()}, {"format", nullptr}})));
}

}  // namespace
}  // namespace zenip::testing
