// A `status` only reads the store: it is answered while another read holds it, as the
// journal's first copy of a loaded store does at start.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "server/life/status.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

TEST(StatusBesideReads, IsAnsweredWhileTheStoreIsBeingRead) {
  zenip::testing::TempDir home;
  auto state = new_server_state(home / "state.json");
  commit_state_events(*state, [](Store& store, ChangeList& changes) {
    model::Document document;
    document.id = "d1";
    store.documents.push_back(document);
    model::Comment thread;
    thread.id = "c1";
    thread.document_id = "d1";
    store.comments.push_back(thread);
    changes.thread_changed("c1");
  });
  std::optional<ReadStore> reading(state->read_store());
  auto answered = std::async(std::launch::async, [&] { return handle_status(*state); });
  // Bounded only so that a status that waits for the reader fails here instead of
  // hanging the suite.
  const bool beside_the_read = answered.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  reading.reset();
  const StatusResult status = answered.get();
  EXPECT_TRUE(beside_the_read) << "the status waited for a read of the store";
  EXPECT_EQ(status.documents, 1u);
  EXPECT_EQ(status.open_comments, 1u);
}

}  // namespace
}  // namespace zenip::server
