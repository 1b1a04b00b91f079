// What agent tools' hooks report: activity marks, written files, subagents, context left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>

#include "core/json.hpp"
#include "server/agent_feature/agent_hooks.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/roster_fixture.hpp"
#include "server/features.hpp"
#include "server/documents/recent_writes.hpp"

namespace zenip::server::testing {
namespace {

// Sends hook reports as an agent tool would, as an event name, a JSON body and the calling pane,
// and checks what they leave in the session, the saved file and the list of recent writes. The
// lead is attached from w1:p7 and the events of that are drained first, so a count of received
// events belongs to the report just made. The boolean that comes back says whether the report was
// handled, which is not the same as whether something changed.
class Hooks : public RosterFixture {
 protected:
  void SetUp() override {
    RosterFixture::SetUp();
    attach("w1:p7");
    driver.received();
  }
  bool hook(const std::string& event, const std::string& input, model::AgentIdentity caller = pane("w1:p7")) {
    model::HookParams params{event, json::parse(input), std::move(caller)};
    return agent_hook(*driver.state, params).handled;
  }
  std::vector<std::string> active_names() {
    std::vector<std::string> out;
    // Agents that left may still be in the list, so they are filtered out by their leaving time.
    for (const auto& c : session().collaborators) {
      if (!c.left_at) out.push_back(c.name);
    }
    return out;
  }
};

TEST(ContextLeft, FromTokenCounts) {
  struct Case {
    std::optional<std::uint64_t> tokens, limit;
    std::optional<std::uint8_t> left;
  };
  // The used share is rounded to a whole percent and taken from 100: 150000 of 200000 is 75,
  // leaving 25. One of 1000 rounds to 0 and leaves 100, one of 200 rounds up to 1 and leaves 99.
  // Use beyond the limit leaves 0, while a missing or zero number gives no answer.
  const std::vector<Case> cases{{150000, 200000, 25}, {50000, 200000, 75}, {300000, 200000, 0},
                                {1, 1000, 100},       {1, 200, 99},        {150000, 0, std::nullopt},
                                {150000, std::nullopt, std::nullopt},      {0, 100, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(context_left_of(c.tokens, c.limit), c.left);
}

TEST_F(Hooks, ContextIsStoredAndBroadcastButNotSaved) {
  const std::string saved = *driver.file_text();
  EXPECT_TRUE(hook("context", R"({"tokens":150000,"limit":200000})"));
  EXPECT_EQ(session().collaborators[0].context_left, 25);
  EXPECT_EQ(driver.received().size(), 1u);
  EXPECT_TRUE(hook("context", R"({"tokens":150000,"limit":200000})"));
  EXPECT_TRUE(driver.received().empty());  // the same value changes nothing
  // The file still reads as it did before the first report, although the value was stored and
  // broadcast.
  EXPECT_EQ(*driver.file_text(), saved);
  EXPECT_FALSE(hook("context", R"({"tokens":1,"limit":2})", pane("w9:p9")));
  // A report without usable counts is still handled, and it clears the stored value instead of
  // keeping the old 25.
  EXPECT_TRUE(hook("context", R"({"limit":0})"));
  EXPECT_EQ(session().collaborators[0].context_left, std::nullopt);
}

TEST_F(Hooks, UnknownEventsAreRefusedByExactName) {
  for (const char* event : {"Context", "started", ""}) {
    EXPECT_EQ(failure([&] { hook(event, "null"); }), std::string("invalid_params: unknown hook `") + event + "`");
  }
}

TEST_F(Hooks, SubagentsStartAndEnd) {
  EXPECT_TRUE(hook("subagent-start", R"({"agent_type":"Explore","agent_id":"a1"})"));
  // The same id again adds no second record; the next start has a new id and so becomes explore-2.
  EXPECT_TRUE(hook("subagent-start", R"({"agent_type":"Explore","agent_id":"a1"})"));  // repeated
  EXPECT_TRUE(hook("subagent-start", R"({"agent_type":"Explore","agent_id":"a2","description":"look"})"));
  EXPECT_EQ(active_names(), (std::vector<std::string>{"agent", "explore", "explore-2"}));
  model::Session s = session();
  EXPECT_EQ(s.collaborators[2].task, "look");
  EXPECT_EQ(s.collaborators[2].parent, "agent");
  // The type is kept as it was written, while the agent's name is made from it in lower case.
  EXPECT_EQ(s.collaborators[2].agent.name, "Explore");
  EXPECT_TRUE(s.collaborators[2].ephemeral);
  // Without an id the newest of the type ends; ephemeral ones vanish from the list.
  EXPECT_TRUE(hook("subagent-stop", R"({"agent_type":"explore"})"));
  EXPECT_EQ(active_names(), (std::vector<std::string>{"agent", "explore"}));
  EXPECT_TRUE(hook("subagent-stop", R"({"agent_id":"a1"})"));
  // Only the lead is left in the full list: an ended ephemeral subagent is removed, not merely
  // marked as gone.
  EXPECT_EQ(session().collaborators.size(), 1u);
  EXPECT_FALSE(hook("subagent-start", R"({"agent_type":"x"})", pane("w9:p9")));
}

TEST_F(Hooks, SubagentsWithoutATypeAreNamedSubagent) {
  EXPECT_TRUE(hook("subagent-start", R"({"agent_id":"a1"})"));
  // An empty type counts the same as a missing one.
  EXPECT_TRUE(hook("subagent-start", R"({"agent_id":"a2","agent_type":""})"));
  EXPECT_EQ(active_names(), (std::vector<std::string>{"agent", "subagent", "subagent-2"}));
}

TEST_F(Hooks, ToolUseMarksActivityOnceIn30Seconds) {
  EXPECT_TRUE(hook("tool-used", R"({"tool_name":"Bash"})") == false);  // no file: handled false
  auto first = session().collaborators[0];
  EXPECT_EQ(first.active_by, "Bash");
  EXPECT_EQ(driver.received().size(), 1u);
  // Ten seconds after the first mark the new tool is ignored and nothing is sent. With 21 more the
  // mark is 31 seconds old, so the next report replaces it.
  advance_clock(10);
  hook("tool-used", R"({"tool_name":"Edit"})");
  EXPECT_EQ(session().collaborators[0].active_by, "Bash");
  EXPECT_TRUE(driver.received().empty());
  advance_clock(21);
  hook("tool-used", "{}");
  // The text used when the report names no tool.
  EXPECT_EQ(session().collaborators[0].active_by, "a tool");
}

TEST_F(Hooks, ToolUseConfirmsTheWakeAndSavesOnlyThen) {
  const std::string before = *driver.file_text();
  hook("tool-used", "{}");
  EXPECT_EQ(*driver.file_text(), before);  // activity marks alone are not saved
  // Puts the agent to work without a confirmed wake. The next tool use supplies that proof.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    auto& c = session_in_store(store, "s1")->collaborators[0];
    c.state = model::AgentState::working;
    c.state_since = server_now();
  });
  hook("tool-used", "{}");
  // The wake is dated to the start of the working state, not to the moment of the report.
  EXPECT_EQ(session().collaborators[0].woke_at, session().collaborators[0].state_since);
  EXPECT_NE(driver.file_text()->find("woke_at"), std::string::npos);
}

TEST_F(Hooks, WrittenFilesAreRecordedForAgentsOnly) {
  const auto file = driver.home() / "page.md";
  std::ofstream(file) << "# Page\n";
  // A notebook path is taken as well as the plain file path used further down.
  EXPECT_TRUE(hook("file-written", R"({"tool_input":{"notebook_path":")" + file.string() + R"("}})"));
  auto writes = driver.state->features().recent_writes.copy();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, file);
  // The write is tied to both the session and the agent, found from the calling pane.
  EXPECT_EQ(writes[0].writer, (AgentWriter{"s1", "agent"}));
  EXPECT_FALSE(hook("file-written", R"({"tool_input":{"file_path":")" + file.string() + R"("}})", pane("w9:p9")));
  // A path that is not text makes the report unhandled instead of raising an error.
  EXPECT_FALSE(hook("file-written", R"({"tool_input":{"file_path":7}})"));
}

TEST_F(Hooks, AFifoOrADeviceCannotHoldTheReport) {
  const auto fifo = driver.home() / "pipe";
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never reaches an end, so
  // reading either like a plain file would hold the report forever.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::size_t before = driver.state->features().recent_writes.copy().size();
  // Runs on another thread so that the test can notice a hang by a time limit of 20 seconds.
  auto done = std::async(std::launch::async, [&] {
    bool a = hook("tool-used", R"({"tool_input":{"file_path":")" + fifo.string() + R"("}})");
    bool b = hook("file-written", R"({"tool_input":{"file_path":"/dev/zero"}})");
    return a && b;
  });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the report hangs";
  EXPECT_TRUE(done.get());  // handled, nothing recorded
  // Compared with the count taken beforehand: both reports were handled, yet neither path was
  // recorded as a write.
  EXPECT_EQ(driver.state->features().recent_writes.copy().size(), before);
}

}  // namespace
}  // namespace zenip::server::testing
