// The real `zenip` command line against a real server: `open`, `session` and
// `document` reach the document and session methods and print their answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "socket/harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace fs = std::filesystem;

// Runs one zenip command against the home's server; its exit code and output.
std::pair<int, std::string> run_zenip(const fs::path& home, std::vector<std::string> args) {
  // Commands run through the same process wrapper as the server; the arguments make the
  // difference. The log is read only after the exit, so it holds the complete output.
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}}, std::move(args));
  int code = command.wait_exit();
  return {code, command.log()};
}

// The steps build on each other: the session has to exist before a document can be opened in it,
// and it is closed last. Later commands refer to it by the name `work`, not by the id.
TEST(CommandLine, OpenSessionAndDocumentCommandsReachTheServer) {
  TempDir dir;
  const fs::path home = dir / "home";
  fs::create_directories(home);
  // The book is opened from a copy, so the shared fixture stays untouched.
  fs::copy(fs::path(ZENIP_FIXTURES_DIR) / "documents" / "book", dir / "book", fs::copy_options::recursive);
  ServerProcess server(home);
  // Commands started before the server listens could not reach it.
  ASSERT_TRUE(server.wait_listening()) << server.log();

  auto [created, created_out] = run_zenip(home, {"session", "create", "work", "--cwd", (dir / "book").string()});
  EXPECT_EQ(created, 0) << created_out;
  // The home is new, so the numbering starts at one: `s1` here, and `d1` for the document below.
  EXPECT_NE(created_out.find("\"id\": \"s1\""), std::string::npos) << created_out;

  auto [opened, opened_out] =
      run_zenip(home, {"open", (dir / "book").string(), "--session", "work", "--force", "--no-open"});
  EXPECT_EQ(opened, 0) << opened_out;
  EXPECT_NE(opened_out.find("\"id\": \"d1\""), std::string::npos) << opened_out;
  EXPECT_NE(opened_out.find("\"format\": \"book\""), std::string::npos) << opened_out;

  // A document opened just now has no comments yet, hence the zero.
  auto [listed, listed_out] = run_zenip(home, {"document", "list", "--session", "work"});
  EXPECT_EQ(listed, 0) << listed_out;
  EXPECT_NE(listed_out.find("\"unread_comments\": 0"), std::string::npos) << listed_out;

  auto [sessions, sessions_out] = run_zenip(home, {"session", "list"});
  EXPECT_EQ(sessions, 0) << sessions_out;
  EXPECT_NE(sessions_out.find("\"name\": \"work\""), std::string::npos) << sessions_out;

  // Each command is a new process, so finding the session here shows that the server kept it
  // between calls.
  auto [closed, closed_out] = run_zenip(home, {"session", "close", "work"});
  EXPECT_EQ(closed, 0) << closed_out;
  EXPECT_NE(closed_out.find("\"closed\": true"), std::string::npos) << closed_out;
}

}  // namespace
}  // namespace zenip::testing
