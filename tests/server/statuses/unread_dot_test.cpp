// When a thread shows the blue dot, by the setting: always, never, or once the
// session's agents are done with the thread.
#include <gtest/gtest.h>

#include <functional>

#include "server/statuses/unread_dot.hpp"

namespace zenip::server {
namespace {

time::Timestamp moment(std::int64_t seconds) { return time::Timestamp::from_unix(1'000'000 + seconds); }

model::Reply agent_reply(std::int64_t when, bool working = false, std::optional<std::string> collaborator = "docs") {
  model::Reply reply;
  reply.author = model::Author::agent;
  reply.created_at = moment(when);
  reply.working = working;
  reply.collaborator = std::move(collaborator);
  return reply;
}

// c1: the human asked at 0, the agent docs answered at 10, unseen.
model::Comment answered_thread() {
  model::Comment thread;
  thread.id = "c1";
  thread.author = model::Author::user;
  thread.created_at = moment(0);
  thread.replies.push_back(agent_reply(10));
  return thread;
}

model::Collaborator dot_agent(std::string name, model::Role role = model::Role::delegate) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  return c;
}

model::Session team() {
  model::Session session;
  session.collaborators = {dot_agent("lead", model::Role::lead), dot_agent("docs")};
  return session;
}

TEST(UnreadDot, TheThreeModes) {
  model::Comment thread = answered_thread();
  EXPECT_TRUE(shows_unread_dot(thread, nullptr, UnreadMode::always));
  EXPECT_FALSE(shows_unread_dot(thread, nullptr, UnreadMode::never));
  EXPECT_TRUE(shows_unread_dot(thread, nullptr, UnreadMode::when_agents_done));
  thread.seen_at = moment(10);  // seen: no dot in any mode
  EXPECT_FALSE(shows_unread_dot(thread, nullptr, UnreadMode::always));
  EXPECT_FALSE(shows_unread_dot(thread, nullptr, UnreadMode::when_agents_done));
}

TEST(UnreadDot, WhenAgentsAreDone) {
  struct Case {
    std::string name;
    std::function<void(model::Comment&, model::Session&)> change;
    bool dot;
  };
  const std::vector<Case> cases{
      {"an answer", [](auto&, auto&) {}, true},
      {"a working reply of a present agent", [](auto& t, auto&) { t.replies.back().working = true; }, false},
      {"a working reply of an agent that left",
       [](auto& t, auto& s) {
         t.replies.back().working = true;
         s.collaborators[1].left_at = moment(20);
       },
       true},
      {"a working reply naming nobody",
       [](auto& t, auto&) {
         t.replies.back().working = true;
         t.replies.back().collaborator.reset();
       },
       false},
      {"a delegate of the thread works",
       [](auto&, auto& s) {
         s.collaborators[1].thread = "c1";
         s.collaborators[1].state = model::AgentState::working;
       },
       false},
      {"a delegate of the thread starts",
       [](auto&, auto& s) {
         s.collaborators[1].thread = "c1";
         s.collaborators[1].starting = moment(5);
       },
       false},
      {"a delegate of the thread waits on a dialog, though working replies",
       [](auto& t, auto& s) {
         t.replies.back().working = true;
         s.collaborators[1].thread = "c1";
         s.collaborators[1].state = model::AgentState::asking;
       },
       true},
      {"an open questions block, though a delegate works",
       [](auto& t, auto& s) {
         t.replies.back().body = "Which one?\n\n```questions\n- question: A or B?\n```\n";
         s.collaborators[1].thread = "c1";
         s.collaborators[1].state = model::AgentState::working;
       },
       true},
      {"an answered questions block",
       [](auto& t, auto& s) {
         t.replies.back().body = "```questions\nanswered: 2026-12-17\n```\n";
         s.collaborators[1].thread = "c1";
         s.collaborators[1].state = model::AgentState::working;
       },
       false},
      {"an agent of the thread waits in a queue",
       [](auto&, auto& s) { s.queues.push_back({"merge", {{"docs", "c1", moment(5)}}, moment(5), false}); },
       false},
      {"the newest run for the thread runs",
       [](auto&, auto& s) {
         model::ProgressRun older;
         older.id = "e2e";
         older.agent = "docs";
         older.thread = "c1";
         older.state = model::RunState::passed;
         model::ProgressRun newer = older;
         newer.state = model::RunState::running;
         s.progress = {older, newer};
       },
       false},
      {"an older run ran, the newest ended",
       [](auto&, auto& s) {
         model::ProgressRun older;
         older.id = "e2e";
         older.agent = "docs";
         older.thread = "c1";
         older.state = model::RunState::running;
         model::ProgressRun newer = older;
         newer.state = model::RunState::failed;
         s.progress = {older, newer};
       },
       true},
      {"resolved after the last message",
       [](auto& t, auto& s) {
         t.status = model::CommentStatus::resolved;
         t.resolved_at = moment(30);
         t.replies.back().working = true;  // no matter: resolution decides
         s.collaborators[1].thread = "c1";
         s.collaborators[1].state = model::AgentState::working;
       },
       true},
      {"a message after the resolution",
       [](auto& t, auto&) {
         t.status = model::CommentStatus::resolved;
         t.resolved_at = moment(5);
       },
       false},
  };
  for (const auto& c : cases) {
    model::Comment thread = answered_thread();
    model::Session session = team();
    c.change(thread, session);
    EXPECT_EQ(shows_unread_dot(thread, &session, UnreadMode::when_agents_done), c.dot) << c.name;
  }
}

TEST(UnreadDot, AWorkingReplyWithoutTheSessionShowsWhenItNamesItsAgent) {
  model::Comment thread = answered_thread();
  thread.replies.back().working = true;
  EXPECT_TRUE(shows_unread_dot(thread, nullptr, UnreadMode::when_agents_done));
  thread.replies.back().collaborator.reset();
  EXPECT_FALSE(shows_unread_dot(thread, nullptr, UnreadMode::when_agents_done));
}

}  // namespace
}  // namespace zenip::server
