#pragma once
// The real app under a virtual display (Xvfb), for the end-to-end tests: a fresh
// home, the stand-in pages of the server (tests/fakes/app-pages) named by a stand-in
// `zenip` (tests/fakes/app-status-cli, through ZENIP_APP_OTHER_CLI), and helpers that
// wait for what the pages report and the server was asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/tied_spawn.hpp"

namespace zenip::desktop::testing {

using namespace std::chrono_literals;

// The app's build for the tests (CMake's zenip_app_test): zenip_app's sources, with
// the update endpoint, key and CA taken from ZENIP_TEST_UPDATE_*, beside a copy of zenip
// so that a server started from there knows it as the desktop app.
inline std::filesystem::path app_binary() {
  return std::filesystem::path(ZENIP_BINARY).parent_path() / "app-test" / "zenip_app";
}
// The zenip beside it.
inline std::filesystem::path cli_beside_app() { return app_binary().parent_path() / "zenip"; }

using zenip::testing::eventually;

inline std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::vector<std::string> out;
  std::string text = zenip::testing::read_text(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class Child {
 public:
  Child() = default;
  explicit Child(int pid) : pid_(pid) {}
  Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Child& operator=(Child&& other) noexcept {
    stop();
    pid_ = std::exchange(other.pid_, -1);
    return *this;
  }
  ~Child() { stop(); }
  int pid() const { return pid_; }
  // The exit code once it has ended within `limit`.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    int status = 0;
    if (!zenip::testing::eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit)) {
      return std::nullopt;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (!wait_exit(3000ms)) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  int pid_ = -1;
};

// The process that holds display `number`: the X server writes its pid into the lock
// file before it listens. -1 when there is none to read.
inline int display_lock_holder(int number) {
  try {
    return std::stoi(zenip::testing::read_text("/tmp/.X" + std::to_string(number) + "-lock"));
  } catch (const std::exception&) {
    return -1;
  }
}

// One virtual display for the whole test binary.
inline const std::string& display() {
  static std::string name;
  static Child server;
  if (!name.empty()) return name;
  for (int number = 90 + ::getpid() % 400; number < 1000; ++number) {
    if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
        std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
      continue;
    }
    process::Command command;
    // No reset when the last client leaves: a server resetting as one test's app ends
    // refuses the next test's app, which then cannot open the display (seen under load).
    command.argv = {"Xvfb", ":" + std::to_string(number), "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1000x24"};
    server = Child(zenip::testing::spawn_tied(command));
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    // An Xvfb that lost the number to another one ends; the next number is tried then.
    eventually([&] { return std::filesystem::exists(socket) || server.wait_exit(1ms).has_value(); });
    // The socket may be the winner's while ours has yet to notice it lost: the display is
    // ours only if the lock names our server (another test binary's Xvfb ends with it,
    // taking the display from under this binary's windows).
    if (server.pid() > 0 && std::filesystem::exists(socket) && display_lock_holder(number) == server.pid()) {
      name = ":" + std::to_string(number);
      break;
    }
    server.stop();
  }
  return name;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(app_binary())) GTEST_SKIP() << "zenip_app_test is not built";
    if (display().empty()) GTEST_SKIP() << "no virtual display";
    std::filesystem::create_directories(pages_dir());
    process::Command pages;
    pages.argv = {std::string(ZENIP_FAKES_DIR) + "/app-pages", pages_dir().string()};
    pages_ = Child(zenip::testing::spawn_tied(pages));
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pages_dir() / "port"); }));
    port = zenip::testing::read_text(pages_dir() / "port");
  }

  std::filesystem::path home() const { return root.path() / "home"; }
  std::filesystem::path pages_dir() const { return root.path() / "pages"; }
  std::string origin() const { return "http://127.0.0.1:" + port; }

  void scenario(const std::string& script) { zenip::testing::write_text(pages_dir() / "scenario.js", script); }

  std::map<std::string, std::optional<std::string>> app_env(bool with_pages = true) {
    std::map<std::string, std::optional<std::string>> env{
        {"DISPLAY", display()},
        {"ZENIP_HOME", home().string()},
        {"HOME", (root.path() / "user").string()},
        {"ZENIP_APP_BEHIND", "1"},
        {"ZENIP_TEST_PAGES", pages_dir().string()},
        {"ZENIP_APP_OTHER_CLI", std::nullopt},
        {"ZENIP_TAB_VIEWS", std::nullopt},
        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
        {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"NO_AT_BRIDGE", "1"},
        // An update check (at start, unless ZENIP_APP_BEHIND) goes to the stand-in
        // pages on loopback, which speak no TLS: it fails there, never leaving the machine.
        {"ZENIP_TEST_UPDATE_ENDPOINT", "https://127.0.0.1:" + port + "/latest.json"},
    };
    if (with_pages) env["ZENIP_APP_OTHER_CLI"] = std::string(ZENIP_FAKES_DIR) + "/app-status-cli";
    return env;
  }

  Child start_app(std::map<std::string, std::optional<std::string>> env, const std::string& log = "app.log") {
    process::Command command;
    command.argv = {app_binary().string()};
    command.env = std::move(env);
    return Child(zenip::testing::spawn_tied(command, root.path() / log));
  }

  std::vector<std::string> requests() { return lines_of(pages_dir() / "requests"); }
  std::vector<std::string> reports() { return lines_of(pages_dir() / "reports"); }
  bool requested(const std::string& path) {
    for (const auto& line : requests()) {
      if (line.starts_with(path + " ")) return true;
    }
    return false;
  }
  std::optional<std::string> report_with(const std::string& text) {
    std::optional<std::string> found;
    eventually([&] {
      for (const auto& line : reports()) {
        if (line.find(text) != std::string::npos) found = line;
      }
      return found.has_value();
    });
    return found;
  }
  std::string log(const std::string& name = "app.log") { return zenip::testing::read_text(root.path() / name); }

  zenip::testing::TempDir root;
  std::string port;

 private:
  Child pages_;
};

}  // namespace zenip::desktop::testing
