#pragma once
// An agent tool's permission request or question that the server could tie to no
// attached agent gets no answer from zenip, and the tool asks in its own terminal.
// Without a word anywhere the human and the agent would not learn why; the server
// writes the reason into its log and keeps the last one for `status`.
#include <mutex>
#include <optional>
#include <string_view>

#include "model/shared/agent.hpp"
#include "model/decoded/decoded.hpp"

namespace zenip::server {

class ServerState;

class UnmatchedHooks {
 public:
  void note(model::UnmatchedHook hook);
  std::optional<model::UnmatchedHook> last() const;

 private:
  mutable std::mutex mutex_;
  std::optional<model::UnmatchedHook> last_;
};

// The reason for a hook of `event` (`permission-request`, `ask-question`) from
// `caller` that matched no attached agent, about `what` (the tool it asked for; may be
// empty): logged and kept for `status`.
void note_unmatched_hook(ServerState& state, std::string_view event, const model::AgentIdentity& caller,
                         std::string_view what);

}  // namespace zenip::server
