#pragma once
// A real `zenip server run` on a temporary home with its own user folder, keychain
// folder, launch agents folder and search path, reached over the local socket (the
// agent's side) and over /api/rpc (the settings page's side).
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/json.hpp"
#include "support/beast_client.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

class SettingsServer {
 public:
  // `store`: the text of a state.json the server starts from (none: a fresh home).
  explicit SettingsServer(std::map<std::string, std::string> extra_env = {}, const std::string& store = "") {
    std::filesystem::create_directories(home);
    if (!store.empty()) write_text(home / "state.json", store);
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(keychain);
    std::filesystem::create_directories(user);
    std::map<std::string, std::string> env = {
        {"ZENIP_NO_BROWSER", "1"},        {"ZENIP_NO_DESKTOP", "1"},
        {"ZENIP_KEYCHAIN_DIR", keychain.string()}, {"ZENIP_LAUNCH_AGENTS_DIR", launch_agents.string()},
        {"ZENIP_PATH_ONLY", "1"},         {"PATH", bin.string()},
        {"HOME", user.string()},          {"CLAUDE_CONFIG_DIR", ""},
        {"XDG_CONFIG_HOME", ""},          {"ZENIP_COMMAND_LINK", (dir / "link" / "zenip").string()},
        {"ZENIP_PORT", ""},  // the settings shown are the file's and the defaults, not the test's
    };
    for (auto& [name, value] : extra_env) env[name] = value;
    process = std::make_unique<ServerProcess>(home, env, std::vector<std::string>{"server", "run", "--port", "0"});
    if (!process->wait_listening()) throw std::runtime_error("the server did not start: " + process->log());
    auto runtime = json::parse(read_text(home / "runtime.json"));
    http_port = static_cast<std::uint16_t>(runtime.at("port").to_number<std::uint64_t>());
  }

  // The whole reply line of a call over the local socket: {"id", "result"} or {"id", "error"}.
  json::value socket_call(std::string_view method, const json::value& params = nullptr) {
    return LineClient::to(home).call(method, params);
  }

  // The reply of a call over /api/rpc: {"result"} or {"error"}.
  json::value page_call(const std::string& method, const json::value& params = nullptr) {
    json::object body;
    body["method"] = method;
    body["params"] = params;
    auto reply = server::http::testing::send_request(http_port, "POST", "/api/rpc",
                                                     {{"content-type", "application/json"}}, json::to_compact(body));
    return json::parse(reply.body);
  }

  std::string config_text() const { return read_text(home / "config.toml"); }

  TempDir dir;
  const std::filesystem::path home = dir / "home";
  const std::filesystem::path bin = dir / "bin";
  const std::filesystem::path keychain = dir / "keychain";
  const std::filesystem::path launch_agents = dir / "launch" / "agents";
  const std::filesystem::path user = dir / "user";
  std::unique_ptr<ServerProcess> process;
  std::uint16_t http_port = 0;
};

// The error's code and message of a reply, or "ok" and "" for a result.
inline std::pair<std::string, std::string> outcome(const json::value& reply) {
  if (const auto* error = reply.as_object().if_contains("error")) {
    return {std::string(error->at("code").as_string()), std::string(error->at("message").as_string())};
  }
  return {"ok", ""};
}

}  // namespace zenip::testing
