// Agent control against a real server: stopping a turn, switching a model at once or
// after the turn, a menu failure that restarts Claude Code, what can be switched,
// starting an agent beside the lead, and the agent catalog. herdr is the stand-in of
// tests/fakes/herdr-panes (its screens step on with each typed input), opencode and
// claude those of tests/fakes/agent-tools, first on PATH.
#include <gtest/gtest.h>

#include <signal.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "core/text.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

const std::string tools_path = std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH");

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the next call that may read it. Opening it drops the old content: a second write to the same
// path replaces the first, which is how tests change a pane's status.
void write(const stdfs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

constexpr std::string_view empty_field = "─────\n❯ \n─────\n";

// Empty for a process that ends while its file is read: the read then fails with
// ESRCH, which the stream throws as an error.
std::string proc_file(const stdfs::path& process, const char* name) {
  try {
    // A file that cannot be opened reads as empty too, so entries of /proc that are no processes
    // need no check of their own.
    std::ifstream in(process / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

// The process of this user that runs with exactly these arguments and, when given,
// with this `NAME=value` in its environment.
std::optional<pid_t> process_with(std::initializer_list<std::string_view> argv, const std::string& variable = "") {
  std::string cmdline;
  // The kernel shows the arguments with a zero byte after each, so claude and 120 become `claude`,
  // zero, `120`, zero. Comparing the whole text keeps a process with more arguments, or with 1200,
  // from matching.
  for (auto argument : argv) (cmdline += argument) += '\0';
  std::error_code error;
  // With the error code, a /proc that cannot be opened gives an empty range instead of an
  // exception, and the search ends with no process.
  for (const auto& entry : stdfs::directory_iterator("/proc", error)) {
    if (proc_file(entry.path(), "cmdline") != cmdline) continue;
    // The zero byte in front lets the first variable be found like the others, between two zero
    // bytes. Both ends count: without them, a longer name ending in this one or a longer value
    // beginning with this one would match.
    const std::string environ = '\0' + proc_file(entry.path(), "environ");
    if (!variable.empty() && environ.find('\0' + variable + '\0') == std::string::npos) continue;
    pid_t pid = 0;
    const std::string id = entry.path().filename().string();
    if (std::from_chars(id.data(), id.data() + id.size(), pid).ec == std::errc{}) return pid;
  }
  return std::nullopt;
}
bool process_runs(std::initializer_list<std::string_view> argv, const std::string& variable = "") {
  return process_with(argv, variable).has_value();
}
// Ends the stand-in process a test started itself.
void end_process(std::initializer_list<std::string_view> argv) {
  // Sends the signal if the process is there and returns without waiting for its end.
  if (auto pid = process_with(argv)) ::kill(*pid, SIGTERM);
}

// A test sets up what herdr will show by writing scenario files, acts through a zenip command or a
// call to the server, and then reads the result from three places: the herdr log for what was
// typed or started, lead() for the agent's state, and notices() for what the thread tells its
// readers.
class Control : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(scenario());
    // The server is a member and already exists when this is written, so the tests count on the
    // herdr settings being read later than that. One test below replaces the file again between
    // calls.
    write(server_.home() / "config.toml",
          "[herdr]\nenabled = true\npath = \"" + std::string(ZENIP_FAKES_DIR) + "/herdr-panes/herdr\"\n");
    // Makes the thread that tests attach to as `c1`. notices() reads the first thread of d1 and
    // would find no entry without it.
    server_.call("comment.add", params({{"document", "d1"}, {"body", "Please look"}, {"author", "user"}}));
  }
  stdfs::path scenario() const { return scratch_ / "scenario"; }
  std::string herdr_log() const { return read_text(scratch_ / "herdr.log"); }
  // The lines of the herdr log that type into a pane: the notifier reads the panes'
  // status and screens at any moment, between the keys of one sequence as well.
  std::string typed_input() const {
    std::string typed;
    for (std::string_view line : text::split_lines(herdr_log(), text::LineEnds::final_feed_ends)) {
      // Filters by the start of the line and keeps the order of the log, so a test can compare a
      // whole sequence of inputs as one text.
      if (line.starts_with("agent\tsend-keys\t") || line.starts_with("pane\tsend-text\t")) {
        typed += std::string(line) + "\n";
      }
    }
    return typed;
  }
  // The pane's agent as herdr reports it.
  void pane_agent(const std::string& pane, const std::string& status, const std::string& kind = "claude") {
    // The words go into the JSON as they are, so they must need no escaping. A further call for
    // the same pane replaces its status, for instance `working` with `idle`.
    write(scenario() / (pane + ".json"),
          R"({"result":{"agent":{"agent":")" + kind + R"(","agent_status":")" + status + R"("}}})");
  }
  // The screens the pane shows, one more after each typed input.
  void screens(const std::string& pane, const std::vector<std::string>& steps) {
    // At least one screen is needed, as at(0) throws otherwise. Five steps give `.screen` and then
    // `.screen.1` to `.screen.4`, which fits four inputs: the first file is what the pane shows
    // before anything is typed.
    write(scenario() / (pane + ".screen"), steps.at(0));
    for (std::size_t i = 1; i < steps.size(); ++i) write(scenario() / (pane + ".screen." + std::to_string(i)), steps[i]);
  }

  // Runs a zenip command to its end and returns its exit code and output. By default it runs as if
  // typed in pane w1:p7, which is how a command knows its agent; std::nullopt leaves the pane
  // variables out.
  std::pair<int, std::string> zenip(std::vector<std::string> args, std::optional<std::string> pane = "w1:p7",
                                    std::map<std::string, std::string> more = {}) {
    std::map<std::string, std::string> env{{"HERDR_SCENARIO", scenario().string()},
                                           {"HERDR_LOG", (scratch_ / "herdr.log").string()},
                                           {"ZENIP_NO_BROWSER", "1"}};
    if (pane) {
      env["HERDR_ENV"] = "1";
      env["HERDR_PANE_ID"] = *pane;
    }
    // merge keeps the entries that are already there, so `more` can add variables such as the
    // Claude Code session but cannot replace the ones set above.
    env.merge(more);
    ServerProcess command(server_.home(), env, std::move(args));
    // The output is taken only after the exit, when it is complete.
    int code = command.wait_exit();
    return {code, command.log()};
  }
  std::string out(std::vector<std::string> args, std::optional<std::string> pane = "w1:p7",
                  std::map<std::string, std::string> more = {}) {
    auto [code, text] = zenip(std::move(args), pane, std::move(more));
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a failed
    // command the test therefore goes on with whatever text was printed.
    EXPECT_EQ(code, 0) << text;
    return text;
  }
  // Asks the server anew at each call, so the state after a change is seen. It needs an agent in
  // the session `work`; before the first attach there is no entry 0 to return.
  json::value lead() { return server_.call("agent.list", params({{"session", "work"}})).at("collaborators").at(0); }
  void herdr_knows(const std::string& pane, const std::string& session);
  // The Claude Code session the server keeps for the agent, "" for none.
  std::string session_of(const std::string& name);
  json::array notices() {
    json::value thread = server_.call("comment.list", params({{"document", "d1"}})).at(0);
    // The list may be absent from the thread, and that counts as no notices rather than as an
    // error.
    const json::value* list = thread.as_object().if_contains("notices");
    json::array kept;  // the joined notice of the attach aside
    if (list) {
      for (const auto& notice : list->as_array()) {
        if (notice.at("kind") != "joined") kept.push_back(notice);
      }
    }
    return kept;
  }

  // The order of the members matters. The variables and the server take their paths from scratch_,
  // so it comes first; the server comes last, so it is made with the variables in place and is
  // destroyed before the directory it uses.
  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book",
                             {{"PATH", tools_path}, {"CLAUDE_CONFIG_DIR", (scratch_ / "claude").string()}}};
};

TEST_F(Control, StopPressesEscThenClearsTheInputLine) {
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(holds(out({"agent", "stop", "agent"}), "\"stopped\": \"agent\""));
  // A lower bound on the whole command: a stop that typed its keys and returned at once would fall
  // short of it. The steady clock keeps a change of the system time out of the measure.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(800));
  // Compared whole, so the order counts and so does the number of inputs: esc first, then ctrl+u,
  // and nothing else typed.
  EXPECT_EQ(typed_input(), "agent\tsend-keys\tw1:p7\tesc\nagent\tsend-keys\tw1:p7\tctrl+u\n") << herdr_log();
  auto list = notices();
  // back() on an empty list is undefined, so the test has to end here if no notice came.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back().at("kind"), "stopped");
  EXPECT_EQ(list.back().at("change").at("by"), "agent");  // asked from the agent's own pane
  EXPECT_TRUE(lead().at("control").as_object().contains("stopped"));

  // The two refusals have different codes: an unknown action is an invalid request, while a known
  // action for an unknown agent is `not_found`.
  json::object halt = server_.error("agent.control", params({{"name", "agent"}, {"action", "halt"}}));
  EXPECT_EQ(halt.at("code"), "invalid_request");
  EXPECT_EQ(halt.at("message"), "`halt` is no action: use `stop` or `set`");
  json::object ghost = server_.error("agent.control", params({{"name", "ghost"}, {"action", "stop"}}));
  EXPECT_EQ(ghost.at("code"), "not_found");
}

// A herdr that cannot be started (off, or its program missing) fails with the system's
// own words for it, as every other start of a missing program does.
TEST_F(Control, AHerdrThatCannotStartFailsWithTheSystemsWords) {
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});
  const std::string cases[] = {
      "[herdr]\nenabled = false\n",  // off: a program name that names no program
      "[herdr]\nenabled = true\npath = \"" + (scratch_ / "no-herdr").string() + "\"\n",
  };
  for (const auto& config : cases) {
    write(server_.home() / "config.toml", config);
    json::object stop = server_.error("agent.control", params({{"name", "agent"}, {"action", "stop"}}));
    EXPECT_EQ(stop.at("code"), "invalid_request") << config;
    EXPECT_EQ(stop.at("message"), "No such file or directory") << config;
  }
}

TEST_F(Control, KeySequencesOfTwoCallersDoNotInterleaveInOnePane) {
  out({"attach", "--agent", "w1:p7"});
  // launch::async forces a thread for each command. Under the default policy a call may be put off
  // until get(), and then the two stops would run one after the other and prove nothing.
  auto first = std::async(std::launch::async, [&] { return zenip({"agent", "stop", "agent"}); });
  auto second = std::async(std::launch::async, [&] { return zenip({"agent", "stop", "agent"}); });
  EXPECT_EQ(first.get().first, 0);
  EXPECT_EQ(second.get().first, 0);
  std::string keys;
  for (std::string_view line : text::split_lines(herdr_log(), text::LineEnds::final_feed_ends)) {
    // Takes the text after the last tab, which is the key. Two stops in turn give `esc ctrl+u esc
    // ctrl+u `; interleaved ones could give `esc esc ctrl+u ctrl+u `. Lines that only read the
    // pane are left out.
    if (line.starts_with("agent\tsend-keys")) keys += std::string(line.substr(line.rfind('\t') + 1)) + " ";
  }
  EXPECT_EQ(keys, "esc ctrl+u esc ctrl+u ");
}

TEST_F(Control, FullAccessOnlyFromTheHuman) {
  out({"attach", "--agent", "w1:p7"});
  json::value full = params({{"name", "agent"}, {"action", "set"}, {"permission", "full"}});
  EXPECT_EQ(server_.error("agent.control", full).at("code"), "forbidden");
  // The same request again, now with an agent's pane as its caller. It goes through rpc() so that
  // the whole answer is there to print. Full access is refused with and without a named caller.
  json::object from_agent = full.as_object();
  from_agent["caller"] = json::object{{"pane", "w1:p7"}};
  json::value answer = server_.rpc(
      json::object{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "agent.control"}, {"params", from_agent}});
  EXPECT_EQ(answer.at("error").at("message"), "Only the human gives an agent full access.") << answer;
  // Two more requests that cannot be carried out: a `set` that names no setting, and a permission
  // mode that does not exist, which the message quotes.
  json::object nothing = server_.error("agent.control", params({{"name", "agent"}, {"action", "set"}}));
  EXPECT_EQ(nothing.at("message"), "nothing to switch: name a model, an effort or a permission mode");
  json::object mode = server_.error("agent.control", params({{"name", "agent"}, {"action", "set"},
                                                             {"permission", "yolo"}}));
  EXPECT_EQ(mode.at("message"), "`yolo` is no permission mode");
}

TEST_F(Control, ASwitchWaitsWhileTheAgentWorksAndIsAppliedOnTheFirstIdleTick) {
  // The status has to be in place before the switch is asked for: it is what makes the outcome
  // `pending` here, where an idle pane gives `applied`.
  pane_agent("w1:p7", "working");
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--model", "opus"}), "\"outcome\": \"pending\""));
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--model", "haiku"}), "\"outcome\": \"pending\""));
  // While the agent works, no key may reach its pane. The two requests leave one pending setting,
  // the later one, and not a queue of both.
  EXPECT_FALSE(holds(herdr_log(), "send-keys")) << herdr_log();
  EXPECT_EQ(lead().at("control").at("pending").at("settings").at("model"), "haiku");
  auto list = notices();
  ASSERT_EQ(list.size(), 1u);  // the second pending model notice replaced the first
  EXPECT_EQ(list[0].at("kind"), "switched");
  EXPECT_EQ(list[0].at("change").at("to"), "haiku");
  EXPECT_EQ(list[0].at("change").at("pending"), true);
  json::value controls = server_.call("agent.controls", params({{"name", "claude"}}));
  EXPECT_EQ(controls.at("working"), true);
  EXPECT_EQ(controls.at("pending").at("model"), "haiku");

  // The turn ends: the notifier's next tick sees the pane idle and walks the menu.
  screens("w1:p7", {std::string(empty_field), "─────\n❯ /model\n─────\n",
                    "Select model\n  1. Opus 5.5\n❯ 2. Sonnet 5.5 ✔\n  3. Haiku 5.5\n",
                    "Select model\n  1. Opus 5.5\n  2. Sonnet 5.5 ✔\n❯ 3. Haiku 5.5\n",
                    "❯ /model\n  ⎿  Set model to Haiku 5.5 for this session only\n"});
  pane_agent("w1:p7", "idle");
  auto model_in_force = [&] {
    boost::system::error_code missing;
    const json::value* model = lead().find_pointer("/control/settings/model", missing);
    return model ? std::string(model->as_string()) : std::string();
  };
  // The switch records the model in force, then its notice: wait for the notice.
  eventually([&] {
    auto shown = notices();
    return !shown.empty() && !shown.back().at("change").as_object().contains("pending");
  });
  EXPECT_EQ(model_in_force(), "haiku") << herdr_log();
  EXPECT_FALSE(lead().at("control").as_object().contains("pending"));
  list = notices();
  ASSERT_EQ(list.size(), 1u);  // the final notice replaced the pending one
  EXPECT_EQ(list[0].at("change").at("to"), "haiku");
  EXPECT_FALSE(list[0].at("change").as_object().contains("pending"));
}

TEST_F(Control, AnIdleClaudeCodeIsWalkedThroughItsModelMenu) {
  pane_agent("w1:p7", "idle");
  // The cursor starts on entry 2 and Opus is entry 1, so one step up is due: `/model`, enter, up,
  // then `s`, after which the screen says that the model is set for this session only.
  screens("w1:p7", {std::string(empty_field), "─────\n❯ /model\n─────\n",
                    "Select model\n  1. Opus 5.5\n❯ 2. Sonnet 5.5 ✔\n  3. Haiku 5.5\n",
                    "Select model\n❯ 1. Opus 5.5\n  2. Sonnet 5.5 ✔\n  3. Haiku 5.5\n",
                    "❯ /model\n  ⎿  Set model to Opus 5.5 for this session only\n"});
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--model", "opus"}), "\"outcome\": \"applied\""));
  // Each input is looked for by itself, so this loop does not check their order. The line feed
  // after `up` and `s` ends the match at the end of the key; without it, `s` would also match a
  // longer key that begins with it.
  for (std::string_view line : std::vector<std::string_view>{"pane\tsend-text\tw1:p7\t/model", "send-keys\tw1:p7\tenter",
                                                             "send-keys\tw1:p7\tup\n", "send-keys\tw1:p7\ts\n"}) {
    EXPECT_TRUE(holds(herdr_log(), line)) << line << "\n" << herdr_log();
  }
  EXPECT_EQ(lead().at("control").at("settings").at("model"), "opus");
  auto list = notices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("kind"), "switched");
  EXPECT_FALSE(list[0].at("change").as_object().contains("pending"));
  EXPECT_EQ(list[0].at("change").at("to"), "opus");
}

TEST_F(Control, AMenuThatFailsRestartsClaudeCodeResumingItsSession) {
  pane_agent("w7:p70", "idle");
  // With no input field on the screen, the menu cannot be typed into, and the switch has to fall
  // back on a restart.
  write(scenario() / "w7:p70.screen", "no input field here\n");
  // The agent's Claude Code process: found by its pane in its environment.
  std::system("HERDR_PANE_ID=w7:p70 bash -c 'exec -a claude sleep 120' >/dev/null 2>&1 &");
  // Until bash has handed over to sleep, the process still has bash's arguments. The switch must
  // not start before the process can be recognised.
  ASSERT_TRUE(eventually(
      [] { return process_runs({"claude", "120"}, "HERDR_PANE_ID=w7:p70"); }));
  // The variable makes the session known at the attach; `s-1` is then what the restart resumes.
  out({"attach", "--agent", "w7:p70", "--thread", "c1"}, "w7:p70", {{"CLAUDE_CODE_SESSION_ID", "s-1"}});
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--model", "opus"}, "w7:p70", {{"CLAUDE_CODE_SESSION_ID", "s-1"}}),
                    "\"outcome\": \"applied\""));
  EXPECT_TRUE(holds(herdr_log(), "agent\tstart\tclaude\t--kind\tclaude\t--pane\tw7:p70\t--timeout\t60000\t--\t"))
      << herdr_log();
  // Checked apart from the start of the command, so other arguments may stand between `--` and
  // `--resume`. The line feed shows that the model comes last.
  EXPECT_TRUE(holds(herdr_log(), "\t--resume\ts-1\t--model\topus\n")) << herdr_log();
  auto list = notices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("change").at("restarted"), "--resume");
  EXPECT_FALSE(lead().at("control").as_object().contains("restarting"));
}

// The agent as herdr reports it, with the Claude Code session it runs.
void Control::herdr_knows(const std::string& pane, const std::string& session) {
  // Writes the same file as pane_agent(), with the session added, so the later of the two calls
  // decides what herdr reports for the pane.
  write(scenario() / (pane + ".json"), R"({"result":{"agent":{"agent":"claude","agent_status":"idle",)"
                                       R"("agent_session":{"value":")" + session + R"("}}}})");
}

// Keeps two cases apart: an agent without a known session gives an empty text, while an unknown
// name gives a text of its own, so a mistyped name cannot pass a check for no session.
std::string Control::session_of(const std::string& name) {
  json::value list = server_.call("agent.list", params({{"session", "work"}}));
  for (const auto& c : list.at("collaborators").as_array()) {
    if (c.at("name").as_string() != name) continue;
    const json::value* known = c.at("agent").as_object().if_contains("session");
    return known ? std::string(known->as_string()) : std::string();
  }
  return "(no such agent)";
}

// Attached without its Claude Code session, which herdr knows: the switch asks herdr
// first, so the restart its failed menu leads to resumes that session.
TEST_F(Control, ASwitchAsksHerdrForTheSessionItDoesNotKnowAndTheRestartResumesIt) {
  herdr_knows("w7:p71", "s-7");
  write(scenario() / "w7:p71.screen", "no input field here\n");
  std::system("HERDR_PANE_ID=w7:p71 bash -c 'exec -a claude sleep 121' >/dev/null 2>&1 &");
  // The restart ends the stand-in; one a failed run left is ended here.
  struct Ending {
    ~Ending() { end_process({"claude", "121"}); }
  } ending;
  ASSERT_TRUE(eventually([] { return process_runs({"claude", "121"}, "HERDR_PANE_ID=w7:p71"); }));
  out({"attach", "--agent", "w7:p71", "--thread", "c1"}, "w7:p71");
  // Fixes the starting point: the attach passed on no session, so the `s-7` seen later can only
  // come from herdr's report.
  EXPECT_EQ(session_of("claude"), "");
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--model", "opus"}, "w7:p71"), "\"outcome\": \"applied\""));
  EXPECT_TRUE(holds(herdr_log(), "\t--resume\ts-7\t--model\topus\n")) << herdr_log();
  auto list = notices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("kind"), "switched") << list[0];
  EXPECT_EQ(list[0].at("change").at("restarted"), "--resume");
  EXPECT_EQ(session_of("claude"), "s-7");
}

// What can be switched answers at once and asks herdr in the background.
TEST_F(Control, WhatCanBeSwitchedAsksHerdrForTheSessionItDoesNotKnow) {
  herdr_knows("w1:p7", "s-8");
  out({"attach", "--agent", "w1:p7"});
  EXPECT_EQ(session_of("claude"), "");
  EXPECT_TRUE(holds(out({"agent", "controls", "claude"}), "\"name\": \"claude\""));
  // The command may return before herdr has answered, so the session is polled for and not read
  // once.
  EXPECT_TRUE(eventually([&] { return session_of("claude") == "s-8"; })) << session_of("claude");
}

TEST_F(Control, ASwitchThatCannotRestartIsReportedNotSwitched) {
  pane_agent("w1:p7", "idle");
  write(scenario() / "w1:p7.screen", "no input field here\n");
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});  // no Claude Code session known
  // The outcome is `applied` although nothing was switched: it tells that the request was acted on
  // at once and not put off. Whether the setting took hold is told only by the notice, here
  // `not_switched` with its reason. pane_agent() writes no session, so asking herdr does not help
  // either.
  EXPECT_TRUE(holds(out({"agent", "set", "claude", "--effort", "high"}), "\"outcome\": \"applied\""));
  auto list = notices();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("kind"), "not_switched");
  EXPECT_EQ(list[0].at("change").at("reason"), "zenip does not know the Claude Code session of claude");
}

TEST_F(Control, WhatCanBeSwitched) {
  pane_agent("w1:p7", "idle");
  out({"attach", "--agent", "w1:p7"});
  std::string shown = out({"agent", "controls", "claude"});
  // Parses all that the command printed, so a stray line beside the JSON would fail the test here.
  json::value controls = json::parse(shown);
  EXPECT_EQ(controls.at("transport"), "herdr");
  EXPECT_EQ(controls.at("working"), false);
  EXPECT_EQ(controls.at("models").at(0), json::parse(R"({"id":"opus","label":"Opus 5.5"})"));
  EXPECT_EQ(controls.at("efforts").at(3), json::parse(R"({"id":"xhigh","label":"Extra High"})"));
  // `restart` says that full access is possible, but only by starting the agent again.
  EXPECT_EQ(controls.at("capabilities").at("permission").at("full").at("support"), "restart");
  EXPECT_FALSE(controls.as_object().contains("pending"));
  pane_agent("w1:p9", "idle", "codex");
  // An agent of another kind, added by its pane. It can be stopped through its keys, but its model
  // cannot be switched; the answer then gives a reason and an empty list of models instead of an
  // error.
  out({"agent", "add", "--name", "rev", "--pane", "w1:p9"});
  json::value codex = server_.call("agent.controls", params({{"name", "rev"}}));
  EXPECT_EQ(codex.at("transport"), "herdr");
  EXPECT_EQ(codex.at("capabilities").at("stop").at("support"), "yes");
  EXPECT_EQ(codex.at("capabilities").at("model").at("why"), "zenip does not know how to switch codex.");
  EXPECT_EQ(codex.at("models"), json::array());
  EXPECT_EQ(codex.at("permissions").as_array().size(), 4u);  // no plan
  EXPECT_TRUE(holds(out({"agent", "permissions"}), "[]")) << out({"agent", "permissions"});
}

TEST_F(Control, ClaudeCodesTranscriptTellsItsSettings) {
  pane_agent("w1:p7", "idle");
  out({"attach", "--agent", "w1:p7"}, "w1:p7", {{"CLAUDE_CODE_SESSION_ID", "s-9"}});
  // The file is named after the session given at the attach and lies below the directory the
  // server got as CLAUDE_CONFIG_DIR. Without a known session there would be no name to look for.
  const stdfs::path transcript = scratch_ / "claude" / "projects" / "-work" / "s-9.jsonl";
  stdfs::create_directories(transcript.parent_path());
  // The settings come from different lines: the first holds the permission mode, the second the
  // model and the effort. `acceptEdits` is reported as `edits`, the other two unchanged.
  write(transcript, R"({"permissionMode":"acceptEdits"})" "\n"
                    R"({"type":"assistant","message":{"model":"claude-opus-5"},"effort":"high"})" "\n");
  json::value controls = server_.call("agent.controls", params({{"name", "claude"}}));
  EXPECT_EQ(controls.at("settings"), json::parse(R"({"model":"claude-opus-5","effort":"high","permission":"edits"})"));
  EXPECT_EQ(lead().at("control").at("settings").at("model"), "claude-opus-5");  // recorded
}

TEST_F(Control, StartsAnAgentBesideTheLeadInANewTab) {
  // Asked before any attach, since the new agent's place is taken from the lead; without one the
  // start is refused.
  json::object none = server_.error("agent.start", params({{"product", "claude"}}));
  EXPECT_EQ(none.at("message"), "the session has no lead, whose workspace a new agent would join");
  pane_agent("w1:p7", "idle");
  out({"attach", "--agent", "w1:p7"});
  // With claude-1 and claude-3 taken, the new agent becomes claude-2: the first free number is
  // used, not one past the highest.
  out({"agent", "add", "--name", "claude-1", "--pane", "w1:p8"});
  out({"agent", "add", "--name", "claude-3", "--pane", "w1:p9"});
  write(scenario() / "tab-create.json", R"({"result":{"root_pane":{"pane_id":"w1:p20"}}})");
  pane_agent("w1:p20", "idle");
  json::value started = server_.call("agent.start", params({{"product", "claude"}, {"model", "opus"}}));
  EXPECT_EQ(started, json::parse(R"({"name":"claude-2"})"));
  // The workspace is the lead's, the `w1` of its pane `w1:p7`, and the tab carries the name of the
  // new agent.
  EXPECT_TRUE(holds(herdr_log(), "tab\tcreate\t--workspace\tw1\t--cwd\t")) << herdr_log();
  EXPECT_TRUE(holds(herdr_log(), "\t--label\tclaude-2\n")) << herdr_log();
  EXPECT_TRUE(holds(herdr_log(), "agent\tstart\tclaude-2\t--kind\tclaude\t--pane\tw1:p20\t--timeout\t60000\t--\t--model\topus\n"))
      << herdr_log();
  json::value added = server_.call("agent.list", params({{"session", "work"}}));
  // Searched as compact text, so the three members have to stand side by side in this order. The
  // new agent is a delegate whose parent is the lead.
  EXPECT_TRUE(holds(json::to_compact(added), R"("name":"claude-2","role":"delegate","parent":"claude")")) << added;
  json::object codex = server_.error("agent.start", params({{"product", "codex"}}));
  EXPECT_EQ(codex.at("message"), "codex is not installed here, or zenip cannot start it");
  // OpenCode chooses its effort as a variant, typed once it runs; no permission mode.
  write(scenario() / "tab-create.json", R"({"result":{"root_pane":{"pane_id":"w1:p21"}}})");
  pane_agent("w1:p21", "idle", "opencode");
  EXPECT_EQ(server_.call("agent.start", params({{"product", "opencode"}, {"model", "big"}, {"effort", "high"},
                                                {"permission", "auto"}})),
            json::parse(R"({"name":"opencode-1"})"));
  EXPECT_TRUE(holds(herdr_log(), "agent\tstart\topencode-1\t--kind\topencode\t--pane\tw1:p21\t--timeout\t60000\t--\t-m\tbig\n"))
      << herdr_log();
  // The three inputs must follow one another directly: the command, enter to open its list, then
  // the name of the variant. The model is not typed; it was already given to the start as `-m
  // big`.
  EXPECT_TRUE(holds(typed_input(), "pane\tsend-text\tw1:p21\t/variants\nagent\tsend-keys\tw1:p21\tenter\n"
                           "pane\tsend-text\tw1:p21\thigh\n"))
      << herdr_log();
  json::value opencode = server_.call("agent.controls", params({{"name", "opencode-1"}}));
  EXPECT_EQ(opencode.at("settings"), json::parse(R"({"model":"big","effort":"high"})"));
  // Makes the start report an agent that is not ready. The message still says that it started, and
  // names it claude-4, as 1 to 3 are taken by now.
  write(scenario() / "agent-start.fail", R"({"error":{"code":"agent_not_ready","message":"a dialog"}})");
  json::object waits = server_.error("agent.start", params({{"product", "claude"}}));
  EXPECT_EQ(waits.at("message"), "claude-4 started, but waits at a dialog in its pane");
}

// The catalog with a stand-in opencode.
class Catalog : public ::testing::Test {
 protected:
  std::unique_ptr<ConversationServer> server(std::map<std::string, std::string> env) {
    env["PATH"] = tools_path;
    env["OPENCODE_MODELS"] = (scratch_ / "models.txt").string();
    // Written before the server starts, so the list is there whenever opencode is asked. The first
    // model has readable details; those of the second are broken on purpose, to show that one bad
    // entry does not cost the list.
    write(scratch_ / "models.txt",
          "opencode/big-pickle\n{\n  \"name\": \"Big Pickle\",\n  \"variants\": {\"max\": {}, \"high\": {}}\n}\n"
          "anthropic/sonnet\n{ broken\n}\n");
    return std::make_unique<ConversationServer>("conversations/book", env);
  }
  TempDir scratch_;
};

TEST_F(Catalog, NotReadyAtFirstThenTheModelsOfOpencode) {
  // opencode lists its models only once the first answer is in.
  const auto gate = scratch_ / "listed";
  // The gate file does not exist yet, which holds the listing back. Without it, the models could
  // already be loaded at the first call and `ready` would be true by chance.
  auto s = server({{"OPENCODE_GATE", gate.string()}});
  json::value first = s->call("agent.products", params({}));
  write(gate, "");
  EXPECT_EQ(first.at("ready"), false);
  EXPECT_EQ(first.at("products").at(0).at("id"), "claude");
  EXPECT_EQ(first.at("products").at(1).at("models"), json::array());
  // With `wait` the call answers only once the catalog is loaded, so the gate has to be opened
  // before it.
  json::value loaded = s->call("agent.products", params({{"wait", true}}));
  EXPECT_EQ(loaded.at("ready"), true);
  // The label is the `name` from the details; for the model with broken details the id stands in
  // for it.
  EXPECT_EQ(loaded.at("products").at(1).at("models"),
            json::parse(R"([{"id":"opencode/big-pickle","label":"Big Pickle"},
                            {"id":"anthropic/sonnet","label":"anthropic/sonnet"}])"));
  // Only `default` is offered for the product as a whole; the variants `max` and `high` of the one
  // model do not appear here.
  EXPECT_EQ(loaded.at("products").at(1).at("efforts"), json::parse(R"([{"id":"default","label":"Default"}])"));
}

TEST_F(Catalog, ASlowOpencodeIsCutOffAndLeavesNoProcess) {
  auto s = server({{"OPENCODE_SLEEP", "47"}, {"ZENIP_OPENCODE_MS", "+250"}});
  json::value loaded = s->call("agent.products", params({{"wait", true}}));
  // Being cut off still counts as loaded: the catalog is ready with no models, so a caller that
  // waits gets an answer.
  EXPECT_EQ(loaded.at("ready"), true);
  EXPECT_EQ(loaded.at("products").at(1).at("models"), json::array());
  // Killed, it is gone well before its 47 seconds.
  EXPECT_TRUE(eventually([] { return !process_runs({"sleep", "47"}); }));
}

}  // namespace
}  // namespace zenip::testing
