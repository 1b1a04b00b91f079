#pragma once
// Running the real `zenip hook <event>` with a fixture on standard input, as an agent
// tool does, and a server whose session "work" has the lead agent `lead` in herdr
// pane w1:p7, working in thread c1 that the human started.
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "support/conversation_server.hpp"
#include "support/eventually.hpp"
#include "core/process.hpp"
#include "core/record.hpp"
#include "model/agents/collaborator.hpp"

namespace zenip::testing {

struct HookRun {
  std::optional<int> exit_code;
  std::string out;
  std::string err;
  std::chrono::milliseconds took{0};
};

// `home`: the ZENIP_HOME; `env` on top (HERDR_ENV=1 and HERDR_PANE_ID=w1:p7 unless given).
inline HookRun run_hook(const std::filesystem::path& home, std::string_view event, std::string_view input,
                        std::map<std::string, std::optional<std::string>> env = {}) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "hook", std::string(event)};
  command.env = {{"ZENIP_HOME", home.string()}, {"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p7"},
                 {"ZENIP_PERMISSION_WAIT", std::nullopt}};
  for (auto& [key, value] : env) command.env[key] = value;
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = std::string(input);
  command.timeout = std::chrono::seconds(60);
  const auto start = std::chrono::steady_clock::now();
  process::Result result = process::run(command);
  return {result.exit_code, result.stdout_text, result.stderr_text,
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

inline std::future<HookRun> start_hook(const std::filesystem::path& home, std::string event, std::string input,
                                       std::map<std::string, std::optional<std::string>> env = {}) {
  return std::async(std::launch::async, [=] { return run_hook(home, event, input, env); });
}

// Adds the lead agent to session "work" while the server is stopped.
inline void add_lead_agent(ConversationServer& server, std::string pane = "w1:p7") {
  server.start([&] {
    auto path = server.home() / "state.json";
    json::value store = json::parse(read_text(path));
    model::Collaborator lead;
    lead.name = "lead";
    lead.agent.pane = pane;
    lead.color = "#CA8A04";
    lead.thread = "c1";
    json::value& list = store.as_object()["sessions"].as_array()[0].as_object()["collaborators"];
    if (!list.is_array()) list = json::array();
    list.as_array().push_back(record::to_value(lead));
    write_text(path, json::to_compact(store));
  });
}

// The human's choice of an option, over /api/rpc as the pages send it: the answer's body.
inline json::value decide(ConversationServer& server, std::string_view id, std::string_view option) {
  return server.rpc(json::object{{"jsonrpc", "2.0"},
                                 {"id", 1},
                                 {"method", "permission.decide"},
                                 {"params", json::object{{"id", id}, {"option", option}}}});
}

// Polls `permission.list` of session "work" until it holds `count` requests.
inline json::array wait_for_requests(ConversationServer& server, std::size_t count) {
  json::array list;
  const bool came = eventually([&] {
    list = server.call("permission.list", json::object{{"session", "work"}}).at("permissions").as_array();
    return list.size() == count;
  });
  if (!came) throw std::runtime_error("no permission request came");
  return list;
}

}  // namespace zenip::testing
