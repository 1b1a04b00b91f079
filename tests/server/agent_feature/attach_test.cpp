// Attaching and detaching agents, and the names and colours they get.
#include <gtest/gtest.h>

#include "server/sessions/agent_names.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/roster_fixture.hpp"

namespace zenip::server::testing {
namespace {

// Covers how agent names are cleaned, checked and derived from an identity, then how attaching and
// detaching change the session's roster, notifier and thread notices. The pane identifies an
// agent: attaching again from the same pane updates its record, another pane replaces the lead,
// and naming a parent adds a delegate beside it. Refusals are compared by their full message,
// since that text tells the user what to do next.
TEST(AgentNames, Normalized) {
  struct Case {
    const char* text;
    std::optional<std::string> name;
  };
  // A run of unsuitable characters becomes a single dash, and dashes at either end are dropped, so
  // "a / b" gives "a-b" and "über" loses its first letter altogether. Text with nothing usable
  // left gives no name rather than an empty one.
  const std::vector<Case> cases{
      {"Tab Badges!", "tab-badges"}, {"a / b", "a-b"},    {"  M3-Book ", "m3-book"}, {"über", "ber"},
      {"--x--", "x"},                {"***", std::nullopt}, {"", std::nullopt},      {"a..b", "a..b"},
      {"\xC4\xB0stanbul", "i-stanbul"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_agent_name(c.text), c.name) << c.text;
  // Over-long names are cut to 40 characters here, whereas the check in the next test refuses 41.
  EXPECT_EQ(normalize_agent_name(std::string(50, 'a')), std::string(40, 'a'));
}

TEST(AgentNames, OnlyNamesPassTheCheck) {
  for (const char* good : {"m3-book", "tab.badges_2", "a--b"}) EXPECT_EQ(check_agent_name(good), good);
  // The check repairs nothing: capitals, a space, a leading dash or one character too many are
  // refused, even where normalizing would have produced a good name.
  for (std::string bad : {std::string("M3-Book"), std::string("m3 book"), std::string("-m3"), std::string(41, 'a')}) {
    try {
      check_agent_name(bad);
      // Reached only when the bad name was accepted without an error.
      ADD_FAILURE() << bad;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), "`" + bad + "` is no agent name: use lower case letters, digits, `-`, `_` and `.`");
    }
  }
}

TEST(AgentNames, DefaultFromTheIdentity) {
  // The fields are filled from weakest to strongest on one identity. The first word of the label
  // is used until a kind is given, and a given name beats both.
  model::AgentIdentity identity;
  EXPECT_EQ(default_agent_name(identity), "agent");
  identity.label = "  Claude Code";
  EXPECT_EQ(default_agent_name(identity), "claude");
  identity.kind = "Codex";
  EXPECT_EQ(default_agent_name(identity), "codex");
  identity.name = "";
  EXPECT_EQ(default_agent_name(identity), "agent");  // an empty name still counts as given
}

using Attach = RosterFixture;

TEST_F(Attach, FirstBecomesLeadAndTheSessionMirrorsIt) {
  SessionResult result = attach("w1:p7");
  ASSERT_EQ(result.session.collaborators.size(), 1u);
  const auto& lead = result.session.collaborators[0];
  EXPECT_EQ(lead.name, "agent");
  EXPECT_EQ(lead.role, model::Role::lead);
  EXPECT_EQ(lead.color, "#CA8A04");
  ASSERT_TRUE(result.session.notifier);
  // The session's notifier points at the lead's pane, so messages for the session reach the agent
  // that leads it.
  EXPECT_EQ(result.session.notifier->target, "w1:p7");
  EXPECT_EQ(result.session.notifier->agent.pane, "w1:p7");
  EXPECT_TRUE(driver.file_text());  // saved
}

TEST_F(Attach, AnotherPaneRetiresTheLeadAndItsSubagents) {
  model::SessionAttachParams first;
  first.thread = "c1";
  attach("w1:p7", first);
  // The subagent is written straight into the store, so no joined notice is made for it. That
  // matters for the count of notices at the end.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    auto& s = *session_in_store(store, "s1");
    model::Collaborator sub;
    sub.name = "explore";
    sub.role = model::Role::subagent;
    sub.parent = "agent";
    sub.thread = "c1";
    s.collaborators.push_back(sub);
  });
  model::SessionAttachParams second;
  second.agent_info.kind = "codex";
  SessionResult result = attach("w1:p8", second);
  const auto& all = result.session.collaborators;
  // The retired agents stay in the list with a leaving time, so the new lead is the third record,
  // not the first.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(all[0].left_at);
  EXPECT_TRUE(all[1].left_at);
  // A retired lead keeps its record but loses its channel.
  EXPECT_FALSE(all[0].channel);
  EXPECT_EQ(all[2].name, "codex");
  EXPECT_EQ(all[2].role, model::Role::lead);
  EXPECT_EQ(all[2].color, "#0284C7");
  EXPECT_EQ(result.session.notifier->target, "w1:p8");
  const auto notices = thread("c1").notices;
  // One joined notice from the first attach and a left notice each for the lead and its subagent.
  // The new lead attached without a thread and adds none.
  ASSERT_EQ(notices.size(), 3u);  // joined, then left for both
  EXPECT_EQ(notices[0].kind, model::NoticeKind::joined);
  EXPECT_EQ(notices[1].kind, model::NoticeKind::left);
  EXPECT_EQ(notices[1].agent, "agent");
  EXPECT_EQ(notices[2].agent, "explore");
}

TEST_F(Attach, ParentMakesADelegateAndLeavesTheLead) {
  attach("w1:p7");
  model::SessionAttachParams params;
  // Naming an active agent as parent is what makes the newcomer a delegate; without it this pane
  // would have retired the lead.
  params.parent = "agent";
  params.name = "m3-book";
  SessionResult result = attach("w1:p9", params);
  ASSERT_EQ(result.session.collaborators.size(), 2u);
  EXPECT_FALSE(result.session.collaborators[0].left_at);
  EXPECT_EQ(result.session.collaborators[1].role, model::Role::delegate);
  EXPECT_EQ(result.session.collaborators[1].parent, "agent");
  params.parent = "ghost";
  EXPECT_EQ(failure([&] { attach("w1:p3", params); }), "`ghost` is no active agent of session `work`");
}

TEST_F(Attach, SamePaneAgainKeepsTheRecordAndRenamesIt) {
  model::SessionAttachParams params;
  params.thread = "c1";
  SessionResult before = attach("w1:p7", params);
  // Only the name differs from the first attach. The pane finds the existing record, which keeps
  // its colour and gets no second joined notice.
  params.name = "lead-1";
  SessionResult after = attach("w1:p7", params);
  ASSERT_EQ(after.session.collaborators.size(), 1u);
  EXPECT_EQ(after.session.collaborators[0].name, "lead-1");
  EXPECT_EQ(after.session.collaborators[0].color, before.session.collaborators[0].color);
  EXPECT_EQ(thread("c1").notices.size(), 1u);  // only the first attach joined
}

TEST_F(Attach, RefusedBeforeAnythingChanges) {
  model::SessionAttachParams params;
  params.name = "M3-Book";
  EXPECT_EQ(failure([&] { attach("w1:p7", params); }),
            "`M3-Book` is no agent name: use lower case letters, digits, `-`, `_` and `.`");
  params.name.reset();
  params.thread = "c2";
  EXPECT_EQ(failure([&] { attach("w1:p7", params); }), "thread `c2` belongs to another session");
  params.thread = "c9";
  EXPECT_EQ(failure([&] { attach("w1:p7", params); }), "unknown thread `c9`");
  // A bad name, a thread of another session and an unknown thread are all caught before an agent
  // is recorded, so the roster is still empty after three attempts.
  EXPECT_TRUE(session().collaborators.empty());
}

TEST_F(Attach, DetachWithoutANameEndsOnlyTheCallersOwnAgent) {
  attach("w1:p7");
  // A process that is no agent of the session: nothing ends, and it is told so.
  EXPECT_EQ(failure([&] { handle_session_detach(*driver.state, "s1", std::nullopt, pane("w5:p5")); }),
            "this process is no agent of session `work`: run `zenip detach` inside the agent's pane, or name the "
            "agent with --name (`zenip agent list --session work` lists them)");
  EXPECT_FALSE(session().collaborators[0].left_at);
  EXPECT_TRUE(session().notifier);
  SessionResult own = handle_session_detach(*driver.state, "s1", std::nullopt, pane("w1:p7"));
  EXPECT_TRUE(own.session.collaborators[0].left_at);
  // The lead's departure also takes away the notifier that mirrored it.
  EXPECT_FALSE(own.session.notifier);
}

TEST_F(Attach, DetachByNameEndsThatAgent) {
  attach("w1:p7");
  // With a name given, the caller does not have to be that agent: pane w5:p5 is none of the
  // session's agents and can still end it.
  SessionResult result = handle_session_detach(*driver.state, "s1", std::string("agent"), pane("w5:p5"));
  EXPECT_TRUE(result.session.collaborators[0].left_at);
  // The record is still there, but it has left, so the same name no longer matches an active
  // agent.
  EXPECT_EQ(failure([&] { handle_session_detach(*driver.state, "s1", std::string("agent"), pane("w5:p5")); }),
            "no active agent named `agent` in session `work`");
}

TEST_F(Attach, DetachFindsTheCallersSession) {
  attach("w1:p7");
  model::DetachParams params;
  params.agent = pane("w1:p7");
  // No session is named; the caller's pane alone leads to s1.
  EXPECT_EQ(detach_session(*driver.state, params), "s1");
  params.agent = pane("w5:p5");  // no agent anywhere, two live sessions
  EXPECT_EQ(failure([&] { detach_session(*driver.state, params); }),
            "name the session, there are several live: work, other");
  // A name is looked for across the live sessions, so the failure speaks of the name instead of
  // asking for a session.
  params.name = "ghost";
  EXPECT_EQ(failure([&] { detach_session(*driver.state, params); }),
            "no live session has an active agent named `ghost`");
}

}  // namespace
}  // namespace zenip::server::testing
