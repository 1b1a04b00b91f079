/*
 * Checks how integration_enabled decides by id: some integrations are on through their settings,
 * others through what is installed on disk. The first test varies only the configuration; the
 * second keeps it empty and adds files one at a time.
 */
#include <gtest/gtest.h>

#include "config/config.hpp"
#include "integrations/hooks.hpp"
#include "support/scoped.hpp"
#include "integrations/switches.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

TEST(IntegrationSwitches, SettingsDecide) {
  config::Config config = config::read_config(R"(
[jira]
enabled = true
[slack]
enabled = false
[github]
enabled = true
[editors]
enabled = true
[herdr]
path = "/x"
[agents.claude]
command = ["claude", "-p"]
[agents.""]
command = ["x"]
)");
  struct Case {
    const char* id;
    bool on;
  };
  // herdr has a section but no `enabled`, so it stays off. An agent is on when a table exists for
  // the name after `agent-`: `agent-claude` finds [agents.claude], and `agent-` finds the table
  // with the empty name. `agent` has no dash and matches nothing. Ids are case-sensitive, hence
  // `Jira` is off.
  const std::vector<Case> cases{
      {"jira", true},       {"Jira", false},      {"slack", false},        {"github", true},
      {"editors", true},    {"herdr", false},     {"gitlab", false},       {"figma", false},
      {"agent-claude", true}, {"agent-codex", false}, {"agent-", true},    {"agent", false},
      {"unknown", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(integration_enabled(config, c.id), c.on) << c.id;
}

TEST(IntegrationSwitches, InstalledFilesDecide) {
  TempDir dir;
  // The three variables move the places looked at into the temporary folder, so the user's own
  // installation cannot turn anything on.
  ScopedEnv claude_dir("CLAUDE_CONFIG_DIR", (dir / "claude").string());
  ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "config").string());
  ScopedEnv link("ZENIP_COMMAND_LINK", (dir / "bin/zenip").string());
  const config::Config empty = config::read_config("");
  for (const char* id : {"skill", "command", "opencode", "claude-hooks", "jev", "linear", "superwhisper",
                         "confluence"}) {
    EXPECT_FALSE(integration_enabled(empty, id)) << id;
  }
  zenip::testing::write_text(dir / "claude/skills/zenip/SKILL.md", "skill");
  EXPECT_TRUE(integration_enabled(empty, "skill"));

  auto confirm = [](const std::filesystem::path&, const json::value&, bool) { return true; };
  install_hooks(Install{Agent::claude, std::nullopt, false, true}, "/opt/zenip", confirm);
  EXPECT_TRUE(integration_enabled(empty, "claude-hooks"));
  install_hooks(Install{Agent::opencode, std::nullopt, false, true}, "/opt/zenip", confirm);
  EXPECT_TRUE(integration_enabled(empty, "opencode"));

  std::filesystem::create_directories(dir / "bin");
  // The target need not exist on the machine running the test: the link itself is enough.
  std::filesystem::create_symlink("/Applications/zenip.app/Contents/MacOS/zenip", dir / "bin/zenip");
  EXPECT_TRUE(integration_enabled(empty, "command"));
}

}  // namespace
}  // namespace zenip::integrations
