/*
 * Checks where programs and applications are looked for, with the environment as the only input.
 * The folders come from PATH, then from a fixed list, then from the home folder, and the program
 * search takes the first match in that order. Each test sets the variables through scoped objects,
 * so a block can change one of them without touching the tests after it.
 */
#include <gtest/gtest.h>

#include "integrations/find_program.hpp"
#include "support/scoped.hpp"

namespace zenip::integrations {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

const std::string true_script = "#!/bin/sh\nexit 0\n";

TEST(SearchFolders, OrderAndSwitches) {
  // The empty entry between the two colons is dropped. A shell would read it as the working
  // folder.
  ScopedEnv path("PATH", "/p1::/p2");
  {
    ScopedEnv home("HOME", "/home/ann");
    ScopedEnv only("ZENIP_PATH_ONLY", nullptr);
    EXPECT_EQ(search_folders(), (std::vector<std::filesystem::path>{
                                    "/p1", "/p2", "/opt/homebrew/bin", "/usr/local/bin", "/home/ann/.local/bin",
                                    "/home/ann/.npm-global/bin", "/home/ann/.opencode/bin"}));
  }
  {
    // Without a home the three folders below it fall away, while the two fixed ones stay.
    ScopedEnv home("HOME", nullptr);
    ScopedEnv only("ZENIP_PATH_ONLY", nullptr);
    EXPECT_EQ(search_folders(),
              (std::vector<std::filesystem::path>{"/p1", "/p2", "/opt/homebrew/bin", "/usr/local/bin"}));
  }
  // The switch is on as soon as the variable exists. Even an empty value or "0" limits the search
  // to PATH.
  for (const char* value : {"", "0", "1"}) {
    ScopedEnv only("ZENIP_PATH_ONLY", value);
    EXPECT_EQ(search_folders(), (std::vector<std::filesystem::path>{"/p1", "/p2"})) << value;
  }
}

TEST(AgentSearchPath, FirstExecutableFileWins) {
  TempDir dir;
  zenip::testing::write_program(dir / "first/claude", true_script);
  zenip::testing::write_program(dir / "home/.local/bin/claude", true_script);
  zenip::testing::write_program(dir / "home/.local/bin/codex", true_script);
  std::filesystem::create_directories(dir / "first/herdr");             // a folder does not count
  zenip::testing::write_text(dir / "first/opencode", true_script);                 // not executable
  // Read permission alone leaves the file without an executable bit, so the search passes it over
  // and, with no other opencode around, finds nothing.
  std::filesystem::permissions(dir / "first/opencode", std::filesystem::perms::owner_read);
  zenip::testing::write_program(dir / "second/herdr", true_script);
  std::filesystem::create_symlink(dir / "second/herdr", dir / "second/linked");

  ScopedEnv path("PATH", (dir / "first").string() + ":" + (dir / "second").string());
  ScopedEnv home("HOME", (dir / "home").string());
  ScopedEnv only("ZENIP_PATH_ONLY", nullptr);
  // Both "first" and the home folder hold a claude; PATH comes first, so its copy wins. A link
  // counts as found under its own path, not that of its target.
  EXPECT_EQ(agent_search_path("claude"), dir / "first/claude");
  EXPECT_EQ(agent_search_path("codex"), dir / "home/.local/bin/codex");
  EXPECT_EQ(agent_search_path("herdr"), dir / "second/herdr");
  EXPECT_EQ(agent_search_path("linked"), dir / "second/linked");
  EXPECT_EQ(agent_search_path("opencode"), std::nullopt);
  // Joined to a PATH folder this would reach an existing program, so a name with a path in it has
  // to be turned down.
  EXPECT_EQ(agent_search_path("../first/claude"), std::nullopt);
  EXPECT_EQ(agent_search_path(""), std::nullopt);
  {
    // The inner variable hides the unset one for this block. The only codex lies below the home
    // folder, which is no longer searched.
    ScopedEnv path_only("ZENIP_PATH_ONLY", "");
    EXPECT_EQ(agent_search_path("codex"), std::nullopt);
  }
}

TEST(FindHerdr, ConfiguredPathOrSearch) {
  TempDir dir;
  zenip::testing::write_program(dir / "bin/herdr", true_script);
  zenip::testing::write_program(dir / "home/tools/herdr", true_script);
  ScopedEnv path("PATH", (dir / "bin").string());
  ScopedEnv home("HOME", (dir / "home").string());
  // Keeps the search out of the fixed folders, where the machine may have a herdr of its own.
  ScopedEnv only("ZENIP_PATH_ONLY", "1");

  EXPECT_EQ(find_herdr(std::nullopt), dir / "bin/herdr");
  EXPECT_EQ(find_herdr(config::Herdr{true, std::nullopt}), dir / "bin/herdr");
  EXPECT_EQ(find_herdr(config::Herdr{std::nullopt, "~/tools/herdr"}), dir / "home/tools/herdr");
  // A configured path that leads nowhere is not replaced by the search.
  EXPECT_EQ(find_herdr(config::Herdr{std::nullopt, "~/missing/herdr"}), std::nullopt);
  // The folder does contain a herdr, but a configured path must name the program itself.
  EXPECT_EQ(find_herdr(config::Herdr{std::nullopt, (dir / "home/tools").string()}), std::nullopt);
}

TEST(AppLookup, FoldersFromTheEnvironment) {
  {
    // Empty parts between and after the colons are dropped, which leaves two folders.
    ScopedEnv dirs("ZENIP_APP_DIRS", "/Apps::/More/Apps:");
    AppLookup lookup = app_lookup("/icons");
    EXPECT_EQ(lookup.icon_folder, "/icons");
    EXPECT_EQ(lookup.app_folders, (std::vector<std::filesystem::path>{"/Apps", "/More/Apps"}));
  }
  {
    // An unset variable gives no list at all, which differs from an empty list of folders.
    ScopedEnv dirs("ZENIP_APP_DIRS", nullptr);
    EXPECT_EQ(app_lookup("/icons").app_folders, std::nullopt);
  }
  {
    // The byte FF cannot occur in UTF-8, and such a value is treated as if the variable were
    // unset.
    ScopedEnv dirs("ZENIP_APP_DIRS", "/Apps\xFF");
    EXPECT_EQ(app_lookup("/icons").app_folders, std::nullopt);
  }
}

}  // namespace
}  // namespace zenip::integrations
