/*
 * Drives install_command_link_to, command_link_installed and link_outcome_message with
 * ZENIP_COMMAND_LINK pointing into a temporary folder. Each fixture test first arranges what
 * occupies the link's place, then installs and compares the outcome variant, its message and what
 * is left on disk. Outcomes are told apart by variant type, and targets are compared as the text
 * stored in the link, so the app itself need not be installed.
 */
#include <gtest/gtest.h>

#include "integrations/command_link.hpp"
#include "support/scoped.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

const std::filesystem::path app_program = "/Applications/zenip.app/Contents/MacOS/zenip";

// The link's place in a temporary folder, desktop actions off (no privileged step
// may run) and their log in the temporary folder too.
class CommandLink : public ::testing::Test {
 protected:
  std::filesystem::path place() const { return dir_ / "bin/zenip"; }
  const TempDir& dir() const { return dir_; }

 private:
  // Declared first because the members below build their values from it: members are initialised
  // in declaration order and destroyed in reverse, so the folder also outlives the variables that
  // name it.
  TempDir dir_;
  ScopedEnv home_{"ZENIP_HOME", (dir_ / "home").string()};
  ScopedEnv link_{"ZENIP_COMMAND_LINK", (dir_ / "bin/zenip").string()};
  ScopedEnv no_desktop_{"ZENIP_NO_DESKTOP", "1"};
};

TEST(CommandLinkPath, FromTheEnvironment) {
  {
    ScopedEnv link("ZENIP_COMMAND_LINK", "/opt/bin/zenip");
    EXPECT_EQ(command_link_path(), "/opt/bin/zenip");
  }
  // An empty value must not be taken as an empty path; it leads to the default place just as the
  // null one does. The cast gives both list elements one type, without which the loop's list would
  // not compile.
  for (const char* value : {"", static_cast<const char*>(nullptr)}) {
    ScopedEnv link("ZENIP_COMMAND_LINK", value);
    EXPECT_EQ(command_link_path(), "/usr/local/bin/zenip");
  }
}

TEST_F(CommandLink, NoAppNoLink) {
  LinkOutcome outcome = install_command_link_to(std::nullopt);
  EXPECT_TRUE(std::holds_alternative<link::NoApp>(outcome));
  EXPECT_EQ(link_outcome_message(outcome),
            "no zenip desktop app was found; a zenip installed on its own is on the search path already");
  // symlink_status looks at the link itself. A plain exists would follow it and report false for a
  // link whose app is absent, hiding a link made by mistake.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(place())));
}

TEST_F(CommandLink, MadeWithItsFoldersAndThenInPlace) {
  // The bin folder does not exist yet, so the install below has to create it before the link.
  EXPECT_FALSE(command_link_installed());
  LinkOutcome outcome = install_command_link_to(app_program);
  ASSERT_TRUE(std::holds_alternative<link::Linked>(outcome));
  EXPECT_EQ(std::get<link::Linked>(outcome).place, place());
  EXPECT_EQ(std::filesystem::read_symlink(place()), app_program);
  EXPECT_TRUE(command_link_installed());
  EXPECT_EQ(link_outcome_message(outcome), "");

  // The same program again: linked at once.
  EXPECT_TRUE(std::holds_alternative<link::Linked>(install_command_link_to(app_program)));
  EXPECT_EQ(std::filesystem::read_symlink(place()), app_program);
}

TEST_F(CommandLink, ALinkToAnotherAppIsReplaced) {
  std::filesystem::create_directories(place().parent_path());
  std::filesystem::create_symlink("/Applications/Old zenip.app/Contents/MacOS/zenip", place());
  // Counts as installed although the target is not app_program, so a true answer does not mean the
  // link is current.
  EXPECT_TRUE(command_link_installed());
  EXPECT_TRUE(std::holds_alternative<link::Linked>(install_command_link_to(app_program)));
  EXPECT_EQ(std::filesystem::read_symlink(place()), app_program);
}

TEST_F(CommandLink, AnythingElseInThePlaceIsTakenAndStays) {
  std::filesystem::create_directories(place().parent_path());
  std::filesystem::create_symlink("/usr/bin/env", place());
  EXPECT_FALSE(command_link_installed());
  LinkOutcome outcome = install_command_link_to(app_program);
  ASSERT_TRUE(std::holds_alternative<link::Taken>(outcome));
  EXPECT_EQ(link_outcome_message(outcome), place().string() + " is taken by a file that is not a link to the zenip app");
  EXPECT_EQ(std::filesystem::read_symlink(place()), "/usr/bin/env");

  // This removes the link, not /usr/bin/env. It has to come before write_text, which would
  // otherwise write through the link.
  std::filesystem::remove(place());
  zenip::testing::write_text(place(), "a zenip of its own");
  EXPECT_TRUE(std::holds_alternative<link::Taken>(install_command_link_to(app_program)));
  EXPECT_EQ(zenip::testing::read_text(place()), "a zenip of its own");
}

// The link cannot be made directly (a file where its folder should be); the
// privileged fallback is refused while desktop actions are off.
TEST_F(CommandLink, DeniedWhenNeitherWayWorks) {
  zenip::testing::write_text(dir() / "bin", "not a folder");
  LinkOutcome outcome = install_command_link_to(app_program);
  ASSERT_TRUE(std::holds_alternative<link::Denied>(outcome));
  EXPECT_EQ(link_outcome_message(outcome), "the link was not made: desktop actions are off");
}

// With desktop actions on, the privileged step is still refused: nothing here runs a
// command with administrator rights, even with the other platform's script runner on
// PATH.
TEST_F(CommandLink, NoScriptRunsWithAdministratorRights) {
  zenip::testing::write_text(dir() / "bin", "not a folder");
  const auto runner = dir() / "fakes" / "osascript";
  // If run, the script appends to a file beside itself, fakes/osascript.log, so the absence of
  // that file shows it did not run.
  zenip::testing::write_text(runner, "#!/bin/sh\necho ran >> \"$0.log\"\n");
  // Without the execute bit a PATH search would pass over the script, and the test would prove
  // nothing.
  std::filesystem::permissions(runner, std::filesystem::perms::owner_all);
  // Overrides the fixture's "1" for this test only, so the refusal must come from something other
  // than the desktop switch; the different message confirms it.
  ScopedEnv desktop("ZENIP_NO_DESKTOP", "");
  // The fake folder goes first so that it wins over a real program of the same name.
  ScopedEnv path("PATH", (dir() / "fakes").string() + ":" + std::getenv("PATH"));
  LinkOutcome outcome = install_command_link_to(app_program);
  ASSERT_TRUE(std::holds_alternative<link::Denied>(outcome));
  EXPECT_EQ(link_outcome_message(outcome), "the link was not made: no program here runs a command with administrator rights");
  EXPECT_FALSE(std::filesystem::exists(dir() / "fakes" / "osascript.log"));
}

}  // namespace
}  // namespace zenip::integrations
