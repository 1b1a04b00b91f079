#include <gtest/gtest.h>

#include <atomic>

#include "core/error.hpp"
#include "core/json.hpp"
#include "integrations/report.hpp"
#include "support/scoped.hpp"
#include "settings/detect.hpp"

namespace zenip::settings {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

const std::string agents = std::string(ZENIP_FAKES_DIR) + "/agents";

// Finds programs in one folder only.
Finder in_folder(const std::string& folder) {
  // The folder is captured by copy, because callers may pass a temporary string that is gone
  // before the finder is used.
  return [folder](std::string_view name) -> std::optional<std::filesystem::path> {
    std::filesystem::path path = std::filesystem::path(folder) / std::string(name);
    if (std::filesystem::exists(path)) return path;
    return std::nullopt;
  };
}

bool all_off(std::string_view) { return false; }

TEST(Version, FromOutput) {
  struct Case {
    std::string output;
    std::optional<std::string> version;
  };
  // Output is cut at white space (the no-break space included), commas and brackets, and leading
  // v's are dropped. The first piece made of digits with single dots between them wins: in "1.2a
  // 3.4" the first piece fails as a whole and 3.4 is taken, while "12" has no dot and gives
  // nothing. The no-break space literal is split in two because a digit right after \xA0 would be
  // read as part of the escape.
  const std::vector<Case> cases{
      {"codex-cli 0.46.0\n", "0.46.0"},
      {"v1.2.3", "1.2.3"},
      {"2.0.14 (Claude Code)", "2.0.14"},
      {"tool (1.5.0)", "1.5.0"},
      {"x,3.1,y", "3.1"},
      {"vv10.0", "10.0"},
      {"version\xC2\xA0" "4.5", "4.5"},
      {"1.2.3-beta", std::nullopt},
      {"12", std::nullopt},
      {"1..2", std::nullopt},
      {".5", std::nullopt},
      {"", std::nullopt},
      {"1.2a 3.4", "3.4"},
  };
  for (const auto& c : cases) EXPECT_EQ(version_from_output(c.output), c.version) << c.output;
}

TEST(Probe, RunsWithALimitAndDrainsOutput) {
  auto ok = run_with_time_limit("/bin/sh", {"-c", "echo hi; echo err >&2"});
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->success);
  // Only standard output is kept; the "err" line must not appear.
  EXPECT_EQ(ok->output, "hi\n");
  auto failed = run_with_time_limit("/bin/sh", {"-c", "echo no; exit 3"});
  ASSERT_TRUE(failed);
  // A program that exits with an error still gives a result. No result at all means it could not
  // start or ran past its limit, as the last two checks show.
  EXPECT_FALSE(failed->success);
  // More output than a pipe holds, then an exit: drained while it runs.
  auto chatty = run_with_time_limit("/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' a"});
  ASSERT_TRUE(chatty);
  EXPECT_EQ(chatty->output.size(), 300000u);
  EXPECT_FALSE(run_with_time_limit("/no/such/program", {}));
  // The sleep of 30 seconds is cut off at 300 milliseconds, so this test stays short.
  EXPECT_FALSE(run_with_time_limit("/bin/sleep", {"30"}, std::chrono::milliseconds(300)));
}

TEST(Probe, Tool) {
  ToolDetection codex = probe_tool("codex", "npm install -g @openai/codex", in_folder(agents));
  EXPECT_TRUE(codex.found);
  EXPECT_EQ(codex.path, std::filesystem::path(agents) / "codex");
  EXPECT_EQ(codex.version, "0.46.0");
  EXPECT_EQ(codex.install, "npm install -g @openai/codex");

  ToolDetection herdr = detect_herdr_tool(in_folder(agents));  // its version run fails
  // Being found depends on the finder alone; a failed version run only leaves the version empty.
  EXPECT_TRUE(herdr.found);
  EXPECT_EQ(herdr.version, std::nullopt);
  EXPECT_EQ(herdr.install, "brew install herdr");

  ToolDetection missing = probe_tool("nothing", "hint", in_folder(agents));
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.path);
}

TEST(Detect, ClaudeSignIn) {
  struct Case {
    const char* answer;
    const char* exit_code;
    SignIn signed_in;
    std::optional<std::string> account;
  };
  const std::vector<Case> cases{
      {nullptr, "0", SignIn::yes, "max"},
      {R"({"loggedIn":true,"authMethod":"oauth"})", "0", SignIn::yes, "oauth"},
      {R"({"loggedIn":false})", "1", SignIn::no, std::nullopt},
      {R"({"loggedIn":"yes","authMethod":5})", "0", SignIn::unknown, std::nullopt},
      {"not json", "0", SignIn::unknown, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv answer("FAKE_CLAUDE_AUTH", c.answer);
    ScopedEnv exit_code("FAKE_CLAUDE_AUTH_EXIT", c.exit_code);
    // The tests rely on the order of known_agents(): claude at 0, opencode at 1, codex at 2.
    AgentDetection claude = detect_agent(known_agents()[0], in_folder(agents), all_off);
    EXPECT_EQ(claude.tool.version, "2.0.14");
    EXPECT_EQ(claude.signed_in, c.signed_in) << (c.answer ? c.answer : "default");
    EXPECT_EQ(claude.account, c.account) << (c.answer ? c.answer : "default");
  }
}

TEST(Detect, CodexAndOpencodeSignInFromFiles) {
  TempDir dir;
  ScopedEnv home("HOME", dir.path().string());
  // An empty XDG_DATA_HOME counts as not set, so opencode's file is looked for under .local/share
  // in HOME.
  ScopedEnv xdg("XDG_DATA_HOME", "");
  ScopedEnv codex_home("CODEX_HOME", (dir / "codex").string());
  const AgentRow& opencode_row = known_agents()[1];
  const AgentRow& codex_row = known_agents()[2];

  // A missing file means unknown, not signed out: its absence does not prove that nobody is signed
  // in.
  EXPECT_EQ(detect_agent(codex_row, in_folder(agents), all_off).signed_in, SignIn::unknown);
  std::filesystem::create_directories(dir / "codex/auth.json");  // a folder does not count
  EXPECT_EQ(detect_agent(codex_row, in_folder(agents), all_off).signed_in, SignIn::unknown);
  std::filesystem::remove(dir / "codex/auth.json");
  zenip::testing::write_text(dir / "codex/auth.json", "{}");
  EXPECT_EQ(detect_agent(codex_row, in_folder(agents), all_off).signed_in, SignIn::yes);

  auto auth = dir / ".local/share/opencode/auth.json";
  struct Case {
    std::string text;
    SignIn signed_in;
    std::optional<std::string> account;
  };
  // Each top-level key counts as one provider, with the singular for one. No keys, an array or
  // broken JSON all give unknown, and none of them makes detection fail.
  const std::vector<Case> cases{
      {"{}", SignIn::unknown, std::nullopt},
      {R"({"anthropic":{}})", SignIn::yes, "1 provider"},
      {R"({"anthropic":{},"openai":{}})", SignIn::yes, "2 providers"},
      {"[1]", SignIn::unknown, std::nullopt},
      {"{", SignIn::unknown, std::nullopt},
  };
  for (const auto& c : cases) {
    zenip::testing::write_text(auth, c.text);
    AgentDetection opencode = detect_agent(opencode_row, in_folder(agents), all_off);
    EXPECT_EQ(opencode.tool.version, "0.15.3");
    EXPECT_EQ(opencode.signed_in, c.signed_in) << c.text;
    EXPECT_EQ(opencode.account, c.account) << c.text;
  }
}

TEST(Detect, NothingInstalled) {
  // Atomic so that the count stays right even if detect_setup calls the callback from several
  // threads.
  std::atomic<int> asked = 0;
  auto enabled = [&](std::string_view id) {
    ++asked;
    return id == "claude-hooks";
  };
  ScopedEnv sandbox("ZENIP_SANDBOX", "");
  SetupDetection setup = detect_setup(in_folder("/nonexistent"), enabled);
  // claude asks about skill and claude-hooks, opencode about skill and opencode, and codex about
  // nothing: 2 + 2 + 0 = 4.
  EXPECT_EQ(asked, 4);
  json::object report = record::to_value(integrations::detection_report(setup)).as_object();
  // For a missing tool the path, version and sign-in keys are left out, but connections are still
  // reported: claude-hooks is on although claude is not found.
  EXPECT_EQ(report, json::parse(R"({"agents":[
    {"id":"claude","name":"Claude Code","found":false,"install":"curl -fsSL https://claude.ai/install.sh | bash",
     "connected":[{"id":"skill","on":false},{"id":"claude-hooks","on":true}]},
    {"id":"opencode","name":"opencode","found":false,"install":"curl -fsSL https://opencode.ai/install | bash",
     "connected":[{"id":"skill","on":false},{"id":"opencode","on":false}]},
    {"id":"codex","name":"Codex","found":false,"install":"npm install -g @openai/codex","connected":[]}],
    "herdr":{"found":false,"install":"brew install herdr"}})"));
  // An empty sandbox name must drop the key altogether.
  EXPECT_EQ(json::to_compact(report).find("sandbox"), std::string::npos);
}

TEST(Detect, ReportKeyOrderWithEverything) {
  SetupDetection setup;
  AgentDetection agent;
  agent.id = "claude";
  agent.name = "Claude Code";
  agent.tool = ToolDetection{true, "/bin/claude", "2.0.14", "hint"};
  agent.signed_in = SignIn::no;
  agent.account = "max";
  agent.connected = {{"skill", true}};
  setup.agents.push_back(agent);
  setup.herdr = ToolDetection{true, "/bin/herdr", std::nullopt, "brew install herdr"};
  setup.sandbox = "box";
  // Compared as text, because the order of keys is part of what is checked. A sign-in of no is
  // written as false, whereas unknown writes no key.
  EXPECT_EQ(json::to_compact(record::to_value(integrations::detection_report(setup))),
            R"({"agents":[{"id":"claude","name":"Claude Code","found":true,"path":"/bin/claude","version":"2.0.14",)"
            R"("install":"hint","signed_in":false,"account":"max","connected":[{"id":"skill","on":true}]}],)"
            R"("herdr":{"found":true,"path":"/bin/herdr","install":"brew install herdr"},"sandbox":"box"})");
  // The byte FF can never occur in UTF-8, and JSON text has to be UTF-8. The report throws for
  // such a path instead of altering it.
  setup.herdr.path = std::filesystem::path("/bin/\xFFherdr");
  try {
    integrations::detection_report(setup);
    // Reached only when nothing was thrown, so a silent success fails the test.
    FAIL();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "path contains invalid UTF-8 characters");
  }
}

// A failing probe leaves its entry unknown; the others are answered and the process
// goes on.
TEST(Detect, AFailingProbeOnlyCostsItsEntry) {
  // Throws for one name only, so the remaining lookups show whether the failure spreads.
  auto finder = [](std::string_view name) -> std::optional<std::filesystem::path> {
    if (name == "codex") throw std::runtime_error("finder broke");
    return in_folder(agents)(name);
  };
  SetupDetection setup = detect_setup(finder, all_off);
  ASSERT_EQ(setup.agents.size(), 3u);
  EXPECT_EQ(setup.agents[0].tool.version, "2.0.14");
  // The entry keeps its id and its place in the list even though its probe threw, so positions
  // stay valid for callers.
  EXPECT_EQ(setup.agents[2].id, "codex");
  EXPECT_FALSE(setup.agents[2].tool.found);
  EXPECT_EQ(setup.agents[2].signed_in, SignIn::unknown);
  EXPECT_TRUE(setup.herdr.found);
}

}  // namespace
}  // namespace zenip::settings
