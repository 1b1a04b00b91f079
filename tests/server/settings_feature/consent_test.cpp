// Which setting changes need the human's consent, and the start-at-login file's
// text: read in this process against a temporary home.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/process.hpp"
#include "settings/consent.hpp"
#include "settings/login_item.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

using settings::SettingValue;

// consent_notice is given only a key and a new value and reads the rest from the stored settings,
// so ZENIP_HOME must point at the temporary folder and config.toml must be written before the
// first call.
TEST(ConsentNotice, NamesWhoReceivesDataOnlyWhenTheValueTurnsSendingOn) {
  TempDir home;
  ScopedEnv zenip_home("ZENIP_HOME", home.path().string());
  // Clean-up is on with claude-haiku and the dictionary is off with codex. A new command for
  // claude-haiku therefore changes who gets dictated text and needs a notice, while the same
  // change for codex needs none.
  write_text(home / "config.toml",
             "[dictation]\ncleanup = true\ncleanup_agent = \"claude-haiku\"\nindex = false\n"
             "index_agent = \"codex\"\n");
  struct Case {
    std::string key;
    SettingValue value;
    // Who receives the data, or nullopt when the change can go ahead without asking.
    std::optional<std::string> party;
  };
  // Values that turn sending off (false, ask, an empty agent name) expect nullopt, and so does a
  // key that is no setting: an unknown key gives no notice and no exception.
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
  // Only &, < and > are replaced. The double quotes of the third path stay as they are, which XML
  // allows in text between tags.
  const std::vector<Case> cases = {
      {"/opt/zenip/bin/zenip", "/opt/zenip/bin/zenip"},
      {"/a&b/zenip", "/a&amp;b/zenip"},
      {"/x<y>/\"q\"/zenip", "/x&lt;y&gt;/\"q\"/zenip"},
  };
  for (const auto& c : cases) {
    std::string text = settings::login_item_text(c.program, "/home/me/.config/zenip");
    // The searched text spans two lines, so it also pins the argument status directly behind the
    // program.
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
  // An Exec value is unescaped twice, first as a desktop entry string and then as a quoted
  // argument. The $ of the second home therefore stands in the file behind two backslashes: the
  // first pass leaves one, the second leaves the bare $. A percent sign is doubled because a
  // single one starts a field code, and by itself it brings no quotes.
  const std::vector<Case> cases = {
      {"/opt/zenip/bin/zenip", "/home/me/.config/zenip",
       "Exec=env ZENIP_HOME=/home/me/.config/zenip ZENIP_NO_BROWSER=1 /opt/zenip/bin/zenip\n"},
      {"/Apps/My Tools/zenip", "/home/me/z$x",
       "Exec=env \"ZENIP_HOME=/home/me/z\\\\$x\" ZENIP_NO_BROWSER=1 \"/Apps/My Tools/zenip\"\n"},
      {"/opt/100%/zenip", "/h\"q", "Exec=env \"ZENIP_HOME=/h\\\\\"q\" ZENIP_NO_BROWSER=1 /opt/100%%/zenip\n"},
  };
  for (const auto& c : cases) {
    std::string text = settings::autostart_entry_text(c.program, c.home);
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(text.find("\n" + c.exec), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
  }
}

TEST(LoginItem, OnCreatesTheFolderAndEntryAndOffTwiceSucceeds) {
  TempDir dir;
  // Neither not nor yet exists, so turning the setting on has to create both levels.
  ScopedEnv folder("ZENIP_LAUNCH_AGENTS_DIR", (dir / "not" / "yet").string());
  ScopedEnv zenip_home("ZENIP_HOME", (dir / "home").string());
  settings::set_start_at_login(true);
  const auto entry = dir / "not" / "yet" / "zenip.server.desktop";
  ASSERT_TRUE(std::filesystem::exists(entry));
  settings::set_start_at_login(false);
  EXPECT_FALSE(std::filesystem::exists(entry));
  // The entry is already gone here, and an exception from this call would fail the test.
  settings::set_start_at_login(false);
}

// The words of an entry's Exec line that quotes none of them.
std::vector<std::string> exec_words(const std::string& entry_text) {
  // start is the index of the newline before Exec, and the value begins six characters later, the
  // length of that newline plus Exec=.
  const auto start = entry_text.find("\nExec=");
  if (start == std::string::npos) return {};
  // Searching from start itself would find the same newline again and give an empty value.
  const auto end = entry_text.find('\n', start + 1);
  std::vector<std::string> words;
  std::string line = entry_text.substr(start + 6, end - start - 6);
  // Splits at each single space: "env A=1 /z" gives env, A=1 and /z. Quotes are not understood, so
  // a path with a space would come apart.
  for (std::size_t at = 0; at < line.size();) {
    const auto space = line.find(' ', at);
    words.push_back(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
    at = space == std::string::npos ? line.size() : space + 1;
  }
  return words;
}

// What the session runs at login must bring the server up: the entry's own command,
// run with no server answering, leaves one running in its home, opening nothing.
TEST(LoginItem, TheEntrysCommandStartsTheServerWhenNoneAnswers) {
  adopt_background_servers();  // the server it leaves must end well (server_harness)
  TempDir home;
  const std::vector<std::string> words = exec_words(settings::autostart_entry_text(ZENIP_BINARY, home.path()));
  // The four words are env, two variables and the program. Stopping here also keeps front() from
  // being called on an empty list.
  ASSERT_GE(words.size(), 4u);
  ASSERT_EQ(words.front(), "env");
  auto zenip = [&](std::vector<std::string> argv) {
    process::Command command;
    command.argv = std::move(argv);
    // The status and stop commands below do not name the home themselves, so each run gets it
    // here.
    command.env["ZENIP_HOME"] = home.path().string();
    command.env["ZENIP_NO_DESKTOP"] = "1";
    command.env["ZENIP_URL"] = std::nullopt;
    command.timeout = std::chrono::seconds(60);
    return process::run(command);
  };
  const auto login = zenip(words);
  ASSERT_TRUE(login.success()) << login.stderr_text;
  const auto status = zenip({ZENIP_BINARY, "--json", "server", "status"});
  ASSERT_TRUE(status.success()) << status.stderr_text;
  EXPECT_NE(status.stdout_text.find("\"pid\""), std::string::npos) << status.stdout_text;
  // The server is stopped while home is still in scope, because the folder it runs in is deleted
  // with that variable.
  stop_background_server(home.path(), [&] {
    const auto stop = zenip({ZENIP_BINARY, "server", "stop"});
    EXPECT_TRUE(stop.success()) << stop.stderr_text;
  });
}

TEST(LoginItem, WithoutHomeOrFolderBothWaysFail) {
  ScopedEnv folder("ZENIP_LAUNCH_AGENTS_DIR", nullptr);
  ScopedEnv home("HOME", nullptr);
  // Off fails like on: with no folder to look in, it cannot tell whether an entry is there.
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
