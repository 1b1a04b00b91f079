// The settings transition of an older installation: the offers, the built-in agent
// the clean-up runs meanwhile, and finishing it.
#include <gtest/gtest.h>

#include "server/dictation_feature/dictation_server.hpp"

namespace zenip::testing {
namespace {

TEST(Transition, AnOlderInstallationGetsOffersUntilItFinishes) {
  TempDir recordings;
  // no dictionary builds: they would run the stand-in agent too
  DictationServer dictation({{"ZENIP_JEV_KEY", "k"}, {"ZENIP_SUPERWHISPER_DIR", recordings.path().string()},
                             {"ZENIP_INDEX_DICTIONARY", "0"}});
  ConversationServer& server = *dictation.server;
  EXPECT_EQ(json::to_compact(server.call("transition.status", nullptr)), R"({"pending":false,"entries":[]})");
  // the store exists and config.toml has no marker: an installation from before the settings
  server.start([&] { std::filesystem::remove(server.home() / "config.toml"); });

  EXPECT_EQ(json::to_compact(server.call("transition.status", nullptr)),
            R"({"pending":true,"entries":[)"
            R"({"id":"dictation","label":"Cleaning up dictation, through claude -p with Haiku","area":"agent-claude","after":[["dictation.cleanup",true],["dictation.cleanup_agent","claude"]]},)"
            R"({"id":"dictionary","label":"The dictionary from the pages, through claude -p","area":"agent-claude","after":[["dictation.index",true],["dictation.index_agent","claude"]]},)"
            R"({"id":"jev","label":"Jev: telling dictation apart and rating learned rules","area":"jev","after":[["dictation.learn",true]]},)"
            R"({"id":"superwhisper","label":"SuperWhisper: dictation recognised by its recordings","area":"superwhisper","after":[]},)"
            R"({"id":"jira","label":"Jira: chips, through acli","area":"jira","after":[]},)"
            R"({"id":"editors","label":"Editors: the IDE button in the code panel","area":"editors","after":[]}]})");

  // meanwhile the clean-up runs Claude Code with Haiku
  dictation.answer(1, "<cleaned>ok</cleaned>");
  server.call("dictation.clean", params({{"text", "x"}}));
  std::string args = dictation.logged(1, "args");
  EXPECT_TRUE(args.starts_with("-p\n--model\nhaiku\n--tools\n\n--no-session-persistence\n--setting-sources\n\n"
                               "--strict-mcp-config\n--system-prompt\nDu bekommst"))
      << args;

  EXPECT_EQ(json::to_compact(server.call("transition.finish", nullptr)), R"({"pending":false})");
  EXPECT_NE(read_text(server.home() / "config.toml").find("migrated"), std::string::npos);
  EXPECT_EQ(json::to_compact(server.call("transition.status", nullptr)), R"({"pending":false,"entries":[]})");
  EXPECT_EQ(server.error("dictation.clean", params({{"text", "x"}})).at("message"),
            "dictation clean-up is off; turn it on under Settings \u203a Dictation");
}

}  // namespace
}  // namespace zenip::testing
