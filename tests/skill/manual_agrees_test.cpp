// What the manual says of the command line and the program do the same: which commands
// start no server, that `--until` is on by default, a narrowed `wait` that still sees
// what comes true of the agent's waits, requests and runs, the one numbering rule of a
// reply's marks, what `progress log --failed` gives, the attach line outside herdr,
// which thread an agent tool's permission request goes to, that outside herdr every
// command names the agent by its tool's session, and that a wait on answers comes as
// one event.
#include <algorithm>
#include <map>
#include <set>

#include "skill/manual_server.hpp"
#include "support/server_harness.hpp"

namespace stdfs = std::filesystem;

namespace zenip::skill {
namespace {

// The names in backticks of `text`, in order.
std::vector<std::string> quoted_names(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
    const std::size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    names.push_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return names;
}

TEST_F(ManualOnAServer, TheCommandsThatStartNoServerAreTheOnesTheManualNames) {
  const std::string skill = flowing(manual_page("SKILL.md"));
  const std::string lead = "These start no server: ";
  const auto at = skill.find(lead);
  ASSERT_NE(at, std::string::npos) << "SKILL.md does not say which commands start no server";
  const std::string sentence = skill.substr(at + lead.size(), skill.find(". ", at) - at - lead.size());
  const stdfs::path settings = dir / "claude-settings.json";
  const std::map<std::string, std::vector<std::string>> runs{
      {"validate", {"validate", "docs/plan"}},
      {"version", {"version"}},
      {"completion", {"completion", "bash"}},
      {"install-skill", {"install-skill", "--print"}},
      {"hook", {"hook", "stop"}},
      {"integration install", {"integration", "install", "claude", "--dry-run", "--path", settings.string()}},
      {"integration uninstall", {"integration", "uninstall", "claude", "--path", settings.string()}},
      {"integration detect", {"integration", "detect"}},
      {"server status", {"server", "status"}},
      {"server stop", {"server", "stop"}},
      {"plugin new", {"plugin", "new", (dir / "new-plugin").string()}},
      {"figma pull", {"figma", "pull", "abc"}},
      {"tour", {"tour", "create"}},
  };
  std::vector<std::string> expected;
  for (const auto& [name, words] : runs) expected.push_back(name);
  std::vector<std::string> named = quoted_names(sentence);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, expected) << sentence;
  // `zenip --help` says the rule for the commands that work with the server.
  EXPECT_TRUE(holds(flowing(ok({"--help"}).out),
                    "Every command starts the server when none is running, except "
                    "`validate`, which only reads the files."));
  EXPECT_TRUE(holds(skill, "(`zenip --help` names `validate`, which only reads the files)"));

  // Each, on a home where no server runs, leaves it so.
  const stdfs::path fresh = dir / "fresh-home";
  stdfs::create_directories(fresh);
  const std::map<std::string, std::optional<std::string>> alone{{"ZENIP_HOME", fresh.string()},
                                                                {"CLAUDE_CONFIG_DIR", (dir / "claude").string()}};
  for (const auto& [name, words] : runs) {
    Ran ran = zenip(words, alone, "{}");
    EXPECT_FALSE(stdfs::exists(fresh / "runtime.json")) << name << " started a server\n" << said(ran);
  }
  // `render` does start one, as the manual says.
  EXPECT_TRUE(holds(skill, "`render` draws with the server's page and starts it."));
  write_text(repo / "flow.mmd", "flowchart LR\n  A --> B\n");
  // That server must end well when stopped (server_harness).
  zenip::testing::adopt_background_servers();
  zenip({"render", "flow.mmd", "--out", (dir / "flow.svg").string()}, alone);
  EXPECT_TRUE(stdfs::exists(fresh / "runtime.json")) << "render started no server";
  zenip::testing::stop_background_server(fresh, [&] { zenip({"server", "stop"}, alone); });
}

TEST_F(ManualOnAServer, WaitConditionsAreOnByDefaultAsTheManualSays) {
  for (const auto& file : skill_files()) {
    EXPECT_FALSE(holds(flowing(file.text), "needs the flag `wait_conditions`")) << file.name;
    EXPECT_FALSE(holds(file.text, "config set flags.wait_conditions true")) << file.name;
  }
  EXPECT_TRUE(says("SKILL.md", "(the flag `wait_conditions`, on by default; only the human switches it off)"));
  EXPECT_TRUE(says("reference/settings.md", "| `wait_conditions` | on |"));
  EXPECT_EQ(ok({"config", "get", "flags.wait_conditions"}).json().at("value"), true);
  // Nothing switched on, a wait with --until is taken and shown in the reply.
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string thread = human_thread("Is the merge through?");
  auto answer = ok({"comment", "reply", thread, "Waiting for the merge.", "--until", "time 20m"}).json();
  EXPECT_TRUE(holds(json::to_compact(answer.at("replies").as_array().back()), "time 20m")) << json::to_compact(answer);
}

TEST_F(ManualOnAServer, ANarrowedWaitStillSeesWaitsComeTrueDecisionsAndRunEndings) {
  const auto shown = shown_with("SKILL.md", "--kind comment_added");
  ASSERT_EQ(shown.size(), 1u);
  for (const char* kind : {"condition_met", "permission_decided", "progress_ended"}) {
    EXPECT_NE(std::find(shown[0].words.begin(), shown[0].words.end(), kind), shown[0].words.end())
        << shown[0].text << " leaves out " << kind;
  }
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string thread = human_thread("Run the tests, then merge.");
  const std::string since = std::to_string(cursor());
  // A run ends, a wait comes true, the human decides a permission request of the tool.
  ok({"progress", "run", "e2e", "--session", "parser-work", "--", "true"});
  ok({"comment", "reply", thread, "Waiting a second.", "--until", "time 1s"});
  const std::string request =
      R"({"session_id":"tool-1","tool_name":"Bash","tool_input":{"command":"npm test"},"permission_suggestions":[]})";
  auto asked = std::async(std::launch::async, [&] { return zenip({"hook", "permission-request"}, {}, request); });
  std::string id, option;
  ASSERT_TRUE(eventually([&] {
    auto listed = human("permission.list", json::object{{"session", "parser-work"}}).at("permissions").as_array();
    if (listed.empty()) return false;
    id = text_of(listed[0], "id");
    option = text_of(listed[0].at("options").at(0), "id");
    return true;
  }));
  page_call("permission.decide", json::object{{"id", id}, {"option", option}});
  EXPECT_EQ(asked.get().code, 0);

  std::set<std::string> kinds;
  EXPECT_TRUE(eventually([&] {
    auto waited = ok(with_ids(shown[0].words, {{"7", since}})).json();
    for (const auto& event : waited.at("events").as_array()) kinds.insert(text_of(event, "kind"));
    return kinds.contains("condition_met") && kinds.contains("permission_decided") && kinds.contains("progress_ended");
  })) << ::testing::PrintToString(kinds);
}

TEST_F(ManualOnAServer, AReplysMarksFollowTheOneNumberingRuleTheManualGives) {
  for (const char* page : {"SKILL.md", "reference/conversations.md"}) {
    EXPECT_FALSE(says(page, "When the numbers you would write are ones the thread already used")) << page;
    EXPECT_FALSE(says(page, "When your numbers are ones the thread already used")) << page;
  }
  EXPECT_TRUE(says("reference/conversations.md",
                   "in a thread that has used only [1], `\"See [1].\"` with `--block "
                   "reader/2` is stored as \"See [2].\""));
  EXPECT_TRUE(says("SKILL.md",
                   "in a thread that has used only [1], \"See [1].\" with `--block reader/2` is stored as "
                   "\"See [2].\""));
  open_book();
  const std::string thread = human_thread("Why?");  // a thread that has used only [1]
  auto answer = ok({"comment", "reply", thread, "See [1].", "--page", "index", "--block", "index/2"}).json();
  const auto& reply = answer.at("replies").as_array().back();
  EXPECT_EQ(text_of(reply, "body"), "See [2].");
  EXPECT_EQ(reply.at("refs").at(0).at("n"), 2);
  EXPECT_FALSE(answer.as_object().contains("hint")) << json::to_compact(answer);
}

// The fences the manual says a message draws live are the ones the pages get a place
// to draw in; a Mermaid fence, which it says shows as its code, comes as that code.
TEST_F(ManualOnAServer, TheFencesAMessageDrawsLiveAreTheOnesTheManualNames) {
  const std::string page = flowing(manual_page("reference/conversations.md"));
  const std::string lead = "Fenced blocks are drawn live: ";
  const auto at = page.find(lead);
  ASSERT_NE(at, std::string::npos) << "the manual does not say which fences a message draws live";
  const auto live = quoted_names(page.substr(at + lead.size(), page.find(". ", at) - at - lead.size()));
  EXPECT_EQ(std::find(live.begin(), live.end(), "mermaid"), live.end());
  EXPECT_TRUE(says("reference/conversations.md", "A `mermaid` fence in a message shows as its code"));
  EXPECT_TRUE(says("SKILL.md", "A Mermaid fence in a message shows as its code"));
  open_book();
  const std::map<std::string, std::string> texts{
      {"questions", "id: input\nquestions:\n  - id: tabs\n    question: Tabs or spaces?\n    options: [Tabs, Spaces]"},
      {"http", "GET https://example.com/"},
      {"embed", "src: index.md#index"},
      {"progress", "e2e"},
      {"mermaid", "flowchart LR\n  A --> B"}};
  for (const auto& [fence, text] : texts) {
    SCOPED_TRACE(fence);
    const std::string thread = human_thread("Look:\n\n```" + fence + "\n" + text + "\n```\n");
    ASSERT_FALSE(thread.empty());
    const json::value rendered = human("message.render", json::object{{"comment", thread}, {"message", thread}});
    bool placed = false;
    for (const auto& piece : rendered.at("blocks").as_array()) placed = placed || piece.as_object().contains("fence");
    const bool named = std::find(live.begin(), live.end(), fence) != live.end();
    EXPECT_EQ(placed, named) << json::to_compact(rendered);
  }
}

TEST_F(ManualOnAServer, ProgressLogFailedGivesWhatTheManualSays) {
  EXPECT_TRUE(
      says("reference/progress.md", "each with its `name`, its `step`, the `line` of the log that reported it"));
  EXPECT_TRUE(says("reference/progress.md",
                   "A failure of the format `lines` (`::fail what`) has no `excerpt`: what "
                   "tells why is what the command printed around its `line` of the log"));
  open_book();
  zenip({"progress", "run", "checks", "--session", "parser-work", "--format", "lines", "--", "sh", "-c",
         "echo '::progress 1/1 greet'; echo 'greet: no name given'; echo '::fail greet without a name'; exit 1"});
  auto log = ok({"progress", "log", "checks", "--failed"}).json();
  ASSERT_EQ(log.at("failures").as_array().size(), 1u) << json::to_compact(log);
  const auto& failure = log.at("failures").at(0);
  EXPECT_EQ(text_of(failure, "name"), "greet without a name");
  EXPECT_TRUE(failure.as_object().contains("step"));
  EXPECT_FALSE(failure.as_object().contains("excerpt")) << json::to_compact(failure);
  // The reason stands in the log just before the failure's line.
  const std::string text = zenip::testing::read_text(text_of(log, "log"));
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  const auto line = failure.at("line").to_number<std::size_t>();
  ASSERT_TRUE(line >= 2 && line <= lines.size()) << line << "\n" << text;
  EXPECT_EQ(lines[line - 1], "::fail greet without a name");
  EXPECT_EQ(lines[line - 2], "greet: no name given");
}

TEST_F(ManualOnAServer, TheAttachLineOutsideHerdrEndsItsLine) {
  open_book();
  Ran attached = ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string told =
      "You run outside herdr, so zenip cannot push to you: wait for the human with `zenip wait --session "
      "parser-work`, and wait again after every answer.";
  EXPECT_TRUE(says("SKILL.md", "says \"" + told + "\""));
  EXPECT_TRUE(attached.err.starts_with(told + "\n")) << attached.err;
  EXPECT_TRUE(attached.err.ends_with("\n")) << attached.err;
}

TEST_F(ManualOnAServer, APermissionRequestGoesToTheThreadTheManualSays) {
  EXPECT_TRUE(says("SKILL.md",
                   "The thread it shows in is your thread of the session: the one you attached with "
                   "`--thread` (a delegate's: the thread it joined from, else its parent's); without one, "
                   "the newest conversation of the session you wrote in, the last one started"));
  const auto shown = shown_with("SKILL.md", "attach --session parser-work --thread c12");
  ASSERT_EQ(shown.size(), 1u);
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string older = human_thread("Why does the reader skip tabs?");
  const std::string newer = human_thread("And the errors?", "index/2");
  // The agent answers the newer thread first, then the older one last.
  ok({"comment", "reply", newer, "They name their line."});
  ok({"comment", "reply", older, "Tabs are spaces here."});
  const std::string request =
      R"({"session_id":"tool-1","tool_name":"Bash","tool_input":{"command":"npm test"},"permission_suggestions":[]})";
  // The thread of the tool's next request, which the human then decides.
  auto thread_of_request = [&] {
    auto asked = std::async(std::launch::async, [&] { return zenip({"hook", "permission-request"}, {}, request); });
    std::string thread, id, option;
    EXPECT_TRUE(eventually([&] {
      auto listed = human("permission.list", json::object{{"session", "parser-work"}}).at("permissions").as_array();
      for (const auto& open : listed) {
        if (open.as_object().contains("decision")) continue;
        thread = text_of(open, "thread");
        id = text_of(open, "id");
        option = text_of(open.at("options").at(0), "id");
      }
      return !id.empty();
    }));
    page_call("permission.decide", json::object{{"id", id}, {"option", option}});
    EXPECT_EQ(asked.get().code, 0);
    return thread;
  };
  EXPECT_EQ(thread_of_request(), newer) << "the newest conversation the agent wrote in";
  // Attached again with the thread the manual shows, as the agent outside herdr does.
  std::vector<std::string> words = with_ids(shown[0].words, {{"c12", older}});
  words.insert(words.end(), {"--agent", "parser-lead"});
  ok(words);
  EXPECT_EQ(thread_of_request(), older);
}

// Outside herdr zenip tells the agent's commands by its tool's session: a `--working`
// reply written without it belongs to no agent, and the stop hook lets the agent stop
// on it; the same reply written with it holds the stop back.
TEST_F(ManualOnAServer, OutsideHerdrEveryCommandNamesTheAgentByItsToolsSession) {
  EXPECT_TRUE(says("SKILL.md", "Outside herdr it knows your commands from anyone's by `CLAUDE_CODE_SESSION_ID` alone"));
  EXPECT_TRUE(says("SKILL.md", "A command run without it is no agent's: its message has no `collaborator`, so the stop "
                               "hook does not hold you back on a `--working` thread you left that way"));
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string thread = human_thread("Why does the reader skip tabs?");
  const std::string stop_input = R"({"session_id":"tool-1","stop_hook_active":false})";
  struct Case {
    std::optional<std::string> session;  // CLAUDE_CODE_SESSION_ID of the reply
    std::string collaborator;            // the reply's, "" for none
    bool stop_held;
  };
  for (const Case& c : {Case{std::nullopt, "", false}, Case{"tool-1", "parser-lead", true}}) {
    SCOPED_TRACE(c.session.value_or("no session"));
    const Ran replied = ok({"comment", "reply", thread, "Looking into it.", "--working"},
                           {{"CLAUDE_CODE_SESSION_ID", c.session}});
    EXPECT_EQ(text_of(replied.json().at("replies").as_array().back(), "collaborator"), c.collaborator) << replied.out;
    const Ran stopped = zenip({"hook", "stop"}, {}, stop_input);
    EXPECT_EQ(stopped.code, 0) << said(stopped);
    EXPECT_EQ(holds(stopped.out, "\"decision\":\"block\""), c.stop_held) << said(stopped);
  }
  // What a message without it waits for comes to the session's lead.
  EXPECT_TRUE(says("SKILL.md", "what such a message waits for (`--until`) comes as `condition_met` with `\"to\"` the "
                               "session's lead, whoever that is"));
  human_reply(thread, "And now?");
  const std::string since = std::to_string(cursor());
  ok({"comment", "reply", thread, "Back in a second.", "--until", "time 1s"}, {{"CLAUDE_CODE_SESSION_ID", std::nullopt}});
  const auto met = ok({"wait", "--session", "parser-work", "--since", since, "--kind", "condition_met"}).json();
  ASSERT_EQ(met.at("events").as_array().size(), 1u) << json::to_compact(met);
  EXPECT_EQ(text_of(met.at("events").at(0), "to"), "parser-lead");
}

// A wait on a page's questions comes true as that block's `questions_answered` alone,
// from an agent the server names (by its tool's session) and from one it cannot name:
// `condition_met` would say the same a second time.
TEST_F(ManualOnAServer, AWaitOnAnswersComesAsTheAnswersAlone) {
  EXPECT_TRUE(says("SKILL.md", "an `answers <page> <block>` wait on questions you asked comes as that block's "
                               "`questions_answered`"));
  auto block = [](const std::string& id) {
    return "id: " + id + "\nquestions:\n  - id: db\n    question: Which database?\n    options:\n"
           "      - label: Postgres\n      - label: SQLite\n";
  };
  write_text(repo / "docs/plan/index.md", "# Index\n\nThe reader turns bytes into tokens.\n\n```questions\n" +
                                              block("named") + "```\n\n```questions\n" + block("unnamed") + "```\n");
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  struct Case {
    std::string block;
    std::optional<std::string> session;  // CLAUDE_CODE_SESSION_ID of the waiting reply
  };
  for (const Case& c : {Case{"named", "tool-1"}, Case{"unnamed", std::nullopt}}) {
    SCOPED_TRACE(c.block);
    const std::string thread = human_thread("Which database do we take?");
    ok({"comment", "reply", thread, "I asked on the page.", "--until", "answers index " + c.block},
       {{"CLAUDE_CODE_SESSION_ID", c.session}});
    const std::string since = std::to_string(cursor());
    human("questions.send", json::object{{"document", "d1"}, {"page", "index"}, {"block", c.block},
                                         {"base", block(c.block)},
                                         {"answers", json::object{{"db", json::object{{"choice", json::array{"Postgres"}}}}}}});
    // The wait is recorded met in the thread (`comment_updated`) in the same step that
    // would tell it as `condition_met`.
    std::vector<std::string> kinds;
    EXPECT_TRUE(eventually([&] {
      kinds.clear();
      bool met = false;
      const auto waited = ok({"wait", "--session", "parser-work", "--since", since, "--timeout", "0"}).json();
      for (const auto& event : waited.at("events").as_array()) {
        const std::string kind = text_of(event, "kind");
        if (kind == "questions_answered" || kind == "condition_met") kinds.push_back(kind);
        if (kind != "comment_updated" || text_of(event.at("comment"), "id") != thread) continue;
        for (const auto& condition : event.at("comment").at("replies").as_array().back().at("until").as_array()) {
          met = met || condition.as_object().contains("met_at");
        }
      }
      return met;
    })) << ::testing::PrintToString(kinds);
    EXPECT_EQ(kinds, std::vector<std::string>{"questions_answered"});
  }
}

// Outside herdr zenip checks in on nobody: the manual says so and what to do instead,
// and so it goes on a server. An agent attached with an id of its own (no pane) waits
// in words, waits with a --within that runs out, and waits for two times; the clock
// passes every check-in minute, the --within and, between the two times, the minutes
// after which a wait come true but not gone on with is nudged. Both times come to
// `wait` as `condition_met` (the second after a whole pass of the first's), and no
// `asked` (a check-in, a nudge, an expiry notice) ever does.
// The same server on a clock of its own, moved by `clock.advance`.
class ManualOnAFixedClock : public ManualOnAServer {
 protected:
  ManualOnAFixedClock() { server_env["ZENIP_NOW"] = "2026-12-17T18:00:00Z"; }
};

TEST_F(ManualOnAFixedClock, OutsideHerdrNoCheckInComesButAWaitComingTrueDoes) {
  const std::string section = flowing(section_of(manual_page("SKILL.md"), "### Working without herdr"));
  for (const char* taught :
       {"No check-ins, nudges or reminders come to you.", "a `--waiting` reply is never followed by a check-in",
        "a `--within` that runs out sends you nothing", "add `--until \"time 20m\"`", "Keep a `--timeout` on `wait`"}) {
    EXPECT_TRUE(holds(section, flowing(taught))) << "the section does not say " << taught;
  }
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  const std::string in_words = human_thread("Run the e2e tests.");
  const std::string limited = human_thread("Is the merge through?");
  const std::string soon = human_thread("Tell me in a while.");
  const std::string later = human_thread("And later again.");
  ok({"comment", "reply", in_words, "The e2e tests run.", "--waiting", "e2e tests"});
  ok({"comment", "reply", limited, "Waiting a while.", "--until", "time 5h", "--within", "5m"});
  ok({"comment", "reply", soon, "Back in twenty minutes.", "--until", "time 20m"});
  ok({"comment", "reply", later, "Back in ninety minutes.", "--until", "time 90m"});
  const std::uint64_t since = cursor();
  auto kinds_since = [&] {
    std::multiset<std::string> kinds;
    auto waited = human("events.wait", json::object{{"since", since}, {"timeout_ms", 0}, {"announce", false}});
    for (const auto& event : waited.at("events").as_array()) kinds.insert(text_of(event, "kind"));
    return kinds;
  };
  human("clock.advance", json::object{{"by", "60m"}});
  ASSERT_TRUE(eventually([&] { return kinds_since().count("condition_met") == 1; }));
  human("clock.advance", json::object{{"by", "40m"}});
  ASSERT_TRUE(eventually([&] { return kinds_since().count("condition_met") == 2; }));
  EXPECT_EQ(kinds_since().count("asked"), 0u) << ::testing::PrintToString(kinds_since());
}

}  // namespace
}  // namespace zenip::skill
