// The statuses the server keeps between passes against statuses worked out afresh: after
// each kind of change (a reply, a resolved thread, a condition met, the lead starting
// work, a thread added or removed, the settings, time passing) the kept statuses of
// every document equal a fresh pass over the same store at the same moment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_review.hpp"
#include "model/events/event_session.hpp"
#include "server/threads/thread_store.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/state/store.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/statuses/status_cache.hpp"

namespace zenip::testing {
namespace kept_statuses {

namespace stdfs = std::filesystem;

const time::Timestamp start{1'800'000'000, 0};

time::Timestamp minutes_after(time::Timestamp at, std::int64_t minutes) { return {at.seconds + minutes * 60, at.nanos}; }

model::Collaborator resting_lead() {
  model::Collaborator lead;
  lead.name = "claude";
  lead.role = model::Role::lead;
  lead.agent.kind = "claude";
  lead.agent.pane = "w1:p1";
  model::Notifier channel;
  channel.target = "w1:p1";
  channel.agent = lead.agent;
  channel.delivered_at = start;
  lead.channel = channel;
  lead.state = model::AgentState::done;
  lead.state_since = start;
  return lead;
}

model::Reply agent_reply(std::string id, time::Timestamp at) {
  model::Reply reply;
  reply.id = std::move(id);
  reply.author = model::Author::agent;
  reply.body = "Looking into it";
  reply.created_at = at;
  reply.collaborator = "claude";
  return reply;
}

// Threads of every shape the rules tell apart: the human last, an agent at work that
// says what it waits for, one waiting on a queue, one answered, one waiting a limited
// time.
model::Comment thread_of(int document, int n) {
  model::Comment thread;
  thread.id = fmt::format("c{}-{}", document, n);
  thread.document_id = fmt::format("d{}", document);
  thread.session_id = "s1";
  thread.body = "Is this right?";
  thread.created_at = thread.updated_at = start;
  switch (n % 5) {
    case 0: break;
    case 1: {
      auto reply = agent_reply(thread.id + "-r", start);
      reply.working = true;
      reply.waiting = "the build";
      thread.replies.push_back(reply);
      break;
    }
    case 2: {
      auto reply = agent_reply(thread.id + "-r", start);
      reply.working = true;
      reply.until.push_back(model::Condition{"queue q", model::AwaitedQueue{"q"}, std::nullopt, std::nullopt});
      thread.replies.push_back(reply);
      break;
    }
    case 3: thread.replies.push_back(agent_reply(thread.id + "-r", start)); break;
    case 4: {
      auto reply = agent_reply(thread.id + "-r", start);
      reply.working = true;
      reply.until.push_back(model::Condition{"queue q", model::AwaitedQueue{"q"}, std::nullopt, std::nullopt});
      reply.within = 600;
      thread.replies.push_back(reply);
      break;
    }
  }
  return thread;
}

class KeptStatuses : public ::testing::Test {
 public:
  void SetUp() override {
    root_ = stdfs::temp_directory_path() / fmt::format("zenip-kept-statuses-{}", ::getpid());
    stdfs::create_directories(root_ / "book");
    zenip::fs::write_file_atomic(root_ / "book" / "index.md", "# Index\n");
    state_ = server::new_server_state(root_ / "state.json");
    server::commit_state_events(*state_, [&](server::Store& store, server::ChangeList&) {
      model::Session session;
      session.id = "s1";
      session.name = "work";
      session.collaborators.push_back(resting_lead());
      session.notifier = session.collaborators.back().channel;
      store.sessions.push_back(session);
      for (int d = 1; d <= 2; ++d) {
        model::Document document;
        document.id = fmt::format("d{}", d);
        document.path = root_ / "book";
        document.title = "Book";
        document.format = "book";
        document.session_id = "s1";
        store.documents.push_back(document);
        for (int n = 0; n < 10; ++n) store.comments.push_back(thread_of(d, n));
      }
    });
  }
  void TearDown() override {
    state_.reset();
    std::error_code error;
    stdfs::remove_all(root_, error);
  }

  // A change as the server makes one: the thread looked up for editing is named.
  void change_thread(const std::string& id, const std::function<void(model::Comment&)>& edit) {
    server::commit_state_events(*state_, [&](server::Store& store, server::ChangeList& changes) {
      model::Comment* thread = server::thread_in_store(store, id);
      ASSERT_NE(thread, nullptr);
      edit(*thread);
      changes.push(thread->session_id, thread->document_id, model::CommentUpdated{*thread});
    });
  }

  // Every document's kept statuses beside fresh ones, at `now`.
  void expect_kept_equal_fresh(time::Timestamp now, const std::string& after) {
    auto store = state_->lock_store();
    const auto threads = server::threads_by_document(*store);
    for (const auto& document : store->documents) {
      const auto& own = threads.at(document.id);
      const auto kept = state_->features().status_cache.document_statuses(*store, state_->store_changes, document, own,
                                                                settings_, now);
      const auto fresh =
          server::document_thread_statuses(document, own, settings_, now, server::HandBacks(*store),
                                           server::status_sessions(*store));
      EXPECT_EQ(*kept, fresh) << after << ", document " << document.id;
    }
  }

  stdfs::path root_;
  std::shared_ptr<server::ServerState> state_;
  server::StatusSettings settings_;
};

TEST_F(KeptStatuses, EqualFreshStatusesAfterEveryKindOfChange) {
  struct Step {
    std::string name;
    std::int64_t minutes;  // the moment of the look, after the start
    std::function<void(KeptStatuses&)> change;
  };
  const std::vector<Step> steps{
      {"nothing changed", 0, [](KeptStatuses&) {}},
      {"a wait minute passed", 1, [](KeptStatuses&) {}},
      {"the human replied", 2,
       [](KeptStatuses& t) {
         t.change_thread("c1-3", [](model::Comment& thread) {
           model::Reply reply;
           reply.id = "c1-3-h";
           reply.body = "And now?";
           reply.created_at = minutes_after(start, 2);
           thread.replies.push_back(reply);
           thread.updated_at = reply.created_at;
         });
       }},
      {"the first check-in is due", 4, [](KeptStatuses&) {}},
      {"a thread was resolved", 5,
       [](KeptStatuses& t) {
         t.change_thread("c1-0", [](model::Comment& thread) {
           thread.status = model::CommentStatus::resolved;
           thread.resolved_at = minutes_after(start, 5);
         });
       }},
      {"a condition was met", 6,
       [](KeptStatuses& t) {
         t.change_thread("c2-2", [](model::Comment& thread) {
           auto& condition = thread.replies.back().until.front();
           condition.met = "queue q came free";
           condition.met_at = minutes_after(start, 6);
         });
       }},
      {"a thread moved to the other document", 6,
       [](KeptStatuses& t) { t.change_thread("c1-4", [](model::Comment& thread) { thread.document_id = "d2"; }); }},
      {"the lead started working", 7,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList&) {
           auto& lead = store.sessions.front().collaborators.front();
           lead.state = model::AgentState::working;
           lead.state_since = minutes_after(start, 7);
         });
       }},
      {"the lead rests again", 8,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList&) {
           auto& lead = store.sessions.front().collaborators.front();
           lead.state = model::AgentState::done;
           lead.state_since = minutes_after(start, 8);
         });
       }},
      {"a thread was added", 9,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList& changes) {
           auto thread = thread_of(2, 11);
           thread.id = "c2-new";
           store.comments.push_back(thread);
           changes.thread_changed(thread.id);
         });
       }},
      {"a thread was removed", 9,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList& changes) {
           std::erase_if(store.comments, [](const model::Comment& thread) { return thread.id == "c1-1"; });
           changes.thread_changed("c1-1");
         });
       }},
      {"a review was submitted for the session", 10,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList&) {
           model::Event review;
           review.ts = minutes_after(start, 10);
           review.session_id = "s1";
           review.payload = model::ReviewSubmitted{};
           server::push_event(store, review);
         });
       }},
      {"a later session of the same id stands for it", 11,
       [](KeptStatuses& t) {
         server::commit_state_events(*t.state_, [](server::Store& store, server::ChangeList&) {
           model::Session later = store.sessions.front();
           later.name = "later";
           auto& lead = later.collaborators.front();
           lead.state = model::AgentState::working;
           lead.state_since = minutes_after(start, 11);
           store.sessions.push_back(later);
           // More sessions after it, so that the sessions are stored anew elsewhere.
           for (int n = 0; n < 40; ++n) {
             model::Session other;
             other.id = fmt::format("s-other-{}", n);
             store.sessions.push_back(other);
           }
         });
       }},
      {"a wait past its limit", 12, [](KeptStatuses&) {}},
      {"the check-in minutes changed", 13, [](KeptStatuses& t) { t.settings_.check_in_minutes = {1, 2, 3}; }},
      {"a day passed", 24 * 60 + 1, [](KeptStatuses&) {}},
  };
  for (const auto& step : steps) {
    step.change(*this);
    expect_kept_equal_fresh(minutes_after(start, step.minutes), step.name);
  }
}

TEST_F(KeptStatuses, AnUnchangedDocumentKeepsItsSnapshot) {
  auto take = [&](time::Timestamp now) {
    auto store = state_->lock_store();
    const auto threads = server::threads_by_document(*store);
    const auto& document = store->documents.front();
    return state_->features().status_cache.document_statuses(*store, state_->store_changes, document,
                                                   threads.at(document.id), settings_, now);
  };
  const auto first = take(start);
  const auto again = take(start);
  EXPECT_EQ(&*again, &*first);  // the very same snapshot
  change_thread("c2-0", [](model::Comment& thread) { thread.title = "Elsewhere"; });
  const auto after = take(start);
  EXPECT_EQ(*after, *first);  // another document's thread changed: the same statuses
}

}  // namespace kept_statuses
}  // namespace zenip::testing
