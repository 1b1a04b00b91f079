// `zenip page set` and `zenip page unset`, the real command line against a real
// server: the property lands in the page's front matter and the answer is printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Runs real command lines as child processes against a server process on the same home directory,
// and judges them by exit code, printed text and the bytes left in the book. The helper starts the
// process with its arguments, waits for it to end and returns code and log together. Both tests
// follow one order: write the pages, start the server, wait until it listens, open the book, then
// send commands. The commands in a test build on the file the one before left behind, so their
// order matters.
std::pair<int, std::string> run_page_command(const stdfs::path& home, std::vector<std::string> args) {
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}}, std::move(args));
  // The log is read after the exit, so the returned text is not that of a command still writing.
  const int code = command.wait_exit();
  return {code, command.log()};
}

TEST(PagePropertyCommands, SetAndUnsetWriteTheFrontMatter) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  const stdfs::path book = dir / "book";
  stdfs::create_directories(home);
  write_text(book / "plan.md", "---\nstatus: draft\n---\n# Plan\n\nText.\n");
  ServerProcess server(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto [opened, opened_out] = run_page_command(home, {"open", book.string(), "--session", "work", "--no-open"});
  ASSERT_EQ(opened, 0) << opened_out;

  struct Step {
    std::vector<std::string> args;
    int code;
    std::string file;       // the page afterwards
    std::string printed;    // a piece of the output
  };
  // The rows run top to bottom on one plan.md. `Status` finds the existing `status` key and keeps
  // its lower-case spelling; one value is written plain, two become the list `[a, b]`. The last
  // two rows are refused with exit code 1 and expect the file exactly as the unset left it.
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
    // Index 1 is the verb and index 4 the property, as in "set tags", so a new row needs at least
    // five arguments.
    SCOPED_TRACE(step.args[1] + " " + step.args[4]);
    auto [code, out] = run_page_command(home, step.args);
    EXPECT_EQ(code, step.code) << out;
    EXPECT_NE(out.find(step.printed), std::string::npos) << out;
    EXPECT_EQ(read_text(book / "plan.md"), step.file);
  }
}

TEST(TaskCommands, CheckUncheckAndList) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  const stdfs::path book = dir / "book";
  stdfs::create_directories(home);
  write_text(book / "plan.md", "# Plan\n\n- [ ] first\n- [ ] second\n");
  write_text(book / "notes.md", "# Notes\n\nNo tasks.\n");
  ServerProcess server(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto [opened, opened_out] = run_page_command(home, {"open", book.string(), "--session", "work", "--no-open"});
  ASSERT_EQ(opened, 0) << opened_out;

  // Task keys are the page name and a number counted from 1, and one command takes several:
  // `plan/1` and `plan/2` are ticked together.
  auto [checked, checked_out] = run_page_command(home, {"task", "check", book.string(), "plan", "plan/1", "plan/2"});
  EXPECT_EQ(checked, 0) << checked_out;
  EXPECT_EQ(read_text(book / "plan.md"), "# Plan\n\n- [x] first\n- [x] second\n");
  EXPECT_NE(checked_out.find("\"hash\""), std::string::npos) << checked_out;
  EXPECT_EQ(checked_out.find("\"checklists\""), std::string::npos) << checked_out;

  auto [unchecked, unchecked_out] = run_page_command(home, {"task", "uncheck", book.string(), "plan", "plan/2"});
  EXPECT_EQ(unchecked, 0) << unchecked_out;
  EXPECT_EQ(read_text(book / "plan.md"), "# Plan\n\n- [x] first\n- [ ] second\n");

  // An unknown key gives exit code 1, and the message lists the keys that would have worked.
  auto [unknown, unknown_out] = run_page_command(home, {"task", "check", book.string(), "plan", "plan/9"});
  EXPECT_EQ(unknown, 1);
  EXPECT_NE(unknown_out.find("plan has no task item `plan/9`. Its task items are: plan/1, plan/2"), std::string::npos)
      << unknown_out;

  auto [listed, listed_out] = run_page_command(home, {"task", "list", book.string(), "plan"});
  EXPECT_EQ(listed, 0) << listed_out;
  EXPECT_NE(listed_out.find("\"key\": \"plan/1\""), std::string::npos) << listed_out;
  auto [book_listed, book_out] = run_page_command(home, {"task", "list", book.string()});
  EXPECT_EQ(book_listed, 0) << book_out;
  EXPECT_NE(book_out.find("\"page\": \"plan\""), std::string::npos) << book_out;
  // Without a page name the listing covers the book, and a page that has no task items is left out
  // of it.
  EXPECT_EQ(book_out.find("\"page\": \"notes\""), std::string::npos) << book_out;
}

}  // namespace
}  // namespace zenip::testing
