// Comments of a pull request review sent into the human's pending GitHub review,
// against a real server, real git and the gh stand-in: the draft stored in state.json
// in its key order, refused twice, moved onto the file when GitHub cannot place its
// lines, previewed, taken back while pending and refused once submitted.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/fs.hpp"
#include "review/review_fixture.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

// The origin answers for github.com/acme/tool; pull request 7 is feature/x onto main.
struct PullRepo : ReviewRepo {
  PullRepo() {
    sh(repo, "git push -q origin feature/x:refs/pull/7/head feature/x:refs/heads/topic");
    sh(repo, "git config --global url." + origin.string() + ".insteadOf https://github.com/acme/tool.git");
    sh(repo, "git remote set-url origin https://github.com/acme/tool.git");
  }
};

class PendingComments : public ::testing::Test {
 protected:
  PullRepo repo;
  ConversationServer server{"documents/book",
                            {{"PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + std::getenv("PATH")},
                             {"ZENIP_PATH_ONLY", "1"},
                             {"ZENIP_GH_LOG", (repo.dir / "gh.log").string()},
                             {"GH_STATE", repo.dir.path().string()}}};
  json::value page = params({{"document", "d1"}, {"page", "review-7-add-the-topic"}});

  void SetUp() override {
    std::ofstream(server.home() / "config.toml", std::ios::app) << "\n[github]\nenabled = true\n";
    server.call("comment.add", params({{"document", "d1"}, {"body", "Reviewing #7"}, {"author", "user"}}));
    server.call("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())},
                                       {"pr", "acme/tool#7"}, {"thread", "c1"}}));
  }
  json::value with(std::initializer_list<std::pair<std::string_view, json::value>> more) {
    auto object = page.as_object();
    for (const auto& [key, value] : more) object[key] = value;
    return object;
  }
  std::string failure(std::string_view method, const json::value& params) {
    return text_at(server.error(method, params), "message");
  }
  // A reply of the review's conversation on lines 10 and 11 of src/app.txt at the head.
  std::string reply_on_lines() {
    const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";
    auto reply = server.call(
        "comment.reply",
        params({{"comment", "c1"},
                {"body", "Why ten?"},
                {"author", "user"},
                {"file", json::value((worktree / "src/app.txt").string())},
                {"anchor", json::object{{"type", "source"}, {"start_line", 10}, {"end_line", 11}, {"side", "new"},
                                        {"commit", json::value(repo.head())}}}}));
    return text_at(reply.at("replies").as_array().back(), "id");
  }
  // A place on lines 10 and 11 of src/app.txt at the head, as the pages give it.
  json::value lines_place() {
    const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";
    return json::object{{"file", json::value((worktree / "src/app.txt").string())},
                        {"anchor", json::object{{"type", "source"}, {"start_line", 10}, {"end_line", 11},
                                                {"side", "new"}, {"commit", json::value(repo.head())}}}};
  }
  json::array conversation_replies() {
    auto listed = server.call("comment.list", params({{"document", "d1"}}));
    for (const auto& thread : listed.as_array()) {
      if (text_at(thread, "id") == "c1") return thread.at("replies").as_array();
    }
    return {};
  }
  // The drafts state.json holds once it holds `count` of them, or after 30 seconds
  // (the saver writes soon after a change).
  json::array stored_drafts(std::size_t count) const {
    json::array drafts;
    eventually([&] {
      auto text = fs::read_file_if_exists(server.home() / "state.json");
      if (!text) return false;
      const auto stored = json::parse(*text);
      const auto* found = stored.as_object().if_contains("github_drafts");
      drafts = found ? found->as_array() : json::array();
      return drafts.size() == count;
    });
    return drafts;
  }
  std::string gh_log() const { return fs::read_file_if_exists(repo.dir / "gh.log").value_or(""); }
};

TEST_F(PendingComments, DraftStoredOnceThenTakenBack) {
  const auto message = reply_on_lines();
  EXPECT_EQ(failure("review.github_draft", with({{"message", json::value(message)}, {"body", " \n "}})),
            "the comment for GitHub is empty");
  EXPECT_EQ(failure("review.github_draft", with({{"message", "r99"}, {"body", "x"}})), "c1 has no message r99");
  EXPECT_EQ(failure("review.github_draft", with({{"message", "c1"}, {"body", "x"}})), "c1 is on no lines of the review");
  EXPECT_EQ(failure("review.github_draft", with({{"body", "x"}})), "review.github_draft needs the message");

  auto draft = server.call("review.github_draft", with({{"message", json::value(message)}, {"body", "  Rename ten, @claude.  "}}));
  std::vector<std::string> keys;
  for (const auto& member : draft.as_object()) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"document", "page", "comment", "message", "path", "side", "start", "end",
                                            "body", "url", "review", "node", "on_file", "created_at"}));
  EXPECT_EQ(text_at(draft, "path"), "src/app.txt");
  EXPECT_EQ(text_at(draft, "body"), "Rename ten, @claude.");
  EXPECT_TRUE(draft.at("on_file").as_bool());  // the stand-in refuses the lines once
  EXPECT_EQ(text_at(draft, "review"), "PRR_1");
  const auto log = gh_log();
  EXPECT_NE(log.find("body=Lines R10 to R11:\\n\\n```\\nline ten\\nline 11\\n```\\n\\nRename ten, @claude.\t-f\tsubject=FILE"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("-f\tcommit=" + repo.head()), std::string::npos);

  auto stored = stored_drafts(1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(json::to_compact(stored.at(0)), json::to_compact(draft));

  EXPECT_EQ(failure("review.github_draft", with({{"message", json::value(message)}, {"body", "again"}})),
            message + " is in your pending review already");

  const auto pull = server.call("review.diff", page).at("pull");
  EXPECT_EQ(pull.at("drafts").as_array().size(), 1u);
  EXPECT_EQ(pull.at("github_threads").as_array().size(), 1u);

  EXPECT_EQ(json::to_compact(server.call("review.github_remove", with({{"message", json::value(message)}}))), R"({"ok":true})");
  EXPECT_NE(gh_log().find("deletePullRequestReviewComment"), std::string::npos);
  EXPECT_TRUE(stored_drafts(0).empty());
  EXPECT_EQ(failure("review.github_remove", with({{"message", json::value(message)}})), message + " is in no pending review");
  // Sent again after taking it back; now the lines are placed.
  auto again = server.call("review.github_draft", with({{"message", json::value(message)}, {"body", "Rename ten."}}));
  EXPECT_FALSE(again.as_object().contains("on_file"));
}

TEST_F(PendingComments, ASubmittedCommentStays) {
  const auto message = reply_on_lines();
  server.call("review.github_draft", with({{"message", json::value(message)}, {"body", "Rename ten."}}));
  fs::write_file_atomic(repo.dir / "submitted", "");
  EXPECT_EQ(failure("review.github_remove", with({{"message", json::value(message)}})),
            "the comment is submitted on GitHub already; take it back there");
  EXPECT_EQ(stored_drafts(1).size(), 1u);
}

TEST_F(PendingComments, CommentWrittenForGitHubIsKeptInTheConversation) {
  const struct {
    json::value params;
    std::string message;
  } refused[] = {
      {with({{"body", "x"}}), "review.github_comment needs the place"},
      {with({{"place", lines_place()}, {"body", "\n  "}}), "the comment for GitHub is empty"},
      {with({{"place", json::object{{"page", "index"}}}, {"body", "x"}}),
       "the comment for GitHub is on no lines of the review"},
  };
  for (const auto& c : refused) EXPECT_EQ(failure("review.github_comment", c.params), c.message);
  EXPECT_EQ(gh_log().find("mutation"), std::string::npos);  // nothing was sent
  const auto before = conversation_replies().size();

  auto draft = server.call("review.github_comment", with({{"place", lines_place()}, {"body", " Rename ten. "}}));
  EXPECT_TRUE(draft.at("direct").as_bool());
  EXPECT_EQ(text_at(draft, "comment"), "c1");
  EXPECT_EQ(text_at(draft, "body"), "Rename ten.");
  auto replies = conversation_replies();
  ASSERT_EQ(replies.size(), before + 1);
  const auto& reply = replies.back();
  EXPECT_EQ(text_at(reply, "id"), text_at(draft, "message"));
  EXPECT_EQ(text_at(reply, "body"), "Rename ten.");
  EXPECT_TRUE(reply.at("github").as_bool());
  EXPECT_FALSE(reply.as_object().contains("to"));  // addressed to no agent
  EXPECT_EQ(reply.at("refs").as_array().size(), 1u);
  EXPECT_EQ(stored_drafts(1).size(), 1u);

  // Taken back: the draft and the reply that recorded it go.
  server.call("review.github_remove", with({{"message", draft.at("message")}}));
  EXPECT_TRUE(stored_drafts(0).empty());
  EXPECT_EQ(conversation_replies().size(), before);
}

// When the conversation refuses the reply after GitHub took the comment, the comment
// comes out of the pending review again and nothing is stored; one GitHub will not let
// go of is named in the answer, so the human knows it stands there.
class RefusedReply : public PendingComments {
 protected:
  // Sends a comment; while GitHub takes it, the review page is archived (its
  // conversation then takes no replies) and, with `github_fails`, gh fails from then on.
  // The stand-in refuses the lines once; the comment lands with the call on the file,
  // which the stand-in holds until the archive is done, so the order is always that.
  json::value send_while_archiving(bool github_fails) {
    fs::write_file_atomic(repo.dir / "hold", "subject=FILE");
    json::value answer;
    const auto request = with({{"place", lines_place()}, {"body", "Rename ten."}});
    std::thread sending([&] {
      answer = server.rpc(json::object{{"method", "review.github_comment"}, {"params", request}});
    });
    const bool held = eventually([&] { return std::filesystem::exists(repo.dir / "held"); });
    if (held) {
      server.call("page.archive", params({{"document", "d1"}, {"page", "review-7-add-the-topic"}}));
      if (github_fails) fs::write_file_atomic(repo.dir / "exit", "1");
    }
    fs::write_file_atomic(repo.dir / "release", "");
    sending.join();
    EXPECT_TRUE(held) << gh_log();
    return answer;
  }
};

TEST_F(RefusedReply, TakesTheCommentBackOutOfGitHub) {
  const auto answer = send_while_archiving(false);
  ASSERT_TRUE(answer.as_object().contains("error")) << json::to_compact(answer);
  EXPECT_EQ(text_at(answer.at("error"), "message"), "the thread is on an archived page and takes no replies");
  const auto log = gh_log();
  EXPECT_NE(log.find("deletePullRequestReviewComment"), std::string::npos) << log;
  EXPECT_NE(fs::read_file_if_exists(repo.dir / "deleted").value_or("").find("PRRC_"), std::string::npos);
  EXPECT_TRUE(stored_drafts(0).empty());
}

TEST_F(RefusedReply, NamesACommentGitHubKeeps) {
  const auto answer = send_while_archiving(true);
  ASSERT_TRUE(answer.as_object().contains("error")) << json::to_compact(answer);
  EXPECT_EQ(text_at(answer.at("error"), "message"),
            "the thread is on an archived page and takes no replies; the comment stays in your pending review on "
            "GitHub: https://github.com/acme/tool/pull/7#discussion_r1");
  EXPECT_TRUE(stored_drafts(0).empty());
}

TEST_F(PendingComments, PreviewShowsWhatGitHubWouldGet) {
  const auto message = reply_on_lines();
  auto preview = server.call(
      "review.github_preview",
      with({{"message", json::value(message)}, {"body", "See [1] and ask @someone.\n\n![shot](a.png)"}}));
  const std::string commit = repo.head();
  EXPECT_EQ(text_at(preview, "markdown"),
            "See ([src/app.txt lines 10 to 11](https://github.com/acme/tool/blob/" + commit +
                "/src/app.txt#L10-L11)) and ask @someone.\n\n_(picture in zenip: shot)_");
  EXPECT_EQ(preview.at("notes").as_array().size(), 2u);
  EXPECT_FALSE(preview.at("suggestion").as_bool());
  EXPECT_EQ(json::to_compact(preview.at("excerpts")),
            R"([{"url":"https://github.com/acme/tool/blob/)" + commit + R"(/src/app.txt#L10-L11","commit":")" + commit +
                R"(","path":"src/app.txt","start":10,"end":11,"lines":["line ten","line 11"]}])");
  EXPECT_EQ(failure("review.github_preview", page), "review.github_preview needs the message or the place");
  EXPECT_EQ(gh_log().find("graphql"), std::string::npos);  // a preview sends nothing
}

}  // namespace
}  // namespace zenip::testing
