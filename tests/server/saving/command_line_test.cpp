// `zenip page set` and `zenip page unset`, the real command line against a real
// server: the property lands in the page's front matter and the answer is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace fs = std::filesystem;

// Runs one zenip command to its end in the home folder of a running server and returns its exit
// code with its output. The test sends a row of such commands at one page and compares the whole
// file after each. The steps build on each other, so their order matters: each starts from the
// text the one before left.
std::pair<int, std::string> run_page_command(const fs::path& home, std::vector<std::string> args) {
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}}, std::move(args));
  const int code = command.wait_exit();
  return {code, command.log()};
}

TEST(PagePropertyCommands, SetAndUnsetWriteTheFrontMatter) {
  TempDir dir;
  const fs::path home = dir / "home";
  const fs::path book = dir / "book";
  fs::create_directories(home);
  write_text(book / "plan.md", "---\nstatus: draft\n---\n# Plan\n\nText.\n");
  ServerProcess server(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}});
  // The commands below need a server that already answers in this home folder.
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto [opened, opened_out] = run_page_command(home, {"open", book.string(), "--session", "work", "--no-open"});
  ASSERT_EQ(opened, 0) << opened_out;

  struct Step {
    std::vector<std::string> args;
    int code;
    std::string file;       // the page afterwards
    std::string printed;    // a piece of the output
  };
  // "Status" changes the existing "status" line and keeps its spelling, so names match whatever
  // their case. One value is written plain, while two become a list, [a, b]. The last two steps
  // are refused with code 1 and expect the text of the step before, unchanged.
  const Step steps[] = {
      {{"page", "set", book.string(), "plan", "Status", "In progress"}, 0,
       "---\nstatus: In progress\n---\n# Plan\n\nText.\n", "\"page\": \"plan\""},
      {{"page", "set", book.string(), "plan", "tags", "a", "b"}, 0,
       "---\nstatus: In progress\ntags: [a, b]\n---\n# Plan\n\nText.\n", "\"hash\""},
      {{"page", "unset", book.string(), "plan", "status"}, 0, "---\ntags: [a, b]\n---\n# Plan\n\nText.\n",
       "\"source\""},
      {{"page", "set", book.string(), "plan", "Title", "X"}, 1, "---\ntags: [a, b]\n---\n# Plan\n\nText.\n",
       "`Title` is written into the front matter by hand, it is no property"},
      {{"page", "set", book.string(), "plan", "thread", "--current"}, 1, "---\ntags: [a, b]\n---\n# Plan\n\nText.\n",
       "--current needs an agent"},
  };
  for (const auto& step : steps) {
    // args[4] is the property name, so a failure in the first step is traced as "set Status".
    SCOPED_TRACE(step.args[1] + " " + step.args[4]);
    auto [code, out] = run_page_command(home, step.args);
    EXPECT_EQ(code, step.code) << out;
    EXPECT_NE(out.find(step.printed), std::string::npos) << out;
    EXPECT_EQ(read_text(book / "plan.md"), step.file);
  }
}

}  // namespace
}  // namespace zenip::testing
