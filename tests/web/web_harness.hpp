#pragma once
// What the browser tests share: a real `zenip server run` on a temporary home (which a
// script may stop and start again on the same port), documents opened in it with the
// real command line, and a Node script driving Debian's Chromium through
// playwright-core, whose JSON answer the test reads.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/browser_check.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "support/test_time_limit.hpp"
#include "support/tied_spawn.hpp"
#include "support/eventually.hpp"

namespace zenip::web::testing {

using zenip::testing::web_folder;

inline std::filesystem::path script_folder() { return std::filesystem::path(__FILE__).parent_path(); }

// The build folder, beside this test binary: screenshots go to its `screenshots/`.
inline std::filesystem::path build_folder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

using zenip::testing::browser_missing;

// Where a failed test keeps what shows why: its servers' logs and a screenshot of each
// page its browser script had open when a step failed. build/failed/<suite>.<test>/.
inline std::filesystem::path failure_folder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test == nullptr ? "outside-a-test" : std::string(test->test_suite_name()) + "." + test->name();
  return build_folder() / "failed" / name;
}

// Whether the test running has failed, or is being left by an exception (which the
// test framework records as a failure once the test's objects are gone).
inline bool test_is_failing() { return ::testing::Test::HasFailure() || std::uncaught_exceptions() > 0; }

class WebServer {
 public:
  // `env`: more variables for the server (nothing: removed); `program`: the zenip that
  // serves (a copy beside a stand-in app, say).
  explicit WebServer(const std::map<std::string, std::optional<std::string>>& env = {},
                     const std::filesystem::path& program = ZENIP_BINARY) {
    // A server a script starts in place of this one becomes this binary's child once the
    // script has ended, so that its exit status is there to take at the end.
    zenip::testing::adopt_background_servers();
    // The server logs as a user's does, unless the test asks for more.
    std::map<std::string, std::string> variables{{"ZENIP_LOG", ""}};
    // The pages are driven in Chromium: the server never starts zenip_app for them.
    variables["ZENIP_NO_DESKTOP"] = "1";
    for (const auto& [name, value] : env) variables[name] = value.value_or("");
    forget_earlier_failure();
    first_ = std::make_unique<zenip::testing::ServerProcess>(
        home(), variables, std::vector<std::string>{"server", "run", "--port", "0"}, program);
    // runtime.json appears once the server listens; a loaded machine may take a while.
    zenip::testing::eventually([&] {
      try {
        auto info = json::parse(zenip::testing::read_text(home() / "runtime.json"));
        port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
        url = std::string(info.at("url").as_string());
      } catch (...) {
      }
      return port != 0;
    });
    if (port == 0) throw std::runtime_error("the server did not start: " + first_->log());
  }
  // Stops the server that runs on the home now: the first one, or the one a script
  // started in its place; the test fails unless each of them ended well, also those a
  // script started and stopped itself (their endings are in the home's
  // script-server-endings, written by browser.mjs).
  ~WebServer() {
    {
      std::unique_ptr<zenip::testing::ServerProcess> later;
      if (const int now = running_pid(); now > 0 && now != first_->pid()) {
        later = zenip::testing::ServerProcess::running_on(home(), home() / "server-again.log");
      }
      later.reset();
      first_.reset();
    }
    check_script_servers();
    // Whatever else was adopted and has ended (a child of a server that ended before it).
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    // A passing test keeps nothing: not the screenshots of a step whose browser call
    // failed on a road the script meant to take.
    if (test_is_failing()) {
      keep_log();
    } else {
      std::error_code ignored;
      std::filesystem::remove_all(failure_folder(), ignored);
    }
  }
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path folder(const std::string& name) const { return work_ / name; }
  // A copy of the pages' fixture book (tests/fixtures/web/book) in the folder "book",
  // for a test to open and change as it likes.
  std::filesystem::path fixture_book() const {
    auto book = folder("book");
    std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "book", book,
                          std::filesystem::copy_options::recursive);
    return book;
  }

  // Opens a book folder or a diagram file in a session with `zenip open` (leaving the
  // tabs alone: the test's browser goes to the document itself); answers its id.
  std::string open(const std::filesystem::path& path, const std::string& session) const {
    process::Command command;
    command.argv = {ZENIP_BINARY, "--json", "open", path.string(), "--session", session, "--force", "--no-open"};
    command.env["ZENIP_HOME"] = home().string();
    command.env["ZENIP_URL"] = std::nullopt;
    command.cwd = work_.path();
    command.timeout = std::chrono::seconds(60);
    auto result = process::run(command);
    if (!result.success()) throw std::runtime_error("zenip open failed: " + result.stderr_text + result.stdout_text);
    return std::string(json::parse(result.stdout_text).at("id").as_string());
  }

  std::uint16_t port = 0;
  std::string url;

 private:
  // What an earlier run of this test kept when it failed goes when the test runs again
  // (its first server starts): what is there afterwards is this run's.
  static void forget_earlier_failure() {
    static std::string forgotten_for;
    const auto folder = failure_folder();
    if (folder.string() == forgotten_for) return;
    forgotten_for = folder.string();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The server's log, kept beside the test's other failure records (the temporary home
  // goes with the test): server.log, server-2.log for a test's second server, and so on.
  void keep_log() const {
    std::error_code ignored;
    const auto folder = failure_folder();
    std::filesystem::create_directories(folder, ignored);
    for (const auto& log : {root_ / "home.log", home() / "server-again.log"}) {
      if (!std::filesystem::exists(log)) continue;
      auto kept = folder / "server.log";
      for (int n = 2; std::filesystem::exists(kept); ++n) kept = folder / ("server-" + std::to_string(n) + ".log");
      std::filesystem::copy_file(log, kept, ignored);
      if (!ignored) std::fprintf(stderr, "the server's log is kept in %s\n", kept.c_str());
      print_warnings(kept);
    }
  }

  // The pid in the home's runtime.json: the server that runs there now; 0 for none.
  int running_pid() const {
    try {
      return static_cast<int>(
          json::parse(zenip::testing::read_text(home() / "runtime.json")).at("pid").to_number<std::int64_t>());
    } catch (...) {
      return 0;
    }
  }

  // Each server a script started and saw end, one JSON line each: {"pid", "status"} with
  // the wait status as this binary's waitpid would give it.
  void check_script_servers() const {
    std::ifstream in(home() / "script-server-endings");
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      try {
        const auto ending = json::parse(line);
        zenip::testing::ServerProcess::expect_ended_well(
            "`zenip server run` (pid " + std::to_string(ending.at("pid").to_number<std::int64_t>()) +
                ", started by a browser script)",
            static_cast<int>(ending.at("status").to_number<std::int64_t>()),
            zenip::testing::read_text(home() / "server-again.log"));
      } catch (const std::exception& error) {
        ADD_FAILURE() << "a script's record of a server's end is not readable: " << line << ": " << error.what();
      }
    }
  }

  // What the server warned of goes with the failure: a run in a clone that is gone
  // afterwards (CI) still says whether the server was short of something (its file
  // watches, say) while the pages waited.
  static void print_warnings(const std::filesystem::path& log) {
    std::ifstream in(log);
    constexpr int most = 20;
    int printed = 0;
    for (std::string line; std::getline(in, line) && printed < most;) {
      const auto level = line.find(' ');
      if (level == std::string::npos) continue;
      const std::string_view name = std::string_view(line).substr(level + 1, 5);
      if (name != " WARN" && name != "ERROR") continue;
      std::fprintf(stderr, "the server's log: %s\n", line.c_str());
      ++printed;
    }
  }

  zenip::testing::TempDir root_;  // the home, and beside it the first server's log
  zenip::testing::TempDir work_;
  std::unique_ptr<zenip::testing::ServerProcess> first_;
};

// Attaches an agent `name` to session "fixture" from herdr pane `pane`, as the agent's
// tool would from inside it, with the stand-in herdr playing `scenario`.
inline process::Result attach_with_scenario(const WebServer& server, const std::filesystem::path& scenario,
                                            const std::string& name, const std::string& pane = "w1:p1") {
  process::Command attach;
  attach.argv = {ZENIP_BINARY, "attach", "--session", "fixture", "--name", name};
  attach.env["ZENIP_HOME"] = server.home().string();
  attach.env["ZENIP_URL"] = std::nullopt;
  attach.env["HERDR_ENV"] = "1";
  attach.env["HERDR_PANE_ID"] = pane;
  attach.env["HERDR_SCENARIO"] = scenario.string();
  attach.env["CLAUDE_CODE_SESSION_ID"] = "s-1";
  attach.timeout = std::chrono::seconds(30);
  return process::run(attach);
}

// The fixture book open in session "fixture" on a server whose herdr is the stand-in of
// tests/fakes/herdr-panes (its calls logged in the scenario's herdr.log) and whose agent
// tools are the stand-ins of tests/fakes/agent-tools, with "agent" attached from pane
// w1:p8, where herdr shows an agent in `status` and the screen `screen`.
struct AgentOnTheFixtureBook {
  AgentOnTheFixtureBook(const std::string& status, const std::string& screen)
      : scenario(scenario_of(scratch / "scenario", status, screen)),
        scenario_env("HERDR_SCENARIO", scenario.string()),
        log_env("HERDR_LOG", (scenario / "herdr.log").string()),
        tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH")) {
    std::ofstream(server.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
    const auto folder = server.folder("book");
    std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "book", folder, std::filesystem::copy_options::recursive);
    book = server.open(folder, "fixture");
    attached = attach_with_scenario(server, scenario, "agent", "w1:p8");
  }

  // The session's id, as `session.get` gives it; empty where it gives none.
  std::string session_id() const {
    zenip::testing::LineClient client = zenip::testing::LineClient::to(server.home());
    const auto session = client.call("session.get", json::object{{"target", "fixture"}});
    const auto* result = session.as_object().if_contains("result");
    return result == nullptr ? std::string() : std::string(result->at("id").as_string());
  }

  static std::filesystem::path scenario_of(const std::filesystem::path& folder, const std::string& status, const std::string& screen) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":")" << status << R"("}}})";
    std::ofstream(folder / "w1:p8.screen") << screen;
    return folder;
  }

  // In this order: the server started after them inherits the stand-ins' settings.
  zenip::testing::TempDir scratch;
  const std::filesystem::path scenario;
  zenip::testing::ScopedEnv scenario_env;
  zenip::testing::ScopedEnv log_env;
  zenip::testing::ScopedEnv tools_env;
  WebServer server;
  std::string book;
  process::Result attached;
};

// A command of an agent through the real command line; `pane` puts it in that herdr
// pane, none leaves it outside herdr.
inline process::Command agent_cli(const WebServer& server, std::vector<std::string> argv, const std::string& pane = "") {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), argv.begin(), argv.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["ZENIP_URL"] = std::nullopt;
  command.env["HERDR_ENV"] = std::nullopt;
  command.env["HERDR_PANE_ID"] = std::nullopt;
  if (!pane.empty()) {
    command.env["HERDR_ENV"] = "1";
    command.env["HERDR_PANE_ID"] = pane;
  }
  command.timeout = std::chrono::seconds(30);
  return command;
}

// Runs that command; the test fails, with what it said, when it does not succeed.
inline void run_agent(const WebServer& server, std::vector<std::string> argv, const std::string& pane = "") {
  auto result = process::run(agent_cli(server, std::move(argv), pane));
  ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
}

// Runs a script of this folder with the arguments given; answers its JSON output.
inline json::value run_browser_script(const std::string& script, const std::vector<std::string>& arguments) {
  process::Command command;
  command.argv = {process::find_program("node")->string(), (script_folder() / script).string(), web_folder().string()};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.timeout = std::chrono::seconds(600);  // every step may wait its 30 s in vain
  // Steps that each wait their 30 s in vain add up past the test's time: the script
  // stops itself a little before it, printing what its steps saw and what it waited for,
  // where the test's limit would end it without a word.
  if (const auto deadline = zenip::testing::this_test_deadline()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    command.env["ZENIP_BROWSER_SCRIPT_LIMIT_MS"] = std::to_string(std::max<std::int64_t>(left.count() - 20000, 10000));
  }
  // A step that fails leaves a screenshot of each page it had open there (browser.mjs).
  command.env["ZENIP_BROWSER_FAILURE_FOLDER"] = failure_folder().string();
  auto result = process::run(command);
  if (!result.success()) {
    throw std::runtime_error(script + " failed (" + std::to_string(result.exit_code.value_or(-1)) +
                             "): " + result.stdout_text + result.stderr_text);
  }
  return json::parse(result.stdout_text);
}

// The generator of the 1,000-page benchmark book, the repository's tools/gen-book.py.
inline std::filesystem::path benchmark_book_generator() { return ZENIP_BOOK_GENERATOR; }

// Makes the 1,000-page benchmark book in the server's work folder and opens it; answers
// the document's id.
inline std::string open_benchmark_book(WebServer& server) {
  const auto folder = server.folder("bench");
  process::Command make;
  make.argv = {"python3", benchmark_book_generator().string(), folder.string(), "1000"};
  const auto made = process::run(make);
  if (!made.success()) {
    throw std::runtime_error("the benchmark book could not be made by " + benchmark_book_generator().string() + ": " +
                             made.stdout_text + made.stderr_text);
  }
  return server.open(folder, "budget");
}

// One named step of a browser script and what it must have seen, as compact JSON.
struct StepSeen {
  std::string step;
  std::string json;
};

// The windows the browser scripts show a page in (windowSizes in browser.mjs), as their
// steps name them.
inline const std::vector<std::string> window_sizes = {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"};

// The step `<part>_<size>` of each of `sizes`, each to have seen `seen`.
inline std::vector<StepSeen> each_size(const std::string& part, const std::vector<std::string>& sizes, const std::string& seen) {
  std::vector<StepSeen> cases;
  for (const auto& size : sizes) cases.push_back({part + "_" + size, seen});
  return cases;
}

// Every expected step is among the script's answers with exactly that value.
inline void expect_steps(const json::value& seen, const std::vector<StepSeen>& expected_steps) {
  const auto& steps = seen.as_object();
  for (const auto& expected : expected_steps) {
    SCOPED_TRACE(expected.step);
    auto it = steps.find(expected.step);
    ASSERT_NE(it, steps.end());
    EXPECT_EQ(json::to_compact(it->value()), json::to_compact(json::parse(expected.json)));
  }
}

}  // namespace zenip::web::testing
