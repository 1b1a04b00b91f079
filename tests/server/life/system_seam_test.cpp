// The server's own opens and clock readings go through the Env in use: a test that
// puts a disk refusing one file, or a clock it moves, under the server reaches every
// part of it, not only the file layer's writers.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "server/documents/resource_versions.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/socket/socket_file.hpp"
#include "server/tabs/tabs.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// The real system, but opening a file of one name (when one is given) fails with
// `error_number`, and the steady clock stands `moved` ahead of the real one.
class RefusingEnv : public Env {
 public:
  explicit RefusingEnv(std::string refused_name = {}, int error_number = 0)
      : refused_name_(std::move(refused_name)), error_number_(error_number) {}

  int open(const char* path, int flags, unsigned mode) noexcept override {
    if (!refused_name_.empty() && std::filesystem::path(path).filename() == refused_name_) {
      errno = error_number_;
      return -1;
    }
    return real_env().open(path, flags, mode);
  }
  SteadyTime steady_now() noexcept override { return real_env().steady_now() + moved.load(); }

  std::atomic<std::chrono::steady_clock::duration> moved{};

 private:
  std::string refused_name_;
  int error_number_;
};

// What a reader of the file makes of it: its text, or the failure it reports.
struct ReaderCase {
  const char* name;
  std::function<std::string(const std::filesystem::path&)> read;
  std::string refused;  // what it answers when the open fails with EIO
};

std::string failure_text(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(SystemSeam, ReadersOpenTheirFilesThroughTheEnv) {
  TempDir dir;
  const auto file = dir / "notes.log";
  write_text(file, "first line\nsecond line\n");
  const std::vector<ReaderCase> cases = {
      {"a resource's text",
       [](const std::filesystem::path& path) {
         std::string text;
         auto failure = failure_text([&] {
           VersionTable versions;
           text = read_versioned_text(versions, path, 1 << 20).text;
         });
         return text.empty() ? failure : text;
       },
       "reading " + file.string() + ": " + std::strerror(EIO)},
      {"a progress log's window",
       [](const std::filesystem::path& path) {
         auto page = read_log_window(path, {}, 10);
         std::string text;
         for (const auto& line : page.lines) text += line.text + "\n";
         return text.empty() ? "no lines" : text;
       },
       "no lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(file), "first line\nsecond line\n");
    RefusingEnv refusing("notes.log", EIO);
    UseEnv in_use(refusing);
    EXPECT_EQ(c.read(file), c.refused);
  }
}

TEST(SystemSeam, TheServerLockIsOpenedThroughTheEnv) {
  TempDir dir;
  RefusingEnv refusing("server.lock", EROFS);
  UseEnv in_use(refusing);
  EXPECT_EQ(failure_text([&] { socket::claim_socket_file(dir / "socket", dir.path()); }),
            "opening " + (dir / "server.lock").string() + ": " + std::strerror(EROFS));
  EXPECT_FALSE(std::filesystem::exists(dir / "socket"));
}

TEST(SystemSeam, APendingTabStartEndsOnTheEnvsClock) {
  RefusingEnv moved_clock;
  UseEnv in_use(moved_clock);
  tabs::Tabs tabs;
  EXPECT_TRUE(std::holds_alternative<tabs::ShowStartOne>(tabs.show_in_tab("d1", true, true)));
  EXPECT_TRUE(std::holds_alternative<tabs::ShowStarting>(tabs.show_in_tab("d2", true, true)));
  // No real time passes: the start is over when the Env's clock says so.
  moved_clock.moved = tabs::pending_start_window + std::chrono::seconds(1);
  EXPECT_TRUE(std::holds_alternative<tabs::ShowStartOne>(tabs.show_in_tab("d3", true, true)));
}

}  // namespace
}  // namespace zenip::server::testing
