#pragma once
// What one push is made of. A batch of a session's events is routed to the agents that
// must hear of it (compose.hpp); each agent's share is a list of PushEntry, written
// into one text (push_text.hpp) and typed into its pane (deliver.hpp).
#include <optional>
#include <string>
#include <vector>

#include "model/events/event.hpp"

namespace zenip::server::pushes {

// One item of an agent's push.
struct PushEntry {
  model::Event event;
  std::optional<std::string> note;  // how the message came to this agent
  std::optional<std::string> line;  // a ready push line
};

// One addressee of an event.
struct Recipient {
  std::string name;                       // the collaborator who receives
  std::vector<std::string> also_sent_to;  // the other addressees of the same message
  std::optional<std::string> for_subagent;  // the named agent without a channel it receives for
  std::optional<std::string> meant_for;     // the named agent that has ended, started by it
  bool by_default = false;                  // the event named nobody and came to the lead
};

// Who else works in the session, as a push tells the agent.
struct PushTeam {
  std::vector<std::string> delegates;
  std::string name;
  bool is_lead = false;
};

enum class PushEnd { pushed, held_back, failed };

struct PushOutcome {
  PushEnd end = PushEnd::pushed;
  std::string error;  // failed: why
};

}  // namespace zenip::server::pushes
