// How the server runs git for a review, against a real server: a git that hangs is
// reported as not answering (not as a folder without a repository), and reading a
// review starts none of the programs a repository's config names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "review/review_fixture.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

void write_program(const std::filesystem::path& path, const std::string& text) {
  write_text(path, text);
  ::chmod(path.c_str(), 0755);
}

std::string open_failure(ConversationServer& server, const ReviewRepo& repo) {
  json::object answer =
      server.error("review.open", json::object{{"document", "d1"}, {"repo", json::value(repo.repo.string())}});
  return std::string(answer.at("message").as_string());
}

TEST(ReviewGitRuns, AGitThatHangsIsSaidNotToAnswer) {
  ReviewRepo repo;
  ConversationServer server("documents/book", {{"ZENIP_GIT_WAIT_MS", "1000"}});
  // Real git for everything but the repository lookup, which never ends.
  const auto hanging = repo.dir / "hanging-git";
  write_program(hanging, "#!/bin/sh\ncase \" $* \" in *\" rev-parse \"*) exec sleep 600 ;; esac\nexec git \"$@\"\n");
  write_text(server.home() / "config.toml", "[git]\nmode = \"system\"\npath = \"" + hanging.string() + "\"\n");

  const std::string message = open_failure(server, repo);
  EXPECT_NE(message.find(hanging.string() + " did not answer in time"), std::string::npos) << message;
  EXPECT_EQ(message.find("is in no git repository"), std::string::npos) << message;
}

TEST(ReviewGitRuns, ReadingAReviewStartsNoFileSystemMonitor) {
  ReviewRepo repo;
  const auto marker = repo.dir / "monitor-ran";
  const auto monitor = repo.dir / "monitor";
  write_program(monitor, "#!/bin/sh\ntouch '" + marker.string() + "'\nexit 1\n");
  sh(repo.repo, "git config core.fsmonitor " + monitor.string());
  write_text(repo.repo / "src/app.txt", numbered_lines(20, 3, "uncommitted"));  // a worktree part to read
  ConversationServer server;

  server.call("review.open", json::object{{"document", "d1"}, {"repo", json::value(repo.repo.string())}});
  json::value diff = server.call("review.diff", json::object{{"document", "d1"}, {"page", "review-feature-x"}});
  EXPECT_TRUE(diff.as_object().contains("uncommitted")) << diff;
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace zenip::testing
