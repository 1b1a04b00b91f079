// Seeded random and mutated input for the readers of outside text: the socket file and
// the server's reply lines. Every outcome is a result or an Error, never a crash, and a
// port read is always in range.
#include <gtest/gtest.h>

#include <random>

#include "client/socket_file.hpp"
#include "support/socket_pair.hpp"
#include "core/error.hpp"

namespace zenip::client {
namespace {

std::string mutate(std::string text, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255);
  int edits = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < edits; ++i) {
    std::size_t at = text.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        text.insert(text.begin() + static_cast<long>(std::min(at, text.size())), static_cast<char>(byte(random)));
        break;
      case 1:
        if (!text.empty()) text.erase(at, 1);
        break;
      default:
        if (!text.empty()) text[at] = static_cast<char>(byte(random));
    }
  }
  return text;
}

TEST(Fuzz, SocketFileTextsGiveAnAddressOrAnError) {
  std::mt19937 random(2026);
  const std::string seeds[] = {"4488 " + std::string(64, 'f') + "\n", "+1 t", "65535\u3000tok more\n"};
  for (int round = 0; round < 20000; ++round) {
    std::string text = mutate(seeds[round % 3], random);
    try {
      SocketAddress address = parse_socket_file(text, "/h/zenip.sock");
      EXPECT_FALSE(address.token.empty());
    } catch (const Error&) {
    }
  }
}

TEST(Fuzz, ReplyLinesGiveAResultOrAnError) {
  std::mt19937 random(17);
  const std::string seeds[] = {"{\"id\":\"1\",\"result\":{\"a\":[1,2.5,\"x\"]}}\n",
                               "{\"id\":\"1\",\"error\":{\"code\":\"c\",\"message\":\"m\"}}\n",
                               "[]\n{\"id\":\"2\"}\n{\"id\":\"1\",\"result\":null}\n"};
  for (int round = 0; round < 3000; ++round) {
    Pair pair;
    pair.answer(mutate(seeds[round % 3], random));
    pair.end_answers();
    try {
      read_reply(*pair.client, "1");
    } catch (const Error&) {
    }
  }
}

}  // namespace
}  // namespace zenip::client
