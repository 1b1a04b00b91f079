// The requests of `zenip watch` and `zenip queue`: methods, parameters with absent
// options sent as null, and a watch without a document refused before sending.
#include <gtest/gtest.h>

#include "cli/arms.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"
#include "support/call_texts.hpp"

namespace zenip::cli {
namespace {

using testing::ScopedEnv;

using zenip::testing::compact;

// Outside herdr and outside an agent tool: the caller is an object with no fields.
class OutsideAgents : public ::testing::Test {
  // As fixture members, both settings are in place before a test body runs, so the expected empty
  // caller does not depend on the shell that starts the tests.
  ScopedEnv herdr_{"HERDR_ENV", nullptr};
  ScopedEnv session_{"CLAUDE_CODE_SESSION_ID", nullptr};
};

TEST_F(OutsideAgents, WatchRequests) {
  WatchArgs list;
  list.command = watch::List{};
  EXPECT_EQ(arms::watch_method(list), "watch.list");
  EXPECT_EQ(compact(arms::watch_params(list)), R"({"session":null,"all":false,"caller":{},"as":null})");
  WatchArgs remove;
  remove.command = watch::Remove{"w3"};
  EXPECT_EQ(arms::watch_method(remove), "watch.remove");
  // A removal sends the id alone, without the session, caller and `as` fields of a list.
  EXPECT_EQ(compact(arms::watch_params(remove)), R"({"id":"w3"})");
  WatchArgs add;
  // No command is set on this one, and that is what selects watch.add below.
  add.add.page = "plan";
  try {
    arms::watch_params(add);
    ADD_FAILURE() << "a watch without a document was sent";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "name the document to watch, `zenip watch d13 --page <page>`");
  }
  // The same object is completed after the refusal; the page set earlier is still there and
  // appears in the request.
  add.add.document = "d3";
  add.add.block = "plan/4";
  add.add.once = true;
  EXPECT_EQ(arms::watch_method(add), "watch.add");
  EXPECT_EQ(compact(arms::watch_params(add)),
            R"({"document":"d3","page":"plan","block":"plan/4","once":true,"caller":{}})");
}

TEST_F(OutsideAgents, QueueRequests) {
  EXPECT_EQ(arms::queue_method(queue::Show{}), "queue.show");
  EXPECT_EQ(compact(arms::queue_params(queue::Show{})), R"({"name":null,"session":null,"caller":{}})");
  // Join has no method of its own: it goes out as queue.move, and the action field says which move
  // is meant.
  EXPECT_EQ(arms::queue_method(queue::Join{"merge"}), "queue.move");
  EXPECT_EQ(compact(arms::queue_params(queue::Join{"merge", "c7", std::nullopt, "explore"})),
            R"({"action":"join","name":"merge","session":null,"as":"explore","thread":"c7","caller":{}})");
  // done, back and leave never send a thread.
  EXPECT_EQ(compact(arms::queue_params(queue::Done{"merge", "work", std::nullopt})),
            R"({"action":"done","name":"merge","session":"work","as":null,"thread":null,"caller":{}})");
  // The first 17 characters end just after the comma behind "back", so this fixes the action and
  // leaves the other fields open.
  EXPECT_EQ(compact(arms::queue_params(queue::Back{"merge"})).substr(0, 17), R"({"action":"back",)");
  EXPECT_EQ(compact(arms::queue_params(queue::Leave{"merge"})).substr(0, 18), R"({"action":"leave",)");
}

TEST(WatchRequests, TheCallerInsideHerdr) {
  ScopedEnv herdr("HERDR_ENV", "1");
  ScopedEnv pane("HERDR_PANE_ID", "w1:p7");
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "abc");
  WatchArgs list;
  list.command = watch::List{std::nullopt, true, std::nullopt};
  // The session from the environment goes into the caller, while the outer session stays null
  // because the list command named none.
  EXPECT_EQ(compact(arms::watch_params(list)),
            R"({"session":null,"all":true,"caller":{"pane":"w1:p7","session":"abc"},"as":null})");
}

}  // namespace
}  // namespace zenip::cli
