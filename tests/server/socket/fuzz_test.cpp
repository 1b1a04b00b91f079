// Mutated request lines, in process and over a real connection: no crash, one reply
// for every line that is not blank, and the server answers afterwards.
#include <gtest/gtest.h>

#include <random>

#include "server/api/rpc.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

const std::vector<std::string> seeds = {
    R"({"id":"1","method":"status"})",
    R"(["2","clock.advance",["2h"]])",
    R"({"id":"3","method":"events.wait","params":{"since":0,"kinds":["comment_added"],"timeout_ms":0}})",
    R"({"id":"4","method":"agent.control","params":[null,"lead","set",null,null,"full"]})",
    R"({"id":"5","method":"config.set","params":{"key":"plugins.trusted","value":["/tmp/x"]}})",
};

// Printable ASCII mutations (no line feed), so each stays one readable-or-not line.
std::string mutate(std::mt19937& random, std::string line) {
  std::uniform_int_distribution<int> edits(1, 4), printable(32, 126);
  for (int n = edits(random); n > 0 && !line.empty(); --n) {
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, line.size() - 1)(random);
    switch (random() % 3) {
      case 0:
        line[at] = static_cast<char>(printable(random));
        break;
      case 1:
        line.erase(at, 1);
        break;
      default:
        line.insert(at, 1, static_cast<char>(printable(random)));
    }
  }
  return line;
}

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

TEST(Fuzz, RequestLinesReadOrFailWithInvalidRequest) {
  std::mt19937 random(20261217);
  for (int i = 0; i < 20000; ++i) {
    std::string line = mutate(random, seeds[i % seeds.size()]);
    auto parsed = server::api::parse_request_line(line);
    if (!parsed) {
      EXPECT_EQ(parsed.error().code, "invalid_request") << line;
    }
  }
}

TEST(Fuzz, TheServerAnswersEveryMutatedLine) {
  TempDir dir;
  ServerProcess server(dir / "home");
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto client = LineClient::to(dir / "home");
  std::mt19937 random(4488);
  std::string batch;
  std::size_t expected = 0;
  for (int i = 0; i < 1500; ++i) {
    std::string line = mutate(random, seeds[i % seeds.size()]);
    // A mutated wait must not wait: none of them is allowed to name a long timeout.
    if (line.find("events.wait") != std::string::npos || line.find("server.stop") != std::string::npos) continue;
    batch += line + "\n";
    if (!blank(line)) ++expected;
  }
  client.send(batch);
  for (std::size_t i = 0; i < expected; ++i) {
    auto line = client.read_line();
    ASSERT_TRUE(line.has_value()) << "reply " << i << " of " << expected;
    json::value reply = json::parse(*line);
    EXPECT_TRUE(reply.as_object().contains("id"));
  }
  EXPECT_TRUE(client.call("status").as_object().contains("result"));
}

}  // namespace
}  // namespace zenip::testing
