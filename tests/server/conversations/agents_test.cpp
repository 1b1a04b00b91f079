// Conversations in a session with two agents, from a stored state: who a message is
// for, who wrote it, what the listing gives each agent, the hold on agents talking
// among themselves, and the activities a working reply records.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/conversation_server.hpp"
#include "support/book_store.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Both agents get the kind "claude", even the one named codex, so the tests tell them apart by
// name and pane.
model::Collaborator collaborator(std::string name, model::Role role, std::string pane) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.agent.pane = std::move(pane);
  c.agent.kind = "claude";
  return c;
}

// A request names its agent by pane alone; the server finds the rest in the stored session.
json::value identity(std::string_view pane) { return json::object{{"pane", pane}}; }

class TwoAgents : public ::testing::Test {
 protected:
  // The order matters: the book and the state file must be on disk before the server process
  // starts, because the tests hand it their two agents through that file.
  void SetUp() override {
    stdfs::create_directories(dir_ / "home");
    // The tests work on a copy, so what the server writes beside the book does not reach the
    // shared fixture.
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "conversations" / "book", dir_ / "book", stdfs::copy_options::recursive);
    model::Session session;
    session.collaborators = {collaborator("claude", model::Role::lead, "w1:p1"),
                             collaborator("codex", model::Role::delegate, "w1:p2")};
    server::Store store = store_with_book(dir_ / "book", std::move(session));
    server::persist::write_file_atomically(dir_ / "home" / "state.json", server::persist::write_store(store));
    // Port 0 lets the system choose a free port, so runs side by side do not collide, and the
    // fixed time keeps the server's clock from varying between runs.
    server_ = std::make_unique<ServerProcess>(dir_ / "home", std::map<std::string, std::string>{{"ZENIP_NOW", fixed_now}},
                                              std::vector<std::string>{"server", "run", "--port", "0"});
    // A fatal failure here also skips the test body, which would otherwise use a client that was
    // not created.
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(dir_ / "home"));
  }

  // Gives the raw reply, error included, for the tests that expect a refusal; call() is for
  // requests that must succeed.
  json::value answer(std::string_view method, const json::value& p) { return client_->call(method, p); }
  json::value call(std::string_view method, const json::value& p) {
    json::value reply = answer(method, p);
    EXPECT_TRUE(reply.as_object().contains("result")) << reply;
    // The failed expectation does not stop the test, so a null stands in for the result, and the
    // next lookup in it throws.
    return reply.as_object().contains("result") ? reply.at("result") : json::value(nullptr);
  }
  std::vector<std::string> listed_for(std::string_view agent) {
    json::value list = call("comment.list", params({{"for", json::value(agent)}}));
    std::vector<std::string> ids;
    for (const auto& thread : list.as_array()) ids.push_back(text_at(thread, "id"));
    return ids;
  }

  // Members are destroyed in reverse order: the client goes first, then the server, and the
  // directory they use last.
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

TEST_F(TwoAgents, AddresseesWritersAndMentions) {
  // Codex is named three times, by the mention, by " @codex" and by "codex". Spaces and the @ are
  // stripped and repeats collapse, so one entry remains.
  json::value mention = call("comment.add", params({{"document", "d1"},
                                                    {"body", "@codex please check, and @claude too"},
                                                    {"agent", identity("w1:p1")},
                                                    {"to", json::array{" @codex", "codex"}}}));
  EXPECT_EQ(json::to_compact(mention.at("to")), R"(["codex"])");  // the writer never addresses itself
  EXPECT_EQ(text_at(mention, "collaborator"), "claude");
  EXPECT_EQ(json::to_compact(mention.at("agent")), R"({"kind":"claude","pane":"w1:p1"})");  // the stored identity

  // Leading @ signs are stripped from reply_to as well, even two of them.
  json::value human = call("comment.add", params({{"document", "d1"}, {"body", "@codex hello"}, {"author", "user"},
                                                  {"reply_to", "@@claude"}}));
  EXPECT_FALSE(human.as_object().contains("to"));  // the human's text names nobody by mentions
  EXPECT_EQ(text_at(human, "reply_to"), "claude");

  json::value unknown = answer("comment.add", params({{"document", "d1"}, {"body", "x"}, {"to", json::array{"gemini"}}}));
  EXPECT_EQ(unknown.at("error").at("message"), "no agent named `gemini` works on session `work`; active: claude, codex");
  // Pane w9:p9 belongs to neither agent, so there is no parent under which "helper" could write,
  // and the message is refused.
  json::value as_without_agent =
      answer("comment.add", params({{"document", "d1"}, {"body", "x"}, {"as", "helper"}, {"agent", identity("w9:p9")}}));
  EXPECT_EQ(as_without_agent.at("error").at("message"),
            "--as helper writes as a subagent, but this process is no agent of session `work`");
}

TEST_F(TwoAgents, TheListingGivesEachAgentItsThreads) {
  // Without "to" the human's message goes to the lead, so c1 is listed for claude and not for
  // codex.
  call("comment.add", params({{"document", "d1"}, {"body", "to the lead"}, {"author", "user"}}));
  call("comment.add", params({{"document", "d1"}, {"body", "to codex"}, {"author", "user"}, {"to", json::array{"codex"}}}));
  EXPECT_EQ(listed_for("claude"), std::vector<std::string>{"c1"});
  EXPECT_EQ(listed_for("codex"), std::vector<std::string>{"c2"});
  // Addressing the reply to codex hands the thread over: c1 leaves claude's list and stands before
  // c2 in codex's.
  call("comment.reply", params({{"comment", "c1"}, {"body", "codex, take it"}, {"author", "user"}, {"to", json::array{"codex"}}}));
  EXPECT_EQ(listed_for("claude"), std::vector<std::string>{});
  EXPECT_EQ(listed_for("codex"), (std::vector<std::string>{"c1", "c2"}));
}

// The count runs per thread: r1 from claude and r2 from codex pass, r3 from claude is withheld,
// and the human's r4 resets it before codex writes r5.
TEST_F(TwoAgents, AgentsTalkingAmongThemselvesAreHeldBackAfterTwoMessages) {
  call("comment.add", params({{"document", "d1"}, {"body", "Sort it out"}, {"author", "user"}}));
  auto agent_reply = [&](std::string_view pane, std::string_view to) {
    return call("comment.reply", params({{"comment", "c1"}, {"body", "over to you"}, {"agent", identity(pane)},
                                         {"to", json::array{json::value(to)}}}));
  };
  agent_reply("w1:p1", "codex");
  // The notices of one kind in a thread answer.
  auto of_kind = [](const json::value& thread, std::string_view kind) {
    json::array found;
    // The key is missing when a thread has no notices, which counts as an empty list.
    if (const auto* list = thread.as_object().if_contains("notices")) {
      for (const auto& notice : list->as_array()) {
        if (notice.at("kind").as_string() == kind) found.push_back(notice);
      }
    }
    return found;
  };
  json::value second = agent_reply("w1:p2", "claude");
  EXPECT_TRUE(of_kind(second, "withheld").empty()) << second;
  // The delegate joined the thread the lead wrote to it in.
  ASSERT_EQ(of_kind(second, "joined").size(), 1u) << second;
  EXPECT_EQ(text_at(of_kind(second, "joined").at(0), "agent"), "codex");
  json::value third = agent_reply("w1:p1", "codex");
  json::array withheld = of_kind(third, "withheld");
  ASSERT_EQ(withheld.size(), 1u) << third;
  // The notice names claude, who wrote r3, and not codex, to whom it was addressed.
  EXPECT_EQ(text_at(withheld.at(0), "agent"), "claude");
  EXPECT_EQ(text_at(withheld.at(0), "message"), "r3");
  // Once the human writes, the count starts again.
  call("comment.reply", params({{"comment", "c1"}, {"body", "go on"}, {"author", "user"}}));
  json::value after = agent_reply("w1:p2", "claude");
  // The one notice left is that of r3; a second would mean that r5 was held back too.
  EXPECT_EQ(of_kind(after, "withheld").size(), 1u);
}

TEST_F(TwoAgents, AWorkingReplyStandsInTheSessionUntilTheThreadIsResolved) {
  call("comment.add", params({{"document", "d1"}, {"body", "Fix it"}, {"author", "user"}}));
  // Asks the server anew on each call. A session without activities may lack the key, which reads
  // as an empty list.
  auto activities = [&] {
    json::value session = call("session.get", params({{"target", "s1"}}));
    const json::value* list = session.as_object().if_contains("activities");
    return list == nullptr ? json::array{} : list->as_array();
  };
  call("comment.reply", params({{"comment", "c1"}, {"body", "On it"}, {"working", true}, {"agent", identity("w1:p1")}}));
  // Waiting records an activity just as working does. The spaces around the text are trimmed
  // before it is stored, as the listing shows further down.
  call("comment.reply", params({{"comment", "c1"}, {"body", "Me too"}, {"waiting", " the build "},
                                {"waiting_for", 60}, {"agent", identity("w1:p2")}}));
  json::array both = activities();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(text_at(both.at(0), "comment"), "c1");
  EXPECT_EQ(text_at(both.at(0), "note"), "On it");
  json::value replaced =
      call("comment.reply", params({{"comment", "c1"}, {"body", "Still on it"}, {"working", true}, {"agent", identity("w1:p1")}}));
  // The new activity replaces claude's old one, but the replies only grow: this is the third, at
  // index 2.
  EXPECT_EQ(text_at(replaced.at("replies").at(2), "body"), "Still on it");
  json::array after = activities();
  ASSERT_EQ(after.size(), 2u);
  // The replacement goes to the end, so codex's entry moves up to index 0 and claude's stands at
  // 1.
  EXPECT_EQ(text_at(after.at(1), "note"), "Still on it");  // claude's replaced, codex's kept
  json::value waited = call("comment.list", params({}));
  EXPECT_EQ(text_at(waited.at(0).at("replies").at(1), "waiting"), "the build");
  EXPECT_EQ(waited.at(0).at("replies").at(1).at("waiting_for").to_number<std::uint64_t>(), 60u);

  // Resolving the thread clears the activities of both agents, not just those of one.
  call("comment.resolve", params({{"target", "c1"}}));
  EXPECT_EQ(activities().size(), 0u);
}

}  // namespace
}  // namespace zenip::testing
