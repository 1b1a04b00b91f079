#pragma once
// Who an agent is and where it runs (AgentIdentity), and the channel through which
// the server pushes the human's activity into the agent's terminal pane (Notifier).
// A collaborator keeps its notifier in `channel`; the session's `notifier` is a copy
// of its lead's. Identities also stand in activities, comments and replies.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// Every field may be unknown; an identity of which nothing is known is written `{}`.
struct AgentIdentity {
  std::optional<std::string> label;    // product name shown to the human, "Claude Code"
  std::optional<std::string> kind;     // the agent tool in short, as herdr reports it
  std::optional<std::string> version;  // the agent tool's version
  std::optional<std::string> model;    // as the agent stated it when attaching
  std::optional<std::string> effort;
  std::optional<std::string> name;    // as herdr calls the agent
  std::optional<std::string> status;  // as herdr reports it
  std::optional<std::filesystem::path> cwd;
  std::optional<std::string> repo;    // last component of the working tree's top folder
  std::optional<std::string> branch;  // none when detached or outside a repository
  std::optional<std::string> workspace;
  std::optional<std::string> tab;
  std::optional<std::string> pane;     // the herdr pane, such as "w1:p7"
  std::optional<std::string> title;    // the terminal's title
  std::optional<std::string> session;  // the agent tool's own session id
  std::optional<std::uint32_t> pid;
  std::optional<std::string> terminal;  // the terminal program, "Ghostty"
  std::optional<std::filesystem::path> terminal_bundle;
  std::map<std::string, std::string> extra;  // `--info key=value` pairs
  bool operator==(const AgentIdentity&) const;
};
const record::Struct& describe(record::Tag<AgentIdentity>);

// The text that tells which terminal an agent runs in: its pane when present (even
// empty), else its tool's session id, else its process id in decimal; none without
// any of them. Two identities with equal keys (both none included) are one agent.
std::optional<std::string> agent_terminal_key(const AgentIdentity& identity);

// How pushes reach an agent.
enum class Transport { herdr };
const record::Enum& describe(record::Tag<Transport>);

struct Notifier {
  Transport transport = Transport::herdr;
  std::string target;               // for herdr: the pane id
  std::vector<std::string> kinds;   // event kinds pushed besides the human's own activity
  AgentIdentity agent;
  time::Timestamp attached_at;
  std::uint64_t delivered = 0;  // pushes that reached the agent; only grows
  std::optional<time::Timestamp> delivered_at;
  std::optional<std::string> last_thread;  // thread of the last push that reached it
  std::uint32_t failures = 0;              // failed pushes in a row since the last delivery
  std::optional<std::string> last_error;   // cleared when a push reaches the agent
  std::optional<std::string> skill;        // mark of the skill file it was last briefed with
  bool briefed = false;                    // a push in full has reached the agent
  bool operator==(const Notifier&) const;
};
const record::Struct& describe(record::Tag<Notifier>);

}  // namespace zenip::model

// Their codecs are made in model/shared/agent.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentIdentity);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Transport);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Notifier);
