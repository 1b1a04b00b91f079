// The manual's section on hooks (in the settings page) tried on a real server: every
// input it shows goes to `zenip hook <event>` as the agent tool would write it, the
// human decides where the hook waits, and what the hook prints is the output the
// section shows (or nothing, where it says so). The examples are read from the section
// itself, so that the manual and the hooks cannot drift apart.
#include <fmt/format.h>

#include <future>
#include <regex>
#include <set>
#include <sstream>

#include "skill/manual_server.hpp"

namespace stdfs = std::filesystem;

namespace zenip::skill {
namespace {

// The section "Hooks" of the settings page, up to the next section.
std::string hooks_section(const std::string& page) {
  const std::string heading = "## Hooks: what your agent tool runs\n";
  const auto from = page.find(heading);
  if (from == std::string::npos) return "";
  const auto to = page.find("\n## ", from + heading.size());
  return page.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
}

// One example of the section: the event its heading names, the heading it stands under,
// the input and the output it shows (none where the hook prints nothing).
struct HookExample {
  std::string event;
  std::string heading;
  std::string input;
  std::optional<std::string> output;
  std::string text;  // the example's own lines, for what it says
};

std::vector<HookExample> hook_examples(const std::string& page) {
  static const std::regex hook_heading("^#+ .*`zenip hook ([a-z-]+)`");
  std::vector<HookExample> examples;
  std::string event;
  std::vector<std::string> bodies;
  HookExample current;
  auto close = [&] {
    if (!bodies.empty()) {
      current.input = bodies[0];
      if (bodies.size() > 1) current.output = bodies[1];
      examples.push_back(current);
    }
    bodies.clear();
  };
  std::istringstream lines(page);
  std::string line;
  bool in_fence = false, json_fence = false;
  std::string fence;
  while (std::getline(lines, line)) {
    if (in_fence) {
      if (line == "```") {
        in_fence = false;
        if (json_fence) bodies.push_back(fence);
      } else {
        fence += line + "\n";
      }
      continue;
    }
    if (line.starts_with("```")) {
      in_fence = true;
      json_fence = line == "```json";
      fence.clear();
      continue;
    }
    if (line.starts_with("#")) {
      close();
      std::smatch named;
      if (std::regex_search(line, named, hook_heading)) {
        event = named[1];
      } else if (line.starts_with("## ") || line.starts_with("### ")) {
        event.clear();
      }
      current = HookExample{event, line, {}, std::nullopt, {}};
      continue;
    }
    current.text += line + "\n";
  }
  close();
  return examples;
}

// The option the human picks so that the hook prints `expected`, with the message
// written beside it.
std::pair<std::string, std::optional<std::string>> human_choice(const std::string& event, const json::value& expected) {
  if (event == "permission-ask") {
    const auto& message = expected.at("message");
    return {text_of(expected, "option"),
            message.is_string() ? std::optional<std::string>(message.as_string()) : std::nullopt};
  }
  const auto& decision = expected.at("hookSpecificOutput").at("decision");
  if (text_of(decision, "behavior") == "deny") return {"deny", text_of(decision, "message")};
  if (decision.as_object().contains("updatedPermissions")) return {"always-0", std::nullopt};
  return {"once", std::nullopt};
}

class HooksPage : public ManualOnAServer {
 protected:
  // The thread the stop example speaks of: c12 "Reader errors", whose last message is
  // the agent's `--working`. Made when the first stop example comes, so that the
  // examples before it meet an agent that works on no thread.
  void agent_works_on_c12() {
    if (working) return;
    std::string thread;
    while (thread != "c12") thread = human_thread("Why does the reader skip tabs?");
    ok({"comment", "reply", "c12", "On it.", "--working"});
    ok({"comment", "title", "c12", "Reader errors"});
    working = true;
  }

  // Runs a hook that waits for the human, decides as `expected` says and gives what the
  // hook printed.
  Ran decided(const HookExample& example, const json::value& expected) {
    const json::value input = json::parse(example.input);
    const std::string tool = text_of(input, example.event == "permission-ask" ? "tool" : "tool_name");
    std::atomic<bool> stop{false};
    auto asked =
        std::async(std::launch::async, [&] { return zenip({"hook", example.event}, {}, example.input, &stop); });
    std::string id;
    const bool filed = eventually([&] {
      auto listed = human("permission.list", json::object{{"session", "parser-work"}});
      for (const auto& request : listed.at("permissions").as_array()) {
        if (text_of(request, "tool") == tool && !request.as_object().contains("decision")) id = text_of(request, "id");
      }
      return !id.empty();
    });
    EXPECT_TRUE(filed) << example.heading << ": the request of " << tool << " never reached the human";
    auto [option, message] = human_choice(example.event, expected);
    json::object decide{{"id", id}, {"option", option}};
    if (message) decide["message"] = *message;
    if (filed) {
      const json::value answer = page_call("permission.decide", decide);
      const bool taken = answer.is_object() && answer.as_object().contains("result");
      EXPECT_TRUE(taken) << "permission.decide: " << json::to_compact(answer);
      if (!taken) stop = true;
    } else {
      stop = true;
    }
    return asked.get();
  }

  bool working = false;
};

TEST_F(HooksPage, EveryShownInputGivesTheShownOutput) {
  ASSERT_TRUE(says("SKILL.md", "what each hook reads and prints: \"Hooks\" in `reference/settings.md`"));
  const std::string section = hooks_section(manual_page("reference/settings.md"));
  ASSERT_FALSE(section.empty()) << "the settings page has no section on hooks";
  const auto examples = hook_examples(section);
  std::set<std::string> events;
  open_book();
  ok({"attach", "--session", "parser-work", "--agent", "parser-lead"});
  for (const auto& example : examples) {
    SCOPED_TRACE(example.heading);
    ASSERT_FALSE(example.event.empty()) << "an example under no hook: " << example.input;
    events.insert(example.event);
    if (example.event == "stop") agent_works_on_c12();
    Ran ran;
    if (example.output && (example.event == "permission-request" || example.event == "permission-ask")) {
      ran = decided(example, json::parse(*example.output));
    } else {
      ran = zenip({"hook", example.event}, {}, example.input);
    }
    EXPECT_EQ(ran.code, 0) << said(ran);
    EXPECT_EQ(ran.err, "");
    if (example.event == "subagent-start") {
      // The subagent the page says shows under the agent does.
      auto agents = json::to_compact(ok({"agent", "list", "--session", "parser-work"}).json());
      EXPECT_TRUE(holds(agents, "\"name\":\"explore\"")) << agents;
    }
    if (!example.output) {
      EXPECT_TRUE(holds(example.text, "It prints nothing.")) << "an example without its output says nothing of it";
      EXPECT_EQ(ran.out, "") << "the page says it prints nothing";
      continue;
    }
    // One line of compact JSON, the value the page shows.
    EXPECT_TRUE(ran.out.ends_with("\n") && ran.out.find('\n') == ran.out.size() - 1) << ran.out;
    EXPECT_EQ(json::to_compact(ran.json()), json::to_compact(json::parse(*example.output))) << ran.out;
  }
  // Every event `zenip hook --help` lists is on the page.
  const Ran help = ok({"hook", "--help"});
  for (const char* event : {"subagent-start", "subagent-stop", "context", "permission-request", "permission-ask",
                            "ask-question", "stop", "file-written", "tool-used"}) {
    EXPECT_TRUE(holds(help.out, event)) << event;
    EXPECT_TRUE(events.contains(event)) << "the page shows no input of `zenip hook " << event << "`";
  }
}

// What the page says `integration install` sets up is what it writes.
TEST_F(HooksPage, TheInstalledEntriesAreTheOnesThePageLists) {
  const std::string page = hooks_section(manual_page("reference/settings.md"));
  const stdfs::path config = dir / "claude";
  Ran installed = zenip({"integration", "install", "claude", "--yes"}, {{"CLAUDE_CONFIG_DIR", config.string()}});
  ASSERT_EQ(installed.code, 0) << said(installed);
  const json::value settings = json::parse(zenip::testing::read_text(config / "settings.json"));
  std::size_t rows = 0;
  for (const auto& [event, groups] : settings.at("hooks").as_object()) {
    for (const auto& group : groups.as_array()) {
      const auto& entry = group.at("hooks").at(0);
      const std::string command(entry.at("command").as_string());
      const std::string argument = command.substr(command.rfind(' ') + 1);
      const auto* matcher = group.as_object().if_contains("matcher");
      const std::string matched = matcher ? " `" + std::string(matcher->as_string()) + "` " : " ";
      const std::string row = fmt::format("| `{}` |{}| `zenip hook {}` | {} s |", std::string(event), matched, argument,
                                          entry.at("timeout").to_number<std::uint64_t>());
      EXPECT_TRUE(holds(page, row)) << "the page lacks the row " << row;
      EXPECT_TRUE(command.ends_with(" hook " + argument)) << command;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 7u);
  // `hook` stays out of the command list.
  EXPECT_FALSE(holds(ok({"--help"}).out, "\n  hook ")) << "zenip --help lists hook";
}

}  // namespace
}  // namespace zenip::skill
