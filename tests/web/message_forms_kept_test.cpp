// A questions form in an agent's message stays the node the human fills while the
// conversation changes around it, in a real browser against a real `zenip server run`
// in each window: a reply from the agent leaves the form, what was typed in it, the
// focus and the caret, and the earlier message, as they were; a retitle between the
// press and the release of "Send answers" does not swallow the click, and the server
// gets the answers. Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessageFormsInTheBrowser, AChangeToTheConversationLeavesTheFormBeingFilled) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("tabs");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "# Tabs\n\nHow the tabs are laid out.\n");
  const std::string book = server.open(book_folder, "tabs");

  auto seen = run_browser_script("message_forms_kept.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                            (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("kept", window_sizes,
                               R"({"while_typing":{"form_kept":true,"earlier_message_kept":true,"typed":"wider tabs",)"
                               R"("focused":true,"caret":6,"picked":["Large"]},)"
                               R"("pressed":{"covered":[],"clicked":1,"answered":true}})"));
}

}  // namespace
}  // namespace zenip::web::testing
