// Mutated outside input for the app's readers: the status answer of `zenip`, and the
// signature and key texts of an update. Every outcome is a result or a failure text,
// never a crash; bounded in time.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "desktop/server_search.hpp"
#include "desktop/updater.hpp"

namespace zenip::desktop {
namespace {

// Makes one to six edits, each overwriting, deleting or inserting one byte from the whole range 0
// to 255, so a result may hold NUL or broken UTF-8. The text is taken by value, which leaves the
// caller's seed intact for later rounds.
std::string mutated(std::string text, std::mt19937& random) {
  int edits = std::uniform_int_distribution<int>(1, 6)(random);
  // Deletions can use up a short text. The loop must stop then, since `text.size() - 1` would wrap
  // around on an empty one.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
    switch (std::uniform_int_distribution<int>(0, 2)(random)) {
      case 0:
        text[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        break;
      case 1:
        text.erase(at, 1);
        break;
      default:
        text.insert(at, 1, static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random)));
    }
  }
  return text;
}

template <typename Body>
void for_a_while(Body body) {
  // The limit is time and not a number of rounds, so a faster machine tries more inputs. The
  // steady clock keeps a change of the system time from stretching or cutting the run.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  for (int round = 0; std::chrono::steady_clock::now() < until; ++round) body(round);
}

TEST(DesktopFuzz, StatusAnswersGiveAnAddressOrAnError) {
  std::mt19937 random(47102);
  const std::string seeds[] = {R"({"url":"http://127.0.0.1:4488","local_url":"http://localhost:4488/x?y#z"})",
                               R"({"error":{"code":"c","message":"m"}})", R"({"running":false})"};
  for_a_while([&](int round) {
    std::string out = mutated(seeds[round % 3], random);
    // Every fifth round passes a failing exit code, and as 5 and 3 share no factor, each seed
    // meets both codes within fifteen rounds. The same text goes in as output and as error output,
    // so whichever the reader picks carries the edits.
    auto status = read_status_answer(round % 5 == 0 ? 1 : 0, out, out);
    if (status) {
      EXPECT_FALSE(status->local_url.scheme().empty()) << out;
    }
  });
}

TEST(DesktopFuzz, SignatureTextsVerifyOrSayWhy) {
  std::mt19937 random(47114);
  const std::string key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTUwQzIxNUUzODYzMTA3MApSV1J3RUdNNFhpRU01WHNMZm5IanB5VE5U"
      "a29nWW56RkxidDYyMjB0N2lyelAxTzZ0Z0N5ZGROSgo=";
  const std::string signature =
      "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZQpSVVJ3RUdNNFhpRU01UUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB"
      "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBPQp0cnVzdGVkIGNvbW1lbnQ6IHgKQUFBQQo=";
  for_a_while([&](int round) {
    // One text is edited per round, the signature on even rounds and the key on odd ones, so the
    // edits to one are tried against the other in its given form.
    std::string changed_signature = round % 2 == 0 ? mutated(signature, random) : signature;
    std::string changed_key = round % 2 == 1 ? mutated(key, random) : key;
    auto why = verify_minisign("data", changed_signature, changed_key);
    // ASSERT returns from this lambda only, so a failure here skips the dereference below but not
    // the rounds that follow.
    ASSERT_TRUE(why.has_value());  // nothing here carries a good signature
    EXPECT_FALSE(why->empty());
  });
}

}  // namespace
}  // namespace zenip::desktop
