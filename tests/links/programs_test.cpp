/*
 * Checks how outside programs are found and run, and how a failed run reaches the caller as error
 * text. LinkFakes is set up before gh or acli is called and later tells which calls were made; the
 * search test writes its own files into a temporary folder and swaps PATH for one scope at a time.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "links/link_fakes.hpp"
#include "links/acli_jira_site.hpp"
#include "links/programs.hpp"

namespace zenip::links {
namespace {

using namespace std::chrono_literals;
using testing::LinkFakes;

TEST(Programs, RunsTheProgramAndNamesItInEveryError) {
  LinkFakes fakes;
  struct Case {
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"repos/o/r/pulls/404", "gh failed: HTTP 404: Not Found"},
      {"repos/o/r/pulls/500", "gh failed: no message"},
      {"repos/o/r/pulls/600", "gh answered with no JSON: "},
  };
  for (const auto& c : cases) {
    auto got = run_program_json("gh", {"api", c.path});
    ASSERT_FALSE(got) << c.path;
    EXPECT_TRUE(got.error().starts_with(c.error)) << got.error();
  }
  auto slow = run_program("gh", {"api", "repos/o/r/pulls/700"}, 200ms);
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "gh did not answer in time");
  auto missing = run_program("hub", {}, 1s);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("hub could not be started: ")) << missing.error();
  auto good = run_program_json("gh", {"api", "repos/o/r/pulls/12"});
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->at("title"), "Add the topic");
}

TEST(Programs, FindsProgramsOnlyInAbsoluteFoldersOfPath) {
  zenip::testing::TempDir dir;
  std::filesystem::create_directories(dir / "first" / "gh");  // a folder named like the program
  zenip::testing::write_program(dir / "second" / "gh", "#!/bin/sh\n");
  zenip::testing::write_program(dir / "gh", "#!/bin/sh\n");
  {
    // `first` comes earlier in PATH, but its `gh` is a folder, so the search has to go on to
    // `second`.
    zenip::testing::ScopedEnv path("PATH", (dir / "first").string() + ":" + (dir / "second").string());
    EXPECT_EQ(find_program_on_path("gh"), dir / "second" / "gh");
  }
  {
    // Empty and relative entries would name files of the server's own folder.
    std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    zenip::testing::ScopedEnv path("PATH", ":.:rel");
    zenip::testing::ScopedEnv only("ZENIP_PATH_ONLY", "1");
    // The bare name comes back when no folder qualifies, although the current folder does hold a
    // `gh`.
    EXPECT_EQ(find_program_on_path("gh"), std::filesystem::path("gh"));
    // EXPECT_EQ above does not return on a mismatch, so this line is still reached; an ASSERT
    // there would leave later tests in the temporary folder.
    std::filesystem::current_path(here);
  }
  zenip::testing::ScopedEnv path("PATH", nullptr);
  zenip::testing::ScopedEnv only("ZENIP_PATH_ONLY", "1");
  EXPECT_EQ(find_program_on_path("gh"), std::filesystem::path("gh"));
}

TEST(Programs, AsksAcliForItsJiraSiteOnce) {
  LinkFakes fakes;
  JiraSiteCell cell;
  EXPECT_EQ(acli_jira_site(cell), "acme.atlassian.net");
  EXPECT_EQ(acli_jira_site(cell), "acme.atlassian.net");
  // One recorded call for two questions: the second answer came out of the cell that both calls
  // share.
  EXPECT_EQ(fakes.calls(), std::vector<std::string>{"acli\tjira\tauth\tstatus"});
}

}  // namespace
}  // namespace zenip::links
