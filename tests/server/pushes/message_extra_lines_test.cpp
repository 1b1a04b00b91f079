// The notes of HTTP requests the human sent from a conversation's messages ride along
// with the human's next message in that conversation: each as a line after the message,
// for every agent the message reaches, taken once, and dropped when the message reaches
// nobody. A message an agent wrote leaves them waiting. After them come the GitHub
// review threads on the lines the human's message refers to.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "model/reviews/github_thread.hpp"
#include "review/cache.hpp"
#include "server/features.hpp"
#include "server/pushes/compose.hpp"
#include "server/pushes/deliver.hpp"
#include "server/pushes/push_fixture.hpp"
#include "support/github_threads.hpp"

namespace zenip::server::testing {
namespace {

using HttpNotes = PushFixture;

const std::string sent_note =
    "  the human sent \"Log in\" from r4: POST http://127.0.0.1:9/login -> 200 OK; read it with `zenip http last c1 r4 "
    "login`";

model::Event reply_event(const model::Comment& thread, model::Author author, std::vector<std::string> to = {}) {
  model::Reply reply;
  reply.id = "r5";
  reply.author = author;
  reply.body = "Sent it, have a look";
  reply.to = std::move(to);
  if (author == model::Author::agent) reply.collaborator = "helper";
  model::Event event;
  event.seq = 8;
  event.session_id = "s1";
  event.document_id = "d1";
  event.payload = model::CommentReplied{thread, reply};
  return event;
}

// Each group as the agent's name and its entries' lines (the message entry as "message").
std::vector<std::pair<std::string, std::vector<std::string>>> shapes(const pushes::PushGroups& groups) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& [agent, entries] : groups) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) lines.push_back(entry.line.value_or("message"));
    out.emplace_back(agent, std::move(lines));
  }
  return out;
}

TEST_F(HttpNotes, TheHumansNextMessageCarriesTheThreadsNotesOnceToEveryAgentItReaches) {
  attach("w1:p1");
  model::SessionAttachParams delegate;
  delegate.parent = "agent";
  delegate.name = "helper";
  attach("w1:p2", delegate);
  driver.state->features().http_store.queue_note("c1", sent_note);
  driver.state->features().http_store.queue_note("c1", "  the second note");
  driver.state->features().http_store.queue_note("c2", "  another thread's note");

  auto groups = pushes::route_push(*driver.state, session(), {reply_event(thread("c1"), model::Author::user, {"agent", "helper"})},
                                   std::nullopt);
  using Shape = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(shapes(groups), (Shape{{"agent", {"message", sent_note, "  the second note"}},
                                   {"helper", {"message", sent_note, "  the second note"}}}));
  EXPECT_FALSE(groups[0].second[1].note);  // the note lines carry no delivery note

  // Told once: the next message has none, and the other thread keeps its own.
  groups = pushes::route_push(*driver.state, session(), {reply_event(thread("c1"), model::Author::user)}, std::nullopt);
  EXPECT_EQ(shapes(groups), (Shape{{"agent", {"message"}}}));
  EXPECT_EQ(driver.state->features().http_store.take_notes("c2"),
            (std::vector<std::string>{"  another thread's note"}));
}

TEST_F(HttpNotes, WhoWroteTheMessageAndWhomItReachesDecide) {
  attach("w1:p1");
  struct Case {
    const char* name;
    model::Event event;
    std::vector<std::string> groups_lines;  // of the one group, when there is one
    std::vector<std::string> left;          // the notes still queued afterwards
  };
  model::Event first = human_message(7).event;
  std::vector<Case> cases = {
      {"a first message of the human", first, {"message", sent_note}, {}},
      {"a reply an agent wrote", reply_event(thread("c1"), model::Author::agent), {"message"}, {sent_note}},
      // Only unknown names: nobody hears it, and the notes go with it.
      {"a reply that reaches nobody", reply_event(thread("c1"), model::Author::user, {"ghost"}), {}, {}},
  };
  for (auto& c : cases) {
    (void)driver.state->features().http_store.take_notes("c1");
    driver.state->features().http_store.queue_note("c1", sent_note);
    auto groups = pushes::route_push(*driver.state, session(), {c.event}, std::nullopt);
    if (c.groups_lines.empty()) {
      EXPECT_TRUE(groups.empty()) << c.name;
    } else {
      ASSERT_EQ(groups.size(), 1u) << c.name;
      EXPECT_EQ(shapes(groups)[0].second, c.groups_lines) << c.name;
    }
    EXPECT_EQ(driver.state->features().http_store.take_notes("c1"), c.left) << c.name;
  }
}

TEST_F(HttpNotes, ThePaneGetsTheNoteAfterTheMessage) {
  attach("w1:p1");
  driver.state->features().http_store.queue_note("c1", sent_note);
  pushes::compose_push(*driver.state, "s1", {human_message(7).event}, std::nullopt);
  auto texts = prompts();
  ASSERT_EQ(texts.size(), 1u);
  const auto message = texts[0].find("Please look at the intro");
  const auto note = texts[0].find(sent_note);
  ASSERT_NE(message, std::string::npos) << texts[0];
  ASSERT_NE(note, std::string::npos) << texts[0];
  EXPECT_LT(message, note) << texts[0];
}

using zenip::testing::file_reference;
using zenip::testing::github_thread;
using zenip::testing::lines;

TEST_F(HttpNotes, TheHumansMessageCarriesTheNotesThenTheGithubThreadsOnItsLines) {
  attach("w1:p1");
  const std::filesystem::path root = driver.home() / "repo";
  driver.state->reviews->store_github_threads(root, {github_thread("a.js", 3, 4, "Why?")});
  driver.state->features().http_store.queue_note("c1", sent_note);
  model::Comment thread = this->thread("c1");
  thread.refs.push_back(file_reference(1, root, "a.js", lines(4, 4, std::nullopt)));
  model::Event event = reply_event(thread, model::Author::user);
  auto& reply = std::get<model::CommentReplied>(event.payload).reply;
  reply->refs = thread.refs;
  thread.refs.clear();  // the reply's references count, not the first message's
  std::get<model::CommentReplied>(event.payload).comment = thread;

  auto groups = pushes::route_push(*driver.state, session(), {event}, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(shapes(groups)[0].second,
            (std::vector<std::string>{"message", sent_note, "  on GitHub at ref [1]: octo: \"Why?\""}));
  // An agent's reply with the same references carries none.
  model::Event by_agent = reply_event(thread, model::Author::agent);
  std::get<model::CommentReplied>(by_agent.payload).reply->refs = std::get<model::CommentReplied>(event.payload).reply->refs;
  groups = pushes::route_push(*driver.state, session(), {by_agent}, std::nullopt);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(shapes(groups)[0].second, (std::vector<std::string>{"message"}));
}

}  // namespace
}  // namespace zenip::server::testing
