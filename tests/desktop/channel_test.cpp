// The app channel on a real loopback port: app.sock's form and mode, the token line,
// every message and answer, and the faults mended (atomic 0600 file, removal only while
// it holds our token, a slow client holding up nobody, `open` before the server).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/json.hpp"
#include "desktop/channel.hpp"
#include "desktop/channel_client.hpp"
#include "support/patterns.hpp"
#include "support/scoped.hpp"

namespace zenip::desktop {
namespace {

using namespace std::chrono_literals;
using testing::ChannelClient;

// Stands in for the app behind the channel and notes what it is asked to do. The channel serves
// its clients while the test's own thread waits or reads, so the notes are kept under a lock.
class RecordingActions : public ChannelActions {
 public:
  std::string cli_path() override { return "/opt/zenip/zenip"; }
  json::value update(std::string_view word) override {
    std::lock_guard guard(lock);
    calls.push_back("update " + std::string(word));
    // Only "check" gets a phase of its own, which is enough to show that the word came through.
    return json::object{{"phase", word == "check" ? "checking" : "idle"}};
  }
  std::optional<Url> known_server_url() override {
    std::lock_guard guard(lock);
    return server;
  }
  std::optional<std::string> post_open(const Url& address) override {
    std::lock_guard guard(lock);
    calls.push_back("open " + std::string(address.buffer()));
    return std::nullopt;
  }
  std::optional<std::string> post_raise() override {
    std::lock_guard guard(lock);
    calls.push_back("raise");
    // A returned text is the reason the post failed; none means it was accepted. The call is noted
    // in both cases.
    return loop_gone ? std::optional<std::string>("the event loop has ended") : std::nullopt;
  }

  std::mutex lock;
  std::vector<std::string> calls;
  std::optional<Url> server;
  bool loop_gone = false;
};

class ChannelTest : public ::testing::Test {
 protected:
  // A new channel for each test, with its own port and token. It is declared after home and
  // actions, so it goes first at the end, while both still exist.
  void SetUp() override { channel = std::make_unique<AppChannel>(home.path() / "app.sock", actions); }

  // The token line must come first on a connection, before any message.
  std::unique_ptr<ChannelClient> connect_with_token() {
    auto client = std::make_unique<ChannelClient>(channel->port());
    client->send(channel->token() + "\n");
    return client;
  }
  std::string ask(const std::string& line) {
    auto client = connect_with_token();
    client->send(line + "\n");
    return client->read_line().value_or("<closed>");
  }

  zenip::testing::TempDir home;
  RecordingActions actions;
  std::unique_ptr<AppChannel> channel;
};

TEST_F(ChannelTest, PublishesPortAndTokenInAFileOnlyTheUserReads) {
  std::string text = zenip::testing::read_text(home.path() / "app.sock");
  EXPECT_TRUE(zenip::testing::matches_whole(text, "^[0-9]+ [0-9a-f]{64}\n$")) << text;
  EXPECT_EQ(text, std::to_string(channel->port()) + " " + channel->token() + "\n");
  struct stat info {};
  ASSERT_EQ(::stat((home.path() / "app.sock").c_str(), &info), 0);
  // Masks out the file type, leaving the permission bits: read and write for the owner, nothing
  // for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second start replaces the file with a new port and token.
  RecordingActions other;
  // Started while the first still runs, so the file must change hands as a whole: port and token
  // both belong to the second.
  AppChannel second(home.path() / "app.sock", other);
  EXPECT_NE(second.token(), channel->token());
  EXPECT_EQ(zenip::testing::read_text(home.path() / "app.sock"),
            std::to_string(second.port()) + " " + second.token() + "\n");
}

TEST_F(ChannelTest, AnswersEachMessageWithSortedKeys) {
  actions.server = *parse_absolute("http://127.0.0.1:4488/");
  struct Case {
    std::string message;
    std::string answer;
  };
  // One message gets one answer, by rank: info comes before open, and update before raise. A wrong
  // word such as "Check" is an error and doesn't fall through to raise, but an update that is no
  // string is passed over. Flags count only as JSON true, not as "true" or 1.
  const Case cases[] = {
      {R"({"info":true})", R"({"cli":"/opt/zenip/zenip","ok":true})"},
      {R"({"info":true,"open":"http://x/"})", R"({"cli":"/opt/zenip/zenip","ok":true})"},
      {R"({"update":"state"})", R"({"ok":true,"state":{"phase":"idle"}})"},
      {R"({"update":"check"})", R"({"ok":true,"state":{"phase":"checking"}})"},
      {R"({"update":"Check","raise":true})", R"({"error":"expected update check, install or state","ok":false})"},
      {R"({"update":5,"raise":true})", R"({"ok":true})"},
      {R"({"raise":true})", R"({"ok":true})"},
      {R"({"raise":"true"})", R"({"error":"expected open or raise","ok":false})"},
      {R"(["raise"])", R"({"error":"expected open or raise","ok":false})"},
      {R"("raise")", R"({"error":"expected open or raise","ok":false})"},
      {R"({"info":1})", R"({"error":"expected open or raise","ok":false})"},
      {R"({"open":"http://localhost:9/d/7?x=1#c2"})", R"({"ok":true})"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(c.message), c.answer) << c.message;
  std::lock_guard guard(actions.lock);
  EXPECT_EQ(actions.calls.back(), "open http://127.0.0.1:4488/d/7?x=1#c2");
}

TEST_F(ChannelTest, OpenBeforeTheServerTakesOnlyLoopbackWebAddresses) {
  EXPECT_EQ(ask(R"({"open":"http://127.0.0.1:4488/d/1"})"), R"({"ok":true})");
  std::string refused = ask(R"({"open":"file:///etc/passwd"})");
  EXPECT_NE(refused.find(R"("ok":false)"), std::string::npos) << refused;
  EXPECT_NE(ask(R"({"open":"https://example.com/"})").find(R"("ok":false)"), std::string::npos);
  std::string relative = ask(R"({"open":"/d/1"})");
  // Without a known server there is no base to resolve /d/1 against.
  EXPECT_EQ(relative, R"({"error":"/d/1: relative URL without a base","ok":false})");
  std::lock_guard guard(actions.lock);
  // One call for four requests: the refused addresses never reach post_open.
  EXPECT_EQ(actions.calls, std::vector<std::string>{"open http://127.0.0.1:4488/d/1"});
}

TEST_F(ChannelTest, ServesSeveralMessagesInOrderAndSurvivesBadLines) {
  auto client = connect_with_token();
  // The empty line is answered as bad JSON and the connection goes on. The carriage return before
  // a line feed does no harm.
  client->send("\n{\"raise\":true}\r\n{\"info\":true}\n");
  std::string first = client->read_line().value_or("");
  EXPECT_TRUE(first.starts_with(R"({"error":"not JSON: )")) << first;
  EXPECT_EQ(client->read_line(), R"({"ok":true})");
  EXPECT_EQ(client->read_line(), R"({"cli":"/opt/zenip/zenip","ok":true})");
  // Bytes that are not UTF-8 end the connection without an answer.
  client->send("{\"open\":\"\xff\"}\n");
  EXPECT_TRUE(client->closed_within());
}

TEST_F(ChannelTest, AFailedPostIsTheAnswersError) {
  // Set before the client connects, so the channel's call finds it.
  actions.loop_gone = true;
  EXPECT_EQ(ask(R"({"raise":true})"), R"({"error":"the event loop has ended","ok":false})");
}

TEST_F(ChannelTest, TokenLineRules) {
  struct Case {
    std::string line;
    bool accepted;
  };
  std::string token = channel->token();
  std::string upper = token;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Spaces and a carriage return around the token are dropped, and case counts. Length is limited
  // too: 200 spaces behind the token would be dropped as well, yet that line is refused, while the
  // one with three is accepted.
  const Case cases[] = {
      {token + "\n", true},
      {"  " + token + " \r\n", true},
      {upper + "\n", false},
      {token.substr(1) + "\n", false},
      {std::string(300, ' ') + token + "\n", false},
      {token + std::string(200, ' ') + "\n", false},
      {"\n", false},
  };
  for (const auto& c : cases) {
    ChannelClient client(channel->port());
    // Token line and message go out together, so an answer also shows that bytes read past the
    // first line feed are kept for the next line.
    client.send(c.line + "{\"raise\":true}\n");
    // A refused line closes the connection, so waiting for an answer costs it nothing.
    auto answer = client.read_line();
    EXPECT_EQ(answer.has_value(), c.accepted) << c.line.size();
  }
}

TEST_F(ChannelTest, ASilentClientIsClosedAfterItsDeadlineAndHoldsUpNobody) {
  ChannelClient silent(channel->port());
  ChannelClient trickling(channel->port());
  trickling.send(channel->token().substr(0, 10));
  // Later clients are served while both wait: before the silent one's deadline closes it.
  EXPECT_EQ(ask(R"({"raise":true})"), R"({"ok":true})");
  // A limit of 0 just looks without waiting: the silent client must still be connected when the
  // other one has its answer.
  EXPECT_FALSE(silent.closed_within(0ms));
  // The trickler's one deadline covers its whole line, however it dribbles: a byte
  // every 100 ms keeps it busy past the 5 s (the pauses are what is tested).
  for (char c : channel->token().substr(10)) {
    trickling.send(std::string(1, c));
    std::this_thread::sleep_for(100ms);
  }
  // The token is complete now, but too late, so the message behind it gets no answer.
  trickling.send("\n{\"raise\":true}\n");
  EXPECT_FALSE(trickling.read_line().has_value());
  EXPECT_TRUE(silent.closed_within());
}

TEST_F(ChannelTest, RemovesItsFileOnlyWhileTheFileHoldsItsToken) {
  // A later app with the same home took the file over: the earlier one, exiting,
  // leaves it alone; the later one removes it.
  RecordingActions other;
  // Replaces the file, which now holds the later token, so the earlier channel finds a token that
  // isn't its own.
  AppChannel later(home.path() / "app.sock", other);
  channel->remove_file();
  EXPECT_TRUE(std::filesystem::exists(home.path() / "app.sock"));
  later.remove_file();
  EXPECT_FALSE(std::filesystem::exists(home.path() / "app.sock"));
}

TEST(ChannelFuzz, AnyLineGetsOneAnswerObject) {
  RecordingActions actions;
  // A fixed seed repeats the same edits in each run with the same library. The loop ends by time,
  // so how many rounds are reached depends on the machine.
  std::mt19937 random(66);
  const std::string seeds[] = {R"({"open":"http://127.0.0.1:1/d/1?q#f"})", R"({"update":"install"})",
                               R"({"info":true,"raise":true})"};
  auto until = std::chrono::steady_clock::now() + 2s;
  for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
    std::string line = seeds[round % 3];
    int edits = std::uniform_int_distribution<int>(1, 5)(random);
    for (int i = 0; i < edits && !line.empty(); ++i) {
      std::size_t at = std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(random);
      // Drawn as int because the distribution isn't defined for char types. All byte values occur,
      // line feeds and broken UTF-8 too; the line goes straight to channel_answer, so no socket
      // splits it or closes on it.
      line[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    json::object answer = channel_answer(line, actions);
    const json::value* ok = answer.if_contains("ok");
    // Checked before get_bool, which needs a bool. Random edits may leave a message valid or not,
    // so either answer is fine as long as a refusal carries its error as a string.
    ASSERT_TRUE(ok != nullptr && ok->is_bool()) << line;
    if (!ok->get_bool()) {
      ASSERT_TRUE(answer.at("error").is_string());
    }
  }
}

}  // namespace
}  // namespace zenip::desktop
