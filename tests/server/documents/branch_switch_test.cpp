// The server's own writes and a real git repository, on a real server whose watcher
// follows the book: after a move rewrote links in other pages, a checkout of another
// branch that changes those pages leaves them as the branch has them (nothing of the
// server's is put back, `git status` stays clean) and their `edit_conflict` says why;
// within one branch an editor's save of an older text still gets the server's writes
// merged back into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "support/conversation_server.hpp"
#include "support/git_run.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) { return zenip::testing::git_in(folder, arguments); }

std::uint64_t cursor_of(ConversationServer& server) {
  return server.call("status", nullptr).at("cursor").to_number<std::uint64_t>();
}

// The events of the kind after `since` until `done` holds for them, waited for.
json::array wait_for_events(ConversationServer& server, std::uint64_t since, std::string_view kind,
                            const std::function<bool(const json::array&)>& done) {
  json::array kept;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done(kept) && std::chrono::steady_clock::now() < deadline) {
    const json::value answer = server.call(
        "events.wait", json::object{{"since", since}, {"kinds", json::array{json::value(kind)}}, {"timeout_ms", 2000}});
    for (const auto& event : answer.at("events").as_array()) {
      since = std::max(since, event.at("seq").to_number<std::uint64_t>());
      kept.push_back(event);
    }
  }
  return kept;
}

// A book in a repository with two branches: `other` changes the pages that link to a.
class BranchSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    const stdfs::path book = server_.book();
    write_text(book / "index.md", "# Home\n\nRead [A](a.md) first.\n\nThen the rest.\n");
    write_text(book / "b.md", "# B\n\nAs [A](a.md) says.\n\nMore of B.\n");
    write_text(book / "a.md", "# A\n\nThe first page.\n");
    write_text(book / ".gitignore", "scratch.md\n");
    git(book, {"init", "-q", "-b", "main"});
    git(book, {"add", "-A"});
    git(book, {"commit", "-q", "-m", "start"});
    git(book, {"checkout", "-q", "-b", "other"});
    write_text(book / "index.md", "# Home\n\nRead [A](a.md) first.\n\nThe other branch says more.\n");
    write_text(book / "b.md", "# B\n\nAs [A](a.md) says.\n\nB on the other branch.\n");
    git(book, {"commit", "-q", "-am", "other"});
    git(book, {"checkout", "-q", "main"});
  }

  // The server moves page a into a folder, rewriting the links of index and b.
  void move_a() {
    const auto since = cursor_of(server_);
    server_.call("page.move", json::object{{"document", "d1"}, {"page", "a"}, {"folder", "docs/"}});
    ASSERT_NE(read_text(server_.book() / "index.md").find("(docs/a.md)"), std::string::npos);
    ASSERT_NE(read_text(server_.book() / "b.md").find("(docs/a.md)"), std::string::npos);
    // The watcher has seen the move's writes once a later page write is announced.
    write_text(server_.book() / "scratch.md", "# Scratch\n\n" + std::to_string(since) + "\n");
    wait_for_events(server_, since, "document_changed", [](const json::array& events) { return !events.empty(); });
  }

  ConversationServer server_;
};

TEST_F(BranchSwitch, ACheckoutOfAnotherBranchGetsNoneOfTheServersEarlierWrites) {
  move_a();
  const stdfs::path book = server_.book();
  git(book, {"add", "-A"});
  git(book, {"commit", "-q", "-m", "moved a"});
  const auto since = cursor_of(server_);
  git(book, {"checkout", "-q", "other"});

  // The move rewrote the links of index and b, and numbered the pages of docs/.
  const std::vector<std::string> written = {"b", "docs/flows", "docs/spec", "index"};
  const json::array events = wait_for_events(server_, since, "edit_conflict", [&](const json::array& events) {
    return events.size() >= written.size();
  });
  ASSERT_EQ(events.size(), written.size()) << json::to_compact(events);
  std::vector<std::string> pages;
  for (const auto& event : events) {
    const std::string page(event.at("page").as_string());
    pages.push_back(page);
    EXPECT_FALSE(event.at("restored").as_bool());
    const std::string why(event.at("not_merged_back").as_string());
    EXPECT_NE(why.find("HEAD moved"), std::string::npos) << why;
    // What was not put back: the move's lines, beside the branch's.
    ASSERT_FALSE(event.at("conflicts").as_array().empty()) << json::to_compact(event);
    if (page != "b" && page != "index") continue;
    const auto& kept_out = event.at("conflicts").as_array()[0];
    EXPECT_NE(std::string_view(kept_out.at("ours").as_string()).find("(docs/a.md)"), std::string_view::npos);
    EXPECT_NE(std::string_view(kept_out.at("theirs").as_string()).find("(a.md)"), std::string_view::npos);
  }
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(pages, written);

  // Later changes are handled too, and the branch's files stay as it has them.
  const auto later = cursor_of(server_);
  write_text(book / "scratch.md", "# Scratch\n\nlater\n");
  wait_for_events(server_, later, "document_changed", [](const json::array& events) { return !events.empty(); });
  EXPECT_EQ(git(book, {"status", "--porcelain"}), "");
  for (const auto& page : written) EXPECT_EQ(read_text(book / (page + ".md")), git(book, {"show", "other:" + page + ".md"}));
}

TEST_F(BranchSwitch, WithinOneBranchAnOlderTextGetsTheServersWritesMergedBack) {
  move_a();
  const stdfs::path book = server_.book();
  const auto since = cursor_of(server_);
  // An editor that still holds the text before the move saves it with a paragraph.
  write_text(book / "index.md", "# Home\n\nRead [A](a.md) first.\n\nThen the rest.\n\nA paragraph of mine.\n");
  const json::array events = wait_for_events(server_, since, "edit_conflict", [](const json::array& events) {
    return !events.empty();
  });
  ASSERT_EQ(events.size(), 1u) << json::to_compact(events);
  EXPECT_TRUE(events[0].at("restored").as_bool());
  EXPECT_FALSE(events[0].as_object().contains("not_merged_back"));
  EXPECT_EQ(read_text(book / "index.md"),
            "# Home\n\nRead [A](docs/a.md) first.\n\nThen the rest.\n\nA paragraph of mine.\n");
}

}  // namespace
}  // namespace zenip::testing
