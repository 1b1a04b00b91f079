// The agent records the agent control keeps: pending switches and their notices, the
// settings in force, the stop mark, who asks and free numbered names.
#include <gtest/gtest.h>

#include "server/agent_feature/agent_settings.hpp"
#include "server/agent_feature/roster_fixture.hpp"

namespace zenip::server::testing {
namespace {

// Calls the agent record helpers directly on the driver's state and reads the outcome back through
// the fixture's session and thread copies. One agent is attached from pane w1:p7 before each test,
// so the first collaborator is the agent under test. Pending switches are merged into that agent's
// control record, while their notices go to thread c1, so the first test follows both.
class AgentSettings : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    attach("w1:p7");
  }
  std::string lead() { return session().collaborators.at(0).name; }
  std::vector<model::Notice> switch_notices() {
    std::vector<model::Notice> kept;
    for (const auto& n : thread("c1").notices) {
      if (n.kind != model::NoticeKind::joined) kept.push_back(n);
    }
    return kept;
  }
  model::Change change(const char* setting, const char* to, bool pending) {
    model::Change c;
    c.setting = setting;
    c.to = to;
    c.pending = pending;
    return c;
  }
};

TEST_F(AgentSettings, PendingSwitchesMergeAndTheirNoticesAreReplacedPerSetting) {
  const std::string name = lead();
  model::Pending model_only{{"opus", std::nullopt, std::nullopt}, "lead", "c1"};
  record_pending_agent_settings(*driver.state, "s1", name, model_only, {change("model", "opus", true)});
  // Carries only an effort. The merge goes field by field: the model stays opus because this
  // request names none, yet the empty requester replaces "lead" while the empty thread does not
  // replace c1.
  model::Pending effort_only{{std::nullopt, "high", std::nullopt}, std::nullopt, std::nullopt};
  record_pending_agent_settings(*driver.state, "s1", name, effort_only, {change("effort", "high", true)});
  const model::Pending merged = *session().collaborators.at(0).control.pending;
  EXPECT_EQ(merged.settings.model, "opus");
  EXPECT_EQ(merged.settings.effort, "high");
  EXPECT_EQ(merged.by, std::nullopt);  // the later request's own
  EXPECT_EQ(merged.thread, "c1");      // kept
  ASSERT_EQ(switch_notices().size(), 2u);
  // A final effort switch replaces the pending effort notice, not the model's.
  record_agent_switch(*driver.state, "c1", model::NoticeKind::switched, name, change("effort", "high", false));
  auto notices = switch_notices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].change->setting, "model");
  EXPECT_TRUE(notices[0].change->pending);
  // The final notice took the place of the pending effort one, so there are still two and only the
  // second is no longer pending.
  EXPECT_FALSE(notices[1].change->pending);
}

TEST_F(AgentSettings, SettingsStopMarksCallersAndNames) {
  const std::string name = lead();
  // Drains the events so far, so the emptiness check below sees the next update alone.
  driver.received();
  update_agent_record(*driver.state, "s1", name, {}, false);  // the same: nothing
  EXPECT_TRUE(driver.received().empty());
  update_agent_record(*driver.state, "s1", name, {}, true);  // stamped all the same
  EXPECT_TRUE(session().collaborators.at(0).control.switched_at);
  // Each result is the mark as it stood before the call: unset, then set, still set when the third
  // call clears it, and unset again.
  EXPECT_FALSE(note_keys_sent_to_agent(*driver.state, "s1", name, true));
  EXPECT_TRUE(note_keys_sent_to_agent(*driver.state, "s1", name, true));
  EXPECT_TRUE(note_keys_sent_to_agent(*driver.state, "s1", name, false));
  EXPECT_FALSE(note_keys_sent_to_agent(*driver.state, "s1", name, false));
  EXPECT_EQ(caller_agent_name(*driver.state, "s1", {}), std::nullopt);
  EXPECT_EQ(caller_agent_name(*driver.state, "s1", pane("w1:p7")), name);
  // An identity from a pane the session does not know still gets the general name, unlike the
  // empty identity above, which gets none.
  EXPECT_EQ(caller_agent_name(*driver.state, "s1", pane("w9:p9")), "agent");
  EXPECT_EQ(free_agent_name(*driver.state, "s1", name), name + "-1");
  // The suffix starts at 1 even when the session is unknown and no name can be taken.
  EXPECT_EQ(free_agent_name(*driver.state, "nope", "worker"), "worker-1");
}

}  // namespace
}  // namespace zenip::server::testing
