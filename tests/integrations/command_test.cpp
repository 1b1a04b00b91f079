// `zenip integration install`, `uninstall` and `detect` through the real program, with
// HOME in a temporary folder and standard input that is not a terminal.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "support/json_keys.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::read_text;
using zenip::testing::TempDir;

const std::string fakes = ZENIP_FAKES_DIR;

// Runs the built program and returns its result. Variables that could lead it to settings outside
// the temporary HOME get no value, and the link's place is moved under that folder too.
process::Result zenip(const TempDir& home, std::vector<std::string> args,
                      std::map<std::string, std::optional<std::string>> env = {}) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env = {{"HOME", home.path().string()},
                 {"USERPROFILE", std::nullopt},
                 {"ZENIP_HOME", std::nullopt},
                 {"CLAUDE_CONFIG_DIR", std::nullopt},
                 {"XDG_CONFIG_HOME", std::nullopt},
                 {"XDG_DATA_HOME", std::nullopt},
                 {"CODEX_HOME", std::nullopt},
                 {"ZENIP_SANDBOX", std::nullopt},
                 {"ZENIP_COMMAND_LINK", (home / "bin/zenip").string()}};
  // Applied after the defaults, so a caller can replace any of them, as the sandbox test does with
  // ZENIP_SANDBOX.
  for (auto& [name, value] : env) command.env[name] = value;
  command.stdin_mode = process::Stdin::null;
  // A run that hangs ends here instead of stalling the whole suite.
  command.timeout = std::chrono::seconds(60);
  return process::run(command);
}

// Expects success and parses standard output. It uses EXPECT because ASSERT only works in
// functions returning void, so after a failed run the parse is still attempted, with the program's
// error text in the failure message.
json::value answer(const process::Result& result) {
  EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
  return json::parse(result.stdout_text);
}

using test::keys_of;

// The path with links resolved, which is the form expected in the hook commands and in the plugin.
std::string zenip_program() { return std::filesystem::canonical(ZENIP_BINARY).string(); }

// One settings file goes through the whole cycle, and each step starts from what the step before
// left, so the steps cannot be reordered.
TEST(IntegrationCommand, ClaudeInstallRerunDryRunRefusalAndUninstall) {
  TempDir home;
  auto settings = home / ".claude/settings.json";
  // The user's own hooks cover both cases: Stop is an event the install also uses, Notification
  // one it does not. The keys around "hooks" show whether unrelated settings and their order
  // survive.
  const std::string original =
      R"({"model":"opus","hooks":{"Stop":[{"hooks":[{"type":"command","command":"say done"}]}],)"
      R"("Notification":[{"hooks":[{"type":"command","command":"say hi"}]}]},"theme":"dark"})";
  zenip::testing::write_text(settings, original);

  // No terminal and no --yes: the hint, and nothing written.
  json::value refused = answer(zenip(home, {"integration", "install", "claude"}));
  EXPECT_EQ(refused.at("changed"), false);
  EXPECT_EQ(refused.at("hint"), "nothing changed; run it in a terminal to be asked, or pass --yes");
  // Seven events gain a hook, Stop among them even though the file already has a group for it.
  EXPECT_EQ(refused.at("would_change").at("add").at("hooks").as_object().size(), 7u);
  EXPECT_EQ(read_text(settings), original);

  // --dry-run wins over --yes. The hint key stays in the answer but is null, since there is
  // nothing to advise.
  json::value dry = answer(zenip(home, {"integration", "install", "claude", "--dry-run", "--yes"}));
  EXPECT_EQ(keys_of(dry), (std::vector<std::string>{"agent", "path", "changed", "would_change", "hint"}));
  EXPECT_TRUE(dry.at("hint").is_null());
  EXPECT_EQ(read_text(settings), original);
  // The backup belongs to a real write, so a dry run must not leave one.
  EXPECT_FALSE(std::filesystem::exists(home / ".claude/settings.json.before-zenip"));

  process::Result installed = zenip(home, {"integration", "install", "claude", "--yes"});
  json::value applied = answer(installed);
  EXPECT_EQ(applied.at("agent"), "claude");
  EXPECT_EQ(applied.at("path").as_string(), settings.string());
  EXPECT_EQ(applied.at("changed"), true);
  // Checked on the raw text because parsing would hide the indentation and line breaks.
  EXPECT_TRUE(installed.stdout_text.starts_with("{\n  \"agent\": \"claude\",\n"));
  EXPECT_EQ(read_text(home / ".claude/settings.json.before-zenip"), original);

  json::value written = json::parse(read_text(settings));
  EXPECT_EQ(keys_of(written), (std::vector<std::string>{"model", "hooks", "theme"}));
  // Events already present keep their places and the six new ones follow: 2 + 6 = 8 keys, not 9,
  // because Stop is shared.
  EXPECT_EQ(keys_of(written.at("hooks")),
            (std::vector<std::string>{"Stop", "Notification", "SubagentStart", "SubagentStop", "PermissionRequest",
                                      "PreToolUse", "PostToolUse", "PostToolUseFailure"}));
  // The hook argument is not always the event's name in another spelling: PreToolUse maps to
  // ask-question, and both PostToolUse events share tool-used.
  const std::vector<std::pair<std::string, std::string>> events{
      {"SubagentStart", "subagent-start"}, {"SubagentStop", "subagent-stop"},
      {"PermissionRequest", "permission-request"}, {"PreToolUse", "ask-question"},
      {"Stop", "stop"}, {"PostToolUse", "tool-used"}, {"PostToolUseFailure", "tool-used"}};
  for (const auto& [event, argument] : events) {
    const auto& groups = written.at("hooks").at(event).as_array();
    // The added group comes last. For Stop that means after the user's "say done" group, so
    // looking at the first group would find the wrong command.
    EXPECT_EQ(groups.back().at("hooks").at(0).at("command").as_string(), zenip_program() + " hook " + argument) << event;
  }

  // A rerun changes nothing, not even the file's bytes.
  const std::string after_install = read_text(settings);
  json::value again = answer(zenip(home, {"integration", "install", "claude", "--yes"}));
  // would_change and hint appear only when a change was held back, so a rerun answers with three
  // keys.
  EXPECT_EQ(keys_of(again), (std::vector<std::string>{"agent", "path", "changed"}));
  EXPECT_EQ(again.at("changed"), false);
  EXPECT_EQ(read_text(settings), after_install);

  // Uninstalling needs no --yes, even without a terminal.
  json::value removed = answer(zenip(home, {"integration", "uninstall", "claude"}));
  EXPECT_EQ(keys_of(removed), (std::vector<std::string>{"agent", "path", "changed"}));
  EXPECT_EQ(removed.at("changed"), true);
  json::value left = json::parse(read_text(settings));
  // Compares values, not bytes, so the layout may differ from the original. Events that held
  // nothing but the added hook must be gone entirely, as an empty list left behind would break the
  // equality.
  EXPECT_EQ(left, json::parse(original));
  EXPECT_EQ(keys_of(left), (std::vector<std::string>{"model", "hooks", "theme"}));
  EXPECT_EQ(keys_of(left.at("hooks")), (std::vector<std::string>{"Stop", "Notification"}));
  // The backup outlives the uninstall and still holds the bytes from before the first install.
  EXPECT_EQ(read_text(home / ".claude/settings.json.before-zenip"), original);
  // With nothing left to remove, the command still succeeds and reports no change.
  EXPECT_EQ(answer(zenip(home, {"integration", "uninstall", "claude"})).at("changed"), false);
}

TEST(IntegrationCommand, BrokenSettingsFailAsJsonAndStayUntouched) {
  TempDir home;
  auto settings = home / ".claude/settings.json";
  zenip::testing::write_text(settings, "{\"hooks\":");
  process::Result result = zenip(home, {"integration", "install", "claude", "--yes"});
  EXPECT_EQ(result.exit_code, 1);
  // A failure leaves standard output empty and puts its JSON on standard error, so a caller never
  // reads an error as an answer.
  EXPECT_EQ(result.stdout_text, "");
  json::value error = json::parse(result.stderr_text).at("error");
  EXPECT_EQ(error.at("code"), "error");
  // Only the start is compared, because what follows the colon depends on the parse error.
  EXPECT_TRUE(std::string(error.at("message").as_string()).starts_with(settings.string() + " is no JSON, left alone: "));
  EXPECT_EQ(read_text(settings), "{\"hooks\":");
}

TEST(IntegrationCommand, OpencodePluginIsTheSameBytesEveryTime) {
  TempDir home;
  // With XDG_CONFIG_HOME cleared, the plugin goes under .config in HOME.
  auto plugin = home / ".config/opencode/plugins/zenip.js";
  json::value first = answer(zenip(home, {"integration", "install", "opencode", "--yes"}));
  // Comparing the whole value also rules out extra keys such as a hint.
  EXPECT_EQ(first, json::parse(R"({"agent":"opencode","path":")" + plugin.string() + R"(","changed":true})"));
  const std::string written = read_text(plugin);
  // The program's full path is written into the plugin, so the plugin does not need to find it on
  // PATH.
  EXPECT_NE(written.find("const ZENIP = \"" + zenip_program() + "\";\n"), std::string::npos);

  EXPECT_EQ(answer(zenip(home, {"integration", "install", "opencode", "--yes"})).at("changed"), false);
  // Deleting the file forces a real second write. Equal bytes then show that the content holds
  // nothing that varies between runs, such as a time.
  std::filesystem::remove(plugin);
  EXPECT_EQ(answer(zenip(home, {"integration", "install", "opencode", "--yes"})).at("changed"), true);
  EXPECT_EQ(read_text(plugin), written);

  EXPECT_EQ(answer(zenip(home, {"integration", "uninstall", "opencode"})).at("changed"), true);
  EXPECT_FALSE(std::filesystem::exists(plugin));
}

TEST(IntegrationCommand, DetectReportsTheStandIns) {
  TempDir home;
  zenip::testing::write_text(home / ".codex/auth.json", "{}");
  // The account text comes from counting top-level keys: anthropic and openai give "2 providers".
  zenip::testing::write_text(home / ".local/share/opencode/auth.json", R"({"anthropic":{},"openai":{}})");
  // This one file turns the skill on for both claude and opencode in the report.
  zenip::testing::write_text(home / ".claude/skills/zenip/SKILL.md", "skill");
  const std::string agents = fakes + "/agents";
  json::value report = answer(zenip(home, {"integration", "detect"}, {{"ZENIP_PATH_ONLY", "1"}, {"PATH", agents}}));
  // Values that are not known are left out instead of being null: codex has no account, and herdr
  // has no version.
  EXPECT_EQ(report, json::parse(R"({"agents":[
    {"id":"claude","name":"Claude Code","found":true,"path":")" + agents + R"(/claude","version":"2.0.14",
     "install":"curl -fsSL https://claude.ai/install.sh | bash","signed_in":true,"account":"max",
     "connected":[{"id":"skill","on":true},{"id":"claude-hooks","on":false}]},
    {"id":"opencode","name":"opencode","found":true,"path":")" + agents + R"(/opencode","version":"0.15.3",
     "install":"curl -fsSL https://opencode.ai/install | bash","signed_in":true,"account":"2 providers",
     "connected":[{"id":"skill","on":true},{"id":"opencode","on":false}]},
    {"id":"codex","name":"Codex","found":true,"path":")" + agents + R"(/codex","version":"0.46.0",
     "install":"npm install -g @openai/codex","signed_in":true,"connected":[]}],
    "herdr":{"found":true,"path":")" + agents + R"(/herdr","install":"brew install herdr"}})"));
}

TEST(IntegrationCommand, DetectWithASandboxAndADamagedConfig) {
  TempDir home;
  zenip::testing::write_text(home / ".config/zenip/config.toml", "[[broken\n");
  // PATH names a folder that does not exist, so no agent is found through it. answer() below still
  // demands exit code 0, so the damaged config must not stop detection.
  process::Result result =
      zenip(home, {"integration", "detect"}, {{"ZENIP_PATH_ONLY", ""}, {"PATH", "/nonexistent"}, {"ZENIP_SANDBOX", "box"}});
  json::value report = answer(result);
  EXPECT_EQ(keys_of(report), (std::vector<std::string>{"agents", "herdr", "sandbox"}));
  EXPECT_EQ(report.at("sandbox"), "box");
  EXPECT_EQ(report.at("agents").at(0).at("found"), false);
  // Each missing program comes with a way to install it: the agent tools' own installers,
  // and for herdr, which Debian does not package, Homebrew's (Homebrew runs on Linux too).
  EXPECT_EQ(report.at("herdr").at("install"), "brew install herdr");
  for (const auto& agent : report.at("agents").as_array()) {
    EXPECT_FALSE(std::string_view(agent.at("install").as_string()).starts_with("brew ")) << agent.at("id");
  }
}

// The stand-in Codex sleeps on its version run: it is killed at the probe's limit,
// counts as found, and has no version; the others are answered as usual.
TEST(IntegrationCommand, DetectKillsAHangingProbe) {
  TempDir home;
  // The first folder's codex shadows the normal one, while names it lacks fall through to the
  // second folder.
  const std::string path = fakes + "/agents-hang:" + fakes + "/agents";
  json::value report = answer(zenip(home, {"integration", "detect"}, {{"ZENIP_PATH_ONLY", "1"}, {"PATH", path}}));
  const json::value& codex = report.at("agents").at(2);
  EXPECT_EQ(codex.at("found"), true);
  EXPECT_EQ(codex.at("path").as_string(), fakes + "/agents-hang/codex");
  // The key must be absent, not null.
  EXPECT_FALSE(codex.as_object().contains("version"));
  EXPECT_EQ(report.at("agents").at(0).at("version"), "2.0.14");
}

}  // namespace
}  // namespace zenip::integrations
