/*
 * Gives each page-operation test a server state whose files and environment belong to that test.
 * The environment is set by members, so it is in place before SetUp makes the folders and builds
 * the state. A test that needs a document calls open_book, which keeps the id that add_thread then
 * puts on its conversations. These go straight into the state's store, without a server call.
 */
#pragma once
// A server state on a temporary home with one book open, the Trash in the temporary
// HOME, local time UTC: the page operations' tests run on real files.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "model/conversations/comment.hpp"
#include "server/documents/documents.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server::pages::testing {

namespace stdfs = std::filesystem;
using zenip::testing::read_text;
using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;
using zenip::testing::write_text;

class PageFixture : public ::testing::Test {
 protected:
  // The tz_ member has set TZ before SetUp runs; tzset makes the C library take it up.
  void SetUp() override {
    ::tzset();
    stdfs::create_directories(dir_ / "zenip");
    stdfs::create_directories(book());
    state_ = new_server_state(dir_ / "zenip" / "state.json");
  }
  stdfs::path book() const { return dir_ / "book"; }
  stdfs::path trash() const { return dir_ / "home" / ".local" / "share" / "Trash"; }
  // Called before add_thread: until then document_ is empty and a conversation would belong to no
  // document.
  std::string open_book() {
    document_ = commit_document_open(*state_, book(), std::nullopt, "Book", "book", std::nullopt);
    return document_;
  }
  // A conversation of the open book about the pages.
  void add_thread(std::string id, std::vector<std::string> pages, std::int64_t created) {
    model::Comment thread;
    thread.id = std::move(id);
    thread.document_id = document_;
    for (auto& page : pages) thread.context.emplace_back(model::ContextPage{std::move(page)});
    thread.created_at = time::Timestamp::from_unix(created);
    thread.updated_at = thread.created_at;
    state_->lock_store()->comments.push_back(std::move(thread));
  }
  std::vector<std::string> thread_ids() {
    std::vector<std::string> ids;
    for (const auto& thread : state_->lock_store()->comments) ids.push_back(thread.id);
    return ids;
  }
  // A step that returns normally is recorded as a failure, and the test goes on. An exception
  // other than Error is not caught here.
  static void expect_error(const std::function<void()>& step, const std::string& message) {
    try {
      step();
      ADD_FAILURE() << "no failure, expected: " << message;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), message);
    }
  }

  TempDir dir_;
  // Needs dir_ declared above it, since members are built in that order.
  ScopedEnv home_{"HOME", (dir_ / "home").string()};
  // XDG_DATA_HOME goes before HOME/.local/share, so a value from the surrounding session would
  // lead the Trash away from where trash() looks.
  ScopedEnv data_{"XDG_DATA_HOME", nullptr};
  ScopedEnv tz_{"TZ", "UTC"};
  std::shared_ptr<ServerState> state_;
  std::string document_;
};

}  // namespace zenip::server::pages::testing
