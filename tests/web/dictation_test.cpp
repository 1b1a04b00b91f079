// Dictation in a real browser against a real server with the stand-in agent and a
// stand-in Jev: a pasted transcript cleaned up and undone, learning after the send
// with the learned notice and a rule question answered with Yes, and Settings ›
// Dictation with the rule book and the book's dictionary.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/jev_stand_in.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::JevRequest;
using zenip::testing::JevStandIn;

// One run carries state from step to step: the rules learned from the edit and the answered
// question appear later in the rule book, so the steps depend on their order.
TEST(DictationInTheBrowser, CleanUpLearnAndTheSettings) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  JevStandIn jev([](const JevRequest& request) {
    bool kuba = request.body.find(R"("heard":"Kuba")") != std::string::npos;
    return std::make_pair(200, JevStandIn::scores({{"rule", "0.9"}, {"ambiguous", kuba ? "0.8" : "0.1"}}));
  });
  zenip::testing::TempDir outside;
  const auto recordings = outside / "recordings";
  const auto answers = outside / "answers";
  const auto log = outside / "log";
  for (const auto& folder : {answers, log}) std::filesystem::create_directories(folder);
  // The recording's folder is named by the current Unix time in seconds, so the recording is as
  // new as the run; a fixed number would age.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  zenip::testing::write_text(recordings / std::to_string(now.count()) / "meta.json",
                             R"({"result":"we use kuba and jason today"})");
  // Answers 1 and 2 are the same because the text is cleaned twice: once to be undone, once to be
  // kept and learned from. Answer 3 proposes the two rules.
  zenip::testing::write_text(answers / "1", "<cleaned>We use Kuba and Jason today.</cleaned>");
  zenip::testing::write_text(answers / "2", "<cleaned>We use Kuba and Jason today.</cleaned>");
  zenip::testing::write_text(answers / "3", "<rules>\nKuba -> Cuba\nJason -> JSON\n</rules>");
  const std::string fakes = ZENIP_FAKES_DIR;
  WebServer server({{"ZENIP_CLAUDE", fakes + "/dictation/claude"},
                    {"FAKE_CLAUDE_ANSWERS", answers.string()},
                    {"FAKE_CLAUDE_LOG", log.string()},
                    {"ZENIP_SUPERWHISPER_DIR", recordings.string()},
                    {"ZENIP_JEV_URL", jev.url()},
                    {"ZENIP_JEV_KEY", "key"}});
  // The home folder is known only from the server object, so the settings are written after it is
  // constructed and before the book is opened.
  zenip::testing::write_text(server.home() / "config.toml",
                             "[dictation]\ncleanup = true\ncleanup_agent = \"tidy\"\nlearn = true\n"
                             "[jev]\nenabled = true\n[superwhisper]\nenabled = true\n"
                             "[agents.tidy]\ncommand = [\"claude\"]\n");
  // These two rules come first in the expected rule book, ahead of the learned ones; the second is
  // listed as a Pattern, without its "re:".
  zenip::testing::write_text(server.home() / "dictation" / "regeln.txt", "teh -> the\nre:colou?r -> colour\n");
  const auto book_folder = server.folder("book");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "documents" / "book", book_folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "work");

  auto seen = run_browser_script("dictation.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  // The rule book's "before" holds four rules, two from the file and two learned; "after" lacks
  // only "teh → the". Kuba → Cuba stands there as "Where meant", Jason → JSON as "Always".
  const std::vector<StepSeen> cases = {
      {"clean_up_and_undo", R"({"offered":"Clean up","undone":"we use kuba and jason today"})"},
      {"cleaned_and_learned",
       R"({"cleaned":"We use Kuba and Jason today.","notice":"Learned from your edit: Jason → JSON",)"
       R"("question":"Replace “Kuba” with “Cuba” in dictations? Yes No"})"},
      {"question_1400", R"({"buttons":["Yes","No"],"inside":true})"},
      {"question_900", R"({"buttons":["Yes","No"],"inside":true})"},
      {"question_390", R"({"buttons":["Yes","No"],"inside":true})"},
      {"question_taken", R"({"questions":0,"notice":"Learned from your edit: Jason → JSON, Kuba → Cuba"})"},
      {"rule_book", R"({"before":["teh → the Always","colou?r → colour Pattern","Jason → JSON Always","Kuba → Cuba Where meant"],)"
                    R"("after":["colou?r → colour Pattern","Jason → JSON Always","Kuba → Cuba Where meant"]})"},
      {"dictionary", R"({"added":["Superwhisper added"],"renamed":["SuperWhisper added"],"deleted":[]})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
