// dictation.clean through a real server and the stand-in agent: the exact prompt and
// input, the agent's environment, the answer's three members and the failures.
#include <gtest/gtest.h>

#include "dictation/cleanup_prompt.hpp"
#include "server/dictation_feature/dictation_server.hpp"

namespace zenip::testing {
namespace {

const std::string agent_setup =
    "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\nlanguage = \"en\"\n"
    "jira_site = \"https://acme.atlassian.net/\"\n"
    "[agents.tidy]\ncommand = [\"claude\", \"-p\", \"--system-prompt\"]\n";

class CleanTest : public ::testing::Test {
 protected:
  DictationServer dictation;
  ConversationServer& server = *dictation.server;
};

TEST_F(CleanTest, SendsTheWholePromptAndAnswersTheCleanedText) {
  dictation.write_config(agent_setup);
  std::filesystem::create_directories(server.home() / "dictation");
  write_text(server.home() / "dictation" / "regeln.txt", "Jason -> JSON\nre:x -> y\nKuba !> Cuba\n");
  server.call("dictionary.add", params({{"document", "d1"}, {"term", "Superwhisper"}}));
  json::value thread = server.call("comment.add", params({{"document", "d1"}, {"body", "first words"}, {"author", "user"}}));
  std::string id = text_at(thread, "id");
  dictation.answer(1, "sure\n<cleaned>\n  Hello JSON.  \n</cleaned>\n");

  json::value answer = server.call("dictation.clean", params({{"text", " hello jason "}, {"document", "d1"},
                                                               {"conversation", json::value(id)}, {"before", "So:"}}));
  std::string args = dictation.logged(1, "args");
  std::string prompt_start = "-p\n--system-prompt\nYou get a dictated transcript";
  ASSERT_TRUE(args.starts_with(prompt_start)) << args;
  std::string prompt = args.substr(std::string("-p\n--system-prompt\n").size());
  prompt.pop_back();  // the stand-in's line end
  auto dictionary_line = prompt.find("\nDictionary: Superwhisper, ");
  ASSERT_NE(dictionary_line, std::string::npos) << prompt;
  std::string words = prompt.substr(dictionary_line + 13, prompt.find('\n', dictionary_line + 1) - dictionary_line - 13);
  std::size_t terms = 1 + std::count(words.begin(), words.end(), ',');
  zenip::dictation::CleanupPromptParts parts{
      .jira_site = "acme.atlassian.net",
      .vocabulary = {},
      .rules = {{"Jason", "JSON", zenip::dictation::Kind::exact}, {"Kuba", "Cuba", zenip::dictation::Kind::never}},
      .context = {"first words", "So:"},
  };
  std::string b = ", ";
  for (std::size_t at = 0, next; at <= words.size(); at = next + 2) {
    next = words.find(b, at);
    if (next == std::string::npos) next = words.size();
    parts.vocabulary.push_back(words.substr(at, next - at));
  }
  EXPECT_EQ(prompt, zenip::dictation::cleanup_prompt(zenip::dictation::english_cleanup_texts(), parts));
  EXPECT_NE(prompt.find("[APP-317](https://acme.atlassian.net/browse/APP-317)."), std::string::npos);
  EXPECT_NE(prompt.find("\nJason -> JSON\nThe user turned these replacements down, never make them:\n"
                        "Never turn Kuba into Cuba.\nWhat came before, only to understand, do not edit or return "
                        "it:\n---\nfirst words\n---\nSo:\n"),
            std::string::npos);
  EXPECT_EQ(dictation.logged(1, "stdin"), "<transcript>\n hello jason \n</transcript>");
  EXPECT_EQ(dictation.logged(1, "env"), "MAX_THINKING_TOKENS=0\n");
  EXPECT_EQ(json::to_compact(answer),
            R"({"text":"Hello JSON.","unmarked":false,"terms":)" + std::to_string(terms) + "}");
}

// The conversation's messages before the dictation: its first message, then its
// replies in order, of which the last three are kept.
TEST_F(CleanTest, TheContextIsTheConversationsLastThreeMessages) {
  dictation.write_config(agent_setup);
  json::value thread = server.call("comment.add", params({{"document", "d1"}, {"body", "one"}, {"author", "user"}}));
  const std::string id = text_at(thread, "id");
  struct Case {
    std::string reply;   // added before the dictation, none for the first
    std::string shown;   // the context lines of the prompt
  };
  const std::vector<Case> cases = {
      {"", "---\none\n"},
      {"two", "---\none\n---\ntwo\n"},
      {"three", "---\none\n---\ntwo\n---\nthree\n"},
      {"four", "---\ntwo\n---\nthree\n---\nfour\n"},
  };
  int call = 0;
  for (const Case& c : cases) {
    if (!c.reply.empty()) {
      server.call("comment.reply", params({{"comment", json::value(id)}, {"body", json::value(c.reply)},
                                           {"author", "user"}}));
    }
    dictation.answer(++call, "<cleaned>ok</cleaned>\n");
    server.call("dictation.clean", params({{"text", "x"}, {"conversation", json::value(id)}}));
    const std::string args = dictation.logged(call, "args");
    const std::string heading = "do not edit or return it:\n";
    const auto at = args.find(heading);
    ASSERT_NE(at, std::string::npos) << c.reply << ": " << args;
    EXPECT_EQ(args.substr(at + heading.size(), c.shown.size() + 1), c.shown + "\n") << c.reply;
  }
}

TEST_F(CleanTest, GermanWithoutASiteAndAnUnmarkedAnswer) {
  dictation.write_config(
      "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\n[agents.tidy]\ncommand = [\"claude\"]\n");
  dictation.answer(1, "```text\nHallo Welt\n```\n");
  json::value answer = server.call("dictation.clean", params({{"text", ""}}));
  EXPECT_EQ(json::to_compact(answer), R"({"text":"Hallo Welt","unmarked":true,"terms":0})");
  std::string prompt = dictation.logged(1, "args");
  prompt.pop_back();
  EXPECT_EQ(prompt, zenip::dictation::cleanup_prompt(zenip::dictation::german_cleanup_texts(), {}));
  EXPECT_EQ(dictation.logged(1, "stdin"), "<transcript>\n\n</transcript>");
}

TEST_F(CleanTest, TheJiraSiteComesFromAcliWhenJiraIsOn) {
  dictation.write_config(
      "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\nlanguage = \"en\"\n[jira]\nenabled = true\n"
      "[agents.tidy]\ncommand = [\"claude\"]\n");
  dictation.answer(1, "<cleaned>ok</cleaned>");
  server.call("dictation.clean", params({{"text", "x"}}));
  EXPECT_NE(dictation.logged(1, "args").find("[APP-317](https://example.atlassian.net/browse/APP-317)."),
            std::string::npos);
}

TEST_F(CleanTest, FailuresAreDictationFailed) {
  struct Case {
    std::string config;
    std::string answer;
    std::string message;
  };
  const std::string tidy = "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\n[agents.tidy]\ncommand = [\"claude\"]\n";
  for (const auto& c : std::vector<Case>{
           {"", "", "dictation clean-up is off; turn it on under Settings \u203a Dictation"},
           {"[dictation]\ncleanup = true\ncleanup_agent = \"gone\"\n", "",
            "dictation clean-up is off; turn it on under Settings \u203a Dictation"},
           {tidy, "<cleaned>  </cleaned>", "tidy answered nothing"},
           {tidy, "   \n", "tidy answered nothing"},
       }) {
    dictation.write_config(c.config);
    std::filesystem::remove_all(dictation.claude_log);
    std::filesystem::create_directories(dictation.claude_log);
    dictation.answer(1, c.answer);
    json::object error = server.error("dictation.clean", params({{"text", "x"}}));
    EXPECT_EQ(error.at("code"), "dictation_failed");
    EXPECT_EQ(error.at("message"), json::value(c.message));
  }
}

TEST(CleanLimit, AnAgentThatDoesNotAnswerInTimeIsNamed) {
  DictationServer dictation({{"ZENIP_DICTATION_AGENT_MS", "300"}, {"FAKE_CLAUDE_SLEEP", "5"}});
  dictation.write_config("[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\n[agents.tidy]\ncommand = [\"claude\"]\n");
  json::object error = dictation.server->error("dictation.clean", params({{"text", "x"}}));
  EXPECT_EQ(error.at("code"), "dictation_failed");
  EXPECT_EQ(error.at("message"), json::value("the agent tidy did not answer within 60 s"));
}

}  // namespace
}  // namespace zenip::testing
