// The book's own changes on a disk that does not cooperate, through a real server run
// in the test process on a FaultEnv: a page made, a page or a folder moved, a folder
// made and an archived page sent to the Trash, each while the disk is full, fail with the
// disk's own error and leave the book's files and the server's book as they were;
// and a start whose state file or journal cannot be read refuses, naming the file,
// and writes over neither.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/json.hpp"
#include "server/persist/in_process_server.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Every file below `folder` with its bytes, and every folder (as "name/"); sockets
// and the like aside.
std::map<std::string, std::string> tree_of(const stdfs::path& folder) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  if (!stdfs::exists(folder, error)) return tree;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else if (entry.is_regular_file()) {
      tree[name] = read_text(entry.path());
    }
  }
  return tree;
}

// A book of two folders, a server on it in this process, and the disk under both.
struct BookOnFaultyDisk {
  TempDir dir;
  stdfs::path home = dir.path() / "zenip";
  stdfs::path book = dir.path() / "book";
  stdfs::path user_home = dir.path() / "home";
  stdfs::path trash = user_home / ".local/share/Trash";
  FaultEnv disk;
  UseEnv in_use{disk};
  ScopedEnv home_variable{"ZENIP_HOME", home.string()};
  ScopedEnv user_home_variable{"HOME", user_home.string()};
  ScopedEnv data_home{"XDG_DATA_HOME", ""};
  ScopedEnv no_browser{"ZENIP_NO_BROWSER", "1"};
  std::unique_ptr<server::persist::testing::InProcessServer> server;
  std::string document;

  BookOnFaultyDisk() {
    stdfs::create_directories(home);
    stdfs::create_directories(user_home);
    write_text(book / "readme.md", "# Read me\n\nSee [the plan](notes/plan.md).\n");
    write_text(book / "notes/plan.md", "# Plan\n\nBack to [the start](../readme.md).\n");
    write_text(book / "notes/idea.md", "# Idea\n\nA thought.\n");
    write_text(book / "done/old.md", "# Old\n\nDone with.\n");
  }

  void start() {
    server = std::make_unique<server::persist::testing::InProcessServer>(home);
    LineClient client = LineClient::to(home);
    const auto opened = client.call("document.open", json::object{{"path", book.string()}});
    document = std::string(opened.at_pointer("/result/id").as_string());
  }

  void restart() {
    server->stop();
    server.reset();
    start();
  }

  json::value call(std::string_view method, json::object params) {
    params["document"] = document;
    LineClient client = LineClient::to(home);
    return client.call(method, params);
  }

  // The book as the server shows it.
  std::string shown() {
    const auto answer = call("document.get", {});
    const auto* result = answer.as_object().if_contains("result");
    if (result == nullptr) return "(no book) " + json::to_compact(answer);
    const auto* pages = result->as_object().if_contains("pages");
    return json::to_compact(pages != nullptr ? *pages : *result);
  }
};

TEST(BookDiskFaults, AChangeOfTheBookOnAFullDiskFailsAndLeavesBookAndStoreAsTheyWere) {
  struct Case {
    std::string change;
    std::string method;
    // The call's parameters, once what the change needs was done on a working disk.
    std::function<json::object(BookOnFaultyDisk&)> params;
    bool under_trash = false;                 // the disk is full where the Trash is, not in the book
    unsigned ops = FaultEnv::all_ops;         // the calls the full disk refuses
  };
  auto given = [](json::object params) { return [params](BookOnFaultyDisk&) { return params; }; };
  auto archived = [](BookOnFaultyDisk& book) {
    const auto answer = book.call("page.archive", {{"page", "notes/idea"}});
    return json::object{{"page", answer.at_pointer("/result/page")}};
  };
  const std::vector<Case> cases = {
      {"a page is made", "page.create", given({{"folder", "notes"}})},
      {"a page is moved", "page.move", given({{"page", "notes/plan"}, {"folder", "done"}})},
      {"a folder is moved", "folder.move", given({{"folder", "notes"}, {"into", "done"}})},
      {"a folder is renamed", "folder.rename_dir", given({{"folder", "notes"}, {"name", "thoughts"}})},
      {"a folder is made", "folder.create", given({{"title", "Plans"}})},
      {"a folder is made in a folder", "folder.create", given({{"title", "Later"}, {"parent", "notes"}})},
      {"a folder is made, full at the folder itself", "folder.create", given({{"title", "Plans"}}), false,
       FaultEnv::folders},
      {"an archived page goes to the Trash", "page.delete", archived, true},
      {"an archived page goes to a Trash full at its folders", "page.delete", archived, true, FaultEnv::folders},
  };
  for (const auto& [change, method, make_params, under_trash, ops] : cases) {
    SCOPED_TRACE(change);
    BookOnFaultyDisk book;
    book.start();
    const json::object params = make_params(book);
    const auto files_before = tree_of(book.book);
    const std::string shown_before = book.shown();
    const auto trash_before = tree_of(book.trash);

    book.disk.fail({.under = under_trash ? book.trash : book.book, .ops = ops, .error_number = ENOSPC});
    const auto answer = book.call(method, params);
    const auto* error = answer.as_object().if_contains("error");
    if (error == nullptr) {
      ADD_FAILURE() << "answered as done on a full disk: " << json::to_compact(answer);
      continue;
    }
    EXPECT_NE(json::to_compact(*error).find(std::strerror(ENOSPC)), std::string::npos) << json::to_compact(answer);
    EXPECT_EQ(tree_of(book.book), files_before);
    EXPECT_EQ(tree_of(book.trash), trash_before);
    EXPECT_EQ(book.shown(), shown_before);

    // And so they stay once the disk has room again and the server starts anew.
    book.disk.clear_faults();
    book.restart();
    EXPECT_EQ(tree_of(book.book), files_before);
    EXPECT_EQ(book.shown(), shown_before);
  }
}

TEST(BookDiskFaults, AStartThatCannotReadTheStoreRefusesNamingTheFileAndWritesOverNothing) {
  for (const char* file : {"state.json", "state.journal"}) {
    SCOPED_TRACE(file);
    BookOnFaultyDisk book;
    book.start();
    ASSERT_TRUE(book.call("comment.add", {{"body", "kept"}, {"author", "user"}}).as_object().contains("result"));
    book.server->stop();
    book.server.reset();
    const auto store_before = tree_of(book.home);
    ASSERT_TRUE(store_before.contains(file)) << "no " << file << " to read";

    book.disk.fail({.under = book.home / file, .ops = FaultEnv::reads, .error_number = EIO});
    try {
      book.start();
      ADD_FAILURE() << "the server started on a store it could not read";
    } catch (const std::exception& refused) {
      const std::string why = refused.what();
      EXPECT_NE(why.find((book.home / file).string()), std::string::npos) << why;
      EXPECT_NE(why.find(std::strerror(EIO)), std::string::npos) << why;
    }
    book.server.reset();
    const auto store_after = tree_of(book.home);
    for (const char* kept : {"state.json", "state.journal"}) {
      ASSERT_TRUE(store_after.contains(kept)) << kept;
      EXPECT_EQ(store_after.at(kept), store_before.at(kept)) << kept << " was written over";
    }
  }
}

}  // namespace
}  // namespace zenip::testing
