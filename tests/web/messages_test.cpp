// A conversation's messages in a real browser against a real `zenip server run`: the
// agent's Markdown drawn with the pages' renderer, its questions block as one form and
// no YAML, and its suggested answers as buttons that send the reply with a click.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessagesInTheBrowser, MarkdownFormsAndSuggestedAnswers) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("messages.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  const std::vector<StepSeen> cases = {
      {"markdown", R"({"emphasis":["things"],"lists":1,"items":["the toll at the mill","the bridge, see the plans"],)"
                   R"("inline_code":["toll"],"link":"/d/_/p/index","table":["barge","3"],"code_block":"const toll = 3;\n",)"
                   R"("forms":1,"yaml_shown":[]})"},
      {"suggested", R"({"offered":["Yes, build it","Not yet"],)"
                    R"("sent":["agent: Shall I build it now?","user: Yes, build it"],"field":""})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
