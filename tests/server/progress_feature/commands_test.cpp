// The real `zenip progress run` and `pipe` with real child processes against a real
// server: output passes through byte for byte, the run is reported and ended, the
// human's stop ends it, a lost server is found again, and a killed runner's run is lost.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "core/process.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ProgressCommands : public ::testing::Test {
 protected:
  explicit ProgressCommands(std::map<std::string, std::string> server_env = {})
      : server_("documents/book", std::move(server_env)) {}

  process::Command zenip(std::vector<std::string> args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.cwd = server_.dir().path();
    command.timeout = 60s;
    return command;
  }
  process::Result run(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) const {
    process::Command command = zenip(std::move(args));
    if (input) {
      command.stdin_mode = process::Stdin::text;
      command.stdin_text = *input;
    }
    return process::run(command);
  }
  // The newest run of that name as the server shows it.
  json::object shown(const std::string& id) {
    json::value answer = server_.call("progress.show", params({{"session", "work"}, {"id", json::value(id)}}));
    const auto& runs = answer.as_object().at("runs").as_array();
    if (runs.empty()) return {};
    return runs.front().as_object();
  }
  std::string state_of(const std::string& id) {
    json::object run = shown(id);
    return run.contains("state") ? std::string(run.at("state").as_string()) : "";
  }
  // Waits until the run is in `state` (the server's view).
  bool wait_state(const std::string& id, std::string_view state) {
    return eventually([&] { return state_of(id) == state; });
  }
  // Waits until the runner's output file holds `part`.
  bool wait_output(const std::string& name, std::string_view part) {
    return eventually([&] { return holds(output(name), part); });
  }
  // A file the test makes to let a command of its own go on.
  void let_go(const std::string& gate) const { write_text(server_.dir() / gate, ""); }
  // A runner in the background: its pid, its output in a file.
  int background(std::vector<std::string> args, const std::string& output) {
    return process::spawn_detached(zenip(std::move(args)), server_.dir() / output);
  }
  static int exit_code_of(int pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  std::string output(const std::string& name) const { return read_text(server_.dir() / name); }

  ConversationServer server_;
};

// The server gives up on a silent run after a second instead of half a minute.
class SilentProgressCommands : public ProgressCommands {
 protected:
  SilentProgressCommands() : ProgressCommands({{"ZENIP_PROGRESS_SILENT_MS", "1000"}}) {}
};

TEST_F(ProgressCommands, RunPassesTheOutputAndEndsWithTheCommandsCode) {
  auto result = run({"progress", "run", "e2e", "--format", "lines", "--", "sh", "-c",
                     "echo '::progress 1/2 a'; printf 'bad \\377 byte\\r\\n'; echo '::fail x' >&2; exit 3"});
  EXPECT_EQ(result.exit_code, 3) << result.stderr_text;
  EXPECT_EQ(result.stdout_text, "::progress 1/2 a\nbad \xff byte\r\n");
  EXPECT_EQ(result.stderr_text, "::fail x\n");
  json::object shown_run = shown("e2e");
  EXPECT_EQ(shown_run.at("state").as_string(), "failed");
  EXPECT_EQ(shown_run.at("exit").to_number<std::int64_t>(), 3);
  ASSERT_EQ(shown_run.at("failures").as_array().size(), 1u);
  EXPECT_EQ(shown_run.at("failures").as_array()[0].at("name").as_string(), "x");
  EXPECT_EQ(shown_run.at("steps").as_array()[0].at("total").to_number<std::int64_t>(), 2);
  // The log keeps every cleaned line, numbered.
  std::string log = read_text(std::string(shown_run.at("log").as_string()));
  EXPECT_TRUE(holds(log, "bad \xef\xbf\xbd byte\n")) << log;
  // `progress log --tail` reads it back.
  auto tail = run({"progress", "log", "e2e", "--tail", "1"});
  EXPECT_EQ(tail.exit_code, 0) << tail.stderr_text;
  EXPECT_TRUE(holds(tail.stdout_text, "\"from\": 3")) << tail.stdout_text;
}

TEST_F(ProgressCommands, ACommandThatFailsWithoutCountedTestsLeavesItsTail) {
  auto result = run({"progress", "run", "build", "--", "sh", "-c", "echo compiling; echo 'error: no'; exit 2"});
  EXPECT_EQ(result.exit_code, 2);
  json::object built = shown("build");
  EXPECT_EQ(built.at("state").as_string(), "failed");
  const auto& failure = built.at("failures").as_array().at(0);
  EXPECT_EQ(failure.at("name").as_string(), "the command ended with exit code 2");
  EXPECT_EQ(failure.at("excerpt").as_string(), "compiling\nerror: no");
}

TEST_F(ProgressCommands, ALongRunKeepsItsFirstFailuresAndNewestLines) {
  auto result = run({"progress", "run", "many", "--format", "lines", "--", "sh", "-c",
                     "i=1; while [ $i -le 250 ]; do echo \"::fail f$i\"; i=$((i+1)); done; exit 1"});
  EXPECT_EQ(result.exit_code, 1) << result.stderr_text;
  json::object many = shown("many");
  EXPECT_EQ(many.at("steps").as_array()[0].at("failed").to_number<std::int64_t>(), 250);
  const auto& failures = many.at("failures").as_array();
  ASSERT_EQ(failures.size(), 100u);
  EXPECT_EQ(failures.front().at("name").as_string(), "f1");
  EXPECT_EQ(failures.back().at("name").as_string(), "f100");
  const auto& lines = many.at("lines").as_array();
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.front().at("text").as_string(), "::fail f51");
  EXPECT_EQ(lines.back().at("text").as_string(), "::fail f250");
  EXPECT_EQ(lines.back().at("n").to_number<std::int64_t>(), 250);
}

TEST_F(ProgressCommands, AFailedCommandsTailIsItsLastThirtyLines) {
  auto result = run({"progress", "run", "long", "--", "sh", "-c",
                     "i=1; while [ $i -le 40 ]; do echo line$i; echo; i=$((i+1)); done; exit 2"});
  EXPECT_EQ(result.exit_code, 2);
  std::string expected;
  for (int i = 11; i <= 40; ++i) expected += (i > 11 ? "\nline" : "line") + std::to_string(i);
  EXPECT_EQ(shown("long").at("failures").as_array().at(0).at("excerpt").as_string(), expected);
}

// The peak resident size of a process, in KiB, from a "VmHWM:" line of its status.
std::uint64_t peak_kib(const std::string& status_text) {
  const auto at = status_text.find("VmHWM:");
  if (at == std::string::npos) return 0;
  return std::stoull(status_text.substr(at + 6));
}

TEST_F(ProgressCommands, AnEndlessLinePassesThroughWhileTheRunnerKeepsItsStart) {
  // 200 MB in one line, then the runner's own peak size (the command's parent is zenip).
  process::Command command = zenip({"progress", "run", "r3", "--", "sh", "-c",
                                    "head -c 200000000 /dev/zero | tr '\\0' a; echo; echo after;"
                                    "grep VmHWM /proc/$PPID/status >&2"});
  command.stdout_mode = process::Output::null;
  auto result = process::run(command);
  EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
  EXPECT_GT(peak_kib(result.stderr_text), 0u) << result.stderr_text;
  EXPECT_LT(peak_kib(result.stderr_text), 100u * 1024) << result.stderr_text;  // far below the line's 200 MB
  std::string log = read_text(std::string(shown("r3").at("log").as_string()));
  const std::string kept(128 * 1024, 'a');
  // The two pipes are read as their lines end, so the stderr line may come first.
  const auto start = log.find(kept);
  ASSERT_NE(start, std::string::npos);
  EXPECT_TRUE(start == 0 || log[start - 1] == '\n');
  EXPECT_EQ(log.substr(start, log.find('\n', start) - start),
            kept + " [\u2026 " + std::to_string(200000000 - kept.size()) + " more bytes]");
  EXPECT_TRUE(holds(log, "\nafter\n"));
}

TEST_F(ProgressCommands, ARunLogPastItsLimitKeepsItsNewestOutput) {
  // 6.9 MB of output under a 4 MiB limit: the log keeps the newest lines with their numbers.
  process::Command command = zenip({"progress", "run", "r4", "--", "seq", "1", "1000000"});
  command.env["ZENIP_RUN_LOG_MIB"] = "4";
  command.stdout_mode = process::Output::null;
  auto result = process::run(command);
  EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
  const std::filesystem::path log = std::string(shown("r4").at("log").as_string());
  EXPECT_LE(std::filesystem::file_size(log), 4u * 1024 * 1024);
  const std::string text = read_text(log);
  EXPECT_TRUE(text.starts_with("[zenip] the first ")) << text.substr(0, 200);
  EXPECT_TRUE(text.ends_with("\n999999\n1000000\n"));
  for (const auto& entry : std::filesystem::directory_iterator(log.parent_path()))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << "a replaced log left " << entry.path();
  auto tail = run({"progress", "log", "r4", "--tail", "1"});
  EXPECT_EQ(tail.exit_code, 0) << tail.stderr_text;
  EXPECT_TRUE(holds(tail.stdout_text, "\"from\": 1000000")) << tail.stdout_text;
}

// A failed run that counted no failure ends with the command's last 30 non-blank lines,
// cleaned, also when they came in more than one read of its output.
TEST_F(ProgressCommands, AFailedRunsLastLinesSpanTheReadsTheyCameIn) {
  const std::string gate = "until [ -e '" + (server_.dir() / "more").string() + "' ]; do sleep 0.05; done; ";
  int pid = background({"progress", "run", "t1", "--format", "lines", "--", "sh", "-c",
                        "seq -f 'early %g' 1 3000; " + gate +
                            "echo; printf 'late \\033[1mbold\\033[0m\\n'; seq -f 'late %g' 1 9; exit 2"},
                       "tail.out");
  ASSERT_TRUE(wait_output("tail.out", "early 3000\n")) << output("tail.out");
  let_go("more");
  EXPECT_EQ(exit_code_of(pid), 2);
  std::string expected;
  for (int i = 2981; i <= 3000; ++i) expected += "early " + std::to_string(i) + "\n";
  expected += "late bold";
  for (int i = 1; i <= 9; ++i) expected += "\nlate " + std::to_string(i);
  json::object run_shown = shown("t1");
  ASSERT_EQ(run_shown.at("failures").as_array().size(), 1u);
  EXPECT_EQ(run_shown.at("failures").as_array()[0].at("excerpt").as_string(), expected);
}

TEST_F(ProgressCommands, PipeEndsWithZeroOrOne) {
  auto passed = run({"progress", "pipe", "e2e"}, "::progress 1/1 done\nlast line without feed");
  EXPECT_EQ(passed.exit_code, 0) << passed.stderr_text;
  EXPECT_EQ(passed.stdout_text, "::progress 1/1 done\nlast line without feed");
  EXPECT_EQ(state_of("e2e"), "passed");
  EXPECT_EQ(shown("e2e").at("steps").as_array()[0].at("total").to_number<std::int64_t>(), 1);
  auto failed = run({"progress", "pipe", "e2e", "--format", "cargo"}, "test a ... FAILED\n");
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(state_of("e2e"), "failed");
}

TEST_F(ProgressCommands, UnknownFormatsAndProgramsFailBeforeRunning) {
  auto xml = run({"progress", "run", "e2e", "--format", "xml", "--", "echo", "hi"});
  EXPECT_EQ(xml.exit_code, 1);
  EXPECT_TRUE(holds(xml.stderr_text, "no format `xml`; take one of node, gradle, cargo, junit, lines")) << xml.stderr_text;
  EXPECT_EQ(xml.stdout_text, "");
  EXPECT_EQ(state_of("e2e"), "");  // nothing was sent
  auto missing = run({"progress", "run", "e2e", "--", "nosuch-program-here"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_TRUE(holds(missing.stderr_text, "starting `nosuch-program-here`: No such file or directory"))
      << missing.stderr_text;
}

// A command that never started ends its run at once, failed with the reason, instead
// of a run that shows as running until the server finds it lost.
TEST_F(ProgressCommands, ACommandThatNeverStartedEndsItsRunAtOnce) {
  auto missing = run({"progress", "run", "t2", "--", "nosuch-program-here"});
  ASSERT_EQ(missing.exit_code, 1);
  const std::string reason = "starting `nosuch-program-here`: No such file or directory";
  // No waiting: when the command line returns, the run has ended.
  json::object ended = shown("t2");
  EXPECT_EQ(ended.at("state").as_string(), "failed") << json::to_compact(ended);
  EXPECT_EQ(ended.at("message").as_string(), reason);
  EXPECT_TRUE(ended.contains("ended_at"));
  EXPECT_EQ(ended.at("steps").as_array().at(0).at("state").as_string(), "failed");
  // The list the agent reads says the same.
  auto listed = run({"progress", "show", "--session", "work", "--json"});
  ASSERT_EQ(listed.exit_code, 0) << listed.stderr_text;
  auto runs = json::parse(listed.stdout_text).at("runs").as_array();
  ASSERT_EQ(runs.size(), 1u) << listed.stdout_text;
  EXPECT_EQ(runs[0].at("state").as_string(), "failed");
  EXPECT_EQ(runs[0].at("message").as_string(), reason);
}

TEST_F(ProgressCommands, TheHumansStopEndsTheRun) {
  int pid = background({"progress", "run", "e2e", "--", "sh", "-c", "echo started; sleep 30"}, "stop.out");
  ASSERT_TRUE(wait_state("e2e", "running"));
  ASSERT_TRUE(wait_output("stop.out", "started\n"));  // the command runs, not only the runner
  // The socket refuses it: only the pages stop runs.
  auto refused = server_.error("progress.stop", params({{"document", "d1"}, {"id", "e2e"}}));
  EXPECT_EQ(refused.at("code").as_string(), "forbidden");
  json::value answer = server_.rpc(json::object{
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "progress.stop"}, {"params", params({{"document", "d1"}, {"id", "e2e"}})}});
  ASSERT_TRUE(answer.as_object().contains("result")) << json::to_compact(answer);
  EXPECT_EQ(exit_code_of(pid), 137);  // the command's process tree was killed
  json::object stopped = shown("e2e");
  EXPECT_EQ(stopped.at("state").as_string(), "stopped");
  EXPECT_EQ(stopped.at("message").as_string(), "stopped by the human");
  EXPECT_EQ(output("stop.out"), "started\n");
}

// Whether a process lives: it exists and is no zombie.
bool alive(int pid) {
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST_F(ProgressCommands, TheHumansStopEndsAlsoWhatLeftTheCommandsSession) {
  // One child makes a session of its own beside the command; another does so from a
  // subshell that ends at once, so that its parent is gone before the stop.
  const auto beside = server_.dir() / "beside.pid";
  const auto orphan = server_.dir() / "orphan.pid";
  int pid = background({"progress", "run", "e2e", "--", "sh", "-c",
                        "setsid sleep 60 & echo $! > '" + beside.string() + "'; "
                        "(setsid sleep 60 & echo $! > '" + orphan.string() + "'); echo started; sleep 30"},
                       "setsid.out");
  ASSERT_TRUE(wait_output("setsid.out", "started\n"));
  ASSERT_TRUE(eventually([&] { return !read_text(beside).empty() && !read_text(orphan).empty(); }));
  const int beside_pid = std::stoi(read_text(beside));
  const int orphan_pid = std::stoi(read_text(orphan));
  ASSERT_TRUE(alive(beside_pid));
  ASSERT_TRUE(alive(orphan_pid));
  json::value answer = server_.rpc(json::object{
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "progress.stop"}, {"params", params({{"document", "d1"}, {"id", "e2e"}})}});
  ASSERT_TRUE(answer.as_object().contains("result")) << json::to_compact(answer);
  EXPECT_EQ(exit_code_of(pid), 137);
  EXPECT_TRUE(eventually([&] { return !alive(beside_pid) && !alive(orphan_pid); }));
  for (int left : {beside_pid, orphan_pid}) {
    if (alive(left)) ::kill(left, SIGKILL);
  }
}

TEST_F(SilentProgressCommands, AKilledRunnersRunIsLost) {
  // The command outlives its killed runner; it says who it is, to be ended after.
  const auto command_pid = server_.dir() / "command.pid";
  int pid = background(
      {"progress", "run", "e2e", "--", "sh", "-c", "echo $$ > '" + command_pid.string() + "'; exec sleep 60"},
      "killed.out");
  ASSERT_TRUE(wait_state("e2e", "running"));
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(wait_state("e2e", "lost"));
  EXPECT_EQ(shown("e2e").at("message").as_string(), "its command ended without a word");
  exit_code_of(pid);
  if (eventually([&] { return !read_text(command_pid).empty(); })) ::kill(std::stoi(read_text(command_pid)), SIGKILL);
}

TEST_F(ProgressCommands, ALostServerIsFoundAgainAndGetsTheKeptLines) {
  // Each line after the first waits for the test's word, so that the second comes
  // while the server is away and the third once it is back.
  const auto gate = [&](const std::string& name) {
    return "until [ -e '" + (server_.dir() / name).string() + "' ]; do sleep 0.05; done; ";
  };
  int pid = background({"progress", "run", "e2e", "--", "sh", "-c",
                        "echo '::progress 1/3 one'; " + gate("two") + "echo '::progress 2/3 two'; " + gate("three") +
                            "echo '::progress 3/3 three'"},
                       "lost.out");
  ASSERT_TRUE(wait_state("e2e", "running"));
  server_.start([&] {  // stopped and started again on the same home
    let_go("two");
    EXPECT_TRUE(wait_output("lost.out", "zenip: lost the server (")) << output("lost.out");
  });
  EXPECT_TRUE(wait_output("lost.out", "zenip: the server is back")) << output("lost.out");
  let_go("three");
  EXPECT_EQ(exit_code_of(pid), 0);
  std::string out = output("lost.out");
  EXPECT_EQ(occurrences(out, "zenip: lost the server ("), 1u) << out;
  EXPECT_TRUE(holds(out, "zenip: the server is back, the run reports again")) << out;
  json::object found = shown("e2e");
  EXPECT_EQ(found.at("state").as_string(), "passed");
  std::vector<std::string> lines;
  for (const auto& line : found.at("lines").as_array()) lines.emplace_back(line.at("text").as_string());
  EXPECT_EQ(lines, (std::vector<std::string>{"::progress 1/3 one", "::progress 2/3 two", "::progress 3/3 three"}));
}


// The answers of a planned run's start, step and end: the session's id beside the run,
// then the run alone, each the run as `progress.show` has it right after.
TEST_F(ProgressCommands, APlannedRunsAnswersHoldTheRunAsShown) {
  json::array steps{"build", "test"};
  json::value started = server_.call("progress.start", params({{"session", "work"}, {"id", "plan"}, {"steps", steps}}));
  ASSERT_EQ(started.as_object().size(), 2u) << json::to_compact(started);
  EXPECT_TRUE(started.as_object().at("session").is_string());
  EXPECT_EQ(json::to_compact(started.at("run")), json::to_compact(json::value(shown("plan"))));
  json::value stepped = server_.call("progress.step", params({{"session", "work"}, {"id", "plan"}, {"step", 2}}));
  ASSERT_EQ(stepped.as_object().size(), 1u) << json::to_compact(stepped);
  EXPECT_EQ(stepped.at("run").at("step").to_number<std::int64_t>(), 1);
  EXPECT_EQ(json::to_compact(stepped.at("run")), json::to_compact(json::value(shown("plan"))));
  json::value ended = server_.call("progress.end", params({{"session", "work"}, {"id", "plan"}, {"state", "passed"}}));
  ASSERT_EQ(ended.as_object().size(), 1u) << json::to_compact(ended);
  EXPECT_EQ(json::to_compact(ended.at("run")), json::to_compact(json::value(shown("plan"))));
}

}  // namespace
}  // namespace zenip::testing
