// Finding the server through `zenip --json server status`: the build's own program beside the
// tests (no server runs in the test's home), and stand-ins named by ZENIP_APP_OTHER_CLI
// for the other answers.
#include <gtest/gtest.h>

#include "desktop/paths.hpp"
#include "desktop/server_search.hpp"
#include "support/scoped.hpp"

namespace zenip::desktop {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_program;

TEST(ServerSearch, ReadsTheStatusAnswer) {
  struct Case {
    int exit_code;
    std::string out, err;
    std::string expected;  // the local URL, or the error
  };
  // `local_url` comes first, and when it is not a string, as with 5, `url` takes its place. A
  // nonzero exit turns to the error output: the message inside its JSON, or else the plain text
  // with the blanks around it trimmed. JSON that holds no address, even an array, is an error
  // although the exit code was 0.
  const Case cases[] = {
      {0, R"({"url":"http://127.0.0.1:1/","local_url":"http://localhost:2/"})", "", "http://localhost:2/"},
      {0, R"({"url":"http://127.0.0.1:1/","local_url":5})", "", "http://127.0.0.1:1/"},
      {0, R"({"running":false})", "", "the server's status named no address"},
      {0, R"([1])", "", "the server's status named no address"},
      {1, "", R"({"error":{"code":"x","message":"it broke"}})", "it broke"},
      {1, "", "  plain failure \n", "plain failure"},
      {0, "not json", "", "the server's status was not JSON: "},
      {0, R"({"local_url":"/relative"})", "", "the server's address /relative: relative URL without a base"},
  };
  for (const auto& c : cases) {
    auto status = read_status_answer(c.exit_code, c.out, c.err);
    std::string got = status ? std::string(status->local_url.buffer()) : status.error();
    // Only the beginning is compared, because the parser's own words follow `was not JSON: `.
    EXPECT_TRUE(got.starts_with(c.expected)) << got;
  }
  // Preferring `local_url` must not lose `url`; the answer keeps the two apart.
  auto both = read_status_answer(0, R"({"url":"http://127.0.0.1:1/","local_url":"http://localhost:2/"})", "");
  EXPECT_EQ(both->url->buffer(), "http://127.0.0.1:1/");
}

class ServerSearchTest : public ::testing::Test {
 protected:
  // The order of these members matters: `home` is built from `root`, and on the way out both
  // variables are put back before the folder goes. The null for `other` keeps a program named in
  // the developer's environment out of the search.
  TempDir root;
  ScopedEnv home{"ZENIP_HOME", (root.path() / "home").string()};
  ScopedEnv other{"ZENIP_APP_OTHER_CLI", nullptr};
};

TEST_F(ServerSearchTest, NoServerGivesOneLinePerProgram) {
  auto found = ask_server_status();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), default_cli_path().string() + ": the server's status named no address");
  // The same program by another path is asked once.
  std::filesystem::create_directory_symlink(default_cli_path().parent_path(), root.path() / "same");
  // `same` is a link to the default program's folder, so this path is spelled differently but
  // leads to the same file. An unchanged error, still with one line, shows that duplicates are
  // recognised by file and not by spelling.
  ScopedEnv same("ZENIP_APP_OTHER_CLI", (root.path() / "same" / "zenip").string());
  EXPECT_EQ(ask_server_status().error(), found.error());
}

TEST_F(ServerSearchTest, TheNewestBuildIsAskedFirst) {
  std::filesystem::path log = root.path() / "calls";
  write_program(root.path() / "newer",
                "#!/bin/sh\necho \"$@\" >> " + log.string() +
                    "\ncase \"$1\" in version) echo '{\"committed\": 99999999999}';;\n"
                    "*) echo '{\"local_url\":\"http://127.0.0.1:4488/\"}';; esac\n");
  ScopedEnv newer("ZENIP_APP_OTHER_CLI", (root.path() / "newer").string());
  auto found = ask_server_status();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->local_url.buffer(), "http://127.0.0.1:4488/");
  // The log proves the order of calls: `version` first, to rank the program, and then the status
  // request, once each.
  EXPECT_EQ(zenip::testing::read_text(log), "version\n--json server status\n");
}

TEST_F(ServerSearchTest, AFailingNewerProgramFallsBackAndAMissingOneIsAskedLast) {
  // This one ranks first by the same number but then fails its status request with a JSON error
  // and exit code 1, so the search has to move on.
  write_program(root.path() / "broken",
                "#!/bin/sh\ncase \"$1\" in version) echo '{\"committed\": 99999999999}';;\n"
                "*) echo '{\"error\":{\"code\":\"x\",\"message\":\"old socket\"}}' >&2; exit 1;; esac\n");
  {
    ScopedEnv broken("ZENIP_APP_OTHER_CLI", (root.path() / "broken").string());
    auto found = ask_server_status();
    ASSERT_FALSE(found);
    // Failures are joined in the order the programs were asked, each after its program's path,
    // with a blank line between them.
    EXPECT_EQ(found.error(), (root.path() / "broken").string() + ": old socket\n\n" + default_cli_path().string() +
                                 ": the server's status named no address");
  }
  // A program that cannot run reports no `committed` number, so it goes behind the default one.
  // The system's reason at the end of the text is left open.
  ScopedEnv missing("ZENIP_APP_OTHER_CLI", (root.path() / "missing").string());
  std::string error = ask_server_status().error();
  EXPECT_TRUE(error.starts_with(default_cli_path().string() + ": the server's status named no address\n\n" +
                                (root.path() / "missing").string() + ": could not run it: "))
      << error;
}

}  // namespace
}  // namespace zenip::desktop
