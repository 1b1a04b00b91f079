#pragma once
// Small records the server writes for the outside world: the running server's
// `runtime.json`, the agent tools of `config.agents`, and the warning that comes with
// a large picture copied into a page's folder. Only written.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// The running server, written to `runtime.json` when it starts.
struct RuntimeInfo {
  std::uint32_t pid = 0;
  std::uint16_t port = 0;
  std::string url;        // "http://127.0.0.1:" and the port
  std::string local_url;  // the same as `url` unless a local address was set
  std::filesystem::path socket;
  std::string version;
  time::Timestamp started_at;
  bool operator==(const RuntimeInfo&) const = default;
};
const record::Struct& describe(record::Tag<RuntimeInfo>);

// The record of a server listening on `port`; `local_url` when one was set.
RuntimeInfo runtime_info(std::uint32_t pid, std::uint16_t port, const std::optional<std::string>& local_url,
                         std::filesystem::path socket, std::string version, time::Timestamp started_at);

// An agent tool the system can drive.
struct AgentProgram {
  std::string name;
  std::string label;
  std::string provider;
  std::string program;
  std::optional<std::string> path;  // where the program was found; none when not found
  std::vector<std::string> command;  // how a one-shot prompt is sent to it
  std::optional<std::vector<std::string>> configured;  // the settings' command line for it
  bool operator==(const AgentProgram&) const = default;
};
const record::Struct& describe(record::Tag<AgentProgram>);

// The names of one known agent tool.
struct AgentTool {
  std::string_view name;
  std::string_view label;
  std::string_view provider;
  std::string_view program;
};
// The agent tools the system knows, in the order they are listed.
inline constexpr std::array<AgentTool, 3> agent_tools{{
    {"claude", "Claude Code", "Anthropic", "claude"},
    {"codex", "Codex", "OpenAI", "codex"},
    {"opencode", "opencode", "the provider set in opencode", "opencode"},
}};

// A one-shot command the settings offer.
struct AgentOffer {
  std::string name;
  std::string label;
  std::string provider;
  std::vector<std::string> command;
  bool operator==(const AgentOffer&) const = default;
};
const record::Struct& describe(record::Tag<AgentOffer>);

// The answer of `config.agents`.
struct AgentsAnswer {
  std::vector<AgentProgram> agents;
  std::vector<AgentOffer> offers;
  bool operator==(const AgentsAnswer&) const = default;
};
const record::Struct& describe(record::Tag<AgentsAnswer>);

// A picture large enough to belong in Git LFS that no LFS pattern covers.
struct ImageWarning {
  std::string message;
  std::string pattern;  // the `.gitattributes` line that would cover it
  bool operator==(const ImageWarning&) const = default;
};
const record::Struct& describe(record::Tag<ImageWarning>);

// From this size on a picture outside Git LFS gets a warning: 2 MiB.
inline constexpr std::uint64_t image_warning_bytes = 2 * 1024 * 1024;

// The warning for a picture of `size` bytes named `file_name` in `folder` (as the
// page's folder is shown), or none when it is smaller than 2 MiB or LFS covers it.
std::optional<ImageWarning> image_warning(std::uint64_t size, bool covered_by_lfs, std::string_view folder,
                                          std::string_view file_name);

// The answer of copying or uploading a picture for a page.
struct ImageCopied {
  std::string src;
  std::filesystem::path path;
  std::uint64_t size = 0;
  std::optional<ImageWarning> warning;
  bool operator==(const ImageCopied&) const = default;
};
const record::Struct& describe(record::Tag<ImageCopied>);

}  // namespace zenip::model

// Their codecs are made in model/settings/runtime.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RuntimeInfo);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentProgram);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentOffer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentsAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ImageWarning);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ImageCopied);
