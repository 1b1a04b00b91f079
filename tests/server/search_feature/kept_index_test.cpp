// The search indexes and conversation texts a server keeps between queries against a
// search made afresh: after each kind of change (a page edited, added or removed, a
// conversation replied to, retitled or resolved) a query answers exactly what it
// answers once every search cache is emptied.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/events/event_comment.hpp"
#include "server/threads/thread_store.hpp"
#include "server/features.hpp"
#include "server/search_feature/run_search.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::testing {
namespace kept_index {

namespace stdfs = std::filesystem;

// Compares answers given from warm caches with answers to the same queries after the caches are
// emptied. SetUp fills a book folder and a state with one document and four conversations, with no
// server process: run_search is called directly on the state. A change to a page takes two calls,
// write_page and then book_changed, while change_thread edits a conversation and logs the event in
// one commit. forget_everything() then empties what was kept, so the next search has to build it
// anew.
class KeptIndex : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    root_ = stdfs::temp_directory_path() / fmt::format("zenip-kept-index-{}", ::getpid());
    stdfs::create_directories(root_ / "book");
    write_page("index.md", "# Index\n\nThe deploy guide starts here.\n");
    write_page("deploy.md", "# Deploy\n\n## Rollback steps\n\nUndo the deploy.\n");
    write_page("notes.md", "# Notes\n\nNothing about releases.\n");
    state_ = server::new_server_state(root_ / "state.json");
    server::commit_state_events(*state_, [&](server::Store& store, server::ChangeList& changes) {
      model::Document document;
      document.id = "d1";
      document.path = root_ / "book";
      document.title = "Book";
      document.format = "book";
      document.revision = 1;
      store.documents.push_back(document);
      // c0 and c2 speak of a deploy, c1 and c3 of a release, so both words find conversations
      // before any step has run.
      for (int n = 0; n < 4; ++n) {
        model::Comment thread;
        thread.id = fmt::format("c{}", n);
        thread.document_id = "d1";
        thread.body = n % 2 == 0 ? "the deploy broke" : "a release note";
        thread.created_at = thread.updated_at = server::server_now();
        store.comments.push_back(thread);
        changes.thread_changed(thread.id);
      }
    });
  }
  void TearDown() override {
    // The state goes first, so that nothing of it still uses the folder being removed.
    state_.reset();
    std::error_code error;
    // The error code form does not throw, so a failed cleanup does not fail the test.
    stdfs::remove_all(root_, error);
  }

  // Changes the disk alone; the document's revision stays as it was until book_changed() is
  // called.
  void write_page(const std::string& name, const std::string& text) {
    zenip::fs::write_file_atomic(root_ / "book" / name, text);
  }
  // What the file watcher does on an outside write: the document's revision goes up.
  void book_changed() {
    server::commit_state_events(*state_, [](server::Store& store, server::ChangeList&) {
      ++store.documents.front().revision;
    });
  }
  void change_thread(const std::string& id, const std::function<void(model::Comment&)>& edit) {
    server::commit_state_events(*state_, [&](server::Store& store, server::ChangeList& changes) {
      model::Comment* thread = server::thread_in_store(store, id);
      // Inside the lambda a failed assert leaves just the lambda, before the edit and the event.
      ASSERT_NE(thread, nullptr);
      edit(*thread);
      thread->updated_at = server::server_now();
      // Pushed after the edit and the new time, so the event carries the conversation as it is
      // now.
      changes.push(std::nullopt, thread->document_id, model::CommentUpdated{*thread});
    });
  }

  std::string search(const std::string& query) {
    model::SearchParams params;
    params.query = query;
    // The whole answer as text, so a difference in order, score, snippet or count shows up as well
    // as a missing hit.
    return record::to_compact(server::search::run_search(*state_, params));
  }
  void forget_everything() {
    {
      // This lock is confined to its own block and released before the store is locked, so the two
      // are not held together.
      std::lock_guard lock(state_->features().search.index_mutex);
      state_->features().search.indexes.clear();
    }
    // The store stays locked while the texts, the last pass and the listing are emptied, so they
    // go as one.
    auto store = state_->lock_store();
    std::lock_guard lock(state_->features().search.texts_mutex);
    state_->features().search.texts.clear();
    state_->features().search.last_pass.clear();
    state_->features().search.listing.reset();
  }

  stdfs::path root_;
  std::shared_ptr<server::ServerState> state_;
};

TEST_F(KeptIndex, AnswersAsAFreshSearchAfterEveryKindOfChange) {
  struct Step {
    std::string name;
    std::function<void(KeptIndex&)> change;
  };
  // The steps add up, as nothing is undone between them: "deploy.md" stays removed for the
  // conversation steps. The first one changes nothing and compares the plain kept answers with
  // fresh ones.
  const std::vector<Step> steps{
      {"nothing changed", [](KeptIndex&) {}},
      {"a page edited",
       [](KeptIndex& t) {
         t.write_page("notes.md", "# Notes\n\nNow the rollback of a release, at length.\n");
         t.book_changed();
       }},
      {"a page added",
       [](KeptIndex& t) {
         t.write_page("release.md", "# Release\n\nDeploy, then watch.\n");
         t.book_changed();
       }},
      {"a page removed",
       [](KeptIndex& t) {
         stdfs::remove(t.root_ / "book" / "deploy.md");
         t.book_changed();
       }},
      {"a conversation replied to",
       [](KeptIndex& t) {
         t.change_thread("c1", [](model::Comment& thread) {
           model::Reply reply;
           reply.id = "r1";
           reply.body = "rollback done";
           reply.created_at = server::server_now();
           thread.replies.push_back(reply);
         });
       }},
      {"a conversation retitled", [](KeptIndex& t) { t.change_thread("c2", [](model::Comment& thread) { thread.title = "Release rollback"; }); }},
      {"a conversation resolved",
       [](KeptIndex& t) {
         t.change_thread("c0", [](model::Comment& thread) {
           thread.status = model::CommentStatus::resolved;
           thread.resolved_at = server::server_now();
         });
       }},
  };
  const std::vector<std::string> queries{"deploy", "rollback", "release", "rollback release"};
  for (const auto& query : queries) search(query);  // warm every cache
  for (const auto& step : steps) {
    step.change(*this);
    std::vector<std::string> kept;
    // All kept answers are collected before anything is emptied. Emptying between queries would
    // leave the later ones without the caches they are meant to test.
    for (const auto& query : queries) kept.push_back(search(query));
    forget_everything();
    for (std::size_t i = 0; i < queries.size(); ++i) {
      // These fresh searches fill the caches again, so the next step's change meets warm caches as
      // the first one did.
      EXPECT_EQ(kept[i], search(queries[i])) << step.name << ", query " << queries[i];
    }
  }
}

}  // namespace kept_index
}  // namespace zenip::testing
