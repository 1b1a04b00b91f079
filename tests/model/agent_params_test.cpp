// The agent methods' parameter records as callers send them, in both forms.
#include <gtest/gtest.h>

#include "model/agents/agent_params.hpp"
#include "read_cases.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

// `session.attach` has nine fields, in this order; a caller that sends the array form
// counts on it. Whether the agent gets pushes is no field: its `agent` says it (a herdr
// pane holds ":").
TEST(AgentParams, AnAttachHasItsNineFieldsInOrder) {
  cases::check<SessionAttachParams>({
      {R"([])", "invalid length 1, expected struct SessionAttachParams with 9 elements"},
      {R"([null,"w1:p7","herdr",[],{},null,null,null,null])",
       wrote(R"({"target":null,"agent":"w1:p7","transport":"herdr","kinds":[],"agent_info":{},"name":null,)"
             R"("parent":null,"thread":null,"task":null})")},
      {R"({"agent":"parser-lead","no_pushes":true})",
       wrote(R"({"target":null,"agent":"parser-lead","transport":"herdr","kinds":[],"agent_info":{},"name":null,)"
             R"("parent":null,"thread":null,"task":null})")},
  });
}

}  // namespace
}  // namespace zenip::model
