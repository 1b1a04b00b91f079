// A bounded, seeded mutation loop over the comment methods' parameters against a real
// server: every request is answered with a result or an error, and the server goes on
// answering and keeps a store it can load again.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// One value of seven kinds, picked at random and mostly of a type that the parameter does not
// expect. The generator is passed by reference, as each draw must move it on; a copy would hand
// out the same numbers again.
json::value random_value(std::mt19937& random) {
  switch (random() % 7) {
    case 0:
      return nullptr;
    case 1:
      // The remainder is unsigned, so it is cast before 1000 is taken away: 0 becomes -1000, where
      // unsigned arithmetic would wrap round to a huge number. The range is -1000 to 999.
      return static_cast<std::int64_t>(random() % 2000) - 1000;
    case 2:
      return 1.5;
    case 3:
      return json::array{"c1", "r1", 7};
    case 4:
      // Looks like a real anchor, so it gets further into the server than a plain number would,
      // but its region has coordinates of 2 and -1.
      return json::object{{"type", "block"}, {"block", "welcome/1"}, {"regions", json::array{json::object{{"x", 2}, {"y", -1}}}}};
    case 5:
      // Puts a letter outside ASCII, a line break, a tab, an address with `@` and a code fence
      // into one text.
      return json::value(std::string("archive/\xC3\xA4\n\t@codex ``` ") + std::to_string(random() % 10));
    default:
      return random() % 2 == 0;
  }
}

TEST(ConversationFuzz, MutatedParametersNeverBreakTheServer) {
  ConversationServer server("conversations/book");
  // The seeds refer to `c1`, so it must exist; otherwise most requests would end at the unknown
  // comment.
  server.call("comment.add", params({{"document", "d1"}, {"body", "seed"}, {"author", "user"}}));
  const std::vector<std::pair<std::string, json::object>> seeds = {
      {"comment.add", json::object{{"document", "d1"}, {"body", "x"}, {"page", "index"},
                                   {"anchor", json::object{{"type", "block"}, {"block", "welcome/1"}}}}},
      {"comment.reply", json::object{{"comment", "c1"}, {"body", "y"}, {"working", true}}},
      {"comment.edit", json::object{{"comment", "c1"}, {"body", "z"}, {"author", "user"}}},
      {"comment.title", json::object{{"target", "c1"}, {"title", "t"}}},
      {"comment.context", json::object{{"comment", "c1"}, {"add", json::array{"index"}}}},
      {"comment.seen", json::object{{"comments", json::array{"c1"}}}},
      {"comment.list", json::object{{"page", "index"}}},
      {"comment.export", json::object{{"document", "d1"}}},
      {"comment.resolve", json::object{{"target", "c1"}}},
      {"comment.favorite", json::object{{"comment", "c1"}, {"favorite", true}}},
  };
  // With a fixed seed each run sends the same requests, so a failure can be repeated. A new seed
  // request, a new key or one more draw shifts all the rounds after it.
  std::mt19937 random(20261217);
  for (int round = 0; round < 300; ++round) {
    const auto& [method, seed] = seeds[random() % seeds.size()];
    // A copy, so that the changes of one round do not pile up in the seeds.
    json::object mutated = seed;
    const int changes = 1 + static_cast<int>(random() % 3);
    // The same key can be drawn twice, so fewer fields than `changes` may end up different.
    for (int i = 0; i < changes; ++i) {
      const std::vector<std::string> keys = {"document", "body", "page", "anchor", "comment", "target", "reply",
                                             "title", "add", "remove", "comments", "until", "to", "suggestions",
                                             "regions", "refs", "author", "as", "attachments", "favorite"};
      const std::string& key = keys[random() % keys.size()];
      // One change in four removes the key, which does nothing when it is not there. The others
      // set it, and so also add keys that the method does not have.
      if (random() % 4 == 0) {
        mutated.erase(key);
      } else {
        mutated[key] = random_value(random);
      }
    }
    // An error is as good an answer as a result here. `!=` between the two truth values means that
    // exactly one of them is present: neither or both would fail.
    json::value reply = server.reply(method, mutated);
    const json::object& answer = reply.as_object();
    ASSERT_TRUE(answer.contains("result") != answer.contains("error")) << method << " " << json::to_compact(mutated);
  }
  EXPECT_TRUE(server.call("status", nullptr).as_object().contains("cursor"));
  server.start();  // the store it saved loads again
  // Some rounds may have resolved `c1`, so resolved threads are asked for too; a plain list could
  // be empty with nothing lost.
  EXPECT_FALSE(server.call("comment.list", params({{"include_resolved", true}})).as_array().empty());
}

}  // namespace
}  // namespace zenip::testing
