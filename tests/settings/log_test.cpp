/*
 * Checks how the log filter is chosen, parsed and matched, and what the installed logger writes.
 * The filter tests run in the test process, while the tests that call init_logging do so in
 * death-test children, because a second install ends the process. Those children set their own
 * environment, log, flush and exit. The parent then judges them by exit code and by their standard
 * error or a log file it reads back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "core/log.hpp"
#include "support/home_fixture.hpp"
#include "support/scoped.hpp"
#include "settings/settings.hpp"

namespace zenip::log {
namespace {

using ChooseFilter = settings::testing::HomeTest;

// Tries ZENIP_LOG first, then the file's log key under [developer], then "info". A source whose
// text does not parse as a filter is skipped rather than reported: "debug=,=" gives way to the
// file's "warn", and "loud" in the file gives way to "info".
TEST_F(ChooseFilter, Order) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::optional<std::string> file;
    std::string expected;
  };
  const Case cases[] = {
      {"variable wins", "debug", "[developer]\nlog = \"warn\"\n", "debug"},
      {"bad variable falls back to the file", "debug=,=", "[developer]\nlog = \"warn\"\n", "warn"},
      {"number in the file", std::nullopt, "[developer]\nlog = 3\n", "info"},
      {"no file", std::nullopt, std::nullopt, "info"},
      {"bad file text", std::nullopt, "[developer]\nlog = \"loud\"\n", "info"},
      {"unreadable file", std::nullopt, "[developer\n", "info"},
      {"stray key elsewhere does not matter", std::nullopt, "[developer]\nlog = \"error\"\nx = 1\n", "error"},
      {"directives", "zenip::server=debug,warn", std::nullopt, "zenip::server=debug,warn"},
  };
  for (const auto& c : cases) {
    // All rows share one home folder and environment, so each row must also clear what the row
    // before it set.
    if (c.variable) {
      env_.set("ZENIP_LOG", *c.variable);
    } else {
      env_.unset("ZENIP_LOG");
    }
    if (c.file) {
      write_config(*c.file);
    } else {
      // remove only returns false when there is no file, so two rows without a file can follow
      // each other.
      std::filesystem::remove(config_file());
    }
    EXPECT_EQ(choose_filter(settings::configured_log_filter()), c.expected) << c.name;
  }
}

TEST(Filter, ParseAndMatch) {
  // Refused in turn: nothing at all, separators only, an unknown level, a target without a level,
  // a level without a target, a space inside a target, and a second equals sign.
  for (const char* bad : {"", " , ", "loud", "zenip=", "=info", "a b=info", "info=debug=x"}) {
    EXPECT_FALSE(Filter::parse(bad)) << bad;
  }
  // Blanks after a comma are dropped and level names may be in capitals, as ERROR shows.
  auto filter = Filter::parse("warn, zenip::server=debug, zenip::server::api=off,zenip::config=ERROR");
  ASSERT_TRUE(filter);
  EXPECT_TRUE(filter->enabled(Level::warn, "other"));
  EXPECT_FALSE(filter->enabled(Level::info, "other"));
  // The most specific matching target decides, not the order of the directives.
  // zenip::server::persist has none of its own and takes debug from zenip::server, while
  // zenip::server::api is off even for errors.
  EXPECT_TRUE(filter->enabled(Level::debug, "zenip::server"));
  EXPECT_TRUE(filter->enabled(Level::debug, "zenip::server::persist"));
  EXPECT_FALSE(filter->enabled(Level::trace, "zenip::server"));
  EXPECT_FALSE(filter->enabled(Level::error, "zenip::server::api"));
  EXPECT_FALSE(filter->enabled(Level::warn, "zenip::config"));
  auto only_target = Filter::parse("zenip=info");
  // Without a bare level such as "warn", a target that no directive covers logs nothing, not even
  // errors.
  EXPECT_FALSE(only_target->enabled(Level::error, "other"));
  EXPECT_TRUE(only_target->enabled(Level::info, "zenip::x"));
}

// Holds only while no test installs the logger in the test process itself; the tests below call
// init_logging inside death-test children.
TEST(Logging, NothingIsWrittenBeforeInstall) {
  EXPECT_FALSE(enabled(Level::error, "zenip"));
}

TEST(LoggingDeathTest, SecondInstallEndsTheProcess) {
  // The threadsafe style starts the test program afresh for the child instead of only forking it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ::setenv("ZENIP_LOG", "info", 1);
        init_logging();
        init_logging();
      },
      "Unable to install global subscriber");
}

// The expected text has two spaces before WARN and one before DEBUG because level names are
// right-aligned to five characters. The child flushes standard output itself, since _Exit drops
// whatever stdio still buffers.
TEST(LoggingDeathTest, InstalledLoggerWritesFilteredLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child writes its log lines to standard output; move them to standard
  // error so that the death test can match them.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        ::setenv("NO_COLOR", "1", 1);
        ::setenv("ZENIP_LOG", "warn,zenip::x=debug", 1);
        ::setenv("NO_COLOR", "1", 1);
        init_logging();
        debug("zenip::x", "shown {}", 2);
        info("zenip::other", "hidden {}", 1);
        warn("zenip::other", "also shown");
        std::fflush(stdout);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      // Consecutive lines: the info event between them was filtered out.
      "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z DEBUG zenip::x: shown 2\n[^\n]*Z  WARN zenip::other: also shown\n");
}

// The lines carry colour escapes wherever they go, into a file too (the background
// server's zenip-server.log), unless NO_COLOR is set to a non-empty value.
TEST(LoggingDeathTest, ColourEscapesUnlessNoColorIsSetToAText) {
  // Forked without re-running the test, so the child writes into this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Case {
    std::optional<std::string> no_color;
    bool coloured;
  };
  // Only an unset or empty NO_COLOR keeps the colours; "0" is a non-empty text and turns them off
  // like "1".
  const Case cases[] = {{std::nullopt, true}, {"", true}, {"1", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no_color ? "NO_COLOR=\"" + *c.no_color + "\"" : "NO_COLOR unset");
    // A new folder for each row, so lines logged by an earlier child cannot satisfy this row's
    // checks.
    zenip::testing::TempDir dir;
    const std::filesystem::path log_file = dir / "zenip-server.log";
    EXPECT_EXIT(
        {
          int fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
          ::dup2(fd, 1);
          ::setenv("ZENIP_LOG", "info", 1);
          if (c.no_color) {
            ::setenv("NO_COLOR", c.no_color->c_str(), 1);
          } else {
            ::unsetenv("NO_COLOR");
          }
          init_logging();
          info("zenip::x", "first");
          warn("zenip::x", "second");
          std::fflush(stdout);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string logged = fs::read_file(log_file);
    // Holds for coloured lines too, so no escape may fall between the target and the end of the
    // line.
    EXPECT_NE(logged.find("zenip::x: first\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("zenip::x: second\n"), std::string::npos) << logged;
    if (c.coloured) {
      EXPECT_NE(logged.find("\x1b["), std::string::npos) << logged;
    } else {
      EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
      EXPECT_NE(logged.find("Z  INFO zenip::x: first\n"), std::string::npos) << logged;
    }
  }
}

using ConfigWarningDeathTest = settings::testing::HomeTest;

// An unreadable config.toml is logged once as a warning with its path and the
// reader's display, and a secret in it never reaches the log line.
TEST_F(ConfigWarningDeathTest, NamesThePathAndHidesSecrets) {
  // Forked without re-running the test, so the child sees this test's home folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  write_config("[dictation]\njev_key = 12345678\n");
  const std::filesystem::path log_file = root_ / "out.log";
  // The child reports through its exit code whether it got the default config, because a failed
  // expectation inside it would not reach the parent.
  EXPECT_EXIT(
      {
        int fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::setenv("ZENIP_LOG", "warn", 1);
        ::setenv("NO_COLOR", "1", 1);
        init_logging();
        bool defaults = settings::load_config_or_default() == config::Config{};
        std::fflush(stdout);
        std::_Exit(defaults ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  std::string logged = fs::read_file(log_file);
  EXPECT_NE(logged.find(" WARN zenip::config: reading " + config_file().string() +
                        ": TOML parse error at line 2, column 11\n"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("the value of `dictation.jev_key` is a secret and is not shown"), std::string::npos)
      << logged;
  EXPECT_EQ(logged.find("12345678"), std::string::npos) << logged;
}

}  // namespace
}  // namespace zenip::log
