// A person reads a figma block in a real browser against a real `zenip server run`:
// the component drawn with its tokens in a frame that runs no scripts, the inspector,
// a conversation on a layer, and the pull command for a file not pulled yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;

TEST(FigmaInTheBrowser, FrameInspectorLayersAndPullCommand) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  zenip::testing::ScopedEnv desktop_env("ZENIP_NO_DESKTOP", "1");
  WebServer server;
  const stdfs::path fixtures = stdfs::path(ZENIP_FIXTURES_DIR) / "figma";
  stdfs::create_directories(server.home() / "figma");
  stdfs::copy(fixtures / "pulled", server.home() / "figma", stdfs::copy_options::recursive);
  const auto book_folder = server.folder("book");
  stdfs::copy(fixtures / "book", book_folder, stdfs::copy_options::recursive);
  // A script in the export must not run in the frame.
  zenip::testing::write_text(book_folder / "html" / "card.html",
                             zenip::testing::read_text(book_folder / "html" / "card.html") +
                                 "<script>document.body.dataset.ran = 'yes'</script>\n");
  zenip::testing::write_text(book_folder / "unpulled.md", "# Unpulled\n\n```figma\nsrc: html/card.html\nfile: Later1\n```\n");
  const std::string book = server.open(book_folder, "figma");

  auto seen = run_browser_script("figma.mjs", {server.url, book});
  const std::vector<StepSeen> cases = {
      {"the_frame_draws_with_the_tokens",
       R"j({"background":"rgb(255, 128, 0)","body":"393px","ran":null,"picture":true,"sandbox":"allow-same-origin"})j"},
      {"the_inspector_names_the_tokens_of_a_clicked_element",
       R"({"modes":["Theme: Dark"],"tokens":["--font/weight","--font/size"],"weight":"Semi Bold",)"
       R"("styles":["Body: Inter 400 16px 150%"],"layer":"Card/Button[1]"})"},
      {"layers_are_listed_and_take_a_conversation",
       R"({"layers":["Card","Card/Button[1]","Card/Button[2]"],"badge":"1"})"},
      {"an_unpulled_file_offers_the_pull_command", R"({"command":"zenip figma pull Later1","diagnostics":1})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
