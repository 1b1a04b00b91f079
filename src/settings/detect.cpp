/*
 * Finds the agent tools and herdr through the caller's finder, asks each for its version and works
 * out from command output or files whether an agent is signed in. detect_setup starts one Probe
 * per tool, and each thread fills a result of its own, so the probes share nothing but the
 * caller's two callbacks and the static agent rows. The results are then joined in a fixed order.
 * A probe that fails leaves its prepared fallback in place, so an agent stays in the list.
 */
#include "settings/detect.hpp"

#include <cstdlib>
#include <thread>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::settings {
namespace {

constexpr std::string_view log_target = "zenip::settings::detect";

// Length of the Unicode White_Space character at the start of `s`, or 0.
std::size_t white_space_at(std::string_view s) {
  if (s.empty()) return 0;
  auto byte = static_cast<unsigned char>(s[0]);
  if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) return 1;
  auto starts = [&](std::string_view prefix) { return s.starts_with(prefix); };
  if (starts("\xC2\x85") || starts("\xC2\xA0")) return 2;
  if (starts("\xE1\x9A\x80") || starts("\xE3\x80\x80")) return 3;
  // The remaining white space shares the lead byte E2: U+2000 to U+200A, U+2028, U+2029 and U+202F
  // follow with 80, and U+205F is E2 81 9F.
  if (s.size() >= 3 && byte == 0xE2) {
    auto b1 = static_cast<unsigned char>(s[1]);
    auto b2 = static_cast<unsigned char>(s[2]);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
    if (b1 == 0x81 && b2 == 0x9F) return 3;
  }
  return 0;
}

// Splits at white space, parentheses and commas, so "tool (v1.2.3)" gives "tool" and "v1.2.3". The
// words are views into `text` and must not outlive it.
std::vector<std::string_view> version_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t at = 0;
  auto flush = [&](std::size_t end) {
    // Separators in a row leave start equal to end, and no empty word is added.
    if (end > start) words.push_back(text.substr(start, end - start));
  };
  while (at < text.size()) {
    std::size_t space = white_space_at(text.substr(at));
    char c = text[at];
    std::size_t skip = space > 0 ? space : (c == '(' || c == ')' || c == ',') ? 1 : 0;
    if (skip > 0) {
      flush(at);
      at += skip;
      start = at;
    } else {
      ++at;
    }
  }
  flush(text.size());
  return words;
}

// Takes digits in at least two parts joined by dots: "1.10" passes, while "7", "1..2", "1.2." and
// "1.2-rc" do not.
bool is_dotted_number(std::string_view word) {
  if (word.find('.') == std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = word.find('.', start);
    std::string_view part = word.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::optional<std::filesystem::path> env_folder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::filesystem::path(value);
}

void sign_in_claude(const std::filesystem::path& program, AgentDetection& agent) {
  auto run = run_with_time_limit(program, {"auth", "status", "--json"});
  // The exit code is not looked at here: any output that arrived in time is parsed, since the
  // answer itself tells the sign-in state.
  if (!run) return;
  json::value answer;
  try {
    answer = json::parse(run->output);
  } catch (const Error&) {
    return;
  }
  const auto* object = answer.if_object();
  if (object == nullptr) return;
  // The first of the two keys that holds a string becomes the account, so subscriptionType wins
  // over authMethod.
  for (std::string_view key : {"subscriptionType", "authMethod"}) {
    const auto* value = object->if_contains(key);
    if (value != nullptr && value->is_string()) {
      agent.account = std::string(value->get_string());
      break;
    }
  }
  const auto* logged_in = object->if_contains("loggedIn");
  // A missing or non-boolean loggedIn leaves the state at unknown instead of turning it into "no".
  if (logged_in != nullptr && logged_in->is_bool()) agent.signed_in = logged_in->get_bool() ? SignIn::yes : SignIn::no;
}

// Codex keeps its sign-in in auth.json; a missing file says nothing (it may sign in
// through its environment), so it never gives "no".
void sign_in_codex(AgentDetection& agent) {
  std::optional<std::filesystem::path> folder = env_folder("CODEX_HOME");
  if (!folder) {
    auto home = home_path::home_folder();
    if (!home) return;
    folder = *home / ".codex";
  }
  std::error_code error;
  // The error_code overload reports a file system failure as false instead of throwing.
  if (fs::is_regular_file(*folder / "auth.json", error)) agent.signed_in = SignIn::yes;
}

void sign_in_opencode(AgentDetection& agent) {
  std::optional<std::filesystem::path> data;
  // An empty XDG_DATA_HOME counts as unset, and the folder under home is used.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    data = std::filesystem::path(xdg);
  } else if (auto home = home_path::home_folder()) {
    data = *home / ".local" / "share";
  }
  if (!data) return;
  try {
    json::value auth = json::parse(fs::read_file(*data / "opencode" / "auth.json"));
    const auto* providers = auth.if_object();
    // An empty object shows no provider, so the state stays unknown, as it does when reading or
    // parsing throws an Error.
    if (providers == nullptr || providers->empty()) return;
    agent.signed_in = SignIn::yes;
    agent.account = providers->size() == 1 ? std::string("1 provider") : std::to_string(providers->size()) + " providers";
  } catch (const Error&) {
  }
}

// Runs `work` on a thread of its own; when no thread can be started it runs here.
// A failure inside is logged and leaves `fallback` as the answer, so one broken
// probe never ends the process that asked (the server asks too).
template <typename T, typename Work>
class Probe {
 public:
  // The members are initialised before the body starts the thread, so run() finds the fallback and
  // the work ready. The thread keeps `this`, so a Probe must stay at its address until it is
  // joined.
  Probe(std::string step, T fallback, Work work)
      : step_(std::move(step)), result_(std::move(fallback)), work_(std::move(work)) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      run();
    }
  }
  // Call it once, as it moves the result out. It must come before destruction, because destroying
  // a std::thread that is still joinable terminates the process.
  T join() {
    if (thread_.joinable()) thread_.join();
    return std::move(result_);
  }

 private:
  void run() noexcept {
    try {
      // result_ is assigned only after work_ has returned, so a throw leaves the fallback
      // untouched.
      result_ = work_();
    } catch (...) {
      log::warn(log_target, "{} failed: {}", step_, current_error().message());
    }
  }
  std::string step_;
  T result_;
  Work work_;
  std::thread thread_;
};

}  // namespace

const std::array<AgentRow, 3>& known_agents() {
  static const std::array<AgentRow, 3> rows{{
      {"claude", "Claude Code", "claude", "curl -fsSL https://claude.ai/install.sh | bash", {"skill", "claude-hooks"}},
      {"opencode", "opencode", "opencode", "curl -fsSL https://opencode.ai/install | bash", {"skill", "opencode"}},
      {"codex", "Codex", "codex", "npm install -g @openai/codex", {}},
  }};
  return rows;
}

std::optional<ProbeRun> run_with_time_limit(const std::filesystem::path& program, const std::vector<std::string>& args,
                                            std::chrono::milliseconds limit) {
  process::Command command;
  command.argv.push_back(program.string());
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.stdin_mode = process::Stdin::null;
  command.stdout_mode = process::Output::capture;
  command.stderr_mode = process::Output::null;
  command.timeout = limit;
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (result.timed_out || result.cancelled) return std::nullopt;
  // A program that ran but exited with another code still gives a ProbeRun, with success false;
  // the caller decides whether its output counts.
  return ProbeRun{result.exit_code == 0, text::from_utf8_lossy(result.stdout_text)};
}

std::optional<std::string> version_from_output(std::string_view output) {
  for (std::string_view word : version_words(output)) {
    std::size_t vs = 0;
    while (vs < word.size() && word[vs] == 'v') ++vs;
    // With "tool 7 v1.10", "tool" and "7" fail for want of a dot, then "v1.10" loses its "v" and
    // 1.10 is returned.
    if (is_dotted_number(word.substr(vs))) return std::string(word.substr(vs));
  }
  return std::nullopt;
}

ToolDetection probe_tool(std::string_view program, std::string_view install, const Finder& finder) {
  ToolDetection tool;
  // The install hint is set before the search, so a tool that is not found still carries it. A
  // version that cannot be read leaves `found` true.
  tool.install = std::string(install);
  tool.path = finder(program);
  if (!tool.path) return tool;
  tool.found = true;
  auto run = run_with_time_limit(*tool.path, {"--version"});
  if (run && run->success) tool.version = version_from_output(run->output);
  return tool;
}

ToolDetection detect_herdr_tool(const Finder& finder) { return probe_tool("herdr", herdr_install_hint, finder); }

AgentDetection detect_agent(const AgentRow& row, const Finder& finder, const Enabled& enabled) {
  AgentDetection agent;
  agent.id = std::string(row.id);
  agent.name = std::string(row.name);
  agent.tool = probe_tool(row.program, row.install, finder);
  for (std::string_view integration : row.integrations) {
    agent.connected.push_back({std::string(integration), enabled(integration)});
  }
  // The integrations are filled in above, so they are reported even for a missing program. The
  // sign-in checks are skipped then, also those that read only files.
  if (!agent.tool.found) return agent;
  if (row.id == "claude") sign_in_claude(*agent.tool.path, agent);
  if (row.id == "codex") sign_in_codex(agent);
  if (row.id == "opencode") sign_in_opencode(agent);
  return agent;
}

SetupDetection detect_setup(const Finder& finder, const Enabled& enabled) {
  auto agent_probe = [&](const AgentRow& row) {
    // The fallback carries the id, name and install hint, so an agent whose probe throws can still
    // be shown, as not found.
    AgentDetection unknown;
    unknown.id = std::string(row.id);
    unknown.name = std::string(row.name);
    unknown.tool.install = std::string(row.install);
    auto work = [&row, &finder, &enabled] { return detect_agent(row, finder, enabled); };
    // Held by pointer because the running thread refers to the Probe: growth of the vector then
    // moves the pointer and not the object. The work captures references, which stay valid as the
    // probes are joined before this function returns.
    return std::make_unique<Probe<AgentDetection, decltype(work)>>("detecting an agent", std::move(unknown), work);
  };
  // decltype does not evaluate the call, so no probe starts here.
  std::vector<decltype(agent_probe(known_agents()[0]))> agents;
  for (const AgentRow& row : known_agents()) agents.push_back(agent_probe(row));
  ToolDetection no_herdr;
  no_herdr.install = std::string(herdr_install_hint);
  auto herdr_work = [&finder] { return detect_herdr_tool(finder); };
  Probe<ToolDetection, decltype(herdr_work)> herdr("detecting herdr", std::move(no_herdr), herdr_work);

  SetupDetection setup;
  // Joining in start order keeps the order of known_agents(), whichever probe ends first.
  for (auto& probe : agents) setup.agents.push_back(probe->join());
  setup.herdr = herdr.join();
  if (const char* sandbox = std::getenv("ZENIP_SANDBOX");
      sandbox != nullptr && *sandbox != '\0' && text::is_valid_utf8(sandbox)) {
    setup.sandbox = sandbox;
  }
  return setup;
}

}  // namespace zenip::settings
