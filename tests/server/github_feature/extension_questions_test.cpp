// Questions from a pull request's page on GitHub, through the browser extension's two
// routes, against a real server, real git (the pull request's origin is a bare
// repository behind a GitHub address) and the gh stand-in: a question becomes a
// message at the lines on the review page, for the agent of the review's conversation,
// and the extension reads that conversation back.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "model/agents/collaborator.hpp"
#include "review/review_fixture.hpp"
#include "support/beast_client.hpp"
#include "support/conversation_server.hpp"
#include "support/text_mutator.hpp"

namespace zenip::testing {
namespace {

using server::http::testing::send_request;

// The origin answers for github.com/acme/tool; pull request 7 is feature/x, onto main.
struct AskedRepo : ReviewRepo {
  // Pushes the branch into the bare origin under two names. `refs/pull/7/head` is where GitHub
  // keeps the head of pull request 7, so a fetch of that ref works here as it would there, and
  // `topic` is the ordinary branch.
  AskedRepo() {
    sh(repo, "git push -q origin feature/x:refs/pull/7/head feature/x:refs/heads/topic");
    // Git swaps any address that starts with the GitHub one for the path of the bare repository,
    // so fetches stay on this machine. `--global` puts the rule in the user's git configuration
    // and not in this clone's.
    sh(repo, "git config --global url." + origin.string() + ".insteadOf https://github.com/acme/tool.git");
    // The remote must carry the GitHub address in its configuration, since that is what ties the
    // clone to acme/tool. The rule above still sends the traffic to the bare repository.
    sh(repo, "git remote set-url origin https://github.com/acme/tool.git");
  }
};

std::map<std::string, std::string> gh_env(const std::filesystem::path& log) {
  return {{"PATH", std::string(ZENIP_FAKES_DIR) + "/review-gh:" + std::getenv("PATH")},
          {"ZENIP_PATH_ONLY", "1"},
          {"ZENIP_GH_LOG", log.string()}};
}

struct Answer {
  unsigned status = 0;
  json::value body;
};

// Each test gets its own repository and server, with the review of pull request 7 opened and the
// extension paired in `SetUp`. The tests then go through `ask` and `conversation`, which both send
// their request with `post`, and check what was filed over the server's own methods.
class ExtensionQuestions : public ::testing::Test {
 protected:
  AskedRepo repo;
  // `repo` has to stand before this member: the environment takes the log's path from it. Members
  // are destroyed in reverse, so the server goes before the repository's folder does.
  ConversationServer server{"documents/book", gh_env(repo.dir / "gh.log")};
  const std::string page = "review-7-add-the-topic";
  std::string key;

  void SetUp() override {
    // The session has an agent, claude, that can write in the review's conversation.
    server.start([&] {
      auto stored = json::parse(read_text(server.home() / "state.json"));
      model::Collaborator claude;
      claude.name = "claude";
      claude.agent.kind = "claude";
      // The first test passes this same pane when it adds the agent's message, and the message
      // then comes back under the name claude.
      claude.agent.pane = "w1:p1";
      // Replaces the collaborators of the first session. `at(0)` throws when the state holds no
      // session, so a changed fixture shows up here and not as a puzzling failure later.
      stored.at("sessions").as_array().at(0).as_object()["collaborators"] = json::array{record::to_value(claude)};
      write_text(server.home() / "state.json", json::to_compact(stored));
    });
    write_text(server.home() / "config.toml", "migrated = 1\n[flags]\ngithub_extension = true\n");
    server.call("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())},
                                       {"pr", "https://github.com/acme/tool/pull/7"}}));
    // `rpc` gives the whole answer, so the key is read from its `result`; `call` gives the result
    // itself. `post` sends the key in a header with each request.
    auto paired = server.rpc(json::object{{"method", "github_extension.pair"}, {"params", nullptr}});
    key = text_at(paired.at("result"), "key");
  }

  // Sends one request to a route of the extension. The port is read from runtime.json on each
  // call, so no test has to know it beforehand.
  Answer post(const std::string& route, const json::value& body) {
    auto info = json::parse(read_text(server.home() / "runtime.json"));
    const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
    auto reply = send_request(port, "POST", "/api/github-extension/" + route,
                              {{"content-type", "application/json"}, {"x-zenip-extension-key", key}},
                              json::to_compact(body));
    // Refusals are parsed as well, so each reply on these routes has to be JSON, whatever its
    // status; anything else throws here and fails the test.
    return {reply.status, json::parse(reply.body)};
  }
  Answer ask(std::initializer_list<std::pair<std::string_view, json::value>> more) {
    auto question = params({{"pull", "https://github.com/acme/tool/pull/7/files"},
                            {"side", "new"},
                            {"start", 10},
                            {"end", 10},
                            {"text", "Why ten?"},
                            {"path", "src/app.txt"}})
                        .as_object();
    for (const auto& [name, value] : more) question[name] = value;
    return post("ask", question);
  }
  // `since` is a message id, and the answer starts with that message itself. The pull request is
  // given in its short form here, while `ask` gives the full address.
  Answer conversation(const std::string& since) {
    return post("conversation", params({{"pull", "acme/tool#7"}, {"since", json::value(since)}}));
  }
  // The page's `Conversation` names the thread.
  void name_conversation(const std::string& id) {
    // Edits the page's file in the book directly and puts the new line right after `Base`. If the
    // page had no such line, `find` would give `npos` and `replace` would throw, so a changed page
    // layout cannot pass unnoticed.
    const auto file = server.book() / (page + ".md");
    auto text = read_text(file);
    const std::string base = "Base: origin/main\n";
    text.replace(text.find(base), base.size(), base + "Conversation: " + id + "\n");
    write_text(file, text);
  }
  // Looks a conversation up by id among the document's comments. An unknown id gives null, which
  // is why callers assert that they got an object before reading it.
  json::value thread(const std::string& id) {
    const auto listed = server.call("comment.list", params({{"document", "d1"}}));
    for (const auto& one : listed.as_array()) {
      if (text_at(one, "id") == id) return one;
    }
    return nullptr;
  }
};

// Takes each message's time out, after checking it is today's (the server's clock runs on
// from the fixed start).
void without_times(json::value& answer) {
  // Works on the caller's answer in place. With the times gone, the rest of a message can be
  // compared as exact text.
  for (auto& message : answer.at("messages").as_array()) {
    EXPECT_TRUE(text_at(message, "at").starts_with("2026-12-17T09:")) << message;
    message.as_object().erase("at");
  }
}

std::string sha256_of(const std::string& text) {
  // `printf %s` adds no newline, so the digest covers the text alone. sha256sum prints the 64 hex
  // digits first and a file name after them, which the `substr` drops. The text stands between
  // single quotes and must hold none itself.
  return sh(std::filesystem::temp_directory_path(), "printf %s '" + text + "' | sha256sum").substr(0, 64);
}

TEST_F(ExtensionQuestions, QuestionsReachTheAgentAtTheLinesOfEitherSide) {
  auto started = server.call("comment.add", params({{"document", "d1"}, {"page", json::value(page)},
                                                    {"body", "I am on the review"}, {"agent", json::object{{"pane", "w1:p1"}}}}));
  const std::string conversation_id = text_at(started, "id");
  // Has to come before the first question: the page's `Conversation` line is what makes the
  // questions replies to this thread.
  name_conversation(conversation_id);
  const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";

  auto asked = ask({{"text", "  Why ten?\n"}});
  ASSERT_EQ(asked.status, 200u) << asked.body;
  // Comparing the compact text pins the order of the keys as well as the values. `behind` is false
  // because the fetched head and the review's branch are both feature/x.
  EXPECT_EQ(json::to_compact(asked.body), R"({"conversation":")" + conversation_id +
                                              R"(","message":"r1","agent":"claude","path":"src/app.txt","behind":false})");
  // The old side, the file named by GitHub's anchor alone, the repository in other letter case.
  auto old_side = ask({{"pull", "ACME/tool#7"}, {"side", "old"}, {"start", 2}, {"end", 3}, {"text", "And these?"},
                       {"path", nullptr}, {"anchor", json::value("diff-" + sha256_of("src/app.txt"))}});
  ASSERT_EQ(old_side.status, 200u) << old_side.body;
  EXPECT_EQ(text_at(old_side.body, "message"), "r2");
  // The request gave a null path and the anchor `diff-` plus the SHA-256 of the path, so the
  // server had to find the file by hashing the paths it knows.
  EXPECT_EQ(text_at(old_side.body, "path"), "src/app.txt");

  const auto stored = thread(conversation_id);
  ASSERT_TRUE(stored.is_object());
  const auto& replies = stored.at("replies").as_array();
  ASSERT_EQ(replies.size(), 2u);
  // The surrounding blanks and the newline of the question are gone in the stored body.
  EXPECT_EQ(text_at(replies.at(0), "body"), "Why ten?");
  EXPECT_EQ(text_at(replies.at(0), "author"), "user");
  EXPECT_EQ(json::to_compact(replies.at(0).at("to")), R"(["claude"])");
  struct Side {
    std::string side;
    std::string commit;
    unsigned start, end;
  };
  // The n-th entry belongs to the n-th reply. Lines of the new side are anchored to the branch's
  // commit and lines of the old side to main's, since a line number means something only together
  // with the commit it was counted in.
  const std::vector<Side> sides = {{"new", repo.rev("feature/x"), 10, 10}, {"old", repo.rev("main"), 2, 3}};
  for (std::size_t i = 0; i < sides.size(); ++i) {
    const auto& reference = replies.at(i).at("refs").at(0);
    const auto& anchor = reference.at("anchor");
    EXPECT_EQ(text_at(anchor, "side"), sides[i].side);
    EXPECT_EQ(text_at(anchor, "commit"), sides[i].commit) << sides[i].side;
    EXPECT_EQ(anchor.at("start_line").to_number<unsigned>(), sides[i].start);
    EXPECT_EQ(anchor.at("end_line").to_number<unsigned>(), sides[i].end);
    // Both sides name the file in the review's worktree, even the old one, whose text is that of
    // main.
    EXPECT_EQ(text_at(reference.at("file"), "path"), (worktree / "src/app.txt").string());
    EXPECT_EQ(text_at(reference.at("file"), "root"), worktree.string());
  }

  // Since the newest message: that one alone; since the first: all of them.
  auto newest = conversation("r2");
  ASSERT_EQ(newest.status, 200u) << newest.body;
  without_times(newest.body);
  EXPECT_EQ(json::to_compact(newest.body),
            R"({"conversation":")" + conversation_id + R"(","resolved":false,"messages":[{"id":"r2","author":"user",)"
            R"("body":"And these?","lines":{"path":"src/app.txt","side":"old","start":2,"end":3},"working":false}]})");
  auto all = conversation(conversation_id);
  ASSERT_EQ(all.status, 200u) << all.body;
  without_times(all.body);
  const auto& messages = all.body.at("messages").as_array();
  // The agent's opening message counts as a message of the conversation, so it and the two replies
  // make three.
  ASSERT_EQ(messages.size(), 3u);
  // The opening message refers to no lines, so it has no `lines` member at all, not a null one.
  // Its `agent` member is likewise missing from the user's message checked above.
  EXPECT_EQ(json::to_compact(messages.at(0)), R"({"id":")" + conversation_id +
                                                  R"(","author":"agent","agent":"claude","body":"I am on the review",)"
                                                  R"("working":false})");
  EXPECT_EQ(json::to_compact(messages.at(1).at("lines")), R"({"path":"src/app.txt","side":"new","start":10,"end":10})");
  // An id the conversation does not hold is refused, not answered with an empty list, so the
  // caller can tell a wrong id from a quiet conversation.
  auto unknown = conversation("r9");
  EXPECT_EQ(unknown.status, 400u);
  EXPECT_EQ(json::to_compact(unknown.body),
            R"({"error":{"code":"invalid","message":"r9 is no message of the review's conversation."}})");
}

TEST_F(ExtensionQuestions, QuestionsThatCannotBeAskedAreRefusedWithTheirReason) {
  struct Case {
    std::string name;
    // The members to change in the valid question below; the others keep their values, so a
    // refusal can be put down to these.
    std::vector<std::pair<std::string_view, json::value>> question;
    unsigned status;
    std::string code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"blank question", {{"text", " \n\t "}}, 400, "invalid", "The question is empty."},
      {"line 0", {{"start", 0}, {"end", 3}}, 400, "invalid", "Lines 0 to 3 are no lines of a file."},
      {"end before start", {{"start", 5}, {"end", 4}}, 400, "invalid", "Lines 5 to 4 are no lines of a file."},
      {"no pull request", {{"pull", "acme/tool"}}, 400, "invalid", "acme/tool is no pull request on GitHub."},
      {"issue address", {{"pull", "https://github.com/acme/tool/issues/7"}}, 400, "invalid",
       "https://github.com/acme/tool/issues/7 is no pull request on GitHub."},
      {"no open review", {{"pull", "acme/tool#8"}}, 404, "no_review", "No review of acme/tool#8 is open in zenip."},
      {"file not in the diff", {{"path", "src/gone.txt"}}, 400, "invalid",
       "src/gone.txt is no file the review in zenip shows. Its worktree may stand behind GitHub."},
      {"unknown anchor", {{"path", nullptr}, {"anchor", "diff-0123"}}, 400, "invalid",
       "The file is no file the review in zenip shows. Its worktree may stand behind GitHub."},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that one case's changes do not leak into the next. A null path
    // with an anchor, as in the last case, replaces the path and adds a member.
    auto question = params({{"pull", "acme/tool#7"}, {"side", "new"}, {"start", 1}, {"end", 1}, {"text", "q"},
                            {"path", "src/app.txt"}})
                        .as_object();
    for (const auto& [name, value] : c.question) question[name] = value;
    auto answer = post("ask", question);
    EXPECT_EQ(answer.status, c.status) << c.name << " " << answer.body;
    EXPECT_EQ(json::to_compact(answer.body),
              json::to_compact(json::object{{"error", json::object{{"code", c.code}, {"message", c.message}}}}))
        << c.name;
  }
  // Nothing was filed.
  EXPECT_TRUE(server.call("comment.list", params({{"document", "d1"}})).as_array().empty());
  // A review marked done is no open review.
  server.call("review.done", params({{"document", "d1"}, {"page", json::value(page)}}));
  // The default question was fine while the review was open, so the 404 comes from the review
  // being done.
  auto done = ask({});
  EXPECT_EQ(done.status, 404u) << done.body;
  EXPECT_EQ(text_at(done.body.at("error"), "message"), "No review of acme/tool#7 is open in zenip.");
}

TEST_F(ExtensionQuestions, APendingConversationIsNoneYetButQuestionsStillArrive) {
  // The pending comment is on another page, and `name_conversation` then makes the review page
  // point at it.
  auto pending = server.call("comment.add", params({{"document", "d1"}, {"page", "index"}, {"body", "later"},
                                                    {"author", "user"}, {"pending", true}}));
  const std::string pending_id = text_at(pending, "id");
  name_conversation(pending_id);
  // The id is the one the page names, yet the route refuses it as long as that comment is pending.
  auto none = conversation(pending_id);
  EXPECT_EQ(none.status, 400u);
  EXPECT_EQ(text_at(none.body.at("error"), "message"), "The review in zenip has no conversation yet.");

  auto asked = ask({});
  ASSERT_EQ(asked.status, 200u) << asked.body;
  const std::string filed = text_at(asked.body, "conversation");
  EXPECT_NE(filed, pending_id);
  // A question that opens a conversation is its first message, so both ids are the same. A reply
  // gets an id of its own, such as r1 in the first test.
  EXPECT_EQ(text_at(asked.body, "message"), filed);  // a conversation of its own
  // The agent had spoken in the conversation of the first test and was named there; this
  // conversation is new, and the answer names none.
  EXPECT_TRUE(asked.body.at("agent").is_null());
  const auto stored = thread(filed);
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(text_at(stored, "body"), "Why ten?");
  // The pending conversation stays as it was.
  EXPECT_EQ(conversation(pending_id).status, 400u);
}

TEST_F(ExtensionQuestions, BehindOnceGitHubHasAnotherHead) {
  // The pull request's fetched head is no longer the review's branch.
  sh(repo.repo / ".claude" / "worktrees" / "pr-7", "git update-ref refs/zenip/pull/7 main");
  // The question is still accepted; `behind` is only a hint in the answer that the lines on GitHub
  // may differ from those in the review.
  auto asked = ask({});
  ASSERT_EQ(asked.status, 200u) << asked.body;
  EXPECT_EQ(asked.body.at("behind"), true);
}

// Bodies the extension never sends: every one is answered with a status of the routes'
// table, and the server stays up.
TEST_F(ExtensionQuestions, MangledQuestionsGetAnAnswer) {
  const std::string seed =
      R"({"pull":"https://github.com/acme/tool/pull/7","side":"new","start":1,"end":2,"text":"why?",)"
      R"("path":"src/app.txt","anchor":null})";
  const std::vector<std::string> pieces = {"\"",  "{",   "}",   ",",  ":",    "null", "\\u0000", "#7",
                                           "/pull/", "old", "-1", "1e9", "4294967296", "..", "diff-", " "};
  const std::set<unsigned> statuses = {200, 400, 404, 415, 422, 500};
  // The fixed seed gives the same sequence of bodies in each run. How far a run gets in it depends
  // on the machine, as the loop ends by time.
  std::mt19937 random(59);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int asked = 0;
  while (std::chrono::steady_clock::now() < until) {
    const auto body = mutate_text(seed, random, pieces, 4);
    auto info = json::parse(read_text(server.home() / "runtime.json"));
    const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
    // Sent without `post`, because a mangled body is often no JSON and must go out as it is.
    auto reply = send_request(port, "POST", "/api/github-extension/ask",
                              {{"content-type", "application/json"}, {"x-zenip-extension-key", key}}, body);
    // The body is printed on failure, which is enough to repeat the request by hand.
    ASSERT_TRUE(statuses.contains(reply.status)) << reply.status << " " << body << " " << reply.body;
    if (reply.status == 500) {
      // Only a failure the review's own checks name, with its text.
      auto error = json::parse(reply.body).at("error");
      EXPECT_EQ(text_at(error, "code"), "failed") << body;
      EXPECT_FALSE(text_at(error, "message").empty()) << body;
    }
    ++asked;
  }
  // Guards against a loop that never ran and so proved nothing.
  EXPECT_GT(asked, 0);
  // A proper question after the mangled ones shows that the server still works and that the review
  // is still open.
  EXPECT_EQ(ask({}).status, 200u);
}

}  // namespace
}  // namespace zenip::testing
