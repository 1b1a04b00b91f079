// Whether a finished agent's worktree can go, and the advice the server writes.
#include <gtest/gtest.h>

#include "git/choice.hpp"
#include "git/fixture.hpp"
#include "server/agent_feature/worktree_check.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace server::agents;

// The parent stays unset and the agent counts as active, since `left_at` is not filled; a test
// sets either one afterwards.
model::Collaborator agent_in(const std::string& name, std::optional<stdfs::path> worktree,
                             model::Role role = model::Role::delegate) {
  model::Collaborator collaborator;
  collaborator.name = name;
  collaborator.role = role;
  collaborator.worktree = std::move(worktree);
  return collaborator;
}

// One session is changed step by step, and each change adds or lifts one reason to keep a
// worktree. The order matters: later checks of ada build on cy having joined and then left.
TEST(WorktreeCheck, WhatKeepsAWorktreeAndWhatItHolds) {
  GitFixture f;
  git::GitChoiceCache choices;
  const auto git = choices.current();
  model::Session session;
  session.cwd = f.repo;
  session.collaborators = {agent_in("ada", f.feature_tree), agent_in("bob", f.repo),
                           agent_in("sub", f.feature_tree, model::Role::subagent)};
  // This link is what makes sub ada's own subagent, though both work in the same folder.
  session.collaborators[2].parent = "ada";
  // Its own subagent does not keep it; the session started in the main checkout.
  auto check = check_agent_worktree(*git, session, "ada", {});
  // The ASSERT comes first because `std::get` throws when the variant holds another alternative.
  ASSERT_TRUE(std::holds_alternative<WorktreeRemovable>(check));
  EXPECT_EQ(std::get<WorktreeRemovable>(check).branch, "feature/x");
  auto work = worktree_work_state(*git, check);
  ASSERT_TRUE(std::holds_alternative<WorkUnmerged>(work));
  ASSERT_EQ(std::get<WorkUnmerged>(work).commits.size(), 1u);
  // Cuts off the abbreviated hash of seven characters, which the test cannot know, and leaves the
  // space and the subject.
  EXPECT_EQ(std::get<WorkUnmerged>(work).commits[0].substr(7), " feature work");
  // The advice is compared whole, since an agent is to run its commands as written: the branch,
  // the folder and the pane must all be those of ada's check.
  EXPECT_EQ(worktree_removal_advice(check, "ada", "p1"),
            "Before you do, check that its work is on main: `git rev-list main..feature/x` prints nothing and `git -C " +
                f.feature_tree.string() + " status --porcelain` is empty. Then `zenip agent remove ada`, close its herdr "
                "pane p1 or its tab, `git worktree remove " + f.feature_tree.string() +
                "` and `git branch -d feature/x`. Leave it running when its work is not on main or it still waits on "
                "something.");

  // bob works in the main checkout, which can't go as a linked worktree can, so the answer is a
  // reason and not a branch.
  auto kept = check_agent_worktree(*git, session, "bob", {});
  ASSERT_TRUE(std::holds_alternative<WorktreeKept>(kept));
  EXPECT_EQ(std::get<WorktreeKept>(kept).reason,
            f.repo.string() + " is the main checkout of its repository, not a worktree of its own");

  // cy shares the folder like sub does, but as a delegate without a parent, so cy does keep it.
  session.collaborators.push_back(agent_in("cy", f.feature_tree));
  EXPECT_EQ(std::get<WorktreeKept>(check_agent_worktree(*git, session, "ada", {})).reason, "cy works in it too");
  // Any time at all marks cy as ended. With cy out of the way, the document in the folder is the
  // reason that remains.
  session.collaborators.back().left_at = time::Timestamp{};
  auto documents = std::vector<stdfs::path>{f.feature_tree / "feature.txt"};
  EXPECT_EQ(std::get<WorktreeKept>(check_agent_worktree(*git, session, "ada", documents)).reason,
            "it holds " + (f.feature_tree / "feature.txt").string() + ", a document of this session");
  // A detached worktree can be removed but has no branch to compare with main, so the state of its
  // work is unclear rather than merged or unmerged.
  session.collaborators.push_back(agent_in("dee", f.detached_tree));
  auto detached = check_agent_worktree(*git, session, "dee", {});
  ASSERT_TRUE(std::holds_alternative<WorktreeRemovable>(detached));
  EXPECT_EQ(std::get<WorktreeRemovable>(detached).branch, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<WorkUnclear>(worktree_work_state(*git, detached)));
  // A name the session does not have is answered with an alternative of its own, not with an
  // exception.
  EXPECT_TRUE(std::holds_alternative<WorktreeUnknown>(check_agent_worktree(*git, session, "nobody", {})));
}

}  // namespace
}  // namespace zenip::testing
