// What the file watcher tells after merging the human's latest text into a file an
// agent wrote from an older version.
#include <gtest/gtest.h>

#include "model/events/event.hpp"

namespace zenip::model {
namespace {

struct ConflictCase {
  std::string name;
  std::string base, human, agent;  // the human's editor started from `base`
  WriteBack write_back;
  bool expect_event;
  bool restored;
  bool agent_kept;
  std::vector<merge::Conflict> conflicts;
};

TEST(WatcherConflict, EventFollowsTheWriteBack) {
  const std::string base = "a\nb\nc\n";
  const std::string human = "a\nB by human\nc\n";            // changed line 2
  const std::string agent_apart = "a\nb\nc\nd by agent\n";   // changed elsewhere
  const std::string agent_same = "a\nB by agent\nc\n";       // changed line 2 too
  const std::vector<ConflictCase> table = {
      {"apart, written back", base, human, agent_apart, WriteBack::written, true, true, false, {}},
      {"same lines, written back", base, human, agent_same, WriteBack::written, true, true, true,
       {{"B by human\n", "B by agent\n"}}},
      {"same lines, nothing to write", base, human, agent_same, WriteBack::not_needed, true, false, true,
       {{"B by human\n", "B by agent\n"}}},
      {"nothing written, nothing conflicting", base, base, agent_apart, WriteBack::not_needed, false, false, false,
       {}},
      // The write failed: the file holds the agent's text alone, so the event carries
      // the human's whole text against it instead of dropping the edits silently.
      {"apart, write failed", base, human, agent_apart, WriteBack::failed, true, false, true,
       {{human, agent_apart}}},
      {"same lines, write failed", base, human, agent_same, WriteBack::failed, true, false, true,
       {{human, agent_same}}},
  };
  for (const ConflictCase& c : table) {
    SCOPED_TRACE(c.name);
    merge::MergeResult merged = merge::merge_texts(c.base, c.human, c.agent, /*prefer_theirs=*/true);
    auto event = watcher_conflict("index", std::nullopt, "/book/index.md", c.human, c.agent, merged, c.write_back);
    ASSERT_EQ(event.has_value(), c.expect_event);
    if (!event) continue;
    EXPECT_EQ(event->page, "index");
    EXPECT_FALSE(event->diagram);
    EXPECT_EQ(event->path, "/book/index.md");
    EXPECT_EQ(event->restored, c.restored);
    EXPECT_EQ(event->agent_kept, c.agent_kept);
    EXPECT_EQ(event->conflicts, c.conflicts);
  }
}

TEST(WatcherConflict, FailedWriteBackIsToldWithRestoredFalse) {
  const std::string human = "a\nB by human\n", agent = "a\nb\n";
  merge::MergeResult merged = merge::merge_texts("a\nb\n", human, agent, true);
  auto event = watcher_conflict(std::nullopt, "flow", "/book/flow.mmd", human, agent, merged, WriteBack::failed);
  ASSERT_TRUE(event);
  EXPECT_EQ(record::to_compact(*event),
            R"({"diagram":"flow","path":"/book/flow.mmd","conflicts":[{"ours":"a\nB by human\n","theirs":"a\nb\n"}],)"
            R"("restored":false,"agent_kept":true})");
}

}  // namespace
}  // namespace zenip::model
