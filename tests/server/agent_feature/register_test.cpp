// The register of a session's agents: adding delegates, listing, removing, assigning.
#include <gtest/gtest.h>

#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/roster_fixture.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/sessions/collaborators.hpp"

namespace zenip::server::testing {
namespace {

// Every test first attaches a lead in pane w1:p7 to session "work" (s1), then calls the server's
// handlers directly on the state and reads the session back. The lead has to come first, because
// `add` names that same pane as its caller.
class Register : public RosterFixture {
 protected:
  // Always asks on session "work" as the agent in w1:p7, so a test gives only what differs: the
  // new name, its pane and perhaps a thread. The handler's Error is not caught here; tests that
  // expect a refusal wrap the call in `failure`.
  AgentAdded add(std::string name, std::string at, std::optional<std::string> thread = std::nullopt) {
    AgentAdd request;
    request.name = std::move(name);
    request.caller = pane("w1:p7");
    request.agent = pane(std::move(at));
    request.thread = std::move(thread);
    return handle_agent_add(*driver.state, "work", request);
  }
  // Writes an ended agent as "name(left)", so one comparison covers both the order of the list and
  // who has ended.
  std::vector<std::string> names(const std::vector<model::Collaborator>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name + (c.left_at ? "(left)" : ""));
    return out;
  }
};

TEST_F(Register, AddPostsJoinedAndTheCallerIsTheParent) {
  attach("w1:p7");
  AgentAdded added = add("m3-book", "w1:p9", "c1");
  EXPECT_EQ(added.name, "m3-book");
  // The pointer leads into `added`, which lives to the end of the test. A pointer taken from a
  // temporary `session()` would dangle after its statement.
  const auto* c = named(added.session.session, "m3-book");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->role, model::Role::delegate);
  // "agent" is the name the lead has in the session after the plain attach; the add request
  // carries only its pane, w1:p7, and the parent comes from that.
  EXPECT_EQ(c->parent, "agent");
  EXPECT_EQ(c->channel->target, "w1:p9");
  EXPECT_TRUE(c->starting);  // joined for a thread and not working yet
  auto notices = thread("c1").notices;
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, model::NoticeKind::joined);
  EXPECT_EQ(notices[0].agent, "m3-book");
}

TEST_F(Register, AddRefusals) {
  attach("w1:p7");
  add("m3-book", "w1:p9");
  struct Case {
    std::string name, pane;
    std::optional<std::string> thread;
    std::string message;
  };
  // Each row has a single fault, so its message does not depend on the order of the handler's
  // checks. The second row, for one, takes a used name but a free pane, and the third a free name
  // but a used pane.
  const std::vector<Case> cases{
      {"M3-Book", "w1:p2", {}, "`M3-Book` is no agent name: use lower case letters, digits, `-`, `_` and `.`"},
      {"m3-book", "w1:p2", {}, "an agent named `m3-book` already works on session `work`"},
      {"m4", "w1:p9", {}, "an agent of this session already runs in pane w1:p9"},
      {"m4", "w1:p7", {}, "an agent of this session already runs in pane w1:p7"},
      {"m4", "w1:p2", "c2", "thread `c2` belongs to another session"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure([&] { add(c.name, c.pane, c.thread); }), c.message) << c.name;
  // The name is valid and there is no agent pane, so the missing pane is what the message speaks
  // of.
  AgentAdd no_pane;
  no_pane.name = "m5";
  EXPECT_EQ(failure([&] { handle_agent_add(*driver.state, "work", no_pane); }), "name the delegate's pane with --pane");
  // The lead and the first `m3-book`: none of the refused requests left a record behind.
  EXPECT_EQ(session().collaborators.size(), 2u);
}

// The tree is agent > m3-book > explore > deep, with helper as a second child of m3-book. Ending
// m3-book must follow the subagent links down two levels and stop at helper, which is a delegate
// and works on without its parent.
TEST_F(Register, RemoveEndsSubagentsAtEveryDepthButNotDelegates) {
  attach("w1:p7");
  add("m3-book", "w1:p9", "c1");
  // The records go straight into the store, because `add` makes delegates and this test needs
  // subagents. They carry thread c1 so that their end can be seen there as notices.
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    auto& s = *session_in_store(store, "s1");
    for (auto [name, parent, role] : {std::tuple{"explore", "m3-book", model::Role::subagent},
                                      std::tuple{"deep", "explore", model::Role::subagent},
                                      std::tuple{"helper", "m3-book", model::Role::delegate}}) {
      model::Collaborator c;
      c.name = name;
      c.parent = std::string(parent);
      c.role = role;
      c.thread = "c1";
      s.collaborators.push_back(c);
    }
  });
  handle_agent_remove(*driver.state, "s1", "m3-book");
  // `session()` returns a copy, so it is read again after the removal.
  model::Session s = session();
  EXPECT_EQ(names(s.collaborators),
            (std::vector<std::string>{"agent", "m3-book(left)", "explore(left)", "deep(left)", "helper"}));
  int left_notices = 0;
  // Each comparison adds 0 or 1. m3-book, explore and deep give 3; the joined notice of m3-book is
  // of another kind, and helper has not left.
  for (const auto& n : thread("c1").notices) left_notices += n.kind == model::NoticeKind::left;
  EXPECT_EQ(left_notices, 3);
  // Without a session given, the name is looked for among the live sessions, and the error says
  // so.
  EXPECT_EQ(failure([&] { session_of_agent_name(*driver.state, std::nullopt, "ghost"); }),
            "no live session has an active agent named `ghost`");
  // The name is free again; the ended record stays.
  add("m3-book", "w1:p9");
  // Five records from before and the new `m3-book` make six; the ended one of the same name is
  // neither reused nor replaced.
  EXPECT_EQ(session().collaborators.size(), 6u);
}

TEST_F(Register, AtMostFortyEndedAgentsAreKept) {
  attach("w1:p7");
  // Each round ends its agent before the next one joins, so the agents end in the order d0 to d40,
  // which is one more than are kept.
  for (int i = 0; i < 41; ++i) {
    add("d" + std::to_string(i), "w2:p" + std::to_string(i));
    handle_agent_remove(*driver.state, "s1", "d" + std::to_string(i));
  }
  model::Session s = session();
  EXPECT_EQ(s.collaborators.size(), 41u);  // the lead and the 40 latest that ended
  // Index 0 is the lead, which is still active. Of the 41 that ended, d0 is the oldest and was
  // dropped, so d1 comes next.
  EXPECT_EQ(s.collaborators[1].name, "d1");
}

TEST_F(Register, ListsActiveRootsWithTheirChildrenThenThoseThatLeft) {
  attach("w1:p7");
  add("b", "w1:p2");
  add("a", "w1:p3");
  // b and a are delegates of the lead and stay active when it ends. With their parent gone they
  // are listed as roots, in the order they joined and not by name, and the lead moves from first
  // to last.
  handle_agent_remove(*driver.state, "s1", "agent");
  EXPECT_EQ(names(handle_agent_list(*driver.state, "work")),
            (std::vector<std::string>{"b", "a", "agent(left)"}));
}

TEST_F(Register, AssignTakesOnlyAThreadOfTheSameSession) {
  attach("w1:p7");
  add("m3-book", "w1:p9");
  // c2 exists but belongs to s2. The refusal must come before anything is written, which the empty
  // notices of c2 show.
  EXPECT_EQ(failure([&] { handle_agent_assign(*driver.state, "s1", "m3-book", "c2"); }),
            "thread `c2` belongs to another session");
  EXPECT_TRUE(thread("c2").notices.empty());
  handle_agent_assign(*driver.state, "s1", "m3-book", "c1");
  handle_agent_assign(*driver.state, "s1", "m3-book", "c1");  // has a thread: nothing changes
  EXPECT_EQ(named(session(), "m3-book")->thread, "c1");
  // Two calls, one notice: the second assignment to c1 must not announce the agent again.
  EXPECT_EQ(thread("c1").notices.size(), 1u);
  EXPECT_EQ(failure([&] { handle_agent_assign(*driver.state, "s1", "ghost", "c1"); }),
            "no agent `ghost` works on this session");
}

TEST_F(Register, CallerSessionPrefersTheCallersOwn) {
  attach("w1:p7");
  // Two sessions are live, yet no name is needed: the pane w1:p7 belongs to an agent of s1. An
  // unknown pane gives no such hint, and the server then refuses rather than picks one.
  EXPECT_EQ(caller_session(*driver.state, std::nullopt, pane("w1:p7")), "s1");
  EXPECT_EQ(failure([&] { caller_session(*driver.state, std::nullopt, pane("w9:p9")); }),
            "name the session, there are several live: work, other");
}

}  // namespace
}  // namespace zenip::server::testing

namespace zenip::server::testing {
namespace {

// Gives back the status of `std::system`, which is 0 when the whole command line succeeded.
int sh(const std::string& command) { return std::system(command.c_str()); }

TEST_F(Register, AWorktreeMustBeALinkedWorktreesRoot) {
  const auto repo = driver.home() / "repo";
  const auto linked = driver.home() / "linked";
  // The empty commit is needed because `git worktree add -b` needs a commit to start the branch
  // from. The name and email are passed with `-c`, so the commit does not depend on the git
  // settings of the machine. The `&&` chain stops at the first step that fails.
  ASSERT_EQ(sh("git init -q -b main " + repo.string() + " && git -C " + repo.string() +
               " -c user.name=t -c user.email=t@t commit -q --allow-empty -m one && git -C " + repo.string() +
               " worktree add -q -b m3 " + linked.string() + " && mkdir " + (linked / "sub").string()),
            0);
  attach("w1:p7");
  // Built by hand because `add` takes no worktree. The same request is sent three times with only
  // the folder changed, so the two refusals must leave the name m3 and pane w1:p9 free, or the
  // last call would fail.
  AgentAdd request;
  request.name = "m3";
  request.caller = pane("w1:p7");
  request.agent = pane("w1:p9");
  request.worktree = repo;
  EXPECT_EQ(failure([&] { handle_agent_add(*driver.state, "work", request); }),
            repo.string() + " is the main checkout of its repository, not a worktree of its own");
  request.worktree = linked / "sub";
  EXPECT_EQ(failure([&] { handle_agent_add(*driver.state, "work", request); }),
            (linked / "sub").string() + " is a folder inside the worktree " + linked.string() +
                ", not the worktree itself");
  request.worktree = linked;
  AgentAdded added = handle_agent_add(*driver.state, "work", request);
  EXPECT_EQ(named(added.session.session, "m3")->worktree, linked);
}

}  // namespace
}  // namespace zenip::server::testing
