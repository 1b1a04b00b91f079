// An agent's reply with --until through a real server: conditions read against the
// session, a real git repository and the book, stored (met at once where they hold),
// the answer's notice, and every refusal with its message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/conversation_server.hpp"
#include "support/moments.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Sends agent replies with conditions to a running server and checks what is stored or which
// message refuses them. The fixture first adds this comment, which becomes thread c1, and then
// makes a git repository beside the server's files. reply_with sends the request and returns the
// whole answer; stored and failure each take one side of it, the result or the error message.
// Tests that count replies rely on c1 starting with none.
json::value human_comment() {
  return params({{"document", "d1"}, {"body", "Is this right?"}, {"page", "index"}, {"author", "user"}});
}

// A repository with one commit on main whose origin is on GitHub.
stdfs::path make_repository(const stdfs::path& dir) {
  stdfs::create_directories(dir);
  const std::string quoted = "'" + dir.string() + "'";
  // The name and email are given on the command line, so the commit works on a machine without git
  // settings. The empty commit is what makes the branch main exist; after init alone there would
  // be no commit for it to point at.
  const std::string script = "cd " + quoted +
                             " && git init -q -b main && git -c user.name=t -c user.email=t@e commit -q "
                             "--allow-empty -m first && git remote add origin https://github.com/o/r.git";
  EXPECT_EQ(std::system(script.c_str()), 0);
  return dir;
}

// GoogleTest builds a new fixture for each test, so replies stored by one test are not seen by
// another.
class ReplyConditions : public ::testing::Test {
 protected:
  // With TZ set to UTC a clock time such as 17:45 means the same on any machine, and ZENIP_NOW
  // puts that time in the past.
  ReplyConditions() : server("documents/book", {{"ZENIP_NOW", "2026-12-17T18:00:00Z"}, {"TZ", "UTC"}}) {
    server.call("comment.add", human_comment());
    repo = make_repository(server.dir().path() / "repo");
  }
  json::value reply_with(std::vector<std::string> until, std::optional<stdfs::path> cwd) {
    json::array texts;
    for (auto& text : until) texts.push_back(json::value(text));
    json::object agent{{"kind", "claude"}};
    // Without a cwd the key is left out altogether, which is how the tests ask as an agent whose
    // place of work is unknown.
    if (cwd) agent["cwd"] = cwd->string();
    return server.reply("comment.reply", params({{"comment", "c1"}, {"body", "waiting"}, {"until", texts},
                                                 {"agent", agent}}));
  }
  std::string failure(std::vector<std::string> until, std::optional<stdfs::path> cwd = std::nullopt) {
    json::value answer = reply_with(std::move(until), std::move(cwd));
    const auto* error = answer.as_object().if_contains("error");
    // A reply that was accepted against expectation comes back as "stored: " and its JSON, so the
    // failed comparison shows what the server did.
    return error ? std::string(error->at("message").as_string()) : "stored: " + json::to_compact(answer);
  }
  json::object stored(std::vector<std::string> until, std::optional<stdfs::path> cwd = std::nullopt) {
    json::value answer = reply_with(std::move(until), std::move(cwd));
    EXPECT_TRUE(answer.as_object().contains("result")) << answer;
    return answer.at("result").as_object();
  }
  // Returns a copy, so the result stays valid when the thread passed in is a temporary, as in
  // last_reply(stored(...)). The thread must have at least one reply.
  static json::object last_reply(const json::object& thread) {
    return thread.at("replies").as_array().back().as_object();
  }

  ConversationServer server;
  stdfs::path repo;
};

TEST_F(ReplyConditions, ConditionsAreReadCheckedAndStored) {
  // The spaces around the first condition are there to be trimmed: its stored text is "time 20m".
  json::object thread = stored({" time 20m ", "time 17:45"});
  json::object reply = last_reply(thread);
  const json::array& until = reply.at("until").as_array();
  ASSERT_EQ(until.size(), 2u);
  EXPECT_EQ(until[0].at("text"), "time 20m");
  EXPECT_EQ(until[0].at("kind"), "time");
  // Twenty minutes after the reply was written, on the server's clock: it started at
  // 18:00 and runs on with the real time, however long the set-up took.
  const auto written = test::at(reply.at("created_at").as_string());
  const auto due = test::at(until[0].at("at").as_string());
  // 1200 seconds are the twenty minutes. Both nanos are made signed before subtracting, since due
  // may have the smaller one: 100 less 900 has to give -800 and not wrap around.
  const std::int64_t off_by = (due.seconds - written.seconds - 1200) * 1'000'000'000 +
                              (static_cast<std::int64_t>(due.nanos) - static_cast<std::int64_t>(written.nanos));
  // The due time and created_at may come from two readings of the running clock, so they may
  // differ by less than a second either way.
  EXPECT_LT(std::abs(off_by), 1'000'000'000) << until[0] << " " << reply.at("created_at");
  EXPECT_TRUE(until[0].at("at").as_string().starts_with("2026-12-17T18:2")) << until[0];
  EXPECT_FALSE(until[0].as_object().contains("met_at"));
  // 17:45 written at 18:00 waits for 17:45 the next day.
  EXPECT_EQ(until[1].at("at"), "2026-12-18T17:45:00Z");
  EXPECT_EQ(reply.at("working"), true);
  // The summary joins the conditions with "or" in the order given and shows the clock time alone,
  // even for the one due the next day.
  EXPECT_EQ(reply.at("waiting"), "18:20 or 17:45");
  EXPECT_FALSE(thread.contains("hint"));

  // The text is kept as typed, with both number signs, while the number is read as 12. The
  // repository o/r comes from the origin remote of the cwd.
  json::object pull = last_reply(stored({"pr ##12 merged"}, repo / "."));
  // Comparing the whole object also shows that no met or met_at was added.
  EXPECT_EQ(json::to_compact(pull.at("until").at(0)),
            R"({"text":"pr ##12 merged","kind":"pull","repo":"o/r","number":12,"until":"merged"})");
  json::object main = last_reply(stored({"main has main"}, repo));
  // The stored path is the canonical one, so a temporary directory reached through a symbolic link
  // still compares equal.
  EXPECT_EQ(main.at("until").at(0).at("repo"), json::value(stdfs::canonical(repo).string()));
}

TEST_F(ReplyConditions, AConditionTrueAlreadyIsStoredMetAndSaidSo) {
  // Process 0 counts as ended, while process 1 runs for as long as the system does. One reply thus
  // holds a met and an unmet condition, and the hint names the met one alone.
  json::object thread = stored({"pid 0", "pid 1"});
  const json::object reply = last_reply(thread);
  const json::array& until = reply.at("until").as_array();
  EXPECT_EQ(until[0].at("met"), "process 0 ended");
  EXPECT_TRUE(until[0].as_object().contains("met_at"));
  EXPECT_FALSE(until[1].as_object().contains("met"));
  EXPECT_EQ(thread.at("hint"), "What you wait for has happened already: process 0 ended. Go on with the work.");
}

TEST_F(ReplyConditions, Refusals) {
  // It lies beside the repository and not below it, because git looks for a repository in the
  // parent directories too.
  const stdfs::path plain = server.dir().path() / "plain";
  stdfs::create_directories(plain);
  struct Case {
    std::vector<std::string> until;
    std::optional<stdfs::path> cwd;
    std::string message;
  };
  // Some rows also fix the order of the checks. `pr x12 merged` has no cwd either, yet the message
  // is about the number, so that is read first. In the row with `pid 0` and `frobnicate` one
  // unreadable condition refuses the whole reply, though the other would be met at once.
  const std::vector<Case> cases{
      {{"main has -x"}, repo, "-x is no commit"},
      {{"main has nowhere"}, repo, stdfs::canonical(repo).string() + " has no branch `nowhere`"},
      {{"run e2e"}, repo, "there is no run `e2e` of `zenip progress`; start it before you wait for it"},
      {{"pr 12 merged"}, std::nullopt, "zenip does not know where you work"},
      {{"pr x12 merged"}, std::nullopt, "`x12` names no pull request; write `pr 212 merged`"},
      {{"pr 12 merged"}, plain, plain.string() + " is not inside a git repository"},
      {{"queue merge"}, repo, "only an agent of the session stands in its queues"},
      {{"reply c9"}, repo, "there is no thread `c9`"},
      {{"index status=done"}, repo, "the pages of d1 use no property `status`"},
      {{"nowhere status=done"}, repo, "the book d1 has no page `nowhere`; `zenip page list d1` names them"},
      {{"answers index q1"}, repo,
       "page `index` has no questions block `q1`; `zenip page show d1 index` names its blocks"},
      {{"pid 0", "frobnicate"}, repo,
       "zenip cannot check `frobnicate`; --until takes `queue <name>`, `run <id>`, `pid <number>`, "
       "`main has <branch>`, `pr <number> merged|approved|checks`, `time 17:45` or `time 20m`, "
       "`answers <page> <block>`, `<page> <property>=<value>`, `reply <thread>`"},
      // A bare number counts minutes: none of them is no time to wait for.
      {{"time 0"}, repo,
       "zenip cannot check `time 0`; --until takes `queue <name>`, `run <id>`, `pid <number>`, "
       "`main has <branch>`, `pr <number> merged|approved|checks`, `time 17:45` or `time 20m`, "
       "`answers <page> <block>`, `<page> <property>=<value>`, `reply <thread>`"},
  };
  // In each row the condition that causes the refusal is the last one, so back() names it when a
  // row fails.
  for (const auto& c : cases) EXPECT_EQ(failure(c.until, c.cwd), c.message) << c.until.back();
  // Nothing was stored by any of them.
  EXPECT_EQ(stored({"time 5m"}).at("replies").as_array().size(), 1u);
}

TEST_F(ReplyConditions, TheFlagOffRefusesUntilAndTheHumanIsNeverRefused) {
  // The server is already running, so the changed flag has to take effect on the next request
  // without a restart.
  write_text(server.home() / "config.toml", "[flags]\nwait_conditions = false\n");
  EXPECT_EQ(failure({"time 20m"}),
            "--until belongs to the experimental feature \"Wait conditions\", which is off; `zenip config set "
            "flags.wait_conditions true` turns it on");
  // The same word that is refused from an agent is dropped here and the reply is stored without
  // it. It is the first reply of the thread, because the agent's refused one left nothing behind.
  json::value human = server.call("comment.reply", params({{"comment", "c1"}, {"body", "x"}, {"author", "user"},
                                                           {"until", json::array{"frobnicate"}}}));
  EXPECT_FALSE(human.at("replies").at(0).as_object().contains("until"));
}

}  // namespace
}  // namespace zenip::testing
