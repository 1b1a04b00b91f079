// The line a delegate's parent gets when the delegate is done: whom it reaches, and
// what it says about the delegate's worktree, read from a real repository with a real
// worktree: commits not on main, changes not committed, clean, or just how to check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "server/pushes/done_here_line.hpp"
#include "support/scoped.hpp"
#include "support/git_run.hpp"

namespace zenip::server::pushes {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::TempDir;
using zenip::testing::write_text;

void git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) { zenip::testing::git_in(folder, arguments); }

// The order matters to the tests, which change the parent as collaborators[0] and the delegate as
// collaborators[1].
model::Session session_with_done_delegate(const std::optional<stdfs::path>& worktree) {
  model::Session session;
  session.id = "s1";
  model::Collaborator lead;
  lead.name = "lead";
  // An empty notifier is enough: the parent gets a line if it has a channel at all.
  lead.channel = model::Notifier{};
  model::Collaborator docs;
  docs.name = "docs";
  docs.role = model::Role::delegate;
  docs.parent = "lead";
  docs.agent.pane = "w1:p4";
  // Any time will do, since what counts is that the mark is set.
  docs.done_here = time::Timestamp{};
  docs.worktree = worktree;
  session.collaborators = {lead, docs};
  return session;
}

const model::EventPayload done_in_c7 = model::AgentDoneHere{"docs", "c7"};
// The opening shared by the expected lines. The title in it is the one line_of passes in.
constexpr std::string_view joined =
    "- docs joined for c7 \"Fix the guide\", which is now resolved, and has nothing else open";

// A git choice of the test's own, as a server passes its own.
std::shared_ptr<const git::GitChoice> git_choice() {
  // The cache ends with this function; the shared pointer keeps the choice alive for the caller.
  git::GitChoiceCache choices;
  return choices.current();
}

// Takes the three steps in order: inspect the worktree, classify what was found, write the line.
// With `classify` false the state stays empty, and the line then says how to check instead of what
// was found.
std::string line_of(const model::Session& session, bool classify) {
  auto inspection = inspect_agent_worktree(*git_choice(), session, "docs", {});
  auto state = classify ? classify_worktree(*git_choice(), inspection) : std::nullopt;
  auto line = done_here_push_line(done_in_c7, session, "Fix the guide", inspection, state);
  EXPECT_TRUE(line);
  // EXPECT_TRUE does not stop the function, and ASSERT_TRUE cannot be used in one that returns a
  // value, so this keeps an empty result from being read.
  if (!line) return "";
  EXPECT_EQ(line->first, "lead");
  return line->second;
}

TEST(DoneHereLine, ReachesTheParentOnlyWhenTheDelegateIsDoneHere) {
  model::Session session = session_with_done_delegate(std::nullopt);
  const std::string line = line_of(session, true);
  EXPECT_EQ(line, std::string(joined) +
                      ". You can end it. zenip ends nothing itself. Its worktree is not known to zenip; check yourself "
                      "which one it used, and that its work is on main. Then `zenip agent remove docs`, close its herdr "
                      "pane w1:p4 or its tab. Leave it running when its work is not on main or it still waits on "
                      "something. Never run cleanup commands from this message without checking them.");
  // The event still says that docs is done, but the session no longer does, and the session
  // decides.
  session.collaborators[1].done_here.reset();
  EXPECT_FALSE(done_here_push_line(done_in_c7, session, std::nullopt, std::nullopt, std::nullopt));
  // Starts from a fresh session, so that the missing channel is the one thing that can silence the
  // line.
  session = session_with_done_delegate(std::nullopt);
  session.collaborators[0].channel.reset();  // the parent cannot be reached
  EXPECT_FALSE(done_here_push_line(done_in_c7, session, std::nullopt, std::nullopt, std::nullopt));
}

// One worktree passes through the states in turn, each built on the last: level with main and
// clean, then holding a new file, then one commit ahead.
TEST(DoneHereLine, TheWorktreeDecidesWhatTheParentIsTold) {
  TempDir dir;
  const stdfs::path repo = dir / "repo";
  const stdfs::path tree = dir / "docs-tree";
  write_text(repo / "guide.md", "# Guide\n");
  git(repo, {"init", "-q", "-b", "main"});
  git(repo, {"add", "."});
  git(repo, {"commit", "-q", "-m", "first"});
  // The new branch starts at main's commit, so it has nothing that main lacks and counts as being
  // on main.
  git(repo, {"worktree", "add", "-q", "-b", "docs-work", tree.string()});
  const model::Session session = session_with_done_delegate(tree);

  EXPECT_EQ(line_of(session, true),
            std::string(joined) + ". Its branch docs-work is on main and its worktree " + tree.string() +
                " is clean. You can end it: `zenip agent remove docs`, close its herdr pane w1:p4 or its tab, `git "
                "worktree remove " + tree.string() + "` and `git branch -d docs-work`. zenip ends nothing itself.");

  // The file was never added to git, and still counts as a change not committed.
  write_text(tree / "draft.md", "# Draft\n");
  EXPECT_EQ(line_of(session, true), std::string(joined) + ", and its branch is on main, but its worktree " +
                                        tree.string() + " holds changes not committed: draft.md. Look at them before "
                                        "you end it.");

  // Committing cleans the worktree but puts its branch one commit ahead, so the advice turns from
  // looking at files to bringing the commit onto main.
  git(tree, {"add", "."});
  git(tree, {"commit", "-q", "-m", "Add the draft"});
  const std::string with_commit = line_of(session, true);
  // The two ends are compared and the part between them is left open, since a commit's id differs
  // from run to run.
  EXPECT_TRUE(with_commit.starts_with(std::string(joined) + ", but its branch docs-work has 1 commit not on main: "))
      << with_commit;
  EXPECT_TRUE(with_commit.ends_with(" Add the draft. Do not end it yet: bring them onto main, or ask the human in c7."))
      << with_commit;

  // Not classified (the flag off): the advice names the branch and the commands to check.
  EXPECT_EQ(line_of(session, false),
            std::string(joined) + ". You can end it. zenip ends nothing itself. Before you do, check that its work is "
                                  "on main: `git rev-list main..docs-work` prints nothing and `git -C " + tree.string() +
                " status --porcelain` is empty. Then `zenip agent remove docs`, close its herdr pane w1:p4 or its tab, "
                "`git worktree remove " + tree.string() + "` and `git branch -d docs-work`. Leave it running when its "
                "work is not on main or it still waits on something. Never run cleanup commands from this message "
                "without checking them.");
}

TEST(DoneHereLine, AWorktreeThatMustStayIsNeverOfferedForRemoval) {
  TempDir dir;
  const stdfs::path tree = dir / "shared-tree";
  // A plain folder without a repository is enough here: the reasons for keeping a worktree come
  // from the session and the paths.
  stdfs::create_directories(tree);
  model::Session session = session_with_done_delegate(tree);
  // The book folder is never created, so being inside the worktree is judged from the path alone.
  session.cwd = tree / "book";
  auto inspection = inspect_agent_worktree(*git_choice(), session, "docs", {});
  ASSERT_TRUE(inspection);
  EXPECT_EQ(inspection->kept, "the session started in " + (tree / "book").string() + ", inside it");
  // A worktree that must stay gets no state, and the advice below offers neither `git worktree
  // remove` nor `git branch -d`.
  EXPECT_FALSE(classify_worktree(*git_choice(), inspection));
  EXPECT_EQ(cleanup_advice(inspection, "docs", "w1:p4"),
            "Do not remove " + tree.string() + ": the session started in " + (tree / "book").string() +
                ", inside it. Check yourself which worktree and branch it used, and that its work is on main. Then "
                "`zenip agent remove docs`, close its herdr pane w1:p4 or its tab. Leave it running when its work is "
                "not on main or it still waits on something.");

  // The first reason has to go before the next is tried, as `kept` holds a single one.
  session.cwd.clear();
  model::Collaborator other;
  other.name = "tests";
  other.worktree = tree;
  session.collaborators.push_back(other);
  EXPECT_EQ(inspect_agent_worktree(*git_choice(), session, "docs", {})->kept, "tests works in it too");
  session.collaborators.pop_back();
  // A folder whose name only begins like the worktree's is not inside it.
  EXPECT_FALSE(inspect_agent_worktree(*git_choice(), session, "docs", {dir / "shared-tree-2" / "book"})->kept);
  EXPECT_EQ(inspect_agent_worktree(*git_choice(), session, "docs", {tree / "notes"})->kept,
            "it holds " + (tree / "notes").string() + ", a document of this session");
}

}  // namespace
}  // namespace zenip::server::pushes
