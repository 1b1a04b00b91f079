// What the browser tests of a review's lines start from: a repository with the branch
// feature/x, the book "work" with its page Work, the server that shows it, and the real
// command line run in the repository.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {

struct ReviewBook {
  zenip::testing::ReviewRepo repo;
  WebServer server;
  std::string book;

  ReviewBook() {
    const auto book_folder = server.folder("book");
    zenip::testing::write_text(book_folder / "index.md", "# Work\n\nThe work.\n");
    book = server.open(book_folder, "work");
  }

  // `zenip args…` with this server's home, in the repository; a failure fails the test
  // (call it under ASSERT_NO_FATAL_FAILURE).
  void zenip(const std::vector<std::string>& args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.cwd = repo.repo;
    auto done = process::run(command);
    ASSERT_TRUE(done.success()) << done.stderr_text << done.stdout_text;
  }
};

}  // namespace zenip::web::testing
