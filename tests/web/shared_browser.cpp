// One Chromium for every browser script of this binary: starting a browser per script
// cost more than most scripts' own work. The browser server is a node child whose
// standard input we hold; closing it (at the end, or by our death) ends the browser.
// Each script connects through ZENIP_TEST_BROWSER_WS and works in contexts of its own.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"
#include "support/eventually.hpp"

namespace zenip::web::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The first line the child writes, or nothing when it closes its output or the
// deadline passes first.
std::optional<std::string> first_line(int fd, Clock::time_point deadline) {
  std::string line;
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left, 1)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char c = 0;
    auto got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

// Whether the child ended (and was reaped, by us or by anyone) before the deadline.
bool reaped_by(int pid, Clock::time_point deadline) {
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return zenip::testing::eventually(
      [&] {
        auto done = ::waitpid(pid, nullptr, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
      },
      std::max(limit, std::chrono::milliseconds(0)));
}

class SharedBrowser : public ::testing::Environment {
 public:
  void SetUp() override {
    if (browser_missing()) return;  // every browser test skips itself and says why
    // The shards of the browser tests run at once: a log each.
    const char* shard = std::getenv("GTEST_SHARD_INDEX");
    const auto log = build_folder() / (shard != nullptr && *shard != '\0'
                                           ? "browser-server-" + std::string(shard) + ".log"
                                           : std::string("browser-server.log"));
    process::Command command;
    command.argv = {process::find_program("node")->string(), (script_folder() / "browser_server.mjs").string(),
                    web_folder().string()};
    child_ = process::spawn_conversing(command, log);
    // A loaded machine may take long to start a browser; the wait ends at once if it fails.
    auto endpoint = first_line(child_->out.get(), Clock::now() + std::chrono::seconds(120));
    if (!endpoint || endpoint->empty()) {
      stop();
      FAIL() << "the shared browser did not start: " << zenip::testing::read_text(log);
    }
    ::setenv("ZENIP_TEST_BROWSER_WS", endpoint->c_str(), 1);
  }

  void TearDown() override {
    ::unsetenv("ZENIP_TEST_BROWSER_WS");
    stop();
  }

 private:
  // Closing its input asks the server to close the browser; one that does not in good
  // time is killed with everything it started.
  void stop() {
    if (!child_) return;
    child_->in.reset();
    if (!reaped_by(child_->pid, Clock::now() + std::chrono::seconds(30))) {
      process::kill_process_tree(child_->pid);
      reaped_by(child_->pid, Clock::now() + std::chrono::seconds(30));
    }
    child_.reset();
  }

  std::optional<process::ConversingChild> child_;
};

[[maybe_unused]] const auto* const shared_browser = ::testing::AddGlobalTestEnvironment(new SharedBrowser);

}  // namespace
}  // namespace zenip::web::testing
