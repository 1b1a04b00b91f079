// Which setting changes need the human's consent, and the start-at-login file's
// text: read in this process against a temporary home.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "settings/consent.hpp"
#include "settings/login_item.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

using settings::SettingValue;

TEST(ConsentNotice, NamesWhoReceivesDataOnlyWhenTheValueTurnsSendingOn) {
  TempDir home;
  ScopedEnv zenip_home("ZENIP_HOME", home.path().string());
  write_text(home / "config.toml",
             "[dictation]\ncleanup = true\ncleanup_agent = \"claude-haiku\"\nindex = false\n"
             "index_agent = \"codex\"\n");
  struct Case {
    std::string key;
    SettingValue value;
    std::optional<std::string> party;
  };
  const std::vector<Case> cases = {
      {"github.enabled", true, "GitHub"},
      {"github.enabled", false, std::nullopt},
      {"privacy.external_images", std::string("load"), "the hosts of images in pages"},
      {"privacy.external_images", std::string("ask"), std::nullopt},
      {"privacy.link_previews", true, "the web pages links lead to"},
      {"appearance.glossary", true, std::nullopt},
      {"dictation.cleanup_agent", std::string("claude-haiku"), "the agent for clean up"},
      {"dictation.cleanup_agent", std::string(""), std::nullopt},
      {"dictation.index_agent", std::string("codex"), std::nullopt},  // the dictionary is off
      {"agents.claude-haiku.command", std::vector<std::string>{"claude"},
       "dictation clean-up through the agent claude-haiku"},
      {"agents.codex.command", std::vector<std::string>{"codex"}, std::nullopt},
      {"no.such", true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(settings::consent_notice(c.key, c.value), c.party) << c.key;
  }
}

TEST(LoginItem, EscapesThePathsItNames) {
  struct Case {
    std::string program;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"/opt/zenip/bin/zenip", "/opt/zenip/bin/zenip"},
      {"/a&b/zenip", "/a&amp;b/zenip"},
      {"/x<y>/\"q\"/zenip", "/x&lt;y&gt;/\"q\"/zenip"},
  };
  for (const auto& c : cases) {
    std::string text = settings::login_item_text(c.program, "/home/me/.config/zenip");
    EXPECT_NE(text.find("    <string>" + c.written + "</string>\n    <string>status</string>\n"), std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("  <key>RunAtLoad</key>\n  <true/>\n</dict>\n</plist>\n")) << text;
  }
}

TEST(LoginItem, TheAutostartEntryQuotesTheWordsOfItsCommand) {
  struct Case {
    std::string program;
    std::string home;
    std::string exec;
  };
  const std::vector<Case> cases = {
      {"/opt/zenip/bin/zenip", "/home/me/.config/zenip",
       "Exec=env ZENIP_HOME=/home/me/.config/zenip ZENIP_NO_BROWSER=1 /opt/zenip/bin/zenip status\n"},
      {"/Apps/My Tools/zenip", "/home/me/z$x",
       "Exec=env \"ZENIP_HOME=/home/me/z\\\\$x\" ZENIP_NO_BROWSER=1 \"/Apps/My Tools/zenip\" status\n"},
      {"/opt/100%/zenip", "/h\"q", "Exec=env \"ZENIP_HOME=/h\\\\\"q\" ZENIP_NO_BROWSER=1 /opt/100%%/zenip status\n"},
  };
  for (const auto& c : cases) {
    std::string text = settings::autostart_entry_text(c.program, c.home);
    EXPECT_NE(text.find("\n" + c.exec), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  }
}

TEST(LoginItem, OnCreatesTheFolderAndEntryAndOffTwiceSucceeds) {
  TempDir dir;
  ScopedEnv folder("ZENIP_LAUNCH_AGENTS_DIR", (dir / "not" / "yet").string());
  ScopedEnv zenip_home("ZENIP_HOME", (dir / "home").string());
  settings::set_start_at_login(true);
  const auto entry = dir / "not" / "yet" / "zenip.server.desktop";
  ASSERT_TRUE(std::filesystem::exists(entry));
  EXPECT_NE(read_text(entry).find(" status\n"), std::string::npos);
  settings::set_start_at_login(false);
  EXPECT_FALSE(std::filesystem::exists(entry));
  settings::set_start_at_login(false);
}

TEST(LoginItem, WithoutHomeOrFolderBothWaysFail) {
  ScopedEnv folder("ZENIP_LAUNCH_AGENTS_DIR", nullptr);
  ScopedEnv home("HOME", nullptr);
  for (bool on : {true, false}) {
    try {
      settings::set_start_at_login(on);
      ADD_FAILURE() << "no failure";
    } catch (const zenip::Error& error) {
      EXPECT_EQ(error.message(), "HOME is not set");
    }
  }
}

}  // namespace
}  // namespace zenip::testing
