// The github methods against a real server with the gh stand-in first on PATH: the
// card of github.pull in its order, kept and shared between callers, GitHub off, a
// hung gh, unknown pull requests and links, and github.ask's conversation.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/fs.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "support/conversation_server.hpp"
#include "support/git_run.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

const std::string tool7 = "https://github.com/acme/tool/pull/7";

// Callers put the result straight into expected JSON, so it has to come without git's final
// newline.
std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) { return zenip::testing::git_line(folder, arguments); }

class GithubMethods : public ::testing::Test {
 protected:
  // Declared before the server, whose environment is built from this path.
  TempDir gh_dir;
  ConversationServer server{"documents/book",
                            {{"PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + std::getenv("PATH")},
                             {"ZENIP_PATH_ONLY", "1"},
                             {"ZENIP_GH_LOG", (gh_dir / "gh.log").string()},
                             {"GH_STATE", gh_dir.path().string()}}};

  // Appends, so the settings already in the file stay, and starts with a newline so that the
  // table's header gets a line of its own. The stream closes on return, so the text is in the file
  // before the next request.
  void github_on() {
    std::ofstream config(server.home() / "config.toml", std::ios::app);
    config << "\n[github]\nenabled = true\n";
  }
  // The count relies on the log having one line for each run. No log yet means no run.
  std::size_t gh_runs() const {
    auto log = fs::read_file_if_exists(gh_dir / "gh.log");
    return log ? static_cast<std::size_t>(std::count(log->begin(), log->end(), '\n')) : 0;
  }
  // `max_age_ms` is the age up to which a kept card will do: 0 makes gh run again, 60000 accepts a
  // card up to a minute old.
  json::value pull(std::uint64_t max_age_ms, const std::string& url = tool7) {
    return server.call("github.pull", params({{"url", json::value(url)}, {"max_age_ms", max_age_ms}}));
  }
  std::string pull_error(std::uint64_t max_age_ms, const std::string& url = tool7) {
    auto error = server.error("github.pull", params({{"url", json::value(url)}, {"max_age_ms", max_age_ms}}));
    return text_at(error, "code") + ": " + text_at(error, "message");
  }
};

TEST_F(GithubMethods, OffAnswersWithoutRunningGh) {
  EXPECT_EQ(pull_error(0), "github_failed: GitHub is off; turn it on under Settings › GitHub");
  EXPECT_EQ(gh_runs(), 0u);
}

TEST_F(GithubMethods, CardOverRpcInOrderThenKept) {
  github_on();
  auto answer = server.rpc(json::object{{"id", 1}, {"method", "github.pull"}, {"params", json::object{{"url", tool7}}}});
  const auto& card = answer.at("result").as_object();
  std::vector<std::string> keys;
  for (const auto& member : card) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"age_ms", "local_head", "repo", "number", "url", "title", "author", "base",
                                            "head", "commit", "committed_at", "status", "reviewers", "checks"}));
  EXPECT_EQ(json::to_compact(card.at("reviewers")),
            R"([{"name":"mona","url":"https://github.com/mona","avatar":"https://avatars/mona","state":"approved","bot":false,"team":false},)"
            R"({"name":"core","url":"https://github.com/orgs/acme/teams/core","avatar":"https://avatars/core","state":"requested","bot":false,"team":true}])");
  EXPECT_EQ(text_at(card, "status"), "approved");
  EXPECT_EQ(text_at(card.at("checks").as_array()[0], "name"), "lint");
  EXPECT_EQ(text_at(card.at("checks").as_array()[0], "state"), "failure");
  // The request names no document whose clone could be asked for the branch.
  EXPECT_TRUE(card.at("local_head").is_null());
  // One run of gh brings the whole card, reviewers and checks included.
  EXPECT_EQ(gh_runs(), 1u);
  // Owner and name go raw, the number typed.
  auto log = fs::read_file(gh_dir / "gh.log");
  EXPECT_NE(log.find("\t-f\towner=acme\t-f\tname=tool\t-F\tnumber=7\n"), std::string::npos) << log;

  auto kept = pull(60000);
  // The card from the first request is far younger than a minute, so the count stays at 1 until
  // the age of 0 below raises it to 2.
  EXPECT_EQ(gh_runs(), 1u);
  EXPECT_LT(kept.at("age_ms").as_uint64(), 60000u);
  pull(0);
  EXPECT_EQ(gh_runs(), 2u);
}

// The book is a clone of the pull request's repository: the head of a branch its
// remote knows is that commit, any other branch null.
TEST_F(GithubMethods, HeadIsTheLocalClonesBranchOrNull) {
  // GitHub stays off in this test, so the answers have to come from the clone.
  git(server.book(), {"init", "-q", "-b", "main"});
  git(server.book(), {"add", "."});
  git(server.book(), {"commit", "-q", "-m", "first"});
  git(server.book(), {"remote", "add", "origin", "https://github.com/acme/tool.git"});
  // Creates the remote's branch by hand, without a fetch. The local branch is main, so `topic` can
  // be found nowhere but among the remote's branches.
  git(server.book(), {"update-ref", "refs/remotes/origin/topic", "HEAD"});
  const std::string commit = git(server.book(), {"rev-parse", "HEAD"});
  auto head = [&](const std::string& branch) {
    return json::to_compact(server.call(
        "github.head", params({{"url", json::value(tool7)}, {"branch", json::value(branch)}, {"document", "d1"}})));
  };
  EXPECT_EQ(head("topic"), "{\"head\":\"" + commit + "\"}");
  // A branch the clone does not know is an ordinary answer with null, not an error.
  EXPECT_EQ(head("gone"), "{\"head\":null}");
}

TEST_F(GithubMethods, ConcurrentAskersShareOneRun) {
  github_on();
  // Holds the run open for a second, so the other askers arrive while it is still going. One that
  // came later would get the kept card, as the age allows five minutes.
  fs::write_file_atomic(gh_dir / "sleep", "1");
  std::vector<std::thread> threads;
  std::vector<std::string> titles(4);
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // `i` is copied because the loop changes it while the threads run. Each thread writes its own
    // element of `titles`, which is sized beforehand, so no lock is needed before the joins.
    threads.emplace_back([&, i] {
      // Each thread has a connection of its own, so the requests do not queue up behind one
      // another on a shared one.
      auto client = LineClient::to(server.home());
      auto reply = client.call("github.pull", params({{"url", json::value(tool7)}, {"max_age_ms", 300000}}));
      titles[i] = text_at(reply.at("result"), "title");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(titles, std::vector<std::string>(4, "Add the topic"));
  EXPECT_EQ(gh_runs(), 1u);
}

TEST_F(GithubMethods, HungGhKeepsTheOldCard) {
  github_on();
  auto first = pull(0);
  // gh hangs far past the 10 seconds zenip gives it: the answer comes at that limit.
  fs::write_file_atomic(gh_dir / "sleep", "60");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(pull_error(0), "github_failed: gh did not answer in time");
  // Well above the limit to allow for a slow machine, yet below the 60 seconds gh would take, so
  // waiting for gh to finish would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
  stdfs::remove(gh_dir / "sleep");
  // An hour is allowed, so the card fetched before the hang will do. The failed run has not thrown
  // it away.
  auto kept = pull(3600000);
  EXPECT_EQ(text_at(kept, "title"), text_at(first, "title"));
  // The card has aged through the wait of about 10 seconds. A card fetched just now would be much
  // younger.
  EXPECT_GE(kept.at("age_ms").as_uint64(), 9000u);
  // The first run and the hung one; the last request started none.
  EXPECT_EQ(gh_runs(), 2u);
}

TEST_F(GithubMethods, FailuresAreNamed) {
  github_on();
  // The age is 0 in these requests, so a kept card cannot hide the failure.
  EXPECT_EQ(pull_error(0, "https://github.com/acme/tool/pull/8"),
            "github_failed: GitHub has no pull request #8 in acme/tool");
  EXPECT_EQ(pull_error(0, "https://github.com/acme/tool/issues/3"),
            "invalid_params: `https://github.com/acme/tool/issues/3` is no GitHub pull request");
  // The short form is accepted elsewhere, so it is the number 0 that is refused here.
  EXPECT_EQ(pull_error(0, "acme/tool#0"), "invalid_params: `acme/tool#0` is no GitHub pull request");
  fs::write_file_atomic(gh_dir / "exit", "4");
  EXPECT_EQ(pull_error(0), "github_failed: gh failed: gh: made to fail");
  auto missing = server.error("github.pull", json::object{});
  EXPECT_EQ(text_at(missing, "code"), "invalid_params");
  EXPECT_EQ(text_at(missing, "message"), "missing field `url`");
}

TEST_F(GithubMethods, AskOpensAConversationAboutTheChecks) {
  github_on();
  auto asked = server.call("github.ask", params({{"document", "d1"}, {"page", "index"}, {"block", "b3"}, {"url", json::value(tool7)}}));
  const auto& comment = asked.at("comment");
  EXPECT_TRUE(text_at(comment, "body").starts_with(
      "Look at the checks of https://github.com/acme/tool/pull/7, branch `topic` into `main`, commit `1111111`.\n\n"
      "Failing:\n\n- `CI / lint`: https://ci/lint\n"))
      << text_at(comment, "body");
  EXPECT_EQ(text_at(comment, "author"), "user");
  EXPECT_TRUE(comment.at("auto_resolve").as_bool());
  EXPECT_EQ(text_at(asked.at("snapshot"), "title"), "Add the topic");
  // GitHub failing: the conversation names it and there is no snapshot.
  fs::write_file_atomic(gh_dir / "exit", "4");
  // The call itself succeeds although gh fails. The card fetched for the first question is not
  // used in its place, as the null snapshot shows.
  auto failed = server.call("github.ask", params({{"document", "d1"}, {"page", "index"}, {"url", json::value(tool7)}}));
  EXPECT_TRUE(failed.at("snapshot").is_null());
  EXPECT_NE(text_at(failed.at("comment"), "body").find("zenip could not read them: gh failed: gh: made to fail"),
            std::string::npos);
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

TEST_F(GithubMethods, PageBlocksAndPropertiesCarryTheKeptCard) {
  github_on();
  // Three blocks for three cases: one naming two pull requests, where the first counts, an empty
  // one that takes its pull request from the `PR` property, and one with text but no pull request
  // in it.
  fs::write_file_atomic(server.book() / "pulls.md",
                        "---\nPR: see acme/tool#7 and acme/tool#8\nOwner: acme/tool#9\n---\n# Pulls\n\n"
                        "```github\nsee acme/tool#7 and acme/tool#8\n```\n\n```github\n\n```\n\n```github\nno pull here\n```\n");
  // Collects the data of the page's github blocks in page order and puts the list of pull requests
  // from the properties last, so three blocks give four entries.
  auto blocks_of = [&] {
    auto view = server.call("page.get", params({{"document", "d1"}, {"page", "pulls"}}));
    std::vector<json::value> data;
    for (const auto& block : view.at("blocks").as_array()) {
      const auto* plugin = block.as_object().if_contains("plugin");
      if (plugin && text_at(*plugin, "plugin") == "github") data.push_back(plugin->at("data"));
    }
    data.push_back(view.at("pulls"));
    return data;
  };
  auto before = blocks_of();
  ASSERT_EQ(before.size(), 4u);
  EXPECT_EQ(json::to_compact(before[0]),
            R"({"pull":{"repo":"acme/tool","number":7,"url":"https://github.com/acme/tool/pull/7"},"refresh_ms":300000,"snapshot":null})");
  EXPECT_EQ(json::to_compact(before[1].at("pull")), json::to_compact(before[0].at("pull")));  // from the PR property
  EXPECT_TRUE(before[2].at("pull").is_null());
  // `Owner` names a pull request as well, but `PR` is the one property listed.
  ASSERT_EQ(before[3].as_array().size(), 1u);
  EXPECT_EQ(text_at(before[3].as_array()[0], "property"), "PR");
  EXPECT_EQ(text_at(before[3].as_array()[0], "value"), "see acme/tool#7 and acme/tool#8");
  EXPECT_EQ(gh_runs(), 0u);  // rendering never asks GitHub

  // Fetches the card outside the page. The second rendering then finds it, and the count of 1 at
  // the end shows that it did not ask again.
  pull(0);
  auto after = blocks_of();
  EXPECT_EQ(text_at(after[0].at("snapshot"), "title"), "Add the topic");
  EXPECT_LT(after[0].at("snapshot").at("age_ms").as_uint64(), 300000u);
  EXPECT_EQ(text_at(after[3].as_array()[0].at("snapshot"), "title"), "Add the topic");
  EXPECT_EQ(gh_runs(), 1u);
}

}  // namespace
}  // namespace zenip::testing
