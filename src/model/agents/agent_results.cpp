// The answer records of the `agent.*` register, one table each.
#include "model/agents/agent_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<AgentAddResult>) {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and the returned reference stays good until the program exits.
  static const Struct s = structure("AgentAddResult", {
      field<&AgentAddResult::session>("session"),
      field<&AgentAddResult::collaborator>("collaborator"),
  });
  return s;
}

const Struct& describe(Tag<AgentListResult>) {
  static const Struct s = structure("AgentListResult", {
      field<&AgentListResult::session>("session"),
      field<&AgentListResult::collaborators>("collaborators"),
  });
  return s;
}

// `collaborator` has no `omit_absent`, so the key is written as null when no agent of that name is
// active any more, and a reader can count on finding it.
const Struct& describe(Tag<AgentRemoveResult>) {
  static const Struct s = structure("AgentRemoveResult", {
      field<&AgentRemoveResult::removed>("removed"),
      field<&AgentRemoveResult::collaborator>("collaborator"),
  });
  return s;
}

const Struct& describe(Tag<AgentAssignResult>) {
  static const Struct s = structure("AgentAssignResult", {
      field<&AgentAssignResult::name>("name"),
      field<&AgentAssignResult::thread>("thread"),
  });
  return s;
}

// `for_subagent` and `error` are written as null when they hold nothing: a delivered push still
// carries an `error` key.
const Struct& describe(Tag<AgentForwardResult>) {
  using R = AgentForwardResult;
  static const Struct s = structure("AgentForwardResult", {
      field<&R::forwarded>("forwarded"),
      field<&R::to>("to"),
      field<&R::for_subagent>("for_subagent"),
      field<&R::delivered>("delivered"),
      field<&R::held>("held"),
      field<&R::error>("error"),
  });
  return s;
}

// The two optionals are written differently: `screen` stays as null when the pane could not be
// read, while `error` is dropped when there is none. A successful read thus gives an object with
// `screen` alone.
const Struct& describe(Tag<AgentScreenResult>) {
  static const Struct s = structure("AgentScreenResult", {
      field<&AgentScreenResult::screen>("screen"),
      field<&AgentScreenResult::error>("error", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AgentHookResult>) {
  static const Struct s = structure("AgentHookResult", {field<&AgentHookResult::handled>("handled")});
  return s;
}

// An absent `title` or `waited` goes out as null, not as a missing key.
const Struct& describe(Tag<UnansweredThread>) {
  static const Struct s = structure("UnansweredThread", {
      field<&UnansweredThread::id>("id"),
      field<&UnansweredThread::title>("title"),
      field<&UnansweredThread::waited>("waited"),
  });
  return s;
}

const Struct& describe(Tag<AgentUnansweredResult>) {
  static const Struct s = structure("AgentUnansweredResult", {
      field<&AgentUnansweredResult::session>("session"),
      field<&AgentUnansweredResult::name>("name"),
      field<&AgentUnansweredResult::threads>("threads"),
  });
  return s;
}

}  // namespace zenip::model

// Every record described above has its line here, `UnansweredThread` too, which travels inside the
// `threads` of another answer.
ZENIP_CODEC_MADE_HERE(zenip::model::AgentAddResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentListResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentRemoveResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentAssignResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentForwardResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentScreenResult);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentHookResult);
ZENIP_CODEC_MADE_HERE(zenip::model::UnansweredThread);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentUnansweredResult);
