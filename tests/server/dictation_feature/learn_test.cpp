// dictation.learn, dictation.decide and the rule list through a real server, the
// stand-in agent and a stand-in Jev playing scores per rule.
#include <gtest/gtest.h>


#include "dictation/learning.hpp"
#include "server/dictation_feature/dictation_server.hpp"
#include "support/jev_stand_in.hpp"
#include "support/patterns.hpp"

namespace zenip::testing {
namespace {

// The two texts differ in exactly four words, which gives the four pairs that play_scores knows.
const std::string cleaned = "we use Kuba and Jason with Pyton and Dokker today";
const std::string sent = "we use Cuba and JSON with Python and Docker today";

// rule and ambiguity scores by heard text
std::pair<int, std::string> play_scores(const JevRequest& request) {
  auto body = json::parse(request.body);
  std::string heard(body.at("state").at("rule").at("heard").as_string());
  // The scores sit on both sides of the limits. A rule score of 0.59 is turned down and 0.6
  // passes; an ambiguity of 0.29 makes an exact rule, 0.3 an ambiguous one, and 0.7 a question for
  // the user.
  std::map<std::string, std::pair<std::string, std::string>> scores = {
      {"Kuba", {"0.59", "0.1"}}, {"Jason", {"0.6", "0.29"}}, {"Pyton", {"0.6", "0.3"}}, {"Dokker", {"0.6", "0.7"}}};
  // The lookup throws for a heard text outside the table, so a request for an unexpected pair gets
  // no scores.
  auto [rule, ambiguous] = scores.at(heard);
  return {200, JevStandIn::scores({{"rule", rule}, {"ambiguous", ambiguous}})};
}

// SetUp readies the config, the agent's first answer and a conversation, but learns nothing yet;
// tests that need rules or an open question call learn() first.
class LearnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictation.write_config(
        "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\nlearn = true\n[jev]\nenabled = true\n"
        "[agents.tidy]\ncommand = [\"claude\", \"-p\"]\n");
    // The last pair, made -> up, occurs in neither text. It must be dropped before scoring, so it
    // shows up in no result and no request.
    dictation.answer(1, "<rules>\nKuba -> Cuba\nJason -> JSON\nPyton -> Python\nDokker -> Docker\nmade -> up\n</rules>");
    // The conversation's id is also the id of its first message, so the tests pass it for both.
    thread = text_at(server.call("comment.add", params({{"document", "d1"}, {"body", json::value(cleaned)}, {"author", "user"}})), "id");
  }

  json::value learn() {
    return server.call("dictation.learn", params({{"cleaned", json::value(cleaned)}, {"sent", json::value(sent)},
                                                  {"dictated", json::array{json::value(cleaned)}},
                                                  {"conversation", json::value(thread)}, {"message", json::value(thread)}}));
  }
  // Fetches the conversation anew on each call, so a value read before a decision is out of date
  // after it. ADD_FAILURE is used because ASSERT macros cannot return from a function with a
  // result; the empty object lets the caller go on.
  json::value conversation() {
    json::value list = server.call("comment.list", params({{"document", "d1"}}));
    if (!list.is_array()) ADD_FAILURE() << list;
    for (const auto& each : list.is_array() ? list.as_array() : json::array{}) {
      if (each.is_object() && text_at(each, "id") == thread) return each;
    }
    ADD_FAILURE() << "no conversation " << thread << " in " << list;
    return json::object{};
  }
  // A list member of the conversation; left out when empty.
  json::array list_of(const json::value& conversation, std::string_view key) {
    const auto* found = conversation.as_object().if_contains(key);
    return found == nullptr ? json::array{} : found->as_array();
  }
  std::string rule_book(std::string_view name) { return read_text(server.home() / "dictation" / name); }

  JevStandIn jev{play_scores};
  DictationServer dictation{{{"ZENIP_JEV_URL", jev.url()}, {"ZENIP_JEV_KEY", "jev-secret-key"}}};
  ConversationServer& server = *dictation.server;
  std::string thread;
};

// One run in stages that build on each other: learn, check what was recorded, take the open
// question, decide it again, then learn the same pairs again.
TEST_F(LearnTest, TakesDropsAndAsksThenTheHumanDecides) {
  // Kuba is missing from both lists: a pair that is turned down is not reported, only recorded.
  EXPECT_EQ(json::to_compact(learn()),
            R"({"learned":[{"heard":"Jason","correct":"JSON","kind":"exact"},{"heard":"Pyton","correct":"Python","kind":"ambiguous"}],)"
            R"("questions":[{"heard":"Dokker","correct":"Docker","score":0.6,"ambiguous":0.7}]})");
  // The arrow carries the kind: !> never, -> exact, ~> ambiguous. Kuba's low score is kept as a
  // never rule, and Dokker is absent until the user decides.
  EXPECT_EQ(rule_book("regeln.txt"), "Kuba !> Cuba\nJason -> JSON\nPyton ~> Python\n");
  // Only the time varies between runs. The pattern accepts just UTC times, with or without
  // fractions of a second, so another format would stay in the text and fail the comparison.
  std::string verdicts = replace_matches(rule_book("urteile.jsonl"),
                                        R"("at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00")", "AT");
  // Dokker has no line yet, since a verdict is written once the pair is settled.
  EXPECT_EQ(verdicts,
            R"({"heard":"Kuba","correct":"Cuba","score":0.59,"ambiguous":0.1,"taken":false,"asked":false,AT})"
            "\n"
            R"({"heard":"Jason","correct":"JSON","score":0.6,"ambiguous":0.29,"taken":true,"asked":false,AT})"
            "\n"
            R"({"heard":"Pyton","correct":"Python","score":0.6,"ambiguous":0.3,"taken":true,"asked":false,AT})"
            "\n");
  // what the agent saw
  EXPECT_EQ(dictation.logged(1, "stdin"),
            "<changes>\nbereinigt: we use Kuba and Jason with Pyton and Dokker today\n"
            "gesendet: we use Cuba and JSON with Python and Docker today\n</changes>");
  EXPECT_EQ(dictation.logged(1, "args"), "-p\n" + std::string(zenip::dictation::learning_prompt()) + "\n");
  EXPECT_EQ(dictation.logged(1, "env"), "MAX_THINKING_TOKENS=0\n");
  // the thread: a learned notice and the question
  json::value thread_now = conversation();
  EXPECT_EQ(json::to_compact(list_of(thread_now, "rule_questions")),
            R"([{"message":")" + thread + R"(","heard":"Dokker","correct":"Docker","score":0.6,"ambiguous":0.7}])");
  ASSERT_EQ(list_of(thread_now, "notices").size(), 1u);
  EXPECT_EQ(json::to_compact(list_of(thread_now, "notices").at(0).at("rules")),
            R"([{"heard":"Jason","correct":"JSON"},{"heard":"Pyton","correct":"Python"}])");
  // Jev: the key only in the header, never on curl's command line; no request file left
  auto requests = jev.requests();
  // One request for each pair found in the texts, four in all.
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) {
    EXPECT_NE(request.head.find("Authorization: Bearer jev-secret-key\r\n"), std::string::npos);
  }
  EXPECT_EQ(read_text(dictation.dir / "curl-args").find("jev-secret-key"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(dictation.tmp));

  // The lower-case dokker still finds the question; the answer and the rule file keep the spelling
  // Dokker.
  json::value decided = server.call("dictation.decide", params({{"conversation", json::value(thread)}, {"message", json::value(thread)},
                                                                {"heard", "dokker"}, {"correct", "Docker"},
                                                                {"take", true}}));
  EXPECT_EQ(json::to_compact(decided), R"({"rule":{"heard":"Dokker","correct":"Docker","kind":"ambiguous"}})");
  EXPECT_TRUE(rule_book("regeln.txt").ends_with("Pyton ~> Python\nDokker ~> Docker\n"));
  // The user's decision is appended with the scores from the question and asked set to true, which
  // tells it from the verdicts above.
  EXPECT_TRUE(contains_match(
      rule_book("urteile.jsonl"),
      R"(\{"heard":"Dokker","correct":"Docker","score":0.6,"ambiguous":0.7,"taken":true,"asked":true,"at":"[^"]+"\}\n$)"));
  thread_now = conversation();
  EXPECT_TRUE(list_of(thread_now, "rule_questions").empty());
  // Taking the question adds its rule to the existing notice, so two rules become three.
  EXPECT_EQ(list_of(thread_now, "notices").at(0).at("rules").as_array().size(), 3u);
  json::value again = server.call("dictation.decide", params({{"conversation", json::value(thread)}, {"message", json::value(thread)},
                                                              {"heard", "Dokker"}, {"correct", "Docker"},
                                                              {"take", true}}));
  // The question is gone after the first decision, so deciding again gives a null rule and no
  // error.
  EXPECT_EQ(json::to_compact(again), R"({"rule":null})");

  // learning the same pairs again asks Jev nothing
  std::filesystem::rename(dictation.answers / "1", dictation.answers / "2");
  EXPECT_EQ(json::to_compact(learn()), R"({"learned":[],"questions":[]})");
  EXPECT_EQ(jev.requests().size(), 4u);
}

TEST_F(LearnTest, DecliningNotesItAndWritesANeverRule) {
  // Run for its effect only: it leaves the Dokker question open.
  learn();
  json::value decided = server.call("dictation.decide", params({{"conversation", json::value(thread)}, {"message", json::value(thread)},
                                                                {"heard", "Dokker"}, {"correct", "Docker"},
                                                                {"take", false}}));
  // Declining also answers with a null rule, so the rule file and the notice have to show what was
  // recorded.
  EXPECT_EQ(json::to_compact(decided), R"({"rule":null})");
  EXPECT_TRUE(rule_book("regeln.txt").ends_with("Dokker !> Docker\n"));
  auto notices = list_of(conversation(), "notices");
  // Unlike taking, declining adds a second notice of its own kind after the learned one.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].at("kind"), "not_learned");
  EXPECT_EQ(json::to_compact(notices[1].at("rules")), R"([{"heard":"Dokker","correct":"Docker"}])");
}

TEST_F(LearnTest, WithoutAKeyOrAChangeNothingIsLearned) {
  // The sent text differs only by a blank at its end. That counts as no change, so the agent is
  // not started.
  EXPECT_EQ(json::to_compact(server.call("dictation.learn", params({{"cleaned", json::value(cleaned)}, {"sent", json::value(cleaned + " ")},
                                                                   {"dictated", json::array{json::value(cleaned)}}}))),
            R"({"learned":[],"questions":[]})");
  EXPECT_FALSE(dictation.called(1));
  EXPECT_EQ(server.error("dictation.learn", params({{"cleaned", "x"}})).at("code"), "invalid_params");
}

TEST_F(LearnTest, TheRuleListAndDeletion) {
  learn();
  // The method takes no parameters, and even a bare string in their place is accepted. The rules
  // come in file order, without the undecided Dokker.
  EXPECT_EQ(json::to_compact(server.call("dictation.rules", json::value("ignored"))),
            R"({"rules":[{"heard":"Kuba","correct":"Cuba","kind":"never"},{"heard":"Jason","correct":"JSON","kind":"exact"},)"
            R"({"heard":"Pyton","correct":"Python","kind":"ambiguous"}]})");
  // The kind must match in case too: Exact is refused, while exact below deletes the rule and
  // answers with those that remain.
  EXPECT_EQ(server.error("dictation.rules.delete", params({{"heard", "Jason"}, {"correct", "JSON"}, {"kind", "Exact"}}))
                .at("code"),
            "invalid_params");
  EXPECT_EQ(json::to_compact(server.call("dictation.rules.delete",
                                         params({{"heard", "Jason"}, {"correct", "JSON"}, {"kind", "exact"}}))),
            R"({"rules":[{"heard":"Kuba","correct":"Cuba","kind":"never"},{"heard":"Pyton","correct":"Python","kind":"ambiguous"}]})");
}

// Uses its own server because LearnTest passes a key to every one it starts. Learning and Jev are
// switched on and the texts do differ, so the agent would otherwise have work to do.
TEST(LearnWithoutKey, NoKeyNoAgentRun) {
  DictationServer dictation;
  dictation.write_config(
      "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\nlearn = true\n[jev]\nenabled = true\n"
      "[agents.tidy]\ncommand = [\"claude\"]\n");
  json::value learned = dictation.server->call(
      "dictation.learn", params({{"cleaned", json::value(cleaned)}, {"sent", json::value(sent)}, {"dictated", json::array{json::value(cleaned)}}}));
  EXPECT_EQ(json::to_compact(learned), R"({"learned":[],"questions":[]})");
  // The key is checked before the agent runs, not only when the scores are needed.
  EXPECT_FALSE(dictation.called(1));
}

}  // namespace
}  // namespace zenip::testing
