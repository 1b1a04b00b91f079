#pragma once
// What an agent says it is doing on a document of a session right now. An activity
// belongs to the collaborator named in `collaborator`, or, without one, to the agent
// whose terminal key equals that of `agent` (two absent keys counting as equal).
#include <optional>
#include <string>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"

namespace zenip::model {

struct Activity {
  std::string document_id;
  std::optional<std::string> page;
  std::optional<std::string> comment;  // the thread an activity is bound to
  std::string note;                    // in the agent's words
  time::Timestamp since;
  AgentIdentity agent;                 // written `{}` when nothing is known
  std::optional<std::string> status;  // the identity's status when it was recorded
  std::optional<std::string> collaborator;
  bool operator==(const Activity&) const = default;
};
const record::Struct& describe(record::Tag<Activity>);

}  // namespace zenip::model

// Their codecs are made in model/agents/activity.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Activity);
