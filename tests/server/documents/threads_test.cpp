// Threads in the answers, from a stored state: the archive rule of books, the unread
// counts of lists, and the short stubs of threads the caller already holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "support/book_store.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Writes a state file with three threads on one book, starts a real server process on it and
// checks over a line client how threads are listed, counted and shortened. The fixture gives each
// test its own folder, server and connection, so nothing carries over between tests. The expected
// numbers all follow from which pages a thread names and who wrote it.
model::Comment thread(std::string id, std::vector<std::string> pages, model::Author author) {
  model::Comment comment;
  comment.id = std::move(id);
  comment.document_id = "d1";
  comment.session_id = "s1";
  for (auto& page : pages) comment.context.push_back(model::ContextPage{std::move(page)});
  comment.author = author;
  comment.body = "About this.";
  comment.created_at = time::Timestamp::from_unix(1797000000);
  comment.updated_at = comment.created_at;
  return comment;
}

class Threads : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(dir_ / "home");
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "documents" / "book", dir_ / "book", stdfs::copy_options::recursive);
    server::Store store = store_with_book(dir_ / "book");
    store.comments.push_back(thread("c1", {"index"}, model::Author::agent));
    store.comments.push_back(thread("c2", {"archive/2026-01-01-120000/index"}, model::Author::agent));
    // One page outside the archive is enough to keep a thread: c3 stays because of `docs/spec`,
    // while c2 names only an archived page and drops out.
    store.comments.push_back(thread("c3", {"archive/2026-01-01-120000/index", "docs/spec"}, model::Author::user));
    store.counters = {1, 1, 3, 0, 0, 0, 0};
    // The state has to be on disk before the process starts, as the server is handed only its home
    // folder.
    server::persist::write_file_atomically(dir_ / "home" / "state.json", server::persist::write_store(store));
    server_ = std::make_unique<ServerProcess>(dir_ / "home");
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(dir_ / "home"));
  }

  // Members are destroyed in reverse order: the client first, then the server, and last the folder
  // both rely on.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

TEST_F(Threads, BooksLeaveOutArchivedOnlyThreadsAndCountUnreadAgentMessages) {
  auto view = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result");
  const auto& comments = view.as_object().at("comments").as_array();
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].as_object().at("id").as_string(), "c1");
  EXPECT_EQ(comments[1].as_object().at("id").as_string(), "c3");

  // c1 alone counts: c2 is the agent's too but archived only, and c3 was written by the user.
  auto list = client_->call("document.list", json::object{}).at_pointer("/result/0/unread_comments");
  EXPECT_EQ(list.to_number<std::uint64_t>(), 1u);
  auto session = client_->call("session.get", json::object{{"target", "work"}}).at_pointer("/result");
  EXPECT_EQ(session.as_object().at("open_comments").to_number<std::uint64_t>(), 2u);
  EXPECT_EQ(session.as_object().at("unread_comments").to_number<std::uint64_t>(), 1u);
}

TEST_F(Threads, ThreadsTheCallerHoldsComeBackShort) {
  // An empty `known` is enough to get the `v` tag, which a call without `known` leaves out.
  auto first = client_->call("document.get", json::object{{"target", "d1"}, {"known", json::object{}}});
  const auto& comments = first.at_pointer("/result/comments").as_array();
  ASSERT_EQ(comments.size(), 2u);
  const std::string v = std::string(comments[0].as_object().at("v").as_string());
  auto second = client_->call("document.get", json::object{{"target", "d1"}, {"known", json::object{{"c1", v}}}});
  const auto& again = second.at_pointer("/result/comments").as_array();
  // The text is compared whole, so the order of the keys counts too. c3 was not named in `known`
  // and keeps its body.
  EXPECT_EQ(json::to_compact(again[0]), R"({"id":"c1","v":")" + v + R"(","same":true})");
  EXPECT_TRUE(again[1].as_object().contains("body"));
  auto plain = client_->call("document.get", json::object{{"target", "d1"}});
  EXPECT_FALSE(plain.at_pointer("/result/comments/0").as_object().contains("v"));
}

}  // namespace
}  // namespace zenip::testing
