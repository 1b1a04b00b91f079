#pragma once
// What this computer offers zenip's agent integrations: which agent tools are
// installed, their versions, whether each is signed in, which of zenip's
// integrations for each are on, whether herdr is installed, and the sandbox name.
// Nothing is cached and nothing is written; a tool that is missing, hangs or
// answers something unexpected only leaves a field out.
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::settings {

struct AgentRow {
  std::string_view id;
  std::string_view name;
  std::string_view program;
  std::string_view install;  // how a human installs it
  std::vector<std::string_view> integrations;
};

// Claude Code, opencode and Codex, in this order.
const std::array<AgentRow, 3>& known_agents();

// Debian has no herdr package; Homebrew, which runs on Linux as well, has herdr's.
inline constexpr std::string_view herdr_install_hint = "brew install herdr";
// Version and sign-in probes get this long before they are killed.
inline constexpr std::chrono::seconds probe_time_limit{5};

struct ToolDetection {
  bool found = false;
  std::optional<std::filesystem::path> path;
  std::optional<std::string> version;
  std::string install;
};

struct ConnectedIntegration {
  std::string id;
  bool on = false;
};

enum class SignIn { yes, no, unknown };

struct AgentDetection {
  std::string id;
  std::string name;
  ToolDetection tool;
  SignIn signed_in = SignIn::unknown;
  std::optional<std::string> account;
  std::vector<ConnectedIntegration> connected;
};

struct SetupDetection {
  std::vector<AgentDetection> agents;
  ToolDetection herdr;
  std::optional<std::string> sandbox;  // ZENIP_SANDBOX when set, UTF-8 and not empty
};

// Where a program lies, and whether an integration is on. Both are asked from
// several threads at once.
using Finder = std::function<std::optional<std::filesystem::path>(std::string_view program)>;
using Enabled = std::function<bool(std::string_view integration)>;

// Probes the three agents and herdr in parallel, each on a thread of its own.
SetupDetection detect_setup(const Finder& finder, const Enabled& enabled);
AgentDetection detect_agent(const AgentRow& row, const Finder& finder, const Enabled& enabled);
ToolDetection probe_tool(std::string_view program, std::string_view install, const Finder& finder);
ToolDetection detect_herdr_tool(const Finder& finder);

struct ProbeRun {
  bool success = false;  // exited with code 0
  std::string output;    // standard output, invalid UTF-8 replaced
};
// Runs the program with no input and standard error discarded, draining its output
// while it runs. Nothing when it cannot start or is still running at the limit (it
// is then killed).
std::optional<ProbeRun> run_with_time_limit(const std::filesystem::path& program, const std::vector<std::string>& args,
                                            std::chrono::milliseconds limit = probe_time_limit);

// The first word of a `--version` output that reads as a dotted number (leading
// "v"s dropped): "codex-cli 0.46.0" gives 0.46.0, "v1.2.3" gives 1.2.3.
std::optional<std::string> version_from_output(std::string_view output);

}  // namespace zenip::settings
