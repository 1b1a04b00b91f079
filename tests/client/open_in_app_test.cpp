// The switches of showing a page to the human: ZENIP_NO_BROWSER and ZENIP_NO_DESKTOP
// as the desktop actions read them (not as `config get` resolves their settings), and
// what open_in_app does while desktop actions are off.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app_client/client.hpp"
#include "app_client/open_in_app.hpp"
#include "core/fs.hpp"
#include "support/home_fixture.hpp"

namespace zenip::app_client {
namespace {

// Checks which environment variables and config values keep a page from being shown, and what
// open_in_app notes in desktop.log when nothing may be launched. Each table row sets one variable
// and the config file, then asks the switch function directly. The two variables differ on purpose
// in one point: an empty ZENIP_NO_DESKTOP counts as unset, while an empty ZENIP_NO_BROWSER already
// switches showing off.
class ShowingPages : public settings::testing::HomeTest {
 protected:
  // No value and an empty value are different cases here, so the first has to remove the variable
  // and not set it to "".
  void set_or_unset(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      env_.set(name, *value);
    } else {
      env_.unset(name);
    }
  }
  void config_or_none(const std::optional<std::string>& text) {
    if (text) {
      write_config(*text);
    } else {
      // Takes away the file an earlier row wrote; removing a file that isn't there is no error.
      std::filesystem::remove(config_file());
    }
  }
  // A log that was never written reads as empty text, so a test can compare it without first
  // asking whether it exists.
  std::string desktop_log() const {
    const auto path = home_ / "desktop.log";
    return std::filesystem::exists(path) ? fs::read_file(path) : std::string();
  }
};

// An empty optional means that the variable is unset or that there is no config file; expected is
// the answer of the function under test.
struct SwitchCase {
  std::optional<std::string> variable;
  std::optional<std::string> config;
  bool expected;
};

std::string described(const SwitchCase& c) {
  return (c.variable ? "variable \"" + *c.variable + "\"" : std::string("no variable")) + ", " +
         (c.config ? "config " + *c.config : std::string("no config"));
}

TEST_F(ShowingPages, DesktopActionsAreOffForAnyTextButTheEmptyOne) {
  // Any text that isn't empty switches the actions off, even "0" and "no". Otherwise the config
  // decides, but only with a boolean false: the text "no" and a file that can't be parsed leave
  // the actions on.
  const SwitchCase cases[] = {
      {std::nullopt, std::nullopt, false},
      {"", std::nullopt, false},
      {"0", std::nullopt, true},
      {"1", std::nullopt, true},
      {"no", std::nullopt, true},
      {std::nullopt, "[developer]\ndesktop = false\n", true},
      {"", "[developer]\ndesktop = false\n", true},
      {std::nullopt, "[developer]\ndesktop = \"no\"\n", false},
      {std::nullopt, "[developer]\ndesktop = true\n", false},
      {std::nullopt, "[developer\n", false},
  };
  // The rows share one home and one environment, so each of them sets both the variable and the
  // config.
  for (const auto& c : cases) {
    set_or_unset("ZENIP_NO_DESKTOP", c.variable);
    config_or_none(c.config);
    EXPECT_EQ(desktop_disabled(), c.expected) << described(c);
  }
}

TEST_F(ShowingPages, ZenipNoBrowserWithAnyValueShowsNothing) {
  // The variable alone is enough, whatever its value, and it beats open_browser = true. Without it
  // only a boolean false in the config switches showing off.
  const SwitchCase cases[] = {
      {std::nullopt, std::nullopt, true},
      {"", std::nullopt, false},
      {"0", std::nullopt, false},
      {"1", std::nullopt, false},
      {std::nullopt, "[server]\nopen_browser = false\n", false},
      {std::nullopt, "[server]\nopen_browser = \"no\"\n", true},
      {std::nullopt, "[server]\nopen_browser = true\n", true},
      {"0", "[server]\nopen_browser = true\n", false},
      {std::nullopt, "[server\n", true},
  };
  for (const auto& c : cases) {
    set_or_unset("ZENIP_NO_BROWSER", c.variable);
    config_or_none(c.config);
    EXPECT_EQ(should_open_browser(), c.expected) << described(c);
  }
}

// With desktop actions off the page is noted as opened, "open <url>", and nothing is
// launched; with showing pages off nothing at all happens.
TEST_F(ShowingPages, OpenInAppWhileDesktopActionsAreOffNotesTheOpen) {
  const std::string url = "http://127.0.0.1:4488/d/d1";
  env_.set("ZENIP_NO_DESKTOP", "0");
  open_in_app(url);
  EXPECT_EQ(desktop_log(), "open " + url + "\n");

  // Showing is now off as well, so the second page must not even be noted.
  env_.set("ZENIP_NO_BROWSER", "");
  open_in_app("http://127.0.0.1:4488/d/d2");
  env_.unset("ZENIP_NO_BROWSER");
  // The variable is gone again, so only the empty url can be the reason that nothing is noted.
  open_in_app("");
  // Still the one line of the first call, which covers both calls since then.
  EXPECT_EQ(desktop_log(), "open " + url + "\n");
}

TEST_F(ShowingPages, OnlyTheMissingAppMessageNamesTheMessage) {
  EXPECT_EQ(missing_app_message(), "no zenip app is installed, get it from https://zenip.dev/download");
  ::testing::internal::CaptureStderr();
  // Three calls, one line of output: the reason must equal the missing app message exactly, so
  // another reason or an added "!" prints nothing.
  print_app_missing_hint("desktop actions are off", "http://127.0.0.1:1/d/d1");
  print_app_missing_hint(missing_app_message() + "!", "http://127.0.0.1:1/d/d1");
  print_app_missing_hint(missing_app_message(), "http://127.0.0.1:1/d/d1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zenip: " + missing_app_message() + ". The page is at http://127.0.0.1:1/d/d1\n");
}

}  // namespace
}  // namespace zenip::app_client
