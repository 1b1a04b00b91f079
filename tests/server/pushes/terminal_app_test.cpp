// Finding the desktop terminal application herdr runs in from the process table and the
// applications folders' desktop entries.
#include <gtest/gtest.h>

#include "ide/linux_editors.hpp"
#include "server/herdr/terminal_app.hpp"
#include "support/scoped.hpp"

namespace zenip::server::herdr {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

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

// A data folder with the entries of a desktop: a terminal, a program that runs in one,
// a hidden one, one started through env, one through a shell's command line.
struct Desktop {
  TempDir home;
  std::filesystem::path user = home.path() / "user-data" / "applications";
  std::filesystem::path system = home.path() / "system-data" / "applications";
  Desktop() {
    write_text(system / "org.example.MyTerm.desktop",
               "[Desktop Entry]\nType=Application\nName=My Term\nName[de]=Mein Terminal\nExec=/usr/bin/my-term --new %U\n");
    write_text(system / "vim.desktop", "[Desktop Entry]\nName=Vim\nExec=vim %F\nTerminal=true\n");
    write_text(system / "gone.desktop", "[Desktop Entry]\nName=Gone\nExec=sh\nHidden=true\n");
    write_text(system / "wrapped.desktop", "[Desktop Entry]\nName=Run in shell\nExec=sh -c \"exec thing\"\n");
    write_text(system / "vendor" / "long.desktop",
               "[Desktop Entry]\nName=Long Terminal\nExec=env GDK_BACKEND=x11 long-terminal-emulator\n");
    write_text(system / "other.desktop", "[Actions]\nName=Other\nExec=other\n");
    write_text(system / "org.gnome.Terminal.desktop", "[Desktop Entry]\nName=Terminal\nExec=gnome-terminal --window\n");
  }
};

const std::string linux_chain =
    "1 0 ? systemd\n"
    "10 1 ? my-term\n"
    "11 10 pts/0 login\n"
    "12 11 pts/0 -bash\n";

TEST(TerminalApp, DesktopEntriesNameTheApplicationsTheyStart) {
  Desktop desktop;
  write_text(desktop.user / "org.example.MyTerm.desktop", "[Desktop Entry]\nName=My Own Term\nExec=my-term\n");
  auto apps = desktop_apps({desktop.user, desktop.system});
  std::vector<std::string> shown;
  for (const auto& app : apps) shown.push_back(app.program + "=" + app.name + "@" + app.entry.filename().string());
  // The user's entry of one id hides the system's; terminal programs, hidden entries,
  // shell command lines and entries without a desktop group are no applications.
  EXPECT_EQ(shown, (std::vector<std::string>{"my-term=My Own Term@org.example.MyTerm.desktop",
                                              "gnome-terminal=Terminal@org.gnome.Terminal.desktop",
                                              "long-terminal-emulator=Long Terminal@long.desktop"}));
}

TEST(TerminalApp, WalksUpFromHerdrToTheFirstDesktopApplication) {
  Desktop desktop;
  const auto apps = desktop_apps({desktop.system});
  auto found = terminal_app_in(parse_ps_output(linux_chain + "13 12 pts/0 herdr\n"), "/usr/local/bin/herdr", apps);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->terminal, "My Term");
  EXPECT_EQ(found->terminal_bundle, desktop.system / "org.example.MyTerm.desktop");
  // No terminal, or only named like herdr in a folder name.
  EXPECT_FALSE(terminal_app_in(parse_ps_output(linux_chain + "13 12 ? herdr\n"), "herdr", apps));
  EXPECT_FALSE(terminal_app_in(parse_ps_output(linux_chain + "13 12 ?? herdr\n"), "herdr", apps));
  EXPECT_FALSE(terminal_app_in(parse_ps_output(linux_chain + "13 12 pts/0 /herdr/run\n"), "herdr", apps));
  // Nothing when no entry starts any of its parents.
  EXPECT_FALSE(terminal_app_in(parse_ps_output(linux_chain + "13 12 pts/0 herdr\n"), "herdr", {}));
  // A name ps cut to 15 characters still finds its entry; a shorter name does not.
  auto cut = "1 0 ? systemd\n20 1 ? long-terminal-e\n21 20 pts/1 herdr\n";
  auto long_one = terminal_app_in(parse_ps_output(cut), "herdr", apps);
  ASSERT_TRUE(long_one);
  EXPECT_EQ(long_one->terminal, "Long Terminal");
  EXPECT_FALSE(terminal_app_in(parse_ps_output("1 0 ? systemd\n20 1 ? long-term\n21 20 pts/1 herdr\n"), "herdr", apps));
  // GNOME Terminal's windows belong to its server process, whose name ps cuts.
  auto gnome = terminal_app_in(parse_ps_output("1 0 ? systemd\n30 1 ? gnome-terminal-\n31 30 pts/2 bash\n32 31 pts/2 herdr\n"),
                               "herdr", apps);
  ASSERT_TRUE(gnome);
  EXPECT_EQ(gnome->terminal, "Terminal");
  // Twelve parents are looked at, not a thirteenth.
  auto chain = [](int levels) {
    std::string text = "100 1 ? /usr/bin/my-term\n";
    for (int i = 1; i < levels; ++i) text += std::to_string(100 + i) + " " + std::to_string(99 + i) + " pts/1 sh\n";
    return text + "200 " + std::to_string(99 + levels) + " pts/1 herdr\n";
  };
  EXPECT_TRUE(terminal_app_in(parse_ps_output(chain(12)), "herdr", apps));
  EXPECT_FALSE(terminal_app_in(parse_ps_output(chain(13)), "herdr", apps));
}

TEST(TerminalApp, TheApplicationsFoldersFollowTheXdgSettings) {
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv data_home("XDG_DATA_HOME", static_cast<const char*>(nullptr));
    ScopedEnv dirs("XDG_DATA_DIRS", static_cast<const char*>(nullptr));
    EXPECT_EQ(ide::application_folders(),
              (std::vector<std::filesystem::path>{"/home/someone/.local/share/applications",
                                                  "/usr/local/share/applications", "/usr/share/applications"}));
  }
  ScopedEnv data_home("XDG_DATA_HOME", "/data/home");
  ScopedEnv dirs("XDG_DATA_DIRS", "/a::/b");
  EXPECT_EQ(ide::application_folders(),
            (std::vector<std::filesystem::path>{"/data/home/applications", "/a/applications", "/b/applications"}));
}

TEST(TerminalApp, NothingIsLookedUpWithoutADesktop) {
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  EXPECT_FALSE(find_terminal_app("herdr"));
}

}  // namespace
}  // namespace zenip::server::herdr
