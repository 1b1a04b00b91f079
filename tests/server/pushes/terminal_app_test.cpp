// Finding the desktop terminal application herdr runs in from the process table.
#include <gtest/gtest.h>

#include "server/herdr/terminal_app.hpp"
#include "support/scoped.hpp"

namespace zenip::server::herdr {
namespace {

TEST(TerminalApp, PsLinesReadOrAreSkipped) {
  auto line = parse_ps_line("  +41  1 ttys001  /Applications/My Term.app/Contents/MacOS/my term  ");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->pid, 41u);
  EXPECT_EQ(line->ppid, 1u);
  EXPECT_EQ(line->tty, "ttys001");
  EXPECT_EQ(line->comm, "/Applications/My Term.app/Contents/MacOS/my term");
  for (const char* bad : {"", "1 2 tty", "+ 2 tty x", "1 2x tty x", "4294967296 1 tty x", "a 1 tty x"}) {
    EXPECT_FALSE(parse_ps_line(bad)) << bad;
  }
  EXPECT_TRUE(parse_ps_line("4294967295 0 ?? x"));
  auto table = parse_ps_output("1 0 ?? /sbin/launchd\nnot a line\n7 1 ?? old\n7 1 ttys1 new\n");
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.at(7).comm, "new");
}

TEST(TerminalApp, WalksUpFromHerdrToTheFirstBundle) {
  const std::string shell_chain =
      "1 0 ?? /sbin/launchd\n"
      "10 1 ?? /Applications/My Term.app/Contents/MacOS/myterm\n"
      "11 10 ttys001 login\n"
      "12 11 ttys001 -zsh\n";
  auto found = terminal_app_in(parse_ps_output(shell_chain + "13 12 ttys001 /opt/bin/herdr\n"), "/usr/local/bin/herdr");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->terminal, "My Term");
  EXPECT_EQ(found->terminal_bundle, "/Applications/My Term.app");
  // No terminal, or only named like herdr in a folder name.
  EXPECT_FALSE(terminal_app_in(parse_ps_output(shell_chain + "13 12 ?? herdr\n"), "herdr"));
  EXPECT_FALSE(terminal_app_in(parse_ps_output(shell_chain + "13 12 ttys001 /herdr/run\n"), "herdr"));
  // Twelve parents are looked at, not a thirteenth.
  auto chain = [](int levels) {
    std::string text = "100 1 ?? /Applications/Far.app/Contents/MacOS/far\n";
    for (int i = 1; i < levels; ++i) text += std::to_string(100 + i) + " " + std::to_string(99 + i) + " ttys1 sh\n";
    return text + "200 " + std::to_string(99 + levels) + " ttys1 herdr\n";
  };
  EXPECT_TRUE(terminal_app_in(parse_ps_output(chain(12)), "herdr"));
  EXPECT_FALSE(terminal_app_in(parse_ps_output(chain(13)), "herdr"));
}

TEST(TerminalApp, NothingIsLookedUpWithoutADesktop) {
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  EXPECT_FALSE(find_terminal_app("herdr"));
}

}  // namespace
}  // namespace zenip::server::herdr
